#include "ventanas/hilo_corrida.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace velmora {

void HiloCorrida::iniciar(QObject* ventana, std::function<void()> trabajo,
                          std::function<void(std::exception_ptr)> alTerminar) {
    acabado_ = false;
    hilo_ = std::thread(
        [this, ventana, trabajo = std::move(trabajo), alTerminar = std::move(alTerminar)] {
            std::exception_ptr fallo;
            try {
                trabajo();
            } catch (...) {
                fallo = std::current_exception();
            }
            QMetaObject::invokeMethod(
                ventana,
                [this, fallo, alTerminar] {
                    recoger();
                    alTerminar(fallo);
                },
                Qt::QueuedConnection);
            if (trasAvisarFin) trasAvisarFin();
            acabado_ = true;
        });
}

void HiloCorrida::esperarFin() noexcept {
    if (!hilo_.joinable()) return;
    while (!acabado_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // The run's end may have come among those events and joined the thread already.
    recoger();
}

void HiloCorrida::recoger() noexcept {
    if (hilo_.joinable()) hilo_.join();
}

}  // namespace velmora
