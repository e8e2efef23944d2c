#include "basedatos/motor.h"

#include <atomic>
#include <thread>

namespace velmora {

namespace {

std::atomic<int> dentro{0};
std::atomic<bool> terminando{false};
// A thread already inside goes on (an open within the history's work): counted once.
thread_local int profundidad = 0;

}  // namespace

MotorEnUso::MotorEnUso() {
    if (profundidad++ > 0) return;
    while (true) {
        ++dentro;
        if (!terminando) return;
        --dentro;
        // The program is ending: it ends before this thread goes in.
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

MotorEnUso::~MotorEnUso() {
    if (--profundidad > 0) return;
    --dentro;
}

void EsperarMotorLibre(std::chrono::milliseconds espera) noexcept {
    terminando = true;
    const auto limite = std::chrono::steady_clock::now() + espera;
    while (dentro > 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace velmora
