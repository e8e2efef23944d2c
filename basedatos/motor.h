// The in-process engine's work that a program must not end in the middle of. The engine keeps
// some of its state in memory shared by every Firebird process of the machine (the users'
// mapping, taken at a process's first open of a database in the process) behind locks that
// a process ending while it holds them leaves held for good: every program on the machine
// that opens a database in the process then waits without end. A program that ends itself
// at once (on a stop before its run starts) waits first for this work to end.
#pragma once

#include <chrono>

namespace velmora {

// Held while a thread works in the in-process engine: an open or a close of a database in the
// process, and the history's work. Once the program is ending (EsperarMotorLibre), a new one
// waits for good: the program ends before it enters.
class MotorEnUso {
  public:
    MotorEnUso();
    ~MotorEnUso();
    MotorEnUso(const MotorEnUso&) = delete;
    MotorEnUso& operator=(const MotorEnUso&) = delete;
};

// For a program about to end itself: no thread enters the engine's work from now on, and the
// ones inside are waited for, at most `espera`.
void EsperarMotorLibre(std::chrono::milliseconds espera) noexcept;

}  // namespace velmora
