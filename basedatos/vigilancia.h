// The watch over the calls that the programs make to database servers across a network.
//
// Firebird 3 has no time-out of its own for a request already sent: over a link that goes
// silent (a cable pulled, a router that drops the traffic, a server machine that hangs) a
// call waits for ever, and a stop request's cancellation, which needs the server's answer,
// cannot end it. A thread of ours looks at every remote connection's call in progress: a call
// without answer past its bound, or still running a few seconds after a stop was requested,
// has its connection cut on our side (the client closes its socket; the server rolls back
// what the connection held once it notices). The call then fails as a lost connection
// (ErrorConexionPerdida), naming the session. Calls of the embedded engine are not watched:
// they never wait on a network.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Firebird {
class IAttachment;
}

namespace velmora {

// Whether a location goes through a server ("host:/path", "host/port:/path"), not to the
// embedded engine (a path alone, or a drive letter).
bool EsRemota(const std::string& ubicacion);

// Why the watch cut a connection.
enum class Corte { Ninguno, SinRespuesta, Detencion };

class Vigilada {
  public:
    explicit Vigilada(std::string sesion) : sesion_(std::move(sesion)) {}
    ~Vigilada() { dejar(); }
    Vigilada(const Vigilada&) = delete;
    Vigilada& operator=(const Vigilada&) = delete;

    // From the attach on: a connection through a server is watched, an embedded one only
    // named for its errors. Holds a reference of its own to the attachment until dejar().
    void vigilar(Firebird::IAttachment* atachado, const std::string& ubicacion);
    // Out of the watch; never throws.
    void dejar() noexcept;

    const std::string& sesion() const { return sesion_; }
    const std::string& ubicacion() const { return ubicacion_; }
    // Through a server, not the embedded engine.
    bool remota() const { return remota_; }
    Corte corte() const { return Corte(corte_.load(std::memory_order_acquire)); }
    // The connection is gone: cut by the watch, or a call failed as a lost connection. Nothing
    // more is sent on it; its transactions went with it on the server.
    bool perdida() const {
        return perdida_.load(std::memory_order_acquire) || corte() != Corte::Ninguno;
    }
    void marcarPerdida() noexcept { perdida_.store(true, std::memory_order_release); }

    // A call to the server begins and ends (the status wrapper's life, fb::Estado).
    void entrar() noexcept;
    void salir() noexcept;

    // The watched connection of an attachment, null when none.
    static Vigilada* De(Firebird::IAttachment* atachado);

  private:
    friend class Vigilancia;
    std::string sesion_, ubicacion_;
    Firebird::IAttachment* atachado_ = nullptr;  // under the registry's lock
    bool remota_ = false;
    std::atomic<int> profundidad_{0};
    std::atomic<int64_t> desde_{0};  // the outermost call in progress, steady clock ns; 0: none
    std::atomic<int> corte_{0};
    std::atomic<bool> perdida_{false};
};

// How long a call may go without answer before its connection counts as lost: `esperaRed`
// seconds, plus the `esperaBloqueo` seconds that a write may wait for another user's lock.
// 0 in either means without end (a lock wait without end cannot be told from a silent link).
// The process's setting; 60 seconds and 30 until set.
void ConfigurarEsperaRed(int esperaRed, int esperaBloqueo);
// The seconds a call may go without answer; 0: without end.
int LimiteSinRespuesta();
// The bound of a connection attempt through a server (its handshake), seconds; 0: none.
int EsperaConexion();

// A stop was requested: a watched call still in progress a few seconds from now is cut.
// Forgotten when the request goes (OlvidarDetencion).
void CortarTrasDetencion() noexcept;
void OlvidarDetencion() noexcept;

// The seconds that a stop request leaves a call to end by itself before it is cut.
inline constexpr int kGraciaDetencion = 3;

}  // namespace velmora
