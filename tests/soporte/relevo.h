// A relay of the tests' own between the programs and a server on this machine: it takes
// connections on a port of its own and forwards each, both ways, to the server's port. Told to
// fall silent, it stops forwarding without closing anything, as a link that dies without a
// word does (a cable pulled, a router that drops the traffic): both ends keep waiting.
// Given a delay, it holds every byte back that long in each direction, as a distant link
// does: each direction's reader stamps what it reads with its arrival and reads on, and its
// writer passes each piece on, in order, once its time has come, so the bandwidth stays.
#pragma once

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora::prueba {

class Relevo {
  public:
    explicit Relevo(int puertoServidor, std::chrono::microseconds retardo = {});
    // Closes every connection it holds.
    ~Relevo();
    Relevo(const Relevo&) = delete;
    Relevo& operator=(const Relevo&) = delete;

    int puerto() const { return puerto_; }
    // From now on nothing passes either way; every socket stays open.
    void silenciar() { silencio_ = true; }
    // Connections taken so far.
    int conexiones() const { return conexiones_; }

  private:
    struct Sentido;
    struct Conexion;

    void aceptar();
    void leer(Conexion& c, Sentido& s);
    void escribir(Conexion& c, Sentido& s);
    // Joins and closes the connections whose four threads have ended.
    void recoger();

    int puertoServidor_, escucha_ = -1, puerto_ = 0;
    std::chrono::microseconds retardo_;
    std::atomic<bool> silencio_{false}, fin_{false};
    std::atomic<int> conexiones_{0};
    std::mutex mutex_;
    std::list<std::unique_ptr<Conexion>> abiertas_;
    std::thread aceptador_;
};

}  // namespace velmora::prueba
