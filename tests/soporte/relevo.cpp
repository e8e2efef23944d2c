/*
 * Runs a relay whose acceptor thread polls the listening socket and, for each client, opens a
 * loopback connection to the server port and starts four threads. Each connection has two
 * directions: client to server and server to client. In each direction a reader queues what it
 * reads, stamped with the time it may leave, and a writer sends it once that time comes. Each
 * thread raises the connection's count when it ends, so the acceptor can join and close
 * connections whose four threads are done. The destructor sets the end flag, cuts every socket and
 * wakes the writers before joining.
 */
#include "tests/soporte/relevo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::prueba {

namespace {

using Reloj = std::chrono::steady_clock;

// How often a waiting thread looks at the relay's flags (silence, end).
constexpr auto kVuelta = std::chrono::milliseconds(100);

// Loopback address for a port; port 0 lets the kernel choose one, as the constructor does.
sockaddr_in Local(int puerto) {
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    d.sin_port = htons(uint16_t(puerto));
    return d;
}

// Each piece goes out as it is handed over: Nagle's wait for an acknowledgement would add a
// delay of its own to the one the relay was given.
void SinEspera(int s) {
    const int uno = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
}

// Loops because send may take only part of the piece. An interrupted call is retried, and an error
// or a zero return gives false. MSG_NOSIGNAL makes a closed peer an error return rather than a
// SIGPIPE that would end the test program.
bool EnviarTodo(int hacia, const std::string& trozo) {
    for (size_t hecho = 0; hecho < trozo.size();) {
        const ssize_t n = send(hacia, trozo.data() + hecho, trozo.size() - hecho, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        hecho += size_t(n);
    }
    return true;
}

}  // namespace

// One direction of a connection: what its reader took and its writer has yet to pass on,
// each piece with the time it may go.
struct Relevo::Sentido {
    // ida reads the client and writes the server; vuelta does the reverse.
    int desde, hacia;
    std::mutex mutex{};
    std::condition_variable aviso{};
    // Stamps never decrease, since each uses the same delay on a steady clock, so the writer only
    // has to look at the front.
    std::deque<std::pair<Reloj::time_point, std::string>> cola{};
    bool leido = false;  // the reader has ended: nothing more comes
};

struct Relevo::Conexion {
    Conexion(int c, int s) : cliente(c), servidor(s), ida{c, s}, vuelta{s, c} {}
    // Both ends cut: every thread of the connection ends.
    void cortar() const {
        // shutdown rather than close: the descriptors stay valid while threads may still use them.
        // Blocked reads return 0 and sends fail, and the descriptors are closed only after the
        // threads are joined.
        shutdown(cliente, SHUT_RDWR);
        shutdown(servidor, SHUT_RDWR);
    }

