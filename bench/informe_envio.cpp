// The tables of banco_envio.
#include <cstdio>

#include "bench/escenarios.h"
#include "bench/informe.h"
#include "bench/latencia.h"

namespace velmora::banco {

namespace {

// The sides of one configuration, repeated: run, floor per group, per entry, per apply.
std::vector<std::vector<Medida>> Medir(const Opciones& o, ConfiguracionEnvio c) {
    // A side not asked for gets no function, so Repetir leaves its list empty and its columns
    // print blank. Each closure keeps its own copy of the configuration and sets only the side on
    // it.
    auto lado = [&](bool medido, Lado l) -> std::function<Medida()> {
        if (!medido) return nullptr;
        return [c, l]() mutable {
            c.lado = l;
            return MedirEnvio(c);
        };
    };
    // The fixed order lets callers read ms[0] to ms[3] as run, floor per group, per entry and per
    // apply; Repetir returns all four lists.
    return Repetir(o.repeticiones,
                   {lado(o.corrida, Lado::Corrida), lado(o.pisoGrupo, Lado::PisoPorGrupo),
                    lado(o.pisoEntrada, Lado::PisoPorEntrada),
                    lado(o.pisoAplicacion, Lado::PisoPorAplicacion)});
}

}  // namespace

void TablaEnvio(const Opciones& o) {
    const Lote lote{o.carga, o.documentos, o.detalles};
    std::printf("## %s: %d journal entries, %d detail rows per document, %d run(s) per side\n\n",
                NombreCarga(o.carga), o.documentos, o.detalles, o.repeticiones);
    EncabezadoTabla("mode", 15);
    std::vector<Objetivo> objetivos;
    for (Acceso acceso : o.accesos) {
        for (bool enLinea : o.modos) {
            const auto ms = Medir(o, {acceso, enLinea, lote, Lado::Corrida, Agrupacion{}});
            const auto &corridas = ms[0], &porGrupo = ms[1], &porEntrada = ms[2],
                       &porAplicacion = ms[3];
            // This is lote.filasDocumento() plus one row per entry when not online: 1000 entries
            // on 6000 document rows give 7000.
            const long filas = lote.filasDocumento() + (enLinea ? 0 : lote.entradas);
            // The three ratios are floor per group over run, floor per apply over run, and floor
            // per apply over floor per group, each as time over time.
            std::printf("%-9s %-15s %7ld | %s %s | %s %s %s | %s %s | %s %s %s %s\n",
                        NombreAccesoCorto(acceso), NombreModo(enLinea), filas,
                        ColumnasLado(corridas).c_str(), ColumnaViajes(corridas).c_str(),
                        ColumnasLado(porGrupo).c_str(), ColumnaViajes(porGrupo).c_str(),
                        ColumnaRazon(porGrupo, corridas).c_str(),
                        ColumnasBreves(porEntrada).c_str(), ColumnaViajes(porEntrada).c_str(),
                        ColumnasBreves(porAplicacion).c_str(), ColumnaViajes(porAplicacion).c_str(),
                        ColumnaRazon(porAplicacion, corridas).c_str(),
                        ColumnaRazon(porAplicacion, porGrupo).c_str());
            NotasDeLados(corridas, porGrupo, porEntrada, porAplicacion);
            // Kept for the goals check after the table: the per-apply time over the run's, then
            // the per-group time over the run's. Either is empty when a side failed or was not
            // measured.
            objetivos.push_back({acceso, NombreModo(enLinea), Razon(porAplicacion, corridas),
                                 Razon(porGrupo, corridas)});
            // Flushed line by line, so each result shows while the next configuration is measured.
            std::fflush(stdout);
        }
    }
    std::printf("\n");
    Objetivos(lote, objetivos);
}

void CostoHistorialEnvio(const Opciones& o) {
    const Lote lote{o.carga, o.documentos, o.detalles};
    std::vector<LineaHistorial> lineas;
    for (Acceso acceso : o.accesos)
        for (bool enLinea : o.modos) {
            const ConfiguracionEnvio c{acceso, enLinea, lote, Lado::Corrida, Agrupacion{}};
            // The configuration is captured by value, so the closure outlives the loop. The
            // history flag is set before MedirEnvio, so it holds for that measurement.
            lineas.push_back({acceso, NombreModo(enLinea), [c](bool historial) {
                                  HistorialEnCorridas(historial);
                                  return MedirEnvio(c);
                              }});
        }
    TablaCostoHistorial(o, lote, lineas);
}

void EscalaEnvio(const Opciones& o) {
    std::printf(
        "## scaling: sales invoices of %d detail row(s), one per journal entry: per entry a trail\n"
        "## line, a source header, a look-up, the header and its details%s and a mark\n\n",
        o.detalles, o.modos.size() == 1 && !o.modos[0] ? ", the journal row copy" : "");
    std::printf("%-9s %-15s %8s | %8s %9s %7s | %8s %9s %7s | %6s\n", "access", "mode", "entries",
                "run s", "us/entry", "RSS MiB", "floor s", "us/entry", "RSS MiB", "ratio");
    for (Acceso acceso : o.accesos) {
        for (bool enLinea : o.modos) {
            std::vector<double> costos, costosPiso, picos;
            for (int n : o.tamanos) {
                // Every size measures invoices with o.detalles rows each, whatever workload the
                // options name.
                const auto ms = Medir(o, {acceso, enLinea, Lote{Carga::Facturas, n, o.detalles},
                                          Lado::Corrida, Agrupacion{}});
                // Each call appends one cost per entry, so costos and costosPiso hold one value
                // per size, in size order.
                const std::string c1 = ColumnasEscala(ms[0], n, costos);
                const std::string c2 = ColumnasEscala(ms[1], n, costosPiso);
                std::printf("%-9s %-15s %8d | %s | %s | %s\n", NombreAccesoCorto(acceso),
                            NombreModo(enLinea), n, c1.c_str(), c2.c_str(),
                            ColumnaRazon(ms[1], ms[0]).c_str());
                Notas("run", ms[0]);
                Notas("floor per group", ms[1]);
                // Peak memory is taken only from a median run that finished, so picos may be
                // shorter than the list of sizes.
                if (!ms[0].empty() && Mediana(ms[0]).hecha)
                    picos.push_back(double(Mediana(ms[0]).rssKiB));
                std::fflush(stdout);
            }
            // Growth compares the last size with the first, so it needs at least two sizes.
            if (o.tamanos.size() >= 2)
                std::printf(
                    "%-9s %-15s at %d / at %d entries: cost per entry run %s, floor %s; "
                    "run's peak memory %s%s\n",
                    NombreAccesoCorto(acceso), NombreModo(enLinea), o.tamanos.back(),
                    o.tamanos.front(), Crecimiento(costos).c_str(), Crecimiento(costosPiso).c_str(),
                    Crecimiento(picos).c_str(), o.memoria ? " (goal <= 1.10)" : "");
        }
    }
    std::printf("\n");
}

void BarridoEnvio(const Opciones& o) {
    const Lote lote{o.carga, o.documentos, o.detalles};
    TituloBarrido(o);
    for (Acceso acceso : o.accesos)
        for (bool enLinea : o.modos)
            Barrido(o, std::string(NombreAccesoCorto(acceso)) + " " + NombreModo(enLinea),
                    [&](Lado l, Agrupacion g) {
                        ConfiguracionEnvio c{acceso, enLinea, lote, l, g};
                        return Repetir(o.repeticiones, {[c] { return MedirEnvio(c); }})[0];
                    });
}

void LatenciaEnvio(const Opciones& o) {
    const std::string que = std::string("the send run (") +
                            (o.modos.size() == 1 ? NombreModo(o.modos[0]) : "both modes") +
                            ") and its floors";
    // The mode column appears only when more than one mode is measured.
    EncabezadoLatencia(o, que.c_str(), o.modos.size() > 1 ? "mode" : nullptr);
    for (Carga carga : o.cargas)
        for (int ms : o.latenciasMs) {
            // With 2000 documents, 10 ms gives 100 per line and 50 ms gives the floor of 40.
            const int documentos = DocumentosConLatencia(o.documentos, ms);
            // The relay stands while this object lives, so every mode at this latency goes through
            // it; its end restores the server's location.
            const Latencia latencia(ms);
            for (bool enLinea : o.modos) {
                const Lote lote{carga, documentos, o.detalles};
                LineaLatencia(
                    NombreCarga(carga), o.modos.size() > 1 ? NombreModo(enLinea) : nullptr, ms,
                    documentos,
                    Medir(o, {Acceso::Servidor, enLinea, lote, Lado::Corrida, Agrupacion{}}));
            }
        }
    std::printf("\n");
}

}  // namespace velmora::banco
