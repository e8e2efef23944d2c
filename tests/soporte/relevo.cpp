#include "tests/soporte/relevo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace velmora::prueba {

namespace {

sockaddr_in Local(int puerto) {
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    d.sin_port = htons(uint16_t(puerto));
    return d;
}

}  // namespace

Relevo::Relevo(int puertoServidor) : puertoServidor_(puertoServidor) {
    escucha_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in d = Local(0);
    if (bind(escucha_, reinterpret_cast<sockaddr*>(&d), sizeof d) != 0 || listen(escucha_, 16) != 0)
        throw std::runtime_error("relay: no port");
    socklen_t largo = sizeof d;
    getsockname(escucha_, reinterpret_cast<sockaddr*>(&d), &largo);
    puerto_ = ntohs(d.sin_port);
    hilos_.emplace_back([this] { aceptar(); });
}

Relevo::~Relevo() {
    fin_ = true;
    shutdown(escucha_, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> candado(mutex_);
        for (int s : sockets_) shutdown(s, SHUT_RDWR);
    }
    for (auto& h : hilos_) h.join();
    close(escucha_);
    for (int s : sockets_) close(s);
}

void Relevo::aceptar() {
    for (;;) {
        pollfd p{escucha_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            if (fin_) return;
            continue;
        }
        const int cliente = accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) return;
        const int servidor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in d = Local(puertoServidor_);
        connect(servidor, reinterpret_cast<sockaddr*>(&d), sizeof d);
        ++conexiones_;
        std::lock_guard<std::mutex> candado(mutex_);
        sockets_.push_back(cliente);
        sockets_.push_back(servidor);
        hilos_.emplace_back([this, cliente, servidor] { bombear(cliente, servidor); });
        hilos_.emplace_back([this, cliente, servidor] { bombear(servidor, cliente); });
    }
}

void Relevo::bombear(int desde, int hacia) {
    char buffer[65536];
    for (;;) {
        if (fin_) return;
        if (silencio_) {
            // Nothing read, nothing written, nothing closed.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        pollfd p{desde, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        if (silencio_) continue;
        const ssize_t leido = read(desde, buffer, sizeof buffer);
        if (leido <= 0) {
            shutdown(hacia, SHUT_WR);
            return;
        }
        for (ssize_t hecho = 0; hecho < leido;) {
            const ssize_t escrito = write(hacia, buffer + hecho, size_t(leido - hecho));
            if (escrito <= 0) return;
            hecho += escrito;
        }
    }
}

}  // namespace velmora::prueba
