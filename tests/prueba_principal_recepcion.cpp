// The receiver's main window "Recepción de información": what it shares with the sender's
// and where it differs (no send type, a grid that stays disabled, the types read in descending
// order and listed ascending, "Omitir (no recibir)" first), its command-line mode and a whole
// reception of a transfer file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>

#include "envio/principal.h"
#include "foundation/clave.h"
#include "recepcion/principal.h"
#include "tests/soporte/concluido.h"
#include "tests/soporte/dialogos_grabados.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/ventanas.h"
#include "transfer/recorrido.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Concluido;
using prueba::Corrida;
using prueba::Control;
using prueba::InstalacionVentanas;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;


// Signs in on a main window as PRUEBA and waits for its first activation.
void Activar(VentanaPrincipal& ventana) {
    // The result is checked with EXPECT_TRUE, not ASSERT, so a failed activation records a failure
    // but lets the caller carry on against a window that may not be ready.
    EXPECT_TRUE(prueba::Activar(
        ventana, [](Tfacceso& acceso) { prueba::Firmar(acceso, "prueba", prueba::kClave); }));
}

// The transfer file for company 002, prepared by the sender's window from the journal of 001
// (a sales invoice with two lines and an article), sent with the window's defaults.
void PrepararArchivo(const InstalacionVentanas& inst) {
    // The prefix FV and number 000123 reappear joined as FV000123 in the journal entry below and
    // in the receiver's reports and queries. The last argument matches the two detail lines
    // counted later in FACTURAS_DETALLE.
    auto sql = prueba::Factura(7, "FV", "000123", 2);
    sql.push_back(
        "INSERT INTO ARTICULO (ARTI_COD, ARTI_NOMBRE, ARTI_PRECIO) VALUES ('A001', 'CAF\xC9', 10)");
    // There is one journal entry per record. That is why both the sender and the full reception
    // report 2 visited and 2 copied.
    sql.push_back(prueba::Auditoria(1, 31, 7, "I", "FV000123", "2026-03-02", "10:00:00"));
    // The 101 here is the same code that the ARTICULOS command-line mode leaves as the only marked
    // type.
    sql.push_back(prueba::Auditoria(2, 101, 0, "I", "A001", "2026-03-02", "10:01:00"));
    prueba::EjecutarSql(inst.origen(), sql);

    // Collects the messages and calls the window makes, so the test can read them back instead of
    // a user answering them.
    DialogosGrabados dialogos;
    envio::Tfprincipal envio(dialogos);
    Activar(envio);
    Control<CajaCompania>(envio, "LCiaOri")->valor("001");
    // Sending from 001 to 002 places the transfer file where a receiver whose origin is 002 looks
    // for it.
    Control<CajaCompania>(envio, "LCiaDes")->valor("002");
    prueba::Enviar(envio);
    // An ASSERT failing here returns only from this helper, not from the test, so the calling test
    // continues and fails later on what it checks.
    ASSERT_EQ(dialogos.mensajes(), std::vector<std::string>{Concluido(
                                       Corrida::Envio, {.visitadas = 2, .copiadas = 2})});
    // A successful send hides the sender's window; this confirms the run finished before the
    // receiver opens.
    ASSERT_FALSE(envio.isVisible());
}

