// Named points of a run where the tests of signals and lost connections make it wait, so
// that a signal or a silent link can be made to fall exactly there. Only when the variable
// VELMORA_PRUEBAS_PAUSA names the point ("punto", or "punto:N" for its N-th passage): the
// program then writes "pausa: punto" on standard error and waits a second. Otherwise nothing.
#pragma once

namespace velmora {

void PausaDePrueba(const char* punto) noexcept;

}  // namespace velmora
