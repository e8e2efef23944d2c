/*
 * Turns the command line of the two benchmark programs into an Opciones, starting from the
 * defaults of its fields. LeerOpciones reads the arguments left to right. Each known option sets a
 * field, and a local flag records when the user gave a value that a later mode would otherwise
 * default. Numero and Lista check every numeric value. After the loop, the --latencia,
 * --costo-historial, --memoria and --escala modes are applied in that order: each rejects the
 * combinations it forbids and fills in whatever the user left out. Every bad argument ends in Uso.
 */
#include "bench/opciones.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velmora::banco {

const char* NombrePrograma(Programa programa) {
    return programa == Programa::Envio ? "banco_envio" : "banco_recepcion";
}

namespace {

// Never returns: prints the problem first, then the usage, and exits with status 2, so Numero
// needs no return after calling it. -h and --help also come here, with a title in place of a
// problem.
[[noreturn]] void Uso(Programa programa, const std::string& problema) {
    const bool envio = programa == Programa::Envio;
    std::fprintf(
        stderr,
        "%s\nusage: %s [-d DOCUMENTS] [-k DETAILS] [--carga facturas|mixta|sin-manejador]\n",
        problema.c_str(), NombrePrograma(programa));
    std::fprintf(stderr, "         [--acceso servidor|embebido|ambos] [-r REPETITIONS]\n");
    std::fprintf(stderr, "         [--escala [--entradas N1,N2,...]] [--memoria] [--sin-historial]\n");
    std::fprintf(stderr, "         [--costo-historial]\n");
    std::fprintf(stderr,
                 "         [--solo corrida|piso|piso-grupo|piso-entrada|piso-aplicacion]\n");
    std::fprintf(stderr, "         [--barrido [--grupos N1,N2,...] [--duraciones MS1,MS2,...]]\n");
    std::fprintf(stderr, "         [--latencia MS1,MS2,...]\n");
    // Only the send program lists --modo, --pasos and --conciliacion, matching LeerOpciones, which
    // treats them as unknown options in the receive program.
    if (envio)
        std::fprintf(stderr,
                     "         [--modo en-linea|fuera-de-linea|ambos] [--pasos] [--conciliacion]\n");
    std::fprintf(stderr, "%s",
                 "-d 400 -k 5 (the defaults): the table of the run against its floors, the\n"
                 "  goals checked below it. --escala: cost per entry at 1,000, 10,000 and\n"
                 "  100,000 entries. --memoria (takes long, not for CI): the run's peak memory at\n"
                 "  10,000 and 500,000 entries embedded, and their ratio (goal <= 1.10).\n"
                 "  --barrido: the floor per group at each size (--grupos, default\n"
                 "  16,32,64,128) and age (--duraciones, ms, default 250,1000) of a group.\n"
                 "  --sin-historial: the runs keep no history (HISTORIAL.FDB), to compare the\n"
                 "  lines with those of a measurement with it. --costo-historial: the run with\n"
                 "  its history against the same run without one, in turns, -r pairs (default\n"
                 "  9); the ratio of their docs/s (goal >= 0.95).\n"
                 "  --latencia 0,2,10 (not for CI): the run and its floors through the server at\n"
                 "  each round-trip latency in ms, added by a relay of the benchmark's own that\n"
                 "  holds each direction back half of it (0: straight to the server); docs/s and\n"
                 "  round trips per entry, invoices and the mixed workload (--carga: one of\n"
                 "  them). -d D documents at 0 ms, D / (2 MS) at MS ms but at least 40: 400, 100\n"
                 "  and 40 by default, some three minutes a program; online only unless --modo,\n"
                 "  -r 1 unless given.\n"
                 "  --conciliacion (banco_envio): documents reconciled per second against the\n"
                 "  online send of the same documents, through the server and embedded.\n");
    std::exit(2);
}

int Numero(Programa programa, const std::string& texto, const char* opcion, int minimo = 1);

// Splits a comma-separated value and checks each item with Numero, so every item must be a number
// and none may be empty. Example: "250,1000" yields {250, 1000}, while "" and "16,32," both end in
// the usage.
std::vector<int> Lista(Programa programa, const std::string& v, const char* opcion,
                       int minimo = 1) {
    std::vector<int> r;
    // p <= size rather than < so that the item after the last comma is read even when it is empty;
    // q then equals the size, and p = q + 1 ends the loop.
    for (size_t p = 0; p <= v.size();) {
        size_t q = v.find(',', p);
        if (q == std::string::npos) q = v.size();
        r.push_back(Numero(programa, v.substr(p, q - p), opcion, minimo));
        p = q + 1;
    }
    return r;
}

// Accepts only text that std::stoi reads to its end, with a value of at least minimo: "12x" stops
// at 2 of 3 characters, and "0" is below the default minimum of 1. Whatever stoi throws on, such
// as no digits or a value outside int, is caught and ends in the usage too.
int Numero(Programa programa, const std::string& texto, const char* opcion, int minimo) {
    try {
        size_t fin = 0;
        int n = std::stoi(texto, &fin);
        if (fin == texto.size() && n >= minimo) return n;
    } catch (...) {
    }
    Uso(programa, std::string("bad value for ") + opcion + ": " + texto);
}

}  // namespace