// After the sign-in the focus waits in the origin company's box, shown as a keyboard's focus
// is (a focus frame), and F4 or Alt+Down opens the box's list there: in both windows.
TEST(FocoTrasLaFirma, EnLaCompaniaOrigenVisibleYF4AbreSuLista) {
    // Creates the test application before any window is built, since every case below constructs
    // widgets.
    prueba::AplicacionDePrueba();
    // Each case pairs a factory for one of the two main windows with the key and modifiers that
    // should open the origin box's list.
    struct Caso {
        const char* nombre;
        std::function<std::unique_ptr<VentanaPrincipal>(Dialogos&)> ventana;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
    };
    const auto envio = [](Dialogos& d) { return std::make_unique<envio::Tfprincipal>(d); };
    const auto recepcion = [](Dialogos& d) { return std::make_unique<recepcion::Tfprincipal>(d); };
    const Caso casos[] = {
        {"envio, F4", envio, Qt::Key_F4, Qt::NoModifier},
        {"envio, Alt+Down", envio, Qt::Key_Down, Qt::AltModifier},
        {"recepcion, F4", recepcion, Qt::Key_F4, Qt::NoModifier},
        {"recepcion, Alt+Down", recepcion, Qt::Key_Down, Qt::AltModifier},
    };
    // Each case gets its own installation and recorded dialogs. Because the installation and
    // dialogs are declared before the window, the window is destroyed first when the iteration
    // ends.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        InstalacionVentanas instalacion(Acceso::Embebido);
        DialogosGrabados dialogos;
        const std::unique_ptr<VentanaPrincipal> ventana = c.ventana(dialogos);
        Activar(*ventana);

        EXPECT_EQ(prueba::ConFoco(), "LCiaOri");
        // This Qt attribute is what makes styles draw the focus frame, as they do after keyboard
        // navigation; this checks that the frame shows right after the sign-in and not only after
        // a Tab.
        EXPECT_TRUE(ventana->testAttribute(Qt::WA_KeyboardFocusChange));
        auto* origen = Control<CajaCompania>(*ventana, "LCiaOri");
        // The list must start hidden, so that the key press alone is shown to open it.
        ASSERT_FALSE(origen->desplegable()->isVisible());
        // The key goes to whatever widget holds the application's focus, as a real key press
        // would, rather than to the box itself.
        QTest::keyClick(QApplication::focusWidget(), c.tecla, c.modificadores);
        EXPECT_TRUE(origen->desplegable()->isVisible());
        // Hiding the list keeps an open popup from lingering while the window is torn down.
        origen->desplegable()->hide();
        EXPECT_TRUE(dialogos.llamadas().empty());
    }
}

// The members are destroyed in reverse order: window first, then installation, then dialogs. This
// keeps the dialogs alive for as long as the window that was built with them exists.
class PrincipalRecepcion : public ::testing::Test {
  protected:
    PrincipalRecepcion() { prueba::AplicacionDePrueba(); }

    // Replaces any earlier installation. A window still open on the old one must be reset before
    // this is called, as the command-line test does.
    InstalacionVentanas& instalar(Acceso acceso = Acceso::Embebido) {
        instalacion_ = std::make_unique<InstalacionVentanas>(acceso);
        return *instalacion_;
    }

    // Installs an embedded setup only if none exists, then builds the window with the given
    // command-line arguments and activates it at once. In command-line mode, the run therefore
    // happens inside this call.
    recepcion::Tfprincipal& abrir(std::vector<std::string> argumentos = {}) {
        if (!instalacion_) instalar();
        ventana_ = std::make_unique<recepcion::Tfprincipal>(dialogos, std::move(argumentos));
        Activar(*ventana_);
        return *ventana_;
    }

    template <class T = QWidget>
    T* control(const char* nombre) {
        return Control<T>(*ventana_, nombre);
    }
    QTableView* rejilla() { return control<QTableView>("DBGridEh1"); }

