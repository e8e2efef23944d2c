/*
 * Plays a distant server for the benchmark. Latencia forks a relay process, learns its port over a
 * socket pair and points VELMORA_PRUEBAS_SERVIDOR at it; on destruction it restores the tests'
 * server and closes the pair so the relay exits. While the relay runs, puertoTrasRelevo holds the
 * server's own port. DocumentosConLatencia scales the document count down as latency grows.
 */
#include "bench/latencia.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "bench/medicion.h"
#include "tests/soporte/instalacion.h"
#include "tests/soporte/relevo.h"

namespace velmora::banco {

namespace {

int puertoTrasRelevo = 0;

// The relay process: a relay until the other end of `enlace` closes, its port told there.
[[noreturn]] void Relevar(int enlace, int puertoServidor, int ms) {
    int puerto = 0;
    try {
        // Half of the round trip each way.
        prueba::Relevo relevo(puertoServidor, std::chrono::microseconds(ms * 500));
        puerto = relevo.puerto();
        // The port goes to the parent, then the relay serves until a read on the link sees the
        // parent's end close.
        if (write(enlace, &puerto, sizeof puerto) == sizeof puerto)
            for (char c; read(enlace, &c, 1) > 0;) {
            }
    } catch (...) {
        // A failure before the port was known sends a zero, which the parent reads as the relay
        // not starting.
        if (!puerto) (void)!write(enlace, &puerto, sizeof puerto);
    }
    _exit(0);
}

}  // namespace

Latencia::Latencia(int ms) : servidor_(prueba::ServidorPruebas()) {
    if (ms <= 0) return;
    // Read before the variable is redirected, so it is the server's own port.
    const int puertoServidor = PuertoServidor();
    int par[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0)
        throw std::runtime_error("latency: socketpair failed");
    std::fflush(stdout);
    std::fflush(stderr);
    relevo_ = fork();
    if (relevo_ < 0) throw std::runtime_error("latency: fork failed");
    if (relevo_ == 0) {
        close(par[0]);
        Relevar(par[1], puertoServidor, ms);
    }
    close(par[1]);
    enlace_ = par[0];
    int puerto = 0;
    if (read(enlace_, &puerto, sizeof puerto) != sizeof puerto || puerto <= 0) {
        close(enlace_);
        waitpid(relevo_, nullptr, 0);
        throw std::runtime_error("latency: the relay did not start");
    }
    puertoTrasRelevo = puertoServidor;
    setenv("VELMORA_PRUEBAS_SERVIDOR", ("localhost/" + std::to_string(puerto)).c_str(), 1);
}

Latencia::~Latencia() {
    if (relevo_ <= 0) return;
    // The location is restored before the relay ends, so later connections reach the server
    // itself.
    setenv("VELMORA_PRUEBAS_SERVIDOR", servidor_.c_str(), 1);
    puertoTrasRelevo = 0;
    close(enlace_);
    waitpid(relevo_, nullptr, 0);
}

int PuertoTrasRelevo() {
    return puertoTrasRelevo;
}

int DocumentosConLatencia(int documentos, int ms) {
    if (ms <= 0) return documentos;
    // With 2000 documents at 10 ms this gives 2000/20 = 100. At 50 ms it gives 20, raised to 40.
    // It is never more than asked.
    return std::min(documentos, std::max(40, documentos / (2 * ms)));
}

}  // namespace velmora::banco
