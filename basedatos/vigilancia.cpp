/*
 * Keeps a process-wide registry of watched connections and a detached thread that, every 200 ms,
 * looks at each remote connection's outermost call in progress and aborts the attachments whose
 * call has gone past the no-answer bound or past the grace after a stop request. Vigilada::vigilar
 * adds a connection and takes a reference to its attachment; dejar removes it and releases that
 * reference. entrar and salir bracket each call, and only the outermost one stamps the start time.
 * The bound settings and the stop time are atomics on the singleton, and the thread reads them on
 * each pass while holding the registry's mutex.
 */
#include "basedatos/vigilancia.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "basedatos/fb_api.h"

namespace velmora {

namespace {

using Reloj = std::chrono::steady_clock;

// Steady-clock nanoseconds, so changing the wall clock neither shortens nor lengthens a bound; 0
// is reserved for "no call" in desde_ and "no stop" in detencion.
int64_t Ahora() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Reloj::now().time_since_epoch())
        .count();
}

constexpr int64_t kSegundo = 1'000'000'000;

// "host/port" of a location "host/port:/path".
std::string Servidor(const std::string& ubicacion) {
    // Everything before the first colon: "db1/3050:/datos/a.fdb" gives "db1/3050"; with no colon,
    // find gives npos and the whole text comes back.
    return ubicacion.substr(0, ubicacion.find(':'));
}

}  // namespace

// The registry of watched connections and the thread that looks at them.
class Vigilancia {
  public:
    static Vigilancia& Instancia() {
        // Never destroyed: the thread may look at it until the process ends.
        static Vigilancia* v = new Vigilancia;
        return *v;
    }

    void agregar(Vigilada* v) {
        std::lock_guard<std::mutex> candado(mutex_);
        vigiladas_.push_back(v);
        // The thread starts with the first watched connection and runs until the process ends;
        // hilo_ keeps a second one from starting.
        if (!hilo_) {
            hilo_ = true;
            std::thread([this] { mirar(); }).detach();
        }
    }
    void quitar(Vigilada* v) {
        std::lock_guard<std::mutex> candado(mutex_);
        vigiladas_.erase(std::remove(vigiladas_.begin(), vigiladas_.end(), v), vigiladas_.end());
        // The release happens under the lock, so the thread never cancels through a pointer being
        // released; exchange clears atachado_ first, so a later dejar returns at once.
        if (v->atachado_) std::exchange(v->atachado_, nullptr)->release();
    }
    Vigilada* de(Firebird::IAttachment* a) {
        std::lock_guard<std::mutex> candado(mutex_);
        for (Vigilada* v : vigiladas_)
            if (v->atachado_ == a) return v;
        return nullptr;
    }

    std::atomic<int> esperaRed{60}, esperaBloqueo{30};
    std::atomic<int64_t> detencion{0};  // when a stop was requested; 0: none

