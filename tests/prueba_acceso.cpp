// The login window "Control de acceso": the origin connects when its password box is left,
// the destination on F2, which ends the dialog once the origin is connected; the access
// values the main window gets; the keys; the failures shown by the application's handler.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "ctrlacceso/ctrlacceso.h"
#include "foundation/clave.h"
#include "tests/soporte/dialogos_grabados.h"
#include "tests/soporte/ventanas.h"
#include "ventanas/aplicacion.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Control;
using prueba::Escribir;
using prueba::InstalacionVentanas;

// The text shown for a wrong user name or password; it is recorded once per failed connection
// attempt in the tests below.
const char kClaveIncorrecta[] = "El nombre de Usuario o la clave son incorrectas.";

// Each test opens the login window over a test installation, drives it with keys and clicks, and
// checks the recorded dialogs, the two sessions and the access values left in `datos`.
class VentanaAcceso : public ::testing::Test {
  protected:
    VentanaAcceso() { prueba::AplicacionDePrueba(); }
    // The window is destroyed before RetirarENoManejada takes the handler off the recorded
    // dialogs.
    ~VentanaAcceso() override {
        ventana_.reset();
        RetirarENoManejada(dialogos);
    }

    // Opens the window over an installation reached through `acceso`, whose server list
    // holds its own entry followed by `otros`.
    Tfacceso& abrir(Acceso acceso = Acceso::Servidor, std::vector<std::string> otros = {}) {
        // The installation is set up before the window is built, so the window's two server lists
        // come from it; a second call replaces both installation and window.
        instalacion_ = std::make_unique<InstalacionVentanas>(acceso, std::move(otros));
        ventana_ = std::make_unique<Tfacceso>(datos, dbGeneral, dbGeneraldes, dialogos);
        ventana_->show();
        // EXPECT rather than ASSERT: a window that never becomes active is recorded as a failure,
        // but the window is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(ventana_.get()));
        return *ventana_;
    }

    QLineEdit* caja(const char* nombre) { return Control<QLineEdit>(*ventana_, nombre); }
    QComboBox* servidor(const char* nombre) { return Control<QComboBox>(*ventana_, nombre); }
    std::string entrada() const { return instalacion_->servidor(); }

