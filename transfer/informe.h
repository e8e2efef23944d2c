// What a run did, or a dry run would do, with each journal entry that it handed to its
// family: the report that "Simular" shows at its end, entry by entry and summed by type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tipo_documento.h"

namespace velmora {

// What an entry's work came to in the target. The copy sets it where its family decides;
// an entry whose document the origin no longer holds, or whose work found nothing to change,
// stays at NadaQueHacer.
enum class AccionEntrada {
    NadaQueHacer,
    Creado,
    Reemplazado,
    Conservado,  // an existing document kept by "Omitir"
    Anulado,
    Borrado,
    Fallido,  // undone whole; the reason is the server's or the run's message
};

struct EntradaInforme {
    int64_t idDiario = 0;  // AUDI_ID
    int tipo = 0;
    std::string operacion, codigo;
    AccionEntrada accion = AccionEntrada::NadaQueHacer;
    std::string motivo;  // a failure's reason

    bool operator==(const EntradaInforme&) const = default;
};

using InformeCorrida = std::vector<EntradaInforme>;

// "creado", "reemplazado", "conservado (Omitir)", ...
std::string TextoAccion(AccionEntrada accion);

// The report as text: a line per entry when `porEntrada`, then a table with a row per type
// (its name from `tipos`) and a column per outcome, and the totals. Columns are padded with
// spaces for a fixed-width font.
std::string TextoInforme(const InformeCorrida& informe, const std::vector<TipoDocumento>& tipos,
                         bool porEntrada);

// A dry run from a window: the program's run with the report asked for, the report shown at
// its end, and the sessions released, so that the run that follows starts afresh. The window
// stays (false: the program does not end).
template <class Parametros, class Componentes, class D, class P>
bool Simular(Parametros p, Componentes& c, D& dialogos, P& progreso) {
    InformeCorrida informe;
    p.informe = &informe;
    const auto r = SpeedButton1Click(p, c, dialogos, progreso);
    c.liberar();
    if (r.iniciado) dialogos.mensaje(TextoInforme(informe, p.tipos, true));
    return false;
}

}  // namespace velmora
