#include "foundation/detencion.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "basedatos/sesion.h"
#include "basedatos/vigilancia.h"

namespace velmora {

void SolicitudDetencion::solicitar(int senal) {
    bool esperado = false;
    if (solicitada_.compare_exchange_strong(esperado, true)) senal_.store(senal);
    // A call that the cancellation cannot end (a silent link) is cut a few seconds on.
    CortarTrasDetencion();
    {
        std::lock_guard<std::mutex> candado(mutex_);
        for (Conexion* c : enEspera_) c->cancelarOperacion();
    }
    if (alSolicitar) alSolicitar(senal);
}

void SolicitudDetencion::empezar() {
    if (alEmpezar) alEmpezar();
}

SolicitudDetencion::Espera::Espera(SolicitudDetencion* solicitud, Conexion& conexion)
    : solicitud_(solicitud), conexion_(conexion) {
    if (!solicitud_) return;
    std::lock_guard<std::mutex> candado(solicitud_->mutex_);
    solicitud_->enEspera_.push_back(&conexion_);
}

SolicitudDetencion::Espera::~Espera() {
    if (!solicitud_) return;
    std::lock_guard<std::mutex> candado(solicitud_->mutex_);
    auto& lista = solicitud_->enEspera_;
    auto it = std::find(lista.begin(), lista.end(), &conexion_);
    if (it != lista.end()) lista.erase(it);
}

namespace {

// A signal handler may only write to a pipe; a thread of ours reads it and makes the request
// with everything a request needs (a lock, the database client). The request it goes to
// changes under the lock, so that a request going away is never in use by that thread.
int tuberia[2] = {-1, -1};
std::mutex mutexDestino;
SolicitudDetencion* destino = nullptr;

void AlRecibirSenal(int senal) {
    const int guardado = errno;
    const unsigned char byte = static_cast<unsigned char>(senal);
    [[maybe_unused]] ssize_t escrito = write(tuberia[1], &byte, 1);
    errno = guardado;
}

void Escuchar() {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t leido = read(tuberia[0], &byte, 1);
        if (leido < 0 && errno == EINTR) continue;
        if (leido <= 0) return;
        std::lock_guard<std::mutex> candado(mutexDestino);
        if (destino) destino->solicitar(byte);
    }
}

// SIGINT and SIGTERM are blocked in the thread that asks for them and in every thread it
// starts afterwards (the database client's and the history's among them), and this thread
// takes them: a handler would run on whatever thread the kernel picks, while the client may
// have put its own handler in place for a moment (it does at every connection, from any of
// our threads), and a signal that reached the client's handler would be lost.
void Esperar(sigset_t senales) {
    for (;;) {
        int senal = 0;
        if (sigwait(&senales, &senal) != 0) continue;
        AlRecibirSenal(senal);
    }
}

sigset_t SenalesDeDetencion() {
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGINT);
    sigaddset(&senales, SIGTERM);
    return senales;
}

void Instalar() {
    struct sigaction accion {};
    accion.sa_handler = AlRecibirSenal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    sigaction(SIGINT, &accion, nullptr);
    sigaction(SIGTERM, &accion, nullptr);
}

}  // namespace

void RetenerSenales() {
    const sigset_t senales = SenalesDeDetencion();
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
}

void DetenerConSenales(SolicitudDetencion& solicitud) {
    {
        std::lock_guard<std::mutex> candado(mutexDestino);
        destino = &solicitud;
    }
    static std::once_flag una;
    std::call_once(una, [] {
        if (pipe2(tuberia, O_CLOEXEC) != 0) return;
        RetenerSenales();
        std::thread(Escuchar).detach();
        std::thread(Esperar, SenalesDeDetencion()).detach();
        // A thread started before without RetenerSenales still takes them through the handler.
        EncargarseDeLasSenales(Instalar);
        Instalar();
    });
}

SolicitudDetencion::~SolicitudDetencion() {
    {
        std::lock_guard<std::mutex> candado(mutexDestino);
        if (destino == this) destino = nullptr;
    }
    OlvidarDetencion();
}

}  // namespace velmora
