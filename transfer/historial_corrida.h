// The history of a run as both runs keep it: the run's row, begun once the run's choices
// pass their checks (a run refused at its connection or its claim is recorded too, as an
// error with the reason said) and ended with its counts, its stop or its error, and the
// loop's entries in between.
#pragma once

#include <memory>
#include <string>

#include "foundation/bitacora.h"
#include "foundation/historial.h"
#include "transfer/conteo.h"
#include "transfer/parametros.h"

namespace velmora {

class HistorialDeCorrida {
  public:
    // `programa`: "envio" or "recepcion"; `opcionesPropias`: the program's own choices as
    // text (the sender's "en l\xEDnea"). A history that cannot be written is said through
    // `bitacoras` once, as a log line is.
    HistorialDeCorrida(const ParametrosCorrida& p, const std::string& instalacion,
                       BitacorasCorrida& bitacoras, const std::string& programa,
                       const std::string& opcionesPropias);

    // For the loop; null when the run keeps no history.
    Historial* historial() {
        return historial_ && historial_->activo() ? historial_.get() : nullptr;
    }
    // What the run knows of the seal of the transfer file it writes or reads, written with
    // the run's end.
    void sello(const SelloHistorial& sello) {
        if (historial_) historial_->sello(sello);
    }
    // The run ended: stopped, with a lost connection (an error), or finished.
    void terminar(ConteoRecorrido& conteo);
    // The run ended on an error that leaves it.
    void fallar(const std::string& motivo, const ConteoRecorrido& conteo) noexcept;

  private:
    std::unique_ptr<Historial> historial_;
    int64_t* corridaHistorial_ = nullptr;
};

// The run's choices as the history writes them.
std::string TextoOpciones(const ParametrosCorrida& p, const std::string& propias);

}  // namespace velmora
