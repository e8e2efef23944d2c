// The tests' relay with a delay, between a client and an echo server of the case's own on
// loopback: a round trip through it costs at least the delay, and whatever goes through
// arrives whole and in order.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tests/soporte/relevo.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

sockaddr_in Local(int puerto) {
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    d.sin_port = htons(uint16_t(puerto));
    return d;
}

// Sends back whatever one connection sends, until it closes its side.
class Eco {
  public:
    Eco() {
        escucha_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in d = Local(0);
        EXPECT_EQ(bind(escucha_, reinterpret_cast<sockaddr*>(&d), sizeof d), 0);
        EXPECT_EQ(listen(escucha_, 1), 0);
        socklen_t largo = sizeof d;
        getsockname(escucha_, reinterpret_cast<sockaddr*>(&d), &largo);
        puerto_ = ntohs(d.sin_port);
        hilo_ = std::thread([this] {
            const int s = accept(escucha_, nullptr, nullptr);
            if (s < 0) return;
            char buffer[65536];
            for (ssize_t n; (n = read(s, buffer, sizeof buffer)) > 0;)
                for (ssize_t hecho = 0; hecho < n;) {
                    const ssize_t e = write(s, buffer + hecho, size_t(n - hecho));
                    if (e <= 0) break;
                    hecho += e;
                }
            close(s);
        });
    }
    ~Eco() {
        shutdown(escucha_, SHUT_RDWR);
        hilo_.join();
        close(escucha_);
    }
    int puerto() const { return puerto_; }

  private:
    int escucha_ = -1, puerto_ = 0;
    std::thread hilo_;
};

int Conectar(int puerto) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in d = Local(puerto);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&d), sizeof d), 0);
    return s;
}

// Reads exactly `n` bytes, or what came before the end.
std::string Leer(int s, size_t n) {
    std::string r(n, '\0');
    size_t hecho = 0;
    while (hecho < n) {
        const ssize_t l = read(s, r.data() + hecho, n - hecho);
        if (l <= 0) break;
        hecho += size_t(l);
    }
    r.resize(hecho);
    return r;
}

TEST(Relevo, UnaIdaYVueltaCuestaAlMenosElRetardoDeAmbosSentidos) {
    Eco eco;
    // 100 ms each way: a round trip costs 200 ms at least.
    prueba::Relevo relevo(eco.puerto(), 100ms);
    const int s = Conectar(relevo.puerto());
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        const auto desde = std::chrono::steady_clock::now();
        ASSERT_EQ(write(s, "x", 1), 1);
        ASSERT_EQ(Leer(s, 1), "x");
        EXPECT_GE(std::chrono::steady_clock::now() - desde, 200ms) << "round trip " << vuelta;
    }
    close(s);
}

TEST(Relevo, ConRetardoLosBytesLleganCompletosYEnOrden) {
    Eco eco;
    prueba::Relevo relevo(eco.puerto(), 5ms);
    const int s = Conectar(relevo.puerto());
    // Several megabytes in writes of uneven sizes, more than the sockets hold at once: the
    // relay reads on while earlier pieces wait for their time.
    std::string enviado(6 << 20, '\0');
    std::mt19937 azar(7);
    for (char& c : enviado) c = char(azar());
    std::thread escritor([&] {
        std::uniform_int_distribution<size_t> largo(1, 100000);
        for (size_t hecho = 0; hecho < enviado.size();) {
            const size_t n = std::min(largo(azar), enviado.size() - hecho);
            const ssize_t e = write(s, enviado.data() + hecho, n);
            if (e <= 0) break;
            hecho += size_t(e);
        }
        shutdown(s, SHUT_WR);
    });
    const std::string recibido = Leer(s, enviado.size() + 1);
    escritor.join();
    close(s);
    ASSERT_EQ(recibido.size(), enviado.size());
    EXPECT_TRUE(recibido == enviado) << "the bytes came back out of order";
}

}  // namespace
}  // namespace velmora