  private:
    void mirar() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::lock_guard<std::mutex> candado(mutex_);
            const int64_t ahora = Ahora(), pedida = detencion.load();
            // With the defaults 60 and 30 the bound is 90 s, that is 90×10^9 ns; a 0 turns off
            // this check but not the stop check.
            const int64_t limite = int64_t(LimiteSinRespuesta()) * kSegundo;
            for (Vigilada* v : vigiladas_) {
                const int64_t desde = v->desde_.load(std::memory_order_acquire);
                // Skipped: embedded connections, connections already left, connections with no
                // call in progress (desde 0) and connections already cut, which are not cut again.
                if (!v->remota_ || !v->atachado_ || desde == 0 || v->corte() != Corte::Ninguno)
                    continue;
                Corte corte = Corte::Ninguno;
                // The grace counts from the later of the stop and the call's start: a call begun
                // before a stop at T is cut once past T+3 s, and a call begun after the stop gets
                // its own 3 s.
                if (pedida && ahora - std::max(pedida, desde) > kGraciaDetencion * kSegundo)
                    corte = Corte::Detencion;
                else if (limite && ahora - desde > limite)
                    corte = Corte::SinRespuesta;
                if (corte == Corte::Ninguno) continue;
                // The other connections through the same server share the silent link: their
                // next call would wait out the bound too.
                for (Vigilada* otra : vigiladas_)
                    if (otra->remota_ && otra->atachado_ && otra->corte() == Corte::Ninguno &&
                        Servidor(otra->ubicacion_) == Servidor(v->ubicacion_))
                        cortar(*otra, corte);
            }
        }
    }
    // The client closes its side of the connection: the call in progress returns with a
    // network error, and so does every later call on it.
    static void cortar(Vigilada& v, Corte corte) noexcept {
        // The reason is stored before cancelling, so code that sees the call fail can already read
        // it through corte() and perdida().
        v.corte_.store(int(corte), std::memory_order_release);
        try {
            fb::Estado st;
            v.atachado_->cancelOperation(&st, fb_cancel_abort);
        } catch (...) {
            // already gone
        }
    }

    std::mutex mutex_;
    std::vector<Vigilada*> vigiladas_;
    bool hilo_ = false;
};

bool EsRemota(const std::string& ubicacion) {
    const size_t dos = ubicacion.find(':');
    // A colon past the second character in a text not starting with '/': "C:\x" (colon at index 1)
    // and "/a:b" count as embedded, and "srv:/x" counts as remote.
    return dos != std::string::npos && dos > 1 && ubicacion.front() != '/';
}

void Vigilada::vigilar(Firebird::IAttachment* atachado, const std::string& ubicacion) {
    // Leaves any earlier watch first, which releases the previous attachment's reference.
    dejar();
    ubicacion_ = ubicacion;
    remota_ = EsRemota(ubicacion);
    corte_.store(0);
    perdida_.store(false);
    // The reference is taken before the attachment goes into the registry, so the registry's
    // pointer stays valid until quitar releases it.
    atachado->addRef();
    atachado_ = atachado;
    Vigilancia::Instancia().agregar(this);
}

void Vigilada::dejar() noexcept {
    if (!atachado_) return;
    try {
        Vigilancia::Instancia().quitar(this);
    } catch (...) {
    }
}

void Vigilada::entrar() noexcept {
    // Only the outermost of nested calls stamps the start; inner calls leave the clock running
    // from the first.
    if (profundidad_.fetch_add(1, std::memory_order_acq_rel) == 0)
        desde_.store(Ahora(), std::memory_order_release);
}

void Vigilada::salir() noexcept {
    // The last one out clears the stamp, so between calls the thread skips this connection.
    if (profundidad_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        desde_.store(0, std::memory_order_release);
}

Vigilada* Vigilada::De(Firebird::IAttachment* atachado) {
    return atachado ? Vigilancia::Instancia().de(atachado) : nullptr;
}

void ConfigurarEsperaRed(int esperaRed, int esperaBloqueo) {
    // A negative setting counts as 0, that is, without end.
    Vigilancia::Instancia().esperaRed = std::max(esperaRed, 0);
    Vigilancia::Instancia().esperaBloqueo = std::max(esperaBloqueo, 0);
}

int LimiteSinRespuesta() {
    const int red = Vigilancia::Instancia().esperaRed,
              bloqueo = Vigilancia::Instancia().esperaBloqueo;
    return red > 0 && bloqueo > 0 ? red + bloqueo : 0;
}

int EsperaConexion() {
    return Vigilancia::Instancia().esperaRed.load();
}

void CortarTrasDetencion() noexcept {
    int64_t ninguna = 0;
    // The exchange only succeeds from 0, so the first request's time is kept and a repeated
    // request does not push the cut further off.
    Vigilancia::Instancia().detencion.compare_exchange_strong(ninguna, Ahora());
}

void OlvidarDetencion() noexcept {
    Vigilancia::Instancia().detencion = 0;
}

}  // namespace velmora