    // Reads column 0 of each row as an integer type code, in the grid's row order.
    std::vector<int> codigos() {
        std::vector<int> r;
        for (int f = 0; f < rejilla()->model()->rowCount(); ++f)
            r.push_back(rejilla()->model()->index(f, 0).data().toInt());
        return r;
    }
    // Keeps the codes of rows whose column 2, the "Recibir" column, holds a checked state.
    std::vector<int> marcados() {
        std::vector<int> r;
        QAbstractItemModel* m = rejilla()->model();
        for (int f = 0; f < m->rowCount(); ++f)
            if (m->index(f, 2).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                r.push_back(m->index(f, 0).data().toInt());
        return r;
    }
    // Reads the type codes straight from the support database, sorted ascending. Equality with
    // codigos() therefore also proves the grid's ascending order.
    std::vector<int> codigosDelSoporte() {
        std::vector<int> r;
        for (const auto& f :
             Textos(instalacion_->instalacion.ubicacion(Acceso::Embebido, "sop/velmora.fdb"),
                    "SELECT TIDO_COD FROM TIPO_DOCUMENTO ORDER BY TIDO_COD"))
            r.push_back(std::stoi(f[0]));
        return r;
    }

    DialogosGrabados dialogos;
    std::unique_ptr<InstalacionVentanas> instalacion_;
    std::unique_ptr<recepcion::Tfprincipal> ventana_;
};

TEST_F(PrincipalRecepcion, TrasLaFirmaMuestraSuPropiaFormaYLosTiposEnOrdenAscendente) {
    recepcion::Tfprincipal& v = abrir();

    // Nothing may be asked or shown during the sign-in itself.
    EXPECT_TRUE(dialogos.llamadas().empty());
    // The reception begins with its companies (FocoTrasLaFirma).
    EXPECT_EQ(prueba::ConFoco(), "LCiaOri");
    EXPECT_EQ(v.windowTitle(), "Recepción de información");
    EXPECT_EQ(v.size(), QSize(636, 480));
    // The server field is filled from the installation, not typed by the test.
    EXPECT_EQ(control<QLineEdit>("SerOri1")->text().toStdString(), instalacion_->servidor());
    EXPECT_EQ(control<CajaCompania>("LCiaDes")->lista()->model()->rowCount(), 2);
    EXPECT_EQ(v.findChild<QWidget*>("Tipo"), nullptr);
    EXPECT_EQ(v.findChild<QWidget*>("RngFechas"), nullptr);

    auto* todo = control<QCheckBox>("CkTodo");
    EXPECT_EQ(todo->text(), "Todo el envio");
    EXPECT_TRUE(todo->isChecked());
    EXPECT_TRUE(control("GroupBox2")->isEnabled());
    auto* existe = control<GrupoOpciones>("Existe");
    EXPECT_TRUE(existe->isEnabled());
    EXPECT_EQ(existe->elegida(), 0);
    EXPECT_EQ(existe->opcion(0)->text(), "Omitir (no recibir)");
    EXPECT_EQ(control<QGroupBox>("GroupBox3")->title(), "Operaciones a recibir ");
    EXPECT_EQ(control<QLabel>("Revision")->text(), "Rev:2006/12/20 ");
    EXPECT_EQ(control<QToolButton>("SpeedButton1")->text(), "Enviar");

    EXPECT_FALSE(rejilla()->isEnabled());
    EXPECT_EQ(rejilla()->model()->headerData(2, Qt::Horizontal), "Recibir");
    QHeaderView* titulos = rejilla()->horizontalHeader();
    // The "Recibir" column is at least 38 pixels wide and never narrower than its own size hint,
    // so its title fits.
    EXPECT_GE(titulos->sectionSize(2), 38);
    EXPECT_GE(titulos->sectionSize(2), titulos->sectionSizeHint(2));
    EXPECT_EQ(codigos(), codigosDelSoporte());
    // Every type starts marked, in the same ascending order.
    EXPECT_EQ(marcados(), codigosDelSoporte());
    EXPECT_EQ(rejilla()->currentIndex().row(), 0);
}

TEST_F(PrincipalRecepcion, TodoElEnvioNoCambiaNadaMasYLasFechasSiguenHabilitadas) {
    abrir();
    // Two clicks return the box to its starting state. Neither state enables the grid or changes
    // which types are marked.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
        EXPECT_TRUE(control("GroupBox2")->isEnabled());
        EXPECT_FALSE(rejilla()->isEnabled());
        EXPECT_EQ(marcados(), codigosDelSoporte());
    }

    // The menu never opens over the disabled grid.
    const QPoint donde = rejilla()->viewport()->rect().center();
    // The event is built as a mouse-caused context menu at the viewport's centre, with the
    // matching global position, and is delivered straight to the viewport.
    QContextMenuEvent evento(QContextMenuEvent::Mouse, donde,
                             rejilla()->viewport()->mapToGlobal(donde));
    QApplication::sendEvent(rejilla()->viewport(), &evento);
    EXPECT_FALSE(control<QMenu>("PopupMenu1")->isVisible());
}

