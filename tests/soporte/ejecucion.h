// A run of one of three kinds over the three-company installation of EscenarioRecepcion:
// the sender from 001 online into 002 or offline into the transfer file of 003, or the
// receiver from that transfer file into 003. Cases that hold for every kind are tables over
// it.
#pragma once

#include <string>
#include <vector>

#include "tests/soporte/escenario_recepcion.h"

namespace velmora::prueba {

enum class TipoCorrida { EnLinea, FueraDeLinea, Recepcion };

struct Ejecucion {
    TipoCorrida corrida;
    EscenarioRecepcion e;

    Ejecucion(TipoCorrida c, Acceso acceso) : corrida(c), e(acceso) {}

    // The database that the run reads: the origin company, or the receiver's transfer file.
    std::string leida() const;
    // The database that the run writes, as a case alters it before the run: offline the
    // template, which every send copies into a fresh transfer file.
    std::string aAlterar() const;
    // The database that the run has written.
    std::string escrita() const;

    // The receiver's transfer file, by an offline send of the origin's journal that fails
    // nothing; nothing for the sender.
    void prepararArchivo();
    // Runs once more (the sender with "Todo lo no enviado"). Returns the failed entries.
    int correr();

    const DialogosGrabados& dialogos() const;
    DialogosGrabados& dialogos();
    // ERRORES.TXT without its dates and times.
    std::string errores() const;
    // The journal marks in the origin; the receiver marks nothing.
    std::vector<std::string> marcas() const { return Marcas(e.envio); }
};

}  // namespace velmora::prueba
