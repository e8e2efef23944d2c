/*
 * Prints the benchmark reports: a header that repeats the chosen program's readme, the machine and
 * the command; then table lines built from repeated measurements of each side. Each column helper
 * takes one side's vector of Medida, reduces it to its median with Mediana, and returns a
 * fixed-width piece, with a dash for a side not measured and "failed" for one that did not finish,
 * so the lines stay under their headers. Ratios come from Razon over two sides, and are n/a when
 * it yields nothing. Headers (EncabezadoTabla, EncabezadoLatencia, TituloBarrido) are printed
 * before their lines. Lines are flushed one by one, so that long runs show their progress.
 */
#include "bench/informe.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "bench/latencia.h"

namespace velmora::banco {

namespace {

// Readme printed at the head of banco_envio's output, so that every saved report carries how it
// was measured and how to reproduce it; kLeemeComun follows it.
const char kLeemeEnvio[] = R"(# banco_envio: the send run against its floors

Reproduce (from the repository root, after `cmake --build build --target banco_envio`):
  (server access: beside the tests' server, `bash scripts/servidor_pruebas.sh build/bench/banco_envio`)
  build/bench/banco_envio                  # invoices: -d 400 -k 5, both modes, both accesses
  build/bench/banco_envio --carga mixta    # vouchers, cash receipts, accounts, article units
  build/bench/banco_envio --escala         # cost per entry and peak memory at 1,000, 10,000
                                           # and 100,000 entries (takes minutes)
  build/bench/banco_envio --memoria        # the run's peak memory at 10,000 and 500,000
                                           # entries, embedded, offline (takes long; not CI)
  VELMORA_PRUEBAS_PAGINAS_CACHE=128 \
    bash scripts/servidor_pruebas.sh build/bench/banco_envio --memoria
                                           # the same with an engine page cache that both
                                           # sizes fill (see Peak RSS below)
  build/bench/banco_envio --barrido        # the floor per group at 16, 32, 64, 128 entries
                                           # and 250, 1000 ms (--grupos, --duraciones)
  build/bench/banco_envio --pasos -d 200   # cost of each step, through the layer and direct
  build/bench/banco_envio --latencia 0,2,10
                                           # docs/s and round trips per entry through the
                                           # server at 0, 2 and 10 ms a round trip (minutes)
Other options: --modo en-linea|fuera-de-linea|ambos, --acceso servidor|embebido|ambos,
  --carga sin-manejador (entries of a listed type without catalog entry: the bookkeeping of
  an entry alone), -r N repetitions per side, --entradas N1,N2,... for --escala and
  --memoria, --solo corrida|piso|piso-grupo|piso-entrada|piso-aplicacion (one side).

Run: SpeedButton1Click with the window's defaults (everything unsent, replace on, every type
  marked), timed from the click to the release of both sessions (which commits what is left
  of the journal marks); offline this includes the copy of the template. Each measurement is
  a child process on an installation of its own; the origin is filled by one EXECUTE BLOCK in
  another child before, and the target and the marks are checked after the clock stops.
Floors: the same work straight through the Firebird client, timed the same way: attach both
  databases (offline: copy the template first); read the lock date; count the unsent journal,
  then read it row by row through the origin's snapshot transaction; for each entry append
  the trail line (open, write, close); read the source header; look the document up in the
  target (vouchers: the replace probe and the look-up); online read the new id from the
  cambie_id_ view; insert the header from the fetched buffer (blobs copied); read each detail
  table with one select and insert its rows (receipt rows: one look-up of the paid invoice
  each); master data: source select, then per row target look-up and insert; offline insert
  the journal row. Target reads share one read-only read-committed transaction; every
  statement is prepared once and takes its values as parameters. The workload only creates
  documents, so the floors have no replace path. They differ in their commits and marks:
  - floor per group: the entries' writes go into one read-committed write transaction with
    a lock timeout of 30 s, each entry after SAVEPOINT ENTRADA (one name: setting it again
    replaces it), committed when it holds the group's number of entries or has been open its
    age (the figures of transfer/grupo.h, in the column's title), and at the end. Once a
    group's commit has returned, its marks: one UPDATE ... WHERE AUDI_ID IN (ids of the
    group) in a read-committed write transaction of their own on the origin, committed at
    once. What the grouped run must at least do.
  - floor per entry: the writes of a journal entry (offline its journal row copy too) go into
    one read-committed write transaction, started at the entry's first write and committed
    when the entry is done; each entry marked with UPDATE in the origin's snapshot
    transaction, committed at the end.
  - floor per apply: as per entry, but every header, detail row, master row and journal row
    copy in a write transaction of its own, committed: a run without entry transactions.
Times: median of the repetitions of each side (-r, default 3); the sides take turns.
Ratio: floor per group time / run time of each back-to-back pair, median of the pairs; 1.00
  means the run costs what its database work costs.
Gain: floor per apply time / run time, the same way. Best: floor per apply time / floor per
  group time, the gain of a run that cost no more than its floor per group.
  Both are n/a when a side failed entries or did not leave the expected rows (the notes under
  the line say what).
Goals (invoices of 5 details, 400 entries, each access and mode; checked under the table):
  gain >= 10 embedded and >= 2.8 through the server; ratio >= 0.90.
)";

// The same readme for banco_recepcion; it has no send modes, and its floors have no journal marks.
const char kLeemeRecepcion[] = R"(# banco_recepcion: the receive run against its floors

Reproduce (from the repository root, after `cmake --build build --target banco_recepcion`):
  (server access: beside the tests' server, `bash scripts/servidor_pruebas.sh build/bench/banco_recepcion`)
  build/bench/banco_recepcion                 # invoices: -d 400 -k 5, both accesses
  build/bench/banco_recepcion --carga mixta   # vouchers, cash receipts, accounts, article units
  build/bench/banco_recepcion --escala        # cost per entry and peak memory at 1,000, 10,000
                                              # and 100,000 entries (takes minutes)
  build/bench/banco_recepcion --memoria       # the run's peak memory at 10,000 and 500,000
                                              # entries, embedded (takes long; not CI)
  VELMORA_PRUEBAS_PAGINAS_CACHE=128 \
    bash scripts/servidor_pruebas.sh build/bench/banco_recepcion --memoria
                                              # the same with an engine page cache that both
                                              # sizes fill (see Peak RSS below)
  build/bench/banco_recepcion --barrido       # the floor per group at 16, 32, 64, 128
                                              # entries and 250, 1000 ms
  build/bench/banco_recepcion --latencia 0,2,10
                                              # docs/s and round trips per entry through the
                                              # server at 0, 2 and 10 ms a round trip (minutes)
Other options: --acceso servidor|embebido|ambos, -r N repetitions per side, --entradas
  N1,N2,... for --escala and --memoria, --grupos N1,N2,... and --duraciones MS1,MS2,... for
  --barrido, --solo corrida|piso|piso-grupo|piso-entrada|piso-aplicacion (one side).

Transfer file: prepared once per workload, outside the clock, by an offline send of the
  workload (the send run, embedded); each measurement lays a copy of it into a fresh
  installation as datos/001/envio.fdb and receives it into the empty company 002.
Run: SpeedButton1Click of the receiver with the window's defaults ("Todo el envio", existing
  documents left as they are, every type marked), timed from the click to the release of both
  sessions. Each measurement is a child process; the destination is checked after the clock.
Floors: the same work straight through the Firebird client, timed the same way: attach the
  transfer file and the destination; count the file's journal, then read it row by row in
  one transaction; for each entry read the source header from the file; look the document up
  in the destination (vouchers: by the key of the source header); read the new id from the
  cambie_id_ view; insert the header from the fetched buffer (blobs copied; vouchers with
  position 8 at 0); read each detail table with one select and insert its rows under the new
  id (receipt rows: one look-up of the paid invoice in the destination each); accounts:
  source select, look-up, insert; article units: the article's rows of the file, each looked
  up by its item key and inserted. The destination's reads share one read-only
  read-committed transaction; every statement is prepared once and takes its values as
  parameters. They differ in their commits:
  - floor per group: the entries' writes go into one read-committed write transaction with
    a lock timeout of 30 s, each entry after SAVEPOINT ENTRADA (one name: setting it again
    replaces it), committed when it holds the group's number of entries or has been open its
    age (the figures of transfer/grupo.h, in the column's title), and at the end.
  - floor per entry: the writes of an entry go into one read-committed write transaction,
    started at its first write and committed when the entry is done.
  - floor per apply: every header, detail row and master row in a write transaction of its
    own, committed.
Times: median of the repetitions of each side (-r, default 3); the sides take turns.
Ratio: floor per group time / run time of each back-to-back pair, median of the pairs; 1.00
  means the run costs what its database work costs.
Gain: floor per apply time / run time, the same way. Best: floor per apply time / floor per
  group time. Both are n/a when a side failed entries or did not leave the expected rows
  (the notes under the line say what).
Goals (invoices of 5 details, 400 entries, each access; checked under the table): gain >= 10
  embedded and >= 2.8 through the server; ratio >= 0.90.
)";

// What both programs' sweep, round trips, processor time and memory are.
const char kLeemeComun[] = R"(Sweep (--barrido): the floor per group alone at each size and
  age of a group, the floor per entry above them; commits: the groups it committed (more than
  entries / size when the age closed groups first).
rt/ent: round trips to the server per journal entry, counted from outside the client: the
  TCP data segments that the measurement's sockets connected to the server's port (behind
  a relay, the relay's) sent while the clock ran (getsockopt TCP_INFO tcpi_data_segs_out,
  the sockets found through /proc/self/fd and read every 5 ms by a thread, as they open and
  close inside the clock), divided by the entries. A request is one segment waiting for its
  answer; attach, detach and the run's own start are shared out among the entries.
  Embedded: none (-).
Latency (--latencia MS1,MS2,...): the run and its floors through the server, for invoices
  and the mixed workload (or the one --carga names), at each latency: a relay of the
  benchmark's own, a process of its own on loopback between the measuring processes and the
  tests' server, carries every connection of theirs (the installations' server locations
  name it) and holds each direction back MS / 2 (a reader stamps each piece as it comes, a
  writer passes it on in order when its time has come: bandwidth and order stay), so that
  each round trip costs MS more; 0 goes straight to the server. A measurement that sent
  anything to the server past the relay says so under its line. Documents: -d D at 0 ms,
  D / (2 MS) at MS ms but at least 40 (by default 400, 100 and 40 at 0, 2 and 10 ms: some
  three minutes a program), on each line. One repetition unless -r; the send online unless
  --modo. The floors are the same at every latency: what a faster run gains shows against
  them, and rt/ent shows where the time goes.