    int cliente, servidor;
    Sentido ida, vuelta;
    // Raised once by each of the four threads as it leaves; recoger compares it with hilos.size().
    std::atomic<int> terminados{0};
    std::vector<std::thread> hilos;
};

Relevo::Relevo(int puertoServidor, std::chrono::microseconds retardo)
    : puertoServidor_(puertoServidor), retardo_(retardo) {
    escucha_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in d = Local(0);
    if (bind(escucha_, reinterpret_cast<sockaddr*>(&d), sizeof d) != 0 || listen(escucha_, 16) != 0)
        throw std::runtime_error("relay: no port");
    socklen_t largo = sizeof d;
    getsockname(escucha_, reinterpret_cast<sockaddr*>(&d), &largo);
    // Read back from the socket because it was bound to port 0; set before the acceptor starts.
    puerto_ = ntohs(d.sin_port);
    aceptador_ = std::thread([this] { aceptar(); });
}

Relevo::~Relevo() {
    // Set first so that every loop sees it within one kVuelta.
    fin_ = true;
    shutdown(escucha_, SHUT_RDWR);
    aceptador_.join();
    for (auto& c : abiertas_) {
        c->cortar();
        for (Sentido* s : {&c->ida, &c->vuelta}) {
            // Notifying under the mutex means a writer is either before its fin_ check or already
            // waiting, so none misses the wake-up.
            std::lock_guard<std::mutex> candado(s->mutex);
            s->aviso.notify_all();
        }
    }
    // All connections are cut before any is joined, so no join waits on a live peer.
    for (auto& c : abiertas_) {
        for (auto& h : c->hilos) h.join();
        close(c->cliente);
        close(c->servidor);
    }
    close(escucha_);
}

void Relevo::aceptar() {
    while (!fin_) {
        recoger();
        pollfd p{escucha_, POLLIN, 0};
        // The timeout brings the loop back to fin_ and recoger at least every 100 ms.
        if (poll(&p, 1, int(kVuelta.count())) <= 0) continue;
        const int cliente = accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        const int servidor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in d = Local(puertoServidor_);
        // On a failed connect the client is closed at once, so it sees the server as gone.
        if (connect(servidor, reinterpret_cast<sockaddr*>(&d), sizeof d) != 0) {
            close(servidor);
            close(cliente);
            continue;
        }
        SinEspera(cliente);
        SinEspera(servidor);
        // Counts only connections that reached the server.
        ++conexiones_;
        auto c = std::make_unique<Conexion>(cliente, servidor);
        // The threads keep this reference; it stays valid because the Conexion is on the heap and
        // moving the unique_ptr into the list does not move it.
        Conexion& r = *c;
        r.hilos.emplace_back([this, &r] { leer(r, r.ida); });
        r.hilos.emplace_back([this, &r] { escribir(r, r.ida); });
        r.hilos.emplace_back([this, &r] { leer(r, r.vuelta); });
        r.hilos.emplace_back([this, &r] { escribir(r, r.vuelta); });
        std::lock_guard<std::mutex> candado(mutex_);
        abiertas_.push_back(std::move(c));
    }
}

void Relevo::recoger() {
    std::lock_guard<std::mutex> candado(mutex_);
    for (auto i = abiertas_.begin(); i != abiertas_.end();) {
        Conexion& c = **i;
        if (c.terminados < int(c.hilos.size())) {
            ++i;
            continue;
        }
        for (auto& h : c.hilos) h.join();
        close(c.cliente);
        close(c.servidor);
        i = abiertas_.erase(i);
    }
}

void Relevo::leer(Conexion& c, Sentido& s) {
    char buffer[65536];
    while (!fin_) {
        // A silent reader leaves the data in the kernel buffers and never sees a close, so neither
        // peer learns anything.
        if (silencio_) {
            // Nothing read, nothing written, nothing closed.
            std::this_thread::sleep_for(kVuelta);
            continue;
        }
        pollfd p{s.desde, POLLIN, 0};
        // Silence is checked again after poll so that data arriving just as it begins is not read.
        if (poll(&p, 1, int(kVuelta.count())) <= 0 || silencio_) continue;
        const ssize_t leido = read(s.desde, buffer, sizeof buffer);
        // 0 means the peer closed its side or the socket was cut; an error ends the reader the
        // same way.
        if (leido <= 0) break;
        // With a 50 ms delay, a piece read at t leaves at t+50 ms, and the reader goes on reading
        // meanwhile.
        const Reloj::time_point hora = Reloj::now() + retardo_;
        std::lock_guard<std::mutex> candado(s.mutex);
        s.cola.emplace_back(hora, std::string(buffer, size_t(leido)));
        s.aviso.notify_one();
    }
    {
        std::lock_guard<std::mutex> candado(s.mutex);
        s.leido = true;
        s.aviso.notify_one();
    }
    ++c.terminados;
}

void Relevo::escribir(Conexion& c, Sentido& s) {
    std::unique_lock<std::mutex> candado(s.mutex);
    for (;;) {
        if (fin_) break;
        if (s.cola.empty()) {
            if (s.leido) {
                // Everything passed on: so does the end.
                shutdown(s.hacia, SHUT_WR);
                break;
            }
            s.aviso.wait_for(candado, kVuelta);
            continue;
        }
        const Reloj::time_point hora = s.cola.front().first;
        if (Reloj::now() < hora) {
            // A new piece's notify only loops back here, since the front's time is unchanged.
            s.aviso.wait_until(candado, hora);
            continue;
        }
        // Checked after the time test so that due pieces stay queued while silent.
        if (silencio_) {
            s.aviso.wait_for(candado, kVuelta);
            continue;
        }
        const std::string trozo = std::move(s.cola.front().second);
        s.cola.pop_front();
        // Unlocked during the send so the reader can keep queueing while the send blocks.
        candado.unlock();
        const bool pasado = EnviarTodo(s.hacia, trozo);
        candado.lock();
        if (!pasado) {
            // Cutting both ends ends the other three threads: the readers read 0 and the other
            // writer's send fails.
            c.cortar();
            break;
        }
    }
    candado.unlock();
    ++c.terminados;
}

}  // namespace velmora::prueba