    // Puts the focus in a box as a click does, without leaving the current one by the keys.
    void clic(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

    // The origin credentials typed; the focus stays in TClave.
    void escribirOrigen(const QString& usuario, const QString& clave) {
        clic(caja("Tusua"));
        // Cleared after the click, so the typed text replaces whatever an earlier step left in the
        // box.
        caja("Tusua")->clear();
        Escribir(caja("Tusua"), usuario);
        clic(caja("TClave"));
        caja("TClave")->clear();
        Escribir(caja("TClave"), clave);
    }

    void escribirDestino(const QString& usuario, const QString& clave) {
        clic(caja("TUsuades"));
        caja("TUsuades")->clear();
        Escribir(caja("TUsuades"), usuario);
        clic(caja("TClavedes"));
        caja("TClavedes")->clear();
        Escribir(caja("TClavedes"), clave);
    }

    // A visible window counts as neither accepted nor rejected; the result is only read once the
    // window is hidden.
    bool terminoAceptada() const {
        return !ventana_->isVisible() && ventana_->result() == QDialog::Accepted;
    }
    bool terminoCancelada() const {
        return !ventana_->isVisible() && ventana_->result() == QDialog::Rejected;
    }

    DialogosGrabados dialogos;
    DatosAcceso datos;
    SesionOrigen dbGeneral{"DbGeneral"}, dbGeneraldes{"DbGeneraldes"};
    std::unique_ptr<InstalacionVentanas> instalacion_;
    std::unique_ptr<Tfacceso> ventana_;
};

TEST_F(VentanaAcceso, AbreConLosServidoresDeLaListaYElFocoEnElUsuario) {
    // Two extra entries after the installation's own; the one with spaces checks that entries keep
    // their text exactly.
    Tfacceso& v = abrir(Acceso::Servidor, {"otro:/velmora", " con espacios "});

    EXPECT_EQ(v.windowTitle(), "Control de acceso");
    EXPECT_EQ(v.size(), QSize(397, 304));
    for (const char* nombre : {"Servidor", "ServidorDes"}) {
        QComboBox* caja = servidor(nombre);
        // ASSERT stops here if the count is wrong, so the itemText calls below never run past the
        // end of the list.
        ASSERT_EQ(caja->count(), 3) << nombre;
        EXPECT_EQ(caja->itemText(0).toStdString(), entrada()) << nombre;
        EXPECT_EQ(caja->itemText(1), "otro:/velmora") << nombre;
        EXPECT_EQ(caja->itemText(2), " con espacios ") << nombre;
        EXPECT_EQ(caja->currentIndex(), 0) << nombre;
        EXPECT_FALSE(caja->isEditable()) << nombre;
    }
    for (const char* nombre : {"Tusua", "TClave", "TUsuades", "TClavedes"})
        EXPECT_EQ(caja(nombre)->text(), "") << nombre;
    for (const char* nombre : {"TClave", "TClavedes"}) {
        EXPECT_EQ(caja(nombre)->echoMode(), QLineEdit::Password) << nombre;
        // The password character is read from the box's own style, so it is checked as it is
        // drawn.
        EXPECT_EQ(caja(nombre)->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                   caja(nombre)),
                  '*')
            << nombre;
    }
    auto* entrar = Control<QToolButton>(v, "SpeedButton1");
    auto* salir = Control<QToolButton>(v, "SpeedButton2");
    EXPECT_EQ(entrar->text(), "F2: &Entrar");
    EXPECT_EQ(salir->text(), "ESC: &Salir");
    // Neither button takes the focus, so clicking one does not leave the box being typed in.
    EXPECT_EQ(entrar->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(salir->focusPolicy(), Qt::NoFocus);
    // Panel2, the status strip, only shows while a connection is under way.
    EXPECT_FALSE(Control<QLabel>(v, "Panel2")->isVisible());
    EXPECT_EQ(prueba::ConFoco(), "Tusua");
    EXPECT_TRUE(dialogos.llamadas().empty());
}

TEST_F(VentanaAcceso, LaFirmaCompletaDejaLosValoresDeAccesoYLasConexionesAbiertas) {
    abrir();
    prueba::Firmar(*ventana_, "prueba", prueba::kClave);

    EXPECT_TRUE(terminoAceptada());
    EXPECT_TRUE(dialogos.llamadas().empty());
    EXPECT_TRUE(dbGeneral.conectada());
    EXPECT_TRUE(dbGeneraldes.conectada());
    // The user name is kept in upper case and the password as EncriptarClave gives it, not as
    // typed.
    EXPECT_EQ(datos.usuarioOrigen, "PRUEBA");
    EXPECT_EQ(datos.claveOrigen, EncriptarClave(prueba::kClave));
    EXPECT_EQ(datos.servidorOrigen, entrada());
    EXPECT_EQ(datos.usuarioDestino, "PRUEBA");
    EXPECT_EQ(datos.claveDestino, EncriptarClave(prueba::kClave));
    EXPECT_EQ(datos.servidorDestino, entrada());
}

TEST_F(VentanaAcceso, F2ConElFocoAunEnLaClaveConectaSoloElDestinoYLaVentanaSigue) {
    abrir();
    escribirDestino("prueba", prueba::kClave);
    escribirOrigen("prueba", prueba::kClave);

    // The origin's password box has not been left yet, so F2 connects only the destination and the
    // dialog stays open.
    QTest::keyClick(caja("TClave"), Qt::Key_F2);

    EXPECT_TRUE(ventana_->isVisible());
    EXPECT_FALSE(ventana_->origenConectado());
    EXPECT_FALSE(dbGeneral.conectada());
    EXPECT_TRUE(dbGeneraldes.conectada());
    EXPECT_EQ(datos.usuarioOrigen, "");
    EXPECT_EQ(datos.usuarioDestino, "PRUEBA");

    // Leaving the password box connects the origin; the next F2 ends the dialog, also with
    // the focus back in the password box, which the closing window does not count as left.
    int comprobaciones = 0;
    // Counts the statements that check the user, to show that the final F2 does not check the
    // origin again.
    dbGeneral.monitor = [&](const Sql& sentencia) {
        if (sentencia.texto.rfind("select usua_nombre", 0) == 0) ++comprobaciones;
    };
    // Tab leaves the password box and connects the origin with exactly one check.
    QTest::keyClick(caja("TClave"), Qt::Key_Tab);
    EXPECT_TRUE(ventana_->origenConectado());
    EXPECT_TRUE(dbGeneral.conectada());
    EXPECT_EQ(datos.usuarioOrigen, "PRUEBA");
    EXPECT_EQ(comprobaciones, 1);
    // Back in the password box: F2 now ends the dialog and the count stays at 1, because the
    // closing window does not count the box as left.
    clic(caja("TClave"));
    QTest::keyClick(caja("TClave"), Qt::Key_F2);

    EXPECT_TRUE(terminoAceptada());
    EXPECT_EQ(comprobaciones, 1);
    EXPECT_TRUE(dialogos.llamadas().empty());
}

TEST_F(VentanaAcceso, LaClaveIncorrectaPorElServidorSeMuestraYLaVentanaSigueAbierta) {
    abrir();
    escribirOrigen("prueba", "equivocada");
    // Leaving the box with the wrong password shows the message once and leaves the origin
    // unconnected.
    QTest::keyClick(caja("TClave"), Qt::Key_Tab);

    EXPECT_EQ(dialogos.llamadas(), std::vector<Llamada>{Mensaje(kClaveIncorrecta)});
    EXPECT_FALSE(ventana_->origenConectado());
    EXPECT_FALSE(dbGeneral.conectada());
    EXPECT_EQ(datos.usuarioOrigen, "");
    EXPECT_EQ(datos.claveOrigen, "");
    // The status strip does not go on saying that it connects.
    auto* panel2 = Control<QLabel>(*ventana_, "Panel2");
    EXPECT_FALSE(panel2->isVisible());

    escribirDestino("prueba", "equivocada");
    // The destination's wrong password, sent with F2, adds a second identical message; the window
    // stays open.
    QTest::keyClick(caja("TClavedes"), Qt::Key_F2);
    EXPECT_EQ(dialogos.llamadas(),
              (std::vector<Llamada>{Mensaje(kClaveIncorrecta), Mensaje(kClaveIncorrecta)}));
    EXPECT_FALSE(panel2->isVisible());
    EXPECT_TRUE(ventana_->isVisible());
}

TEST_F(VentanaAcceso, LaMarcaDeOrigenConectadoNoVuelveAtrasTrasUnIntentoFallido) {
    abrir();
    escribirOrigen("prueba", prueba::kClave);
    QTest::keyClick(caja("TClave"), Qt::Key_Tab);
    ASSERT_TRUE(ventana_->origenConectado());
    EXPECT_FALSE(Control<QLabel>(*ventana_, "Panel2")->isVisible());

    escribirOrigen("prueba", "equivocada");
    // The failed retry leaves dbGeneral disconnected, yet origenConectado stays true from the
    // earlier success.
    QTest::keyClick(caja("TClave"), Qt::Key_Tab);
    EXPECT_EQ(dialogos.llamadas(), std::vector<Llamada>{Mensaje(kClaveIncorrecta)});
    EXPECT_FALSE(dbGeneral.conectada());
    EXPECT_TRUE(ventana_->origenConectado());

    escribirDestino("prueba", prueba::kClave);
    // F2 is accepted because the origin flag did not go back; the kept values are those of each
    // side's last success.
    QTest::keyClick(caja("TClavedes"), Qt::Key_F2);

    EXPECT_TRUE(terminoAceptada());
    // The values of the last successful connection of each side.
    EXPECT_EQ(datos.claveOrigen, EncriptarClave(prueba::kClave));
    EXPECT_EQ(datos.claveDestino, EncriptarClave(prueba::kClave));
}

TEST_F(VentanaAcceso, AlDejarElServidorDestinoCopiaOVaciaUsuarioYClave) {
    // Index 0 is the origin's own server, index 1 another server, index 2 a copy of index 0 added
    // below.
    struct Caso {
        int destino;          // entry chosen in ServidorDes
        const char* escrito;  // typed in TUsuades and TClavedes before
        const char* usuario;  // expected afterwards
        const char* clave;
    };
    // Same server (0 or 2): the origin's user and password replace whatever was typed, e.g. "otro"
    // becomes "ana"/"secreta"; another server (1): both boxes end empty, even over typed text.
    const Caso casos[] = {
        {0, "", "ana", "secreta"},
        {0, "otro", "ana", "secreta"},
        {1, "", "", ""},
        {1, "otro", "", ""},
        // The same text in another line of the list is the same server.
        {2, "otro", "ana", "secreta"},
    };
    for (const Caso& c : casos) {
        abrir(Acceso::Embebido, {"otra:/velmora"});
        // Appends the origin list's first entry, text and data, as the third line of ServidorDes.
        servidor("ServidorDes")
            ->addItem(servidor("Servidor")->itemText(0), servidor("Servidor")->itemData(0));
        caja("TUsuades")->setText(c.escrito);
        caja("TClavedes")->setText(c.escrito);
        // The origin credentials are typed before the destination server is chosen, so there is
        // something to copy.
        escribirOrigen("ana", "secreta");
        servidor("ServidorDes")->setCurrentIndex(c.destino);
        // Click then Tab, so the list is entered and then left by the keys.
        clic(servidor("ServidorDes"));
        QTest::keyClick(servidor("ServidorDes"), Qt::Key_Tab);

        EXPECT_EQ(caja("TUsuades")->text(), c.usuario) << c.destino << " " << c.escrito;
        EXPECT_EQ(caja("TClavedes")->text(), c.clave) << c.destino << " " << c.escrito;
    }
}

TEST_F(VentanaAcceso, EscAltSYLaBarraDeTituloTerminanSinAceptar) {
    // The four ways out: Esc in the focused control, Alt+S, a click on SpeedButton2, and closing
    // the window.
    const std::function<void(Tfacceso&)> formas[] = {
        [](Tfacceso&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [](Tfacceso& v) {
            QTest::keyClick(&v, Qt::Key_S, Qt::AltModifier);
            prueba::Esperar(
                [&v] { return !v.isVisible(); });  // the button is clicked after a while
        },
        [](Tfacceso& v) { QTest::mouseClick(Control(v, "SpeedButton2"), Qt::LeftButton); },
        [](Tfacceso& v) { v.close(); },
    };
    int forma = 0;
    for (const auto& terminar : formas) {
        // Each way gets a fresh window; abrir replaces the previous one.
        Tfacceso& v = abrir(Acceso::Embebido);
        terminar(v);
        EXPECT_TRUE(terminoCancelada()) << "forma " << forma;
        ++forma;
    }
}

// With a server list open the keys reach the list; F2 and ESC still act for the window, and
// the list closes first with the server chosen before.
TEST_F(VentanaAcceso, F2YEscActuanConUnaListaDeServidoresAbierta) {
    for (const char* lista : {"Servidor", "ServidorDes"}) {
        SCOPED_TRACE(lista);
        abrir(Acceso::Embebido, {"otro:/velmora"});
        escribirOrigen("prueba", prueba::kClave);
        // Connecting the origin first lets F2 end the dialog from either list.
        QTest::keyClick(caja("TClave"), Qt::Key_Tab);  // the origin connects
        ASSERT_TRUE(ventana_->origenConectado());
        escribirDestino("prueba", prueba::kClave);

        QComboBox* caja = servidor(lista);
        caja->showPopup();
        ASSERT_TRUE(caja->view()->isVisible());
        // F2 is sent to the open list's view, not to the window.
        QTest::keyClick(caja->view(), Qt::Key_F2);

        EXPECT_FALSE(caja->view()->isVisible());
        // The index is still 0, the server chosen before the list was opened.
        EXPECT_EQ(caja->currentIndex(), 0);
        EXPECT_TRUE(terminoAceptada());
        EXPECT_TRUE(dialogos.llamadas().empty());
    }
    for (const char* lista : {"Servidor", "ServidorDes"}) {
        SCOPED_TRACE(lista);
        abrir(Acceso::Embebido, {"otro:/velmora"});
        QComboBox* caja = servidor(lista);
        caja->showPopup();
        ASSERT_TRUE(caja->view()->isVisible());
        QTest::keyClick(caja->view(), Qt::Key_Escape);

        EXPECT_FALSE(caja->view()->isVisible());
        EXPECT_TRUE(terminoCancelada());
    }
}

TEST_F(VentanaAcceso, F2YEscConModificadoresNoHacenNada) {
    Tfacceso& v = abrir(Acceso::Embebido);
    escribirDestino("ana", "x");
    // Each modifier is tried with both keys; none ends the dialog or connects the destination.
    for (auto modificador : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QTest::keyClick(caja("TClavedes"), Qt::Key_F2, modificador);
        QTest::keyClick(caja("TClavedes"), Qt::Key_Escape, modificador);
    }
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(dbGeneraldes.conectada());

    // Alt+E is "F2: &Entrar"; the button is clicked after a while.
    QTest::keyClick(&v, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(prueba::Esperar([this] { return dbGeneraldes.conectada(); }));
    // Alt+E connected the destination, but the window stays because the origin was never
    // connected.
    EXPECT_TRUE(v.isVisible());  // the origin is not connected yet
}

TEST_F(VentanaAcceso, EnterLlevaElFocoAlControlSiguiente) {
    abrir(Acceso::Embebido);
    clic(servidor("Servidor"));
    // Return moves the focus to the next control, from the server list to Tusua.
    QTest::keyClick(servidor("Servidor"), Qt::Key_Return);
    EXPECT_EQ(prueba::ConFoco(), "Tusua");
    Escribir(caja("Tusua"), "ana");
    // The keypad Enter acts like Return, and the key is not typed into the box.
    QTest::keyClick(caja("Tusua"), Qt::Key_Enter);
    EXPECT_EQ(prueba::ConFoco(), "TClave");
    EXPECT_EQ(caja("Tusua")->text(), "ana");  // the key itself is dropped
    // Return from TClave leaves the box, which connects the origin as Tab does.
    QTest::keyClick(caja("TClave"), Qt::Key_Return);
    EXPECT_EQ(prueba::ConFoco(), "ServidorDes");
    EXPECT_TRUE(ventana_->origenConectado());
    QTest::keyClick(servidor("ServidorDes"), Qt::Key_Return);
    EXPECT_EQ(prueba::ConFoco(), "TUsuades");
    QTest::keyClick(caja("TUsuades"), Qt::Key_Return);
    EXPECT_EQ(prueba::ConFoco(), "TClavedes");
    // From the last box the focus wraps round to Servidor; Return never ends the dialog.
    QTest::keyClick(caja("TClavedes"), Qt::Key_Return);
    EXPECT_EQ(prueba::ConFoco(), "Servidor");
    EXPECT_TRUE(ventana_->isVisible());
}

TEST_F(VentanaAcceso, ElUsuarioVaComoSeEscribioYUnaComillaNoRompeLaComprobacion) {
    abrir(Acceso::Embebido);
    // A quote in the user name checks that the user check still runs and finds the user.
    escribirOrigen("o'brien_7", "x");
    QTest::keyClick(caja("TClave"), Qt::Key_Tab);

    EXPECT_EQ(dialogos.llamadas(), std::vector<Llamada>{});
    EXPECT_TRUE(ventana_->origenConectado());
    EXPECT_EQ(datos.usuarioOrigen, "O'BRIEN_7");
    // The database got the name as typed.
    EXPECT_EQ(dbGeneral.usuario(), "o'brien_7");
}

TEST_F(VentanaAcceso, ConLaListaDeServidoresVaciaLaUbicacionEmpiezaPorDatos) {
    // Built without abrir, so this installation registers an empty server list and instalacion_
    // stays empty.
    prueba::Instalacion vacia;
    vacia.registrar({});
    auto v = std::make_unique<Tfacceso>(datos, dbGeneral, dbGeneraldes, dialogos);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    EXPECT_EQ(Control<QComboBox>(*v, "Servidor")->count(), 0);
    EXPECT_EQ(Control<QComboBox>(*v, "ServidorDes")->count(), 0);

    // Return through both boxes leaves TClave, so the origin tries to connect with no server
    // chosen.
    QTest::keyClick(Control(*v, "Tusua"), Qt::Key_Return);
    QTest::keyClick(Control(*v, "TClave"), Qt::Key_Return);

    // The connection failure names a path under /datos, the location used when the list is empty.
    EXPECT_EQ(
        dialogos.llamadas(),
        std::vector<Llamada>{Mensaje("No se encontr\xF3 el archivo o la ruta /datos/general.fdb")});
    EXPECT_FALSE(v->origenConectado());
}

}  // namespace
}  // namespace velmora