// The bool locals record which values the user set, so that the mode blocks after the loop change
// only defaults and keep what was asked for. A repeated option keeps its last value.
Opciones LeerOpciones(Programa programa, int argc, char** argv) {
    const bool envio = programa == Programa::Envio;
    Opciones o;
    bool repeticiones = false, detalles = false, modos = false, tamanos = false, carga = false,
         accesos = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value by advancing the loop index; an option at
        // the end of the line has none and ends in the usage.
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) Uso(programa, "missing value of " + a);
            return argv[++i];
        };
        if (a == "-d") {
            o.documentos = Numero(programa, valor(), "-d");
        } else if (a == "-k") {
            o.detalles = Numero(programa, valor(), "-k");
            detalles = true;
        } else if (a == "-r") {
            o.repeticiones = Numero(programa, valor(), "-r");
            repeticiones = true;
        } else if (envio && a == "--modo") {
            const std::string v = valor();
            modos = true;
            if (v == "en-linea")
                o.modos = {true};
            else if (v == "fuera-de-linea")
                o.modos = {false};
            else if (v == "ambos")
                o.modos = {true, false};
            else
                Uso(programa, "unknown mode: " + v);
        } else if (a == "--acceso") {
            const std::string v = valor();
            accesos = true;
            if (v == "servidor")
                o.accesos = {Acceso::Servidor};
            else if (v == "embebido")
                o.accesos = {Acceso::Embebido};
            else if (v == "ambos")
                o.accesos = {Acceso::Servidor, Acceso::Embebido};
            else
                Uso(programa, "unknown access: " + v);
        } else if (a == "--carga") {
            const std::string v = valor();
            carga = true;
            if (v == "facturas")
                o.carga = Carga::Facturas;
            else if (v == "mixta")
                o.carga = Carga::Mixta;
            else if (v == "sin-manejador")
                o.carga = Carga::SinManejador;
            else
                Uso(programa, "unknown workload: " + v);
        } else if (envio && a == "--pasos") {
            o.pasos = true;
        } else if (envio && a == "--conciliacion") {
            o.conciliacion = true;
        } else if (a == "--escala") {
            o.escala = true;
        } else if (a == "--entradas") {
            o.tamanos = Lista(programa, valor(), "--entradas");
            tamanos = true;
        } else if (a == "--memoria") {
            o.memoria = true;
        } else if (a == "--sin-historial") {
            o.historial = false;
        } else if (a == "--costo-historial") {
            o.costoHistorial = true;
        } else if (a == "--barrido") {
            o.barrido = true;
        } else if (a == "--grupos") {
            o.entradasPorGrupo = Lista(programa, valor(), "--grupos");
        } else if (a == "--duraciones") {
            o.duracionesMs = Lista(programa, valor(), "--duraciones");
        } else if (a == "--latencia") {
            // The only list that allows 0, the round trip made straight to the server.
            o.latenciasMs = Lista(programa, valor(), "--latencia", 0);
        } else if (a == "--solo") {
            // "piso" keeps the three floors and drops the run; each other word keeps exactly one
            // side. A word that matches none leaves all four false and is rejected.
            const std::string v = valor();
            o.corrida = v == "corrida";
            o.pisoGrupo = v == "piso" || v == "piso-grupo";
            o.pisoEntrada = v == "piso" || v == "piso-entrada";
            o.pisoAplicacion = v == "piso" || v == "piso-aplicacion";
            if (!o.corrida && !o.pisoGrupo && !o.pisoEntrada && !o.pisoAplicacion)
                Uso(programa, "unknown side: " + v);
        } else if (a == "-h" || a == "--help") {
            Uso(programa, envio ? "Benchmark of the send run." : "Benchmark of the receive run.");
        } else {
            Uso(programa, "unknown option: " + a);
        }
    }
    // Example with --latencia 0,2,10 alone: accesos {Servidor}, cargas {Facturas, Mixta},
    // repeticiones 1, modos {online}. An --acceso other than servidor is an error rather than
    // being overridden.
    if (!o.latenciasMs.empty()) {
        // Latency is the server's: the embedded engine has none. At 10 ms a side takes
        // seconds where it took a fraction of one, so one repetition unless asked for more.
        if (o.escala || o.memoria || o.barrido || o.pasos)
            Uso(programa, "--latencia goes without --escala, --memoria, --barrido and --pasos");
        if (accesos && o.accesos != std::vector<Acceso>{Acceso::Servidor})
            Uso(programa, "--latencia measures through the server only");
        o.accesos = {Acceso::Servidor};
        o.cargas =
            carga ? std::vector<Carga>{o.carga} : std::vector<Carga>{Carga::Facturas, Carga::Mixta};
        if (!repeticiones) o.repeticiones = 1;
        if (!modos) o.modos = {true};
    }
    // Checked after the latency block, so --latencia together with --costo-historial is rejected
    // here; -r counts pairs of runs, nine unless given.
    if (o.costoHistorial) {
        if (o.escala || o.memoria || o.barrido || o.pasos || o.conciliacion ||
            !o.latenciasMs.empty() || !o.historial)
            Uso(programa, "--costo-historial goes alone");
        if (!repeticiones) o.repeticiones = 9;
    }
    // Must come before the --escala block: setting escala here makes that block fill in the
    // workload, details, repetitions and mode for --memoria as well. Access is forced to embedded
    // whatever --acceso said, while --entradas, if given, replaces the two sizes.
    if (o.memoria) {
        // The run alone, embedded (the engine's memory is the process's), once per size: a
        // journal held whole instead of read as a stream would show as growth.
        o.escala = true;
        if (!tamanos) o.tamanos = {10000, 500000};
        o.accesos = {Acceso::Embebido};
        o.pisoGrupo = o.pisoEntrada = o.pisoAplicacion = false;
    }
    // Reached by --escala or --memoria. The workload is forced to invoices even if --carga named
    // another one, while details, repetitions and mode change only when not given. Example:
    // --escala alone gives 1 detail, 1 repetition, offline, at 1000, 10000 and 100000 entries.
    if (o.escala) {
        // Real work that is cheap per entry: invoices of one detail row, sent offline (the
        // send that prepares a transfer file), measured once per size.
        o.carga = Carga::Facturas;
        if (!detalles) o.detalles = 1;
        if (!repeticiones) o.repeticiones = 1;
        if (!modos) o.modos = {false};
        // The scaling sets the run against the floor it must reach: per group.
        o.pisoEntrada = o.pisoAplicacion = false;
    }
    return o;
}

}  // namespace velmora::banco
