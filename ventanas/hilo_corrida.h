// A run on a thread of its own, for a window: started with the work to do, the window's
// dialogs and progress carried to the window's thread, its end handed to that thread, the
// thread joined once, whatever order the end and the window's own shutdown come in.
#pragma once

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "foundation/detencion.h"
#include "foundation/dialogos.h"
#include "foundation/progreso.h"

namespace velmora {

// A window's dialogs as a run uses them: from the window's thread straight to `destino`, from
// a run's thread carried over to the window's, the run waiting for the answer; after a signal,
// to the error output (nobody is there to answer).
class DialogosEnVentana : public Dialogos {
  public:
    DialogosEnVentana(QObject& ventana, Dialogos& destino, const SolicitudDetencion& detencion)
        : ventana_(ventana), destino_(destino), detencion_(detencion) {}
    void mensaje(const std::string& texto) override;
    void error(const std::string& texto) override;
    bool confirmar(const std::string& texto) override;
    void pitido() override;
    std::string archivoParaGuardar(const std::string& propuesto) override;

  private:
    bool sinPersona(const char* tipo, const std::string& texto);
    void enLaVentana(const std::function<void()>& accion);
    QObject& ventana_;
    Dialogos& destino_;
    const SolicitudDetencion& detencion_;
};

// A window's progress as a run drives it: each step is queued to the window's thread, the run
// does not wait for it.
class ProgresoEnVentana : public Progreso {
  public:
    ProgresoEnVentana(QObject& ventana, Progreso& destino) : ventana_(ventana), destino_(destino) {}
    void mostrar() override;
    void ocultar() override;
    void iniciar(int maximo) override;
    void avanzar() override;

  private:
    void enLaVentana(std::function<void()> accion);
    QObject& ventana_;
    Progreso& destino_;
};

class HiloCorrida {
  public:
    HiloCorrida() = default;
    // A thread still running is waited for (see esperarFin).
    ~HiloCorrida() { esperarFin(); }
    HiloCorrida(const HiloCorrida&) = delete;
    HiloCorrida& operator=(const HiloCorrida&) = delete;

    bool corriendo() const { return hilo_.joinable(); }

    // Runs `trabajo` on a new thread; once it is done, `alTerminar` runs on the thread of
    // `ventana` with the failure it raised, if any, after the thread was joined.
    void iniciar(QObject* ventana, std::function<void()> trabajo,
                 std::function<void(std::exception_ptr)> alTerminar);

    // Waits for the thread's end while the window's events go on (the run may be waiting for
    // a dialog of that thread), and joins it unless its end already did. Never throws.
    void esperarFin() noexcept;

    // For the tests: runs on the run's thread after its end has been handed to the window
    // and before the thread is done, to hold the thread in that moment.
    std::function<void()> trasAvisarFin;

  private:
    void recoger() noexcept;

    std::thread hilo_;
    std::atomic<bool> acabado_{false};  // the thread has done all it does
};

}  // namespace velmora
