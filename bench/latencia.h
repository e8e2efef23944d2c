// Latency between the measured process and the server: the tests' server is on this
// machine, so a distant one is played by a relay (tests/soporte/relevo.h) that holds each
// direction back half of a round trip. The relay lives in a process of its own, so that the
// measurement processes neither share its threads nor inherit its sockets, and its work is
// not in their processor time.
#pragma once

#include <sys/types.h>

#include <string>

namespace velmora::banco {

// From its start to its end, the installations' server locations (VELMORA_PRUEBAS_SERVIDOR)
// name a relay in front of the tests' server that makes each round trip cost `ms`
// milliseconds more; with 0 they name the server itself, as without it.
class Latencia {
  public:
    explicit Latencia(int ms);
    ~Latencia();
    Latencia(const Latencia&) = delete;
    Latencia& operator=(const Latencia&) = delete;

  private:
    std::string servidor_;  // the tests' server, "localhost/PORT"
    pid_t relevo_ = -1;
    int enlace_ = -1;  // the relay process ends when this closes
};

// The server's own port while a relay stands in front of it, 0 otherwise: a measurement
// process that sent anything there went past the relay.
int PuertoTrasRelevo();

// The documents measured at `ms` of latency when `documentos` are measured without it:
// documentos / (2 ms), fewer as each round trip costs more, but at least 40, so that the
// round trips of a run's start (some 360 for the receiver's) stay a part of each figure.
int DocumentosConLatencia(int documentos, int ms);

}  // namespace velmora::banco
