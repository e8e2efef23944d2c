/*
 * Reads the environment variable once per process and compares the part before the colon with the
 * point exactly. One counter, shared by all threads, counts the matching passages and picks the
 * one that pauses. With "cargar:3", only the third passage of "cargar" writes its line and sleeps.
 */
#include "basedatos/pausa_prueba.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace velmora {

void PausaDePrueba(const char* punto) noexcept {
    static const char* const pedida = std::getenv("VELMORA_PRUEBAS_PAUSA");
    if (!pedida) return;
    const char* dos = std::strchr(pedida, ':');
    const size_t largo = dos ? size_t(dos - pedida) : std::strlen(pedida);
    if (std::strlen(punto) != largo || std::strncmp(pedida, punto, largo) != 0) return;
    static std::atomic<int> pasadas{0};
    if (++pasadas != (dos ? std::atoi(dos + 1) : 1)) return;
    const std::string linea = std::string("pausa: ") + punto + "\n";
    [[maybe_unused]] ssize_t escrito = write(STDERR_FILENO, linea.data(), linea.size());
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace velmora