TEST_F(PrincipalRecepcion, EnviarLeeLaVentanaEnValores) {
    abrir();
    control<CajaCompania>("LCiaOri")->valor("002");
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    control<CajaFecha>("Fecini")->fecha(QDate(2026, 1, 5));
    prueba::Escribir(control<QLineEdit>("Pref"), "FV");

    const ParametrosRecepcion p = ventana_->Parametros();
    EXPECT_EQ(p.companiaOrigen, "002");
    // An untouched destination company reads as an empty string.
    EXPECT_EQ(p.companiaDestino, "");
    // Existe was left on option 0, "Omitir (no recibir)", so nothing is replaced.
    EXPECT_FALSE(p.reemplazar);
    EXPECT_FALSE(p.todo);
    // The date box's value comes out as a year-month-day text, and the untouched end date as an
    // empty string.
    EXPECT_EQ(p.desde, "2026-01-05");
    EXPECT_EQ(p.hasta, "");
    EXPECT_EQ(p.prefijo, "FV");
    // The password travels in its encrypted form, compared through the same EncriptarClave applied
    // to the test password.
    EXPECT_EQ(p.acceso.claveOrigen, EncriptarClave(prueba::kClave));
    // All types are passed, since all stay marked.
    EXPECT_EQ(p.tipos.size(), codigosDelSoporte().size());
}

TEST_F(PrincipalRecepcion, ElFocoRecorreLosControlesEnSuOrden) {
    abrir();
    control("Fecini")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visitados = {prueba::ConFoco()};
    // Nine Tab presses after the start give ten names, the last of which should be the start
    // again.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visitados.push_back(prueba::ConFoco());
    }
    // The grid is disabled, so the order goes round.
    EXPECT_EQ(visitados,
              (std::vector<std::string>{"Fecini", "Fecfin", "CkTodo", "Pref", "Existe", "SerOri1",
                                        "SerDes1", "LCiaOri", "LCiaDes", "Fecini"}));
}

TEST_F(PrincipalRecepcion, SinLaPalabraExactaYSusDosCodigosElArranqueEsInteractivo) {
    // The first case lacks the second code and the second writes the word in lowercase. Neither
    // may start the command-line run.
    const std::vector<std::string> casos[] = {
        {"ARTICULOS", "001"},
        {"articulos", "001", "002"},
    };
    for (const auto& argumentos : casos) {
        instalar();
        abrir(argumentos);
        EXPECT_TRUE(dialogos.llamadas().empty()) << argumentos[0];
        EXPECT_TRUE(ventana_->isVisible()) << argumentos[0];
        EXPECT_EQ(marcados(), codigosDelSoporte()) << argumentos[0];
        // The window is dropped before the next iteration replaces the installation it was opened
        // on.
        ventana_.reset();
    }
}

TEST_F(PrincipalRecepcion, UnaRecepcionCompletaPorElServidorAplicaElArchivoYCierraLaVentana) {
    InstalacionVentanas& inst = instalar(Acceso::Servidor);
    PrepararArchivo(inst);
    abrir();

    // The transfer file for 002 lies under 002, the origin company of the receiver.
    auto* origen = control<CajaCompania>("LCiaOri");
    // Chooses the company by keyboard: a letter to the box's focus proxy, then Return in its list.
    // The ASSERT below checks that this lands on 002 before anything is sent.
    QTest::keyClick(origen->focusProxy(), Qt::Key_A);
    QTest::keyClick(origen->lista(), Qt::Key_Return);
    control<CajaCompania>("LCiaDes")->valor("002");
    ASSERT_EQ(origen->valor(), "002");
    prueba::Enviar(*ventana_);

    // A single closing message with the same counts as the sender's run, and no question asked
    // before it.
    EXPECT_EQ(dialogos.llamadas(),
              std::vector<Llamada>{
                  Mensaje(Concluido(Corrida::Recepcion, {.visitadas = 2, .copiadas = 2}))});
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(Textos(inst.destino(), "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS"),
              (Filas{{"FV", "000123"}}));
    // The two detail lines of the prepared invoice.
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"2"}}));
    EXPECT_EQ(Textos(inst.destino(), "SELECT ARTI_COD FROM ARTICULO"), (Filas{{"A001"}}));
}

