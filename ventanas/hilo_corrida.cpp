/*
 * Runs a window's work on a thread of its own and carries what that work asks of the window back
 * to the window's thread. HiloCorrida starts the thread, queues the end callback to the window,
 * and joins the thread once, from that callback or from esperarFin. DialogosEnVentana blocks the
 * run until a dialog has been answered on the window's thread. ProgresoEnVentana queues progress
 * steps without waiting. Both call their target directly when already on the window's thread.
 */
#include "ventanas/hilo_corrida.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <iostream>

#include "basedatos/texto.h"

namespace velmora {

void HiloCorrida::iniciar(QObject* ventana, std::function<void()> trabajo,
                          std::function<void(std::exception_ptr)> alTerminar) {
    // Reset before the thread starts, so esperarFin waits for this run and not on the flag of an
    // earlier one.
    acabado_ = false;
    hilo_ = std::thread(
        [this, ventana, trabajo = std::move(trabajo), alTerminar = std::move(alTerminar)] {
            std::exception_ptr fallo;
            try {
                trabajo();
            } catch (...) {
                fallo = std::current_exception();
            }
            // Queued so that alTerminar runs on the window's thread; its recoger may block briefly
            // while this thread finishes the two steps below.
            QMetaObject::invokeMethod(
                ventana,
                [this, fallo, alTerminar] {
                    recoger();
                    alTerminar(fallo);
                },
                Qt::QueuedConnection);
            if (trasAvisarFin) trasAvisarFin();
            // Set last, so esperarFin stops pumping events only once nothing more runs on this
            // thread.
            acabado_ = true;
        });
}

void HiloCorrida::esperarFin() noexcept {
    if (!hilo_.joinable()) return;
    // Events keep being processed so that a run blocked on a dialog, or the queued end, can
    // proceed; a plain join here would leave both threads waiting on each other.
    while (!acabado_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // The run's end may have come among those events and joined the thread already.
    recoger();
}

void HiloCorrida::recoger() noexcept {
    if (hilo_.joinable()) hilo_.join();
}

bool DialogosEnVentana::sinPersona(const char* tipo, const std::string& texto) {
    // What would have been shown goes to the error output, and a question is answered "&No".
    if (detencion_.senal() == 0) return false;
    // After a stop signal the text goes to the console as UTF-8 instead of a box.
    std::cerr << tipo << ": " << Utf8DeWindows1252(texto) << std::endl;
    return true;
}

void DialogosEnVentana::enLaVentana(const std::function<void()>& accion) {
    // On the window's own thread a blocking queued call would deadlock, so the action runs
    // directly.
    if (QThread::currentThread() == ventana_.thread()) {
        accion();
        return;
    }
    // The run waits here until the person has answered; a failure to show goes back to it.
    std::exception_ptr fallo;
    QMetaObject::invokeMethod(
        &ventana_,
        [&] {
            try {
                accion();
            } catch (...) {
                fallo = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    // Rethrown on the run's thread, so the run sees the failure as if it had called destino
    // itself.
    if (fallo) std::rethrow_exception(fallo);
}

void DialogosEnVentana::mensaje(const std::string& texto) {
    if (sinPersona("mensaje", texto)) return;
    enLaVentana([&] { destino_.mensaje(texto); });
}

void DialogosEnVentana::error(const std::string& texto) {
    if (sinPersona("error", texto)) return;
    enLaVentana([&] { destino_.error(texto); });
}

bool DialogosEnVentana::confirmar(const std::string& texto) {
    if (sinPersona("confirmar", texto)) return false;
    bool respuesta = false;
    enLaVentana([&] { respuesta = destino_.confirmar(texto); });
    return respuesta;
}

// There is no sinPersona check here, so a beep is still carried to the window after a signal.
void DialogosEnVentana::pitido() {
    enLaVentana([&] { destino_.pitido(); });
}

std::string DialogosEnVentana::archivoParaGuardar(const std::string& propuesto) {
    if (sinPersona("guardar", propuesto)) return {};
    std::string archivo;
    enLaVentana([&] { archivo = destino_.archivoParaGuardar(propuesto); });
    return archivo;
}

void ProgresoEnVentana::enLaVentana(std::function<void()> accion) {
    if (QThread::currentThread() == ventana_.thread()) {
        accion();
    } else {
        // The lambdas capture destino by pointer and their values by copy, so nothing on the
        // caller's stack is needed when the queued call runs later.
        QMetaObject::invokeMethod(&ventana_, std::move(accion), Qt::QueuedConnection);
    }
}

void ProgresoEnVentana::mostrar() {
    enLaVentana([d = &destino_] { d->mostrar(); });
}

void ProgresoEnVentana::ocultar() {
    enLaVentana([d = &destino_] { d->ocultar(); });
}

void ProgresoEnVentana::iniciar(int maximo) {
    enLaVentana([d = &destino_, maximo] { d->iniciar(maximo); });
}

void ProgresoEnVentana::avanzar() {
    enLaVentana([d = &destino_] { d->avanzar(); });
}

}  // namespace velmora
