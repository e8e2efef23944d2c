/*
 * Creates the offscreen Qt application once and hands its teardown to the test framework.
 * Registers an installation whose general database is seeded with a user and two companies. Drives
 * the login window: Activar listens for the main window's activation, arms an AlAparecerAcceso
 * whose timer polls for the modal login, and runs the given sign-in on it. The wait helpers
 * process Qt events while they poll a condition, and the lookups read focus and table contents
 * back as plain strings.
 */
#include "tests/soporte/ventanas.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "ventanas/aplicacion.h"

namespace velmora::prueba {

namespace {

// Ends the application when the tests are over, before the program's static objects go:
// Qt's own would otherwise be gone before the application that uses them.
class EntornoAplicacion : public ::testing::Environment {
  public:
    // Runs after the last test, so the application goes before static destruction.
    void TearDown() override { aplicacion.reset(); }
    std::unique_ptr<Aplicacion> aplicacion;
};

}  // namespace

QApplication& AplicacionDePrueba() {
    static EntornoAplicacion* entorno = [] {
        // The last argument 0 keeps a platform already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Static because QApplication requires argc and argv to stay valid for its whole life.
        static int argc = 1;
        static char nombre[] = "prueba";
        static char* argv[] = {nombre, nullptr};
        auto* e = new EntornoAplicacion;
        e->aplicacion = std::make_unique<Aplicacion>(argc, argv);
        Aplicacion::setApplicationName("prueba");
        Aplicacion::setQuitOnLastWindowClosed(false);
        ::testing::AddGlobalTestEnvironment(e);  // owned by the test framework
        return e;
    }();
    return *entorno->aplicacion;
}

InstalacionVentanas::InstalacionVentanas(Acceso a, std::vector<std::string> otros) : acceso(a) {
    // The installation's own server comes first, then otros in the given order.
    std::vector<std::string> servidores = {instalacion.servidor(acceso)};
    servidores.insert(servidores.end(), otros.begin(), otros.end());
    instalacion.registrar(servidores);
    EjecutarSql(general(), {"INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('PRUEBA', "
                            "'Prueba')",
                            std::string("INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES "
                                        "('001', '") +
                                kNombreOrigen + "')",
                            std::string("INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES "
                                        "('002', '") +
                                kNombreDestino + "')"});
}

bool Esperar(const std::function<bool()>& condicion, int milisegundos) {
    // Events are processed between checks, so windows keep working while this waits.
    return QTest::qWaitFor(condicion, milisegundos);
}

AlAparecerAcceso::AlAparecerAcceso(std::function<void(Tfacceso&)> accion) {
    // No parent; sondeo_ is a QPointer and becomes null once deleteLater has run, so the
    // destructor never touches a deleted timer.
    auto* sondeo = new QTimer;
    sondeo_ = sondeo;
    sondeo->setInterval(5);
    QObject::connect(sondeo, &QTimer::timeout, [sondeo, accion] {
        auto* acceso = qobject_cast<Tfacceso*>(QApplication::activeModalWidget());
        // No login shown yet, or not yet visible: the next tick checks again.
        if (!acceso || !acceso->isVisible()) return;
        // Stopped before the waits below, which process events, so no second timeout runs the
        // action again.
        sondeo->stop();
        sondeo->deleteLater();
        QPointer<Tfacceso> vigilado(acceso);
        // The QPointer makes the watchdog a no-op if the window is already destroyed.
        QTimer::singleShot(60000, [vigilado] {
            if (!vigilado || !vigilado->isVisible()) return;
            ADD_FAILURE() << "the login window stayed open";
            // reject ends the modal dialog, so the code waiting on it goes on.
            vigilado->reject();
        });
        // The offscreen platform may still hand the activation back to the main window.
        QTest::qWait(20);
        acceso->activateWindow();
        // The failure is recorded but the action still runs.
        if (!QTest::qWaitForWindowActive(acceso)) ADD_FAILURE() << "login window not active";
        accion(*acceso);
    });
    sondeo->start();
}

AlAparecerAcceso::~AlAparecerAcceso() {
    if (!sondeo_) return;
    sondeo_->stop();
    sondeo_->deleteLater();
}

void Escribir(QWidget* caja, const QString& texto) {
    for (QChar c : texto) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(caja, c.toLatin1());
        } else {
            // Keys that the test library cannot name: the text alone, as an input method gives it.
            QTest::sendKeyEvent(QTest::Click, caja, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void Firmar(Tfacceso& acceso, const QString& usuario, const QString& clave) {
    auto* tusua = Control<QLineEdit>(acceso, "Tusua");
    auto* tclave = Control<QLineEdit>(acceso, "TClave");
    tusua->setFocus();
    Escribir(tusua, usuario);
    QTest::keyClick(tusua, Qt::Key_Return);
    Escribir(tclave, clave);
    QTest::keyClick(tclave, Qt::Key_Return);
    QWidget* servidorDes = Control(acceso, "ServidorDes");
    QTest::keyClick(servidorDes, Qt::Key_Return);
    // F2 goes to whichever widget holds the focus after the Enter presses.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
}

bool Activar(VentanaPrincipal& ventana, std::function<void(Tfacceso&)> firma) {
    // Shared because the connection lives as long as ventana, longer than this function.
    auto activada = std::make_shared<bool>(false);
    QObject::connect(&ventana, &VentanaPrincipal::activada, [activada] { *activada = true; });
    // The watch lasts only until this function returns.
    AlAparecerAcceso acceso(std::move(firma));
    ventana.show();
    if (!Esperar([activada] { return *activada; })) return false;
    if (!EsperarCorrida(ventana)) return false;
    // Back to the main window once the login has gone, as a window manager does.
    if (ventana.isVisible()) {
        ventana.activateWindow();
        return QTest::qWaitForWindowActive(&ventana);
    }
    return true;
}

bool EsperarCorrida(const VentanaPrincipal& ventana) {
    return Esperar([&ventana] { return !ventana.corriendo(); }, 120000);
}

void Enviar(VentanaPrincipal& ventana) {
    QTest::mouseClick(Control(ventana, "SpeedButton1"), Qt::LeftButton);
    // EXPECT rather than ASSERT, so the test goes on and reports later checks too.
    EXPECT_TRUE(EsperarCorrida(ventana)) << "the run did not end";
}

std::string ConFoco() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        const QString nombre = w->objectName();
        // Skips unnamed widgets and Qt's internal parts, named with the qt_ prefix, to reach the
        // window's own control.
        if (!nombre.isEmpty() && !nombre.startsWith(QLatin1String("qt_")))
            return nombre.toStdString();
    }
    return {};
}

std::vector<std::string> Columna(QTableWidget* tabla, const char* titulo) {
    int columna = -1;
    // With several columns of the same title, the last one wins.
    for (int c = 0; c < tabla->columnCount(); ++c)
        if (tabla->horizontalHeaderItem(c)->text() == QString::fromUtf8(titulo)) columna = c;
    EXPECT_GE(columna, 0) << "no column " << titulo;
    std::vector<std::string> textos;
    // With no such column the loop never runs and the result is empty.
    for (int f = 0; columna >= 0 && f < tabla->rowCount(); ++f)
        textos.push_back(tabla->item(f, columna)->text().toStdString());
    return textos;
}

}  // namespace velmora::prueba