// "Simular" in the receiver's window: the whole reception, then undone; the report follows
// the closing message, the window stays, and the real reception that follows is not asked
// whether to receive the file again.
TEST_F(PrincipalRecepcion, SimularRecibeYLoDeshaceTodoMuestraElInformeYDejaLaVentana) {
    InstalacionVentanas& inst = instalar(Acceso::Servidor);
    PrepararArchivo(inst);
    abrir();
    control<CajaCompania>("LCiaOri")->valor("002");
    control<CajaCompania>("LCiaDes")->valor("002");
    auto* simular = control<QCheckBox>("CkSimular");
    QTest::mouseClick(simular, Qt::LeftButton);
    prueba::Enviar(*ventana_);

    const std::vector<std::string> mensajes = dialogos.mensajes();
    // Two messages are expected: the closing message first and the report after it.
    ASSERT_EQ(mensajes.size(), 2u);
    // The closing message carries the undo notice on a line of its own after the counts.
    EXPECT_EQ(mensajes[0], Concluido(Corrida::Recepcion, {.visitadas = 2, .copiadas = 2}) + "\n" +
                               kSimulacionDeshecha);
    EXPECT_NE(mensajes[1].find("FV000123 I: creado\n"), std::string::npos) << mensajes[1];
    EXPECT_TRUE(ventana_->isVisible());
    // The simulated reception left no invoice behind.
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));

    // Clears what was recorded, so the next comparison sees only the real run.
    dialogos.olvidar();
    // A second click unchecks "Simular", making the next run real.
    QTest::mouseClick(simular, Qt::LeftButton);
    prueba::Enviar(*ventana_);

    // Exactly one message: the real run is not asked about a file the simulation already received.
    EXPECT_EQ(dialogos.llamadas(), std::vector<Llamada>{Mensaje(Concluido(
                                       Corrida::Recepcion, {.visitadas = 2, .copiadas = 2}))});
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"1"}}));
}

TEST_F(PrincipalRecepcion, ModoArticulosRecibeSoloLosArticulosYTermina) {
    InstalacionVentanas& inst = instalar();
    PrepararArchivo(inst);

    // Both codes name 002. The run happens while the window opens, so everything below checks its
    // outcome.
    abrir({"ARTICULOS", "002", "002"});

    EXPECT_EQ(marcados(), std::vector<int>{101});
    EXPECT_EQ(control<GrupoOpciones>("Existe")->elegida(), 0);
    // The invoice's type is not marked: visited, not selected.
    EXPECT_EQ(dialogos.llamadas(),
              std::vector<Llamada>{Mensaje(Concluido(
                  Corrida::Recepcion, {.visitadas = 2, .copiadas = 1, .noSeleccionadas = 1}))});
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(Textos(inst.destino(), "SELECT ARTI_COD FROM ARTICULO"), (Filas{{"A001"}}));
    // The invoice stays out of the destination, since its type was not marked.
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));
}

TEST_F(PrincipalRecepcion, UnRangoSinFechasAvisaYLaVentanaSigue) {
    abrir();
    control<CajaCompania>("LCiaOri")->valor("002");
    control<CajaCompania>("LCiaDes")->valor("002");
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);

    prueba::Enviar(*ventana_);

    ASSERT_EQ(dialogos.mensajes().size(), 1u);
    // rfind with position 0 checks only that the message starts with this text.
    EXPECT_EQ(dialogos.mensajes()[0].rfind("Debe indicar las fechas", 0), 0u);
    EXPECT_TRUE(ventana_->isVisible());
}

TEST_F(PrincipalRecepcion, SinArchivoDeEnvioElErrorSeMuestraYLaVentanaSigue) {
    abrir();
    // No transfer file was prepared in this test, so the path under company 001 does not exist.
    control<CajaCompania>("LCiaOri")->valor("001");
    control<CajaCompania>("LCiaDes")->valor("002");

    prueba::Enviar(*ventana_);

    ASSERT_EQ(dialogos.mensajes().size(), 1u);
    EXPECT_EQ(dialogos.mensajes()[0], "No se encontr\xF3 el archivo o la ruta " +
                                          instalacion_->instalacion.ruta("datos/001/envio.fdb"));
    EXPECT_TRUE(ventana_->isVisible());
    EXPECT_FALSE(control("Panel3")->isVisible());  // the panel goes with its run
    // The send button is enabled again after the failed run, so the user can retry.
    EXPECT_TRUE(control("SpeedButton1")->isEnabled());
}

TEST_F(PrincipalRecepcion, CancelarCierraLaVentana) {
    abrir();
    // SpeedButton2 closes the window without any dialog being checked.
    QTest::mouseClick(control("SpeedButton2"), Qt::LeftButton);
    EXPECT_FALSE(ventana_->isVisible());
}

}  // namespace
}  // namespace velmora
