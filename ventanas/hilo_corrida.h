// A run on a thread of its own, for a window: started with the work to do, its end handed to
// the window's thread, the thread joined once, whatever order the end and the window's own
// shutdown come in.
#pragma once

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace velmora {

class HiloCorrida {
  public:
    HiloCorrida() = default;
    // A thread still running is waited for (see esperarFin).
    ~HiloCorrida() { esperarFin(); }
    HiloCorrida(const HiloCorrida&) = delete;
    HiloCorrida& operator=(const HiloCorrida&) = delete;

    bool corriendo() const { return hilo_.joinable(); }

    // Runs `trabajo` on a new thread; once it is done, `alTerminar` runs on the thread of
    // `ventana` with the failure it raised, if any, after the thread was joined.
    void iniciar(QObject* ventana, std::function<void()> trabajo,
                 std::function<void(std::exception_ptr)> alTerminar);

    // Waits for the thread's end while the window's events go on (the run may be waiting for
    // a dialog of that thread), and joins it unless its end already did. Never throws.
    void esperarFin() noexcept;

    // For the tests: runs on the run's thread after its end has been handed to the window
    // and before the thread is done, to hold the thread in that moment.
    std::function<void()> trasAvisarFin;

  private:
    void recoger() noexcept;

    std::thread hilo_;
    std::atomic<bool> acabado_{false};  // the thread has done all it does
};

}  // namespace velmora
