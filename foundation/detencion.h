// A request to stop a run: made by the person (the window's stop button, closing the window),
// by SIGINT or SIGTERM, or by a test. The run looks at it between entries and ends there:
// the entry in progress is undone whole, the finished ones stay committed and marked. While
// the run waits on a database (another user's lock), a request cuts the wait short, so that
// a stop takes effect within a second whatever the database is doing.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace velmora {

class Conexion;

class SolicitudDetencion {
  public:
    SolicitudDetencion() = default;
    // Signals stop reaching it (nothing of it is used once it is gone), and the watch forgets
    // the request.
    ~SolicitudDetencion();
    SolicitudDetencion(const SolicitudDetencion&) = delete;
    SolicitudDetencion& operator=(const SolicitudDetencion&) = delete;

    // Any thread but a signal handler's (signals go through DetenerConSenales). `senal` is
    // the signal that asked, 0 when a person or a program asked. The first request counts.
    void solicitar(int senal = 0);
    bool solicitada() const noexcept { return solicitada_.load(std::memory_order_acquire); }
    int senal() const noexcept { return senal_.load(std::memory_order_acquire); }

    // Called on the requesting thread after every request (the window quits when idle).
    std::function<void(int senal)> alSolicitar;

    // The run has begun its work on the journal: from here a request ends it between
    // entries, while before it may end the program at once (nothing is written yet).
    void empezar();
    std::function<void()> alEmpezar;

    // While an Espera stands, a request cancels the operation in progress on its connection
    // (the server answers it with an error the run recognises, see EsCancelacion).
    class Espera {
      public:
        Espera(SolicitudDetencion* solicitud, Conexion& conexion);
        ~Espera();
        Espera(const Espera&) = delete;
        Espera& operator=(const Espera&) = delete;

      private:
        SolicitudDetencion* solicitud_;
        Conexion& conexion_;
    };

  private:
    std::atomic<bool> solicitada_{false};
    std::atomic<int> senal_{0};
    std::mutex mutex_;
    std::vector<Conexion*> enEspera_;
};

// From now on, for the life of the process or of `solicitud`, SIGINT and SIGTERM make a
// request on `solicitud` (another call moves them to another request). They are held in the
// calling thread and the threads it starts afterwards, and a thread of ours takes them. Called
// before the database client's first use: the client's own handling of these signals, which shuts
// every connection down from a thread of its own while the program may still be using them, is
// refused from then on.
void DetenerConSenales(SolicitudDetencion& solicitud);

// SIGINT and SIGTERM are held from now on in this thread and in the threads it starts, until
// DetenerConSenales takes them: for a program about to start threads of others (a window's
// toolkit) that will use it.
void RetenerSenales();

// The exit status of a process that a signal ended, as shells report it: 128 + its number.
inline int EstadoSalidaSenal(int senal) {
    return 128 + senal;
}

}  // namespace velmora