CPU s: user and system time of the measurement's process while the clock ran (embedded: the
  engine's work is in it; through the server: the client's side alone).
Peak RSS: getrusage(RUSAGE_SELF).ru_maxrss of the measurement's process (embedded: the engine
  and its page cache are in it). The page cache holds up to DefaultDbCachePages pages of each
  open database (2048 by default, 16 MiB of 8 KiB pages): small databases leave it partly
  empty, larger ones fill it, so between sizes the peak grows by up to that much without
  anything growing with the journal. With a cache that both sizes fill the comparison shows
  what does.
)";

// The goals of the run for invoices of 5 detail rows.
constexpr int kDetallesObjetivo = 5;
// Gain is floor per apply time over run time, with its goal depending on the access; the ratio is
// floor per group time over run time. Objetivos checks both goals, only for invoices of
// kDetallesObjetivo details.
constexpr double kGananciaEmbebido = 10.0, kGananciaServidor = 2.8, kRazonGrupo = 0.90;
// What the history may cost a run: docs/s with it to docs/s without it.
constexpr double kRazonHistorial = 0.95;

// Formats one double with a printf format into a 64-byte buffer; snprintf cuts longer output,
// which the short formats used here never reach.
std::string Fmt(const char* formato, double v) {
    char t[64];
    std::snprintf(t, sizeof t, formato, v);
    return t;
}

}  // namespace

