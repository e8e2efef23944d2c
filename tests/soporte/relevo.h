// A relay of the tests' own between the programs and a server on this machine: it takes
// connections on a port of its own and forwards each, both ways, to the server's port. Told to
// fall silent, it stops forwarding without closing anything, as a link that dies without a
// word does (a cable pulled, a router that drops the traffic): both ends keep waiting.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::prueba {

class Relevo {
  public:
    explicit Relevo(int puertoServidor);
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
    void aceptar();
    void bombear(int desde, int hacia);

    int puertoServidor_, escucha_ = -1, puerto_ = 0;
    std::atomic<bool> silencio_{false}, fin_{false};
    std::atomic<int> conexiones_{0};
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> hilos_;
};

}  // namespace velmora::prueba
