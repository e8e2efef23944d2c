// The table of the reconciliation in banco_envio: documents reconciled per second against the
// online send of the same documents, through the server and embedded.
#include <cstdio>

#include "bench/escenarios.h"
#include "bench/informe.h"

namespace velmora::banco {

void TablaConciliacion(const Opciones& o) {
    const Lote lote{o.carga, o.documentos, o.detalles};
    std::printf(
        "## reconciliation: %s, %d journal entries, %d detail rows per document, %d run(s) per "
        "side;\n## the online send of the documents, then the reconciliation of the origin's "
        "journal with\n## the destination (every document equal), each timed on its own\n\n",
        NombreCarga(o.carga), o.documentos, o.detalles, o.repeticiones);
    std::printf("%-9s | %-43s | %-43s | %s\n", "", "online send", "reconciliation", "");
    std::printf("%-9s | %8s %8s %9s %7s %7s | %8s %8s %9s %7s %7s | %6s\n", "access", "run s",
                "docs/s", "CPU s", "RSS MiB", "rt/ent", "recon s", "docs/s", "CPU s", "RSS MiB",
                "rt/doc", "ratio");
    for (Acceso acceso : o.accesos) {
        ConfiguracionEnvio envio{acceso, true, lote, Lado::Corrida, Agrupacion{}};
        const auto ms =
            Repetir(o.repeticiones, {[envio] { return MedirEnvio(envio); },
                                     [acceso, lote] { return MedirConciliacion(acceso, lote); }});
        // The ratio is the send's time over the reconciliation's: above 1, the reconciliation
        // is the faster.
        std::printf("%-9s | %s %s | %s %s | %s\n", NombreAccesoCorto(acceso),
                    ColumnasLado(ms[0]).c_str(), ColumnaViajes(ms[0]).c_str(),
                    ColumnasLado(ms[1]).c_str(), ColumnaViajes(ms[1]).c_str(),
                    ColumnaRazon(ms[0], ms[1]).c_str());
        Notas("send", ms[0]);
        Notas("reconciliation", ms[1]);
        std::fflush(stdout);
    }
    std::printf("\n");
}

}  // namespace velmora::banco