// Prints the readme of the given program followed by the common text, then when and where the
// measurement ran and the command that started it. The stream is flushed at the end, so the header
// comes out before any measurement runs.
void Encabezado(Programa programa, int argc, char** argv) {
    // Value-initialised, so sysname and release print as empty strings should uname fail.
    utsname u{};
    uname(&u);
    // The program by its name alone: the folder it was started from is this machine's.
    std::string linea = std::filesystem::path(argv[0]).filename().string();
    for (int i = 1; i < argc; ++i) linea += std::string(" ") + argv[i];
    char ahora[64];
    const std::time_t t = std::time(nullptr);
    // Local time of the start, to the second.
    std::strftime(ahora, sizeof ahora, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    std::printf("%s%s\n", programa == Programa::Envio ? kLeemeEnvio : kLeemeRecepcion,
                kLeemeComun);
    // The load average is printed here and again by Pie, so that a reader can tell whether other
    // work on the machine overlapped the measurements; sysconf returns a long, hence %ld.
    std::printf("Measured: %s on %s %s, %ld processors, load average %s at the start\n", ahora,
                u.sysname, u.release, sysconf(_SC_NPROCESSORS_ONLN), CargaDelSistema().c_str());
    std::printf("Command: %s\n\n", linea.c_str());
    std::fflush(stdout);
}

// Closing line of a report, paired with the load average that Encabezado printed at the start.
void Pie() {
    std::printf("Load average at the end: %s\n", CargaDelSistema().c_str());
}

std::string ColumnasLado(const std::vector<Medida>& ms) {
    if (ms.empty()) return std::string(35, ' ') + "-";
    const Medida m = Mediana(ms);
    if (!m.hecha) return "  failed" + std::string(28, ' ');
    char t[128];
    std::snprintf(t, sizeof t, "%8.3f %8.1f %9.3f %7.1f", m.segundos, m.entradas / m.segundos,
                  m.cpuSegundos, m.rssKiB / 1024.0);
    return t;
}

// Seconds and docs/s alone, as used by the history and latency tables. The formatted, empty and
// failed cases are all 17 characters wide, so every later column stays aligned.
std::string ColumnasBreves(const std::vector<Medida>& ms) {
    if (ms.empty()) return std::string(16, ' ') + "-";
    const Medida m = Mediana(ms);
    if (!m.hecha) return "  failed" + std::string(9, ' ');
    char t[64];
    std::snprintf(t, sizeof t, "%8.3f %8.1f", m.segundos, m.entradas / m.segundos);
    return t;
}

// Round trips per entry: counted TCP data segments divided by entries, e.g. 2400 segments over 400
// entries gives 6.0. A negative count (the readme says embedded has none) or zero entries prints
// "-", which avoids dividing by zero.
std::string ColumnaViajes(const std::vector<Medida>& ms) {
    if (ms.empty()) return "      -";
    const Medida m = Mediana(ms);
    if (!m.hecha || m.segmentos < 0 || m.entradas <= 0) return "      -";
    return Fmt("%7.1f", double(m.segmentos) / double(m.entradas));
}

// Scale columns: seconds, cost per entry in microseconds, and peak RSS in MiB. Only a finished
// side appends its cost to costos, so Crecimiento compares the first and last successful sizes.
// Example: 1.5 s for 1,000 entries gives 1500.0 µs.
std::string ColumnasEscala(const std::vector<Medida>& ms, int entradas,
                           std::vector<double>& costos) {
    if (ms.empty()) return std::string(25, ' ') + "-";
    const Medida m = Mediana(ms);
    if (!m.hecha) return "  failed" + std::string(18, ' ');
    costos.push_back(m.segundos * 1e6 / entradas);
    char t[96];
    std::snprintf(t, sizeof t, "%8.3f %9.1f %7.1f", m.segundos, m.segundos * 1e6 / entradas,
                  m.rssKiB / 1024.0);
    return t;
}

// "-" when either side was not measured at all. "n/a" when Razon gives no value, which per the
// readme happens when a side failed entries or left unexpected rows. Otherwise the ratio is
// printed with three decimals.
std::string ColumnaRazon(const std::vector<Medida>& numerador,
                         const std::vector<Medida>& denominador) {
    if (numerador.empty() || denominador.empty()) return "     -";
    const auto r = Razon(numerador, denominador);
    return r ? Fmt("%6.3f", *r) : "   n/a";
}

// Notes under a line: the median measurement's own note, if any, and its count of failed entries.
// Notes carried only by the other repetitions are not printed.
void Notas(const char* lado, const std::vector<Medida>& ms) {
    if (ms.empty()) return;
    const Medida m = Mediana(ms);
    if (m.nota[0]) std::printf("    %s: %s\n", lado, m.nota);
    if (m.fallidas > 0)
        std::printf("    %s: %ld of %ld entries FAILED (logged, confirmed, left unsent)\n", lado,
                    m.fallidas, m.entradas);
}

// Notes for the four sides in the order of the table's columns: run, per group, per entry, per
// apply.
void NotasDeLados(const std::vector<Medida>& corridas, const std::vector<Medida>& porGrupo,
                  const std::vector<Medida>& porEntrada, const std::vector<Medida>& porAplicacion) {
    Notas("run", corridas);
    Notas("floor per group", porGrupo);
    Notas("floor per entry", porEntrada);
    Notas("floor per apply", porAplicacion);
}

// Title of the sweep, naming the workload, its size and the repetitions for each grouping.
void TituloBarrido(const Opciones& o) {
    std::printf(
        "## the floor per group at each size and age of a group: %s, %d journal entries, %d "
        "detail rows per document, %d run(s) each\n\n",
        NombreCarga(o.carga), o.documentos, o.detalles, o.repeticiones);
}

// Growth of the cost per entry from the first scale size to the last, e.g. 1500 µs at 1,000 and
// 1800 µs at 100,000 give 1.200. With fewer than two successful sizes it prints "-".
std::string Crecimiento(const std::vector<double>& costos) {
    return costos.size() >= 2 ? Fmt("%.3f", costos.back() / costos.front()) : std::string("-");
}

// Prints goal verdicts only for invoices of kDetallesObjetivo details. The goals were set for 400
// entries, and the line says how many were actually measured, since -d can change it.
void Objetivos(const Lote& lote, const std::vector<Objetivo>& lineas) {
    if (lote.carga != Carga::Facturas || lote.detalles != kDetallesObjetivo) return;
    std::printf("Goals for invoices of %d detail rows (set for 400 entries; measured with %d):\n",
                kDetallesObjetivo, lote.entradas);
    std::printf(
        "  gain over the floor per apply >= %.1f embedded, >= %.1f through the server;\n"
        "  ratio to the floor per group >= %.2f\n",
        kGananciaEmbebido, kGananciaServidor, kRazonGrupo);
    // "met" or "MISSED" against the goal, with two decimals. A missing value means one of the
    // sides was absent or not verified.
    auto veredicto = [](const std::optional<double>& v, double meta) -> std::string {
        if (!v) return "n/a (not measured or not verified)";
        return Fmt("%.2f", *v) + (*v >= meta ? " met" : " MISSED");
    };
    // Each line takes the gain goal of its own access (embedded or server); the ratio goal is the
    // same for every line.
    for (const Objetivo& l : lineas) {
        const double meta = l.acceso == Acceso::Embebido ? kGananciaEmbebido : kGananciaServidor;
        std::printf("  %-9s %-15s gain %-40s ratio %s\n", NombreAccesoCorto(l.acceso),
                    l.modo.c_str(), veredicto(l.ganancia, meta).c_str(),
                    veredicto(l.razon, kRazonGrupo).c_str());
    }
    std::printf("\n");
}

// Measures each access and mode with and without history, pairs taken in turn, and prints a table
// followed by the goal check. The ratio passes the time without history as numerator and the time
// with it as denominator; for the same entries that equals docs/s with history over docs/s
// without. Example: 2.0 s without and 2.1 s with gives 0.952, which meets 0.95.
void TablaCostoHistorial(const Opciones& o, const Lote& lote,
                         const std::vector<LineaHistorial>& lineas) {
    std::printf(
        "## the run with its history against the same run without one: %s, %d journal entries,\n"
        "## %d detail rows per document, %d pair(s) of runs, each pair in turn\n\n",
        NombreCarga(lote.carga), lote.entradas, lote.detalles, o.repeticiones);
    std::printf("%-9s %-15s | %8s %8s | %8s %8s | %6s\n", "access", "mode", "with s", "docs/s",
                "w/out s", "docs/s", "ratio");
    // Ratios are kept against their lines so that the verdicts can follow the whole table; the
    // pointers refer into lineas, which outlives this function.
    std::vector<std::pair<const LineaHistorial*, std::optional<double>>> razones;
    for (const LineaHistorial& l : lineas) {
        // Repetir runs both closures o.repeticiones times; ms[0] holds the runs with history and
        // ms[1] those without, in the order the closures are listed.
        const auto ms = Repetir(o.repeticiones,
                                {[&] { return l.medir(true); }, [&] { return l.medir(false); }});
        std::printf("%-9s %-15s | %s | %s | %s\n", NombreAccesoCorto(l.acceso), l.modo.c_str(),
                    ColumnasBreves(ms[0]).c_str(), ColumnasBreves(ms[1]).c_str(),
                    ColumnaRazon(ms[1], ms[0]).c_str());
        Notas("with its history", ms[0]);
        Notas("without", ms[1]);
        // Razon is called again here rather than parsed back from the printed column, so the
        // verdict uses the unrounded value.
        razones.push_back({&l, Razon(ms[1], ms[0])});
        std::fflush(stdout);
    }
    // The ratio is the median of the pairs' ratios: each pair ran back to back, which
    // takes out most of the machine's drift between one run and the next.
    std::printf("\nGoal: docs/s with the history >= %.2f of those without it\n", kRazonHistorial);
    // An absent ratio prints n/a, as in Objetivos; otherwise three decimals and the verdict
    // against kRazonHistorial.
    for (const auto& [l, razon] : razones)
        std::printf(
            "  %-9s %-15s %s\n", NombreAccesoCorto(l->acceso), l->modo.c_str(),
            !razon
                ? "n/a (not measured or not verified)"
                : (Fmt("%.3f", *razon) + (*razon >= kRazonHistorial ? " met" : " MISSED")).c_str());
    std::printf("\n");
}

// Sweep table: the floor per entry is measured once as the reference line, then the floor per
// group at every combination of o.entradasPorGrupo and o.duracionesMs. The readme's defaults give
// 4 × 2 = 8 grouped measurements; medir decides how each one is run.
void Barrido(const Opciones& o, const std::string& donde,
             const std::function<std::vector<Medida>(Lado, Agrupacion)>& medir) {
    std::printf("%-26s %9s %8s | %8s %8s %9s %7s %7s %7s\n", donde.c_str(), "entries", "age ms",
                "floor s", "docs/s", "CPU s", "RSS MiB", "rt/ent", "commits");
    const auto porEntrada = medir(Lado::PisoPorEntrada, Agrupacion{});
    std::printf("%-26s %9s %8s | %s %s\n", "  floor per entry", "1", "-",
                ColumnasLado(porEntrada).c_str(), ColumnaViajes(porEntrada).c_str());
    Notas("floor per entry", porEntrada);
    for (int n : o.entradasPorGrupo)
        for (int t : o.duracionesMs) {
            // One grouping under test: at most n entries per commit, with a group closed after t
            // ms.
            const auto ms = medir(Lado::PisoPorGrupo, Agrupacion{n, std::chrono::milliseconds(t)});
            // The commit count is read from the median measurement; an unmeasured side falls back
            // to a default Medida.
            const Medida m = ms.empty() ? Medida{} : Mediana(ms);
            std::printf("%-26s %9d %8d | %s %s %7ld\n", "  floor per group", n, t,
                        ColumnasLado(ms).c_str(), ColumnaViajes(ms).c_str(), m.grupos);
            Notas("floor per group", ms);
            std::fflush(stdout);
        }
    std::printf("\n");
}

// Main table header. The per-group title shows the figures of a default Agrupacion, which are the
// ones that the main measurements of the floor per group use.
void EncabezadoTabla(const char* columna, int ancho) {
    const Agrupacion grupo;
    char tituloGrupo[64];
    std::snprintf(tituloGrupo, sizeof tituloGrupo, "floor per group (%d entries, %lld ms)",
                  grupo.entradas, static_cast<long long>(grupo.duracion.count()));
    // The empty leading cell spans the access column (9), the caller's extra column (ancho) and
    // rows (7), plus their separating spaces.
    std::printf("%-*s | %-43s | %-50s | %-24s | %s\n", 9 + 1 + ancho + 1 + 7, "", "run",
                tituloGrupo, "floor per entry", "floor per apply");
    std::printf(
        "%-9s %-*s %7s | %8s %8s %9s %7s %7s | %8s %8s %9s %7s %7s %6s | %8s %8s %6s | "
        "%8s %8s %6s %6s %6s\n",
        "access", ancho, columna, "rows", "run s", "docs/s", "CPU s", "RSS MiB", "rt/ent",
        "floor s", "docs/s", "CPU s", "RSS MiB", "rt/ent", "ratio", "floor s", "docs/s", "rt/ent",
        "floor s", "docs/s", "rt/ent", "gain", "best");
}

// Latency header. Lists each latency with its document count from DocumentosConLatencia; per the
// readme, -d 400 gives 400 at 0 ms, 100 at 2 ms and 40 at 10 ms. It also lists the workloads and
// the sides' column titles.
void EncabezadoLatencia(const Opciones& o, const char* que, const char* columna) {
    std::string latencias, documentos, cargas;
    for (int ms : o.latenciasMs) {
        latencias += (latencias.empty() ? "" : ", ") + std::to_string(ms);
        documentos += (documentos.empty() ? "" : ", ") +
                      std::to_string(DocumentosConLatencia(o.documentos, ms)) + " at " +
                      std::to_string(ms) + " ms";
    }
    for (Carga c : o.cargas) cargas += (cargas.empty() ? "" : ", ") + std::string(NombreCarga(c));
    std::printf(
        "## latency: %s through the server at %s ms a round trip\n"
        "## (a relay of the benchmark's own holds each direction back half of it; 0 ms: straight "
        "to the server)\n"
        "## %s; %d detail rows per document; documents: %s; %d run(s) per side\n\n",
        que, latencias.c_str(), cargas.c_str(), o.detalles, documentos.c_str(), o.repeticiones);
    const Agrupacion grupo;
    char tituloGrupo[64];
    std::snprintf(tituloGrupo, sizeof tituloGrupo, "floor per group (%d, %lld ms)", grupo.entradas,
                  static_cast<long long>(grupo.duracion.count()));
    // Width of the leading cells: workload 9, the optional 15-wide column, latency 6 and documents
    // 6, with one space after each; it keeps the group titles over their columns.
    const int ancho = 9 + 1 + (columna ? 15 + 1 : 0) + 6 + 1 + 6;
    std::printf("%-*s | %-25s | %-32s | %-25s | %s\n", ancho, "", "run", tituloGrupo,
                "floor per entry", "floor per apply");
    std::printf("%-9s ", "workload");
    if (columna) std::printf("%-15s ", columna);
    std::printf("%6s %6s | %8s %8s %7s | %8s %8s %7s %6s | %8s %8s %7s | %8s %8s %7s %6s %6s\n",
                "lat ms", "docs", "run s", "docs/s", "rt/ent", "floor s", "docs/s", "rt/ent",
                "ratio", "floor s", "docs/s", "rt/ent", "floor s", "docs/s", "rt/ent", "gain",
                "best");
}

// One latency line. lados must hold at least four vectors, in the order run, per group, per entry,
// per apply. Ratio is per group over run, gain is per apply over run, and best is per apply over
// per group.
void LineaLatencia(const char* carga, const char* columna, int ms, int documentos,
                   const std::vector<std::vector<Medida>>& lados) {
    const auto &corridas = lados[0], &porGrupo = lados[1], &porEntrada = lados[2],
               &porAplicacion = lados[3];
    std::printf("%-9s ", carga);
    if (columna) std::printf("%-15s ", columna);
    std::printf("%6d %6d | %s %s | %s %s %s | %s %s | %s %s %s %s\n", ms, documentos,
                ColumnasBreves(corridas).c_str(), ColumnaViajes(corridas).c_str(),
                ColumnasBreves(porGrupo).c_str(), ColumnaViajes(porGrupo).c_str(),
                ColumnaRazon(porGrupo, corridas).c_str(), ColumnasBreves(porEntrada).c_str(),
                ColumnaViajes(porEntrada).c_str(), ColumnasBreves(porAplicacion).c_str(),
                ColumnaViajes(porAplicacion).c_str(), ColumnaRazon(porAplicacion, corridas).c_str(),
                ColumnaRazon(porAplicacion, porGrupo).c_str());
    NotasDeLados(corridas, porGrupo, porEntrada, porAplicacion);
    std::fflush(stdout);
}

}  // namespace velmora::banco
