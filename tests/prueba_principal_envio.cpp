// The sender's main window "Envío de información", driven as a person does: the sign-in at
// its first activation, the lists it loads, its start states and enabling rules, the grid and
// its menu, the company boxes, the command-line mode and whole sends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <memory>

#include "envio/principal.h"
#include "foundation/clave.h"
#include "tests/soporte/concluido.h"
#include "tests/soporte/dialogos_grabados.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/ventanas.h"
#include "transfer/recorrido.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::Concluido;
using prueba::Corrida;
using prueba::Control;
using prueba::EjecutarSql;
using prueba::Factura;
using prueba::InstalacionVentanas;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;

// The literal is split after the escapes because "a" is a hex digit and would otherwise be read as
// part of the last escape.
const char kSinCompanias[] =
    "Debe indicar las compa\xF1\xED"
    "as origen y destino.";

// A sales invoice FV000123 with two detail rows and an article A001, both journaled unsent.
std::vector<std::string> FacturaYArticulo() {
    // Invoice 7 is journaled under type 31 and the article under type 101 with document id 0; the
    // two entries are one minute apart.
    auto sql = Factura(7, "FV", "000123", 2);
    sql.push_back(
        "INSERT INTO ARTICULO (ARTI_COD, ARTI_NOMBRE, ARTI_PRECIO) VALUES ('A001', 'CAF\xC9', 10)");
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123", "2026-03-02", "10:00:00"));
    sql.push_back(Auditoria(2, 101, 0, "I", "A001", "2026-03-02", "10:01:00"));
    return sql;
}

class PrincipalEnvio : public ::testing::Test {
  protected:
    // The test application is prepared in the fixture's constructor, before any window or dialog
    // is created.
    PrincipalEnvio() { prueba::AplicacionDePrueba(); }

    // The installation, before the window opens.
    InstalacionVentanas& instalar(Acceso acceso = Acceso::Embebido) {
        // Each call replaces the previous installation, so a test that loops calls instalar again
        // at the start of each round.
        instalacion_ = std::make_unique<InstalacionVentanas>(acceso);
        return *instalacion_;
    }

    // Opens the window with `argumentos` and signs in as PRUEBA.
    envio::Tfprincipal& abrir(std::vector<std::string> argumentos = {}) {
        // A test that seeds data calls instalar first; otherwise the embedded default is used.
        if (!instalacion_) instalar();
        ventana_ = std::make_unique<envio::Tfprincipal>(dialogos, std::move(argumentos));
        // The callback signs in on the access dialog shown at the first activation. EXPECT_TRUE
        // lets a failed activation fail the test while the window is still returned.
        EXPECT_TRUE(prueba::Activar(
            *ventana_, [](Tfacceso& acceso) { prueba::Firmar(acceso, "prueba", prueba::kClave); }));
        return *ventana_;
    }

    template <class T = QWidget>
    T* control(const char* nombre) {
        return Control<T>(*ventana_, nombre);
    }
    QTableView* rejilla() { return control<QTableView>("DBGridEh1"); }
    QAbstractButton* opcion(const char* grupo, int indice) {
        return control<GrupoOpciones>(grupo)->opcion(indice);
    }

    // The grid's rows: code and mark.
    std::vector<std::pair<int, bool>> filas() {
        // Column 0 gives the type code, and column 2's check state gives the mark.
        std::vector<std::pair<int, bool>> r;
        QAbstractItemModel* m = rejilla()->model();
        for (int f = 0; f < m->rowCount(); ++f)
            r.push_back({m->index(f, 0).data().toInt(),
                         m->index(f, 2).data(Qt::CheckStateRole).toInt() == Qt::Checked});
        return r;
    }
    std::vector<int> marcados() {
        std::vector<int> r;
        for (const auto& [codigo, marcado] : filas())
            if (marcado) r.push_back(codigo);
        return r;
    }
    // Always reads the support database through embedded access. `orden` is appended right after
    // ORDER BY TIDO_COD, so the empty default gives ascending codes, the order the grid is
    // expected to show.
    std::vector<int> codigosDelSoporte(const char* orden = "") {
        std::vector<int> r;
        for (const auto& f :
             Textos(instalacion_->instalacion.ubicacion(Acceso::Embebido, "sop/velmora.fdb"),
                    std::string("SELECT TIDO_COD FROM TIPO_DOCUMENTO "
                                "ORDER BY TIDO_COD") +
                        orden))
            r.push_back(std::stoi(f[0]));
        return r;
    }

    // Opens the grid's context menu as a right click does; true when it opened.
    bool abrirMenu() {
        // Aims at the centre of row 2's name cell and sends the event to the viewport, as a right
        // click does. The menu is hidden afterwards so that the next call starts with it closed.
        const QPoint donde = rejilla()->visualRect(rejilla()->model()->index(2, 1)).center();
        QContextMenuEvent evento(QContextMenuEvent::Mouse, donde,
                                 rejilla()->viewport()->mapToGlobal(donde));
        QApplication::sendEvent(rejilla()->viewport(), &evento);
        auto* menu = control<QMenu>("PopupMenu1");
        const bool abierto = menu->isVisible();
        menu->hide();
        return abierto;
    }
    void elegirDelMenu(const char* accion) { control<QAction>(accion)->trigger(); }

    // A click on the item's caption.
    void elegir(const char* grupo, int indice) {
        QAbstractButton* boton = opcion(grupo, indice);
        // The click lands 10 pixels from the button's left edge, half its height down.
        QTest::mouseClick(boton, Qt::LeftButton, {}, QPoint(10, boton->height() / 2));
    }

    void enviar() { prueba::Enviar(*ventana_); }

    DialogosGrabados dialogos;
    std::unique_ptr<InstalacionVentanas> instalacion_;
    std::unique_ptr<envio::Tfprincipal> ventana_;
};

// After the sign-in, with no dialog shown, focus is on the origin company box. Both server boxes
// hold the installation's server and are read-only.
TEST_F(PrincipalEnvio, TrasLaFirmaMuestraServidoresCompaniasYTodosLosTiposMarcados) {
    envio::Tfprincipal& v = abrir();
    const std::string servidor = instalacion_->servidor();

    EXPECT_TRUE(dialogos.llamadas().empty());
    // The send begins with its companies (FocoTrasLaFirma).
    EXPECT_EQ(prueba::ConFoco(), "LCiaOri");
    EXPECT_EQ(v.windowTitle(), "Envío de información");
    EXPECT_EQ(v.size(), QSize(697, 481));
    EXPECT_EQ(v.datosAcceso().usuarioOrigen, "PRUEBA");
    // The destination password is kept encrypted: the sign-in password passed through
    // EncriptarClave.
    EXPECT_EQ(v.datosAcceso().claveDestino, EncriptarClave(prueba::kClave));
    EXPECT_EQ(control<QLineEdit>("SerOri1")->text().toStdString(), servidor);
    EXPECT_EQ(control<QLineEdit>("SerDes1")->text().toStdString(), servidor);
    EXPECT_TRUE(control<QLineEdit>("SerOri1")->isReadOnly());
    EXPECT_TRUE(control<QLineEdit>("SerDes1")->isReadOnly());

    for (const char* nombre : {"LCiaOri", "LCiaDes"}) {
        auto* caja = control<CajaCompania>(nombre);
        EXPECT_EQ(caja->valor(), "") << nombre;
        EXPECT_EQ(caja->texto(), "") << nombre;
        QAbstractItemModel* lista = caja->lista()->model();
        // Each company box lists the same two companies, 001 first, and neither box has a choice
        // yet.
        ASSERT_EQ(lista->rowCount(), 2) << nombre;
        EXPECT_EQ(lista->index(0, 0).data(), "001");
        EXPECT_EQ(lista->index(0, 1).data(), "Compañía Origen");
        EXPECT_EQ(lista->index(1, 1).data(), "Almacén Destino");
    }

    auto* todo = control<QCheckBox>("CkTodo");
    EXPECT_EQ(todo->text(), "Todo lo no enviado");
    EXPECT_TRUE(todo->isChecked());
    EXPECT_EQ(todo->layoutDirection(), Qt::RightToLeft);
    auto* fechas = control<QGroupBox>("RngFechas");
    EXPECT_EQ(fechas->title(), "Rango de fechas de registro");
    EXPECT_FALSE(fechas->isEnabled());
    EXPECT_TRUE(control<CajaFecha>("Fecini")->vacia());
    EXPECT_TRUE(control<CajaFecha>("Fecfin")->vacia());

    auto* tipo = control<GrupoOpciones>("Tipo");
    EXPECT_EQ(tipo->title(), "Tipo de envío ");
    EXPECT_EQ(opcion("Tipo", 0)->text(), "En línea");
    EXPECT_EQ(opcion("Tipo", 1)->text(), "Fuera de línea (preparar archivo)");
    // Offline is chosen by default, so "Documentos existentes" starts disabled on "Reemplazar".
    EXPECT_EQ(tipo->elegida(), 1);
    auto* existe = control<GrupoOpciones>("Existe");
    EXPECT_EQ(existe->title(), "Documentos existentes ");
    EXPECT_EQ(opcion("Existe", 0)->text(), "Omitir (no recibir)");
    EXPECT_EQ(opcion("Existe", 1)->text(), "Reemplazar");
    EXPECT_EQ(existe->elegida(), 1);
    EXPECT_FALSE(existe->isEnabled());
    EXPECT_EQ(control<QLineEdit>("Pref")->text(), "");

    EXPECT_EQ(control<QGroupBox>("GroupBox3")->title(), "Operaciones a transmitir ");
    EXPECT_FALSE(rejilla()->isEnabled());
    QAbstractItemModel* tipos = rejilla()->model();
    EXPECT_EQ(tipos->headerData(0, Qt::Horizontal), "Código");
    EXPECT_EQ(tipos->headerData(1, Qt::Horizontal), "Operación");
    EXPECT_EQ(tipos->headerData(2, Qt::Horizontal), "Enviar");
    // 35 wide at least, and never narrower than its title.
    QHeaderView* titulos = rejilla()->horizontalHeader();
    EXPECT_GE(titulos->sectionSize(2), 35);
    EXPECT_GE(titulos->sectionSize(2), titulos->sectionSizeHint(2));
    // Every type in the support database is marked, in ascending code order, and the current row
    // is the first.
    EXPECT_EQ(marcados(), codigosDelSoporte());  // every type marked, ascending
    EXPECT_EQ(tipos->index(0, 1).data(), "COMPROBANTES CONTABLES");
    EXPECT_EQ(rejilla()->currentIndex().row(), 0);

    EXPECT_FALSE(control("Panel3")->isVisible());
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_EQ(control<QToolButton>("SpeedButton1")->text(), "Enviar");
    EXPECT_EQ(control<QToolButton>("SpeedButton2")->text(), "Cancelar");
    EXPECT_EQ(control<QLabel>("Revision")->text(), "Rev:2008/09/15");
}

TEST_F(PrincipalEnvio, TodoLoNoEnviadoDecideFechasYRejillaSinTocarLasMarcas) {
    abrir();
    auto* todo = control<QCheckBox>("CkTodo");
    elegirDelMenu("Desmarcartodo1");  // the menu works on the list whatever the grid's state

    QTest::mouseClick(todo, Qt::LeftButton);
    EXPECT_FALSE(todo->isChecked());
    EXPECT_TRUE(control("RngFechas")->isEnabled());
    EXPECT_TRUE(rejilla()->isEnabled());

    QTest::mouseClick(todo, Qt::LeftButton);
    EXPECT_TRUE(todo->isChecked());
    EXPECT_FALSE(control("RngFechas")->isEnabled());
    EXPECT_FALSE(rejilla()->isEnabled());
    EXPECT_EQ(marcados(), std::vector<int>{});
}

// "Documentos existentes" is enabled only online. Going back offline disables it but keeps
// "Omitir", and Parametros reports reemplazar false even for the offline send.
TEST_F(PrincipalEnvio, EnLineaHabilitaDocumentosExistentesQueGuardaSuEleccion) {
    abrir();
    auto* existe = control<GrupoOpciones>("Existe");

    elegir("Tipo", 0);
    EXPECT_TRUE(existe->isEnabled());
    elegir("Existe", 0);
    elegir("Tipo", 1);
    EXPECT_FALSE(existe->isEnabled());
    EXPECT_EQ(existe->elegida(), 0);

    // The run reads the choice in both send types.
    const ParametrosEnvio p = ventana_->Parametros();
    EXPECT_FALSE(p.enLinea);
    EXPECT_FALSE(p.reemplazar);
}

// With the dates and grid enabled and online chosen, so that every control takes focus, eleven
// tabs from Tipo visit the other ten controls in this order and come back to Tipo.
TEST_F(PrincipalEnvio, ElFocoRecorreLosControlesEnSuOrden) {
    abrir();
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    elegir("Tipo", 0);
    opcion("Tipo", 0)->setFocus(Qt::TabFocusReason);

    std::vector<std::string> visitados = {prueba::ConFoco()};
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visitados.push_back(prueba::ConFoco());
    }
    EXPECT_EQ(visitados, (std::vector<std::string>{"Tipo", "Fecini", "Fecfin", "Existe", "CkTodo",
                                                   "Pref", "LCiaOri", "LCiaDes", "SerOri1",
                                                   "SerDes1", "DBGridEh1", "Tipo"}));
}

// The menu does not open while the grid is disabled. Once it opens, it holds exactly two actions,
// and both move the current row back to row 0 from wherever it was.
TEST_F(PrincipalEnvio, ElMenuDeLaRejillaSoloAbreHabilitadaYDejaLaListaEnSuPrimeraFila) {
    abrir();
    EXPECT_FALSE(abrirMenu());

    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    EXPECT_TRUE(abrirMenu());
    auto* menu = control<QMenu>("PopupMenu1");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "&Marcar todo");
    EXPECT_EQ(menu->actions()[1]->text(), "&Desmarcar todo");

    rejilla()->setCurrentIndex(rejilla()->model()->index(7, 1));
    elegirDelMenu("Desmarcartodo1");
    EXPECT_EQ(marcados(), std::vector<int>{});
    EXPECT_EQ(rejilla()->currentIndex().row(), 0);
    // The first type in the list read by the send has code 1 and is now unmarked.
    EXPECT_EQ(ventana_->Parametros().tipos.front().codigo, 1);
    EXPECT_FALSE(ventana_->Parametros().tipos.front().marcado);

    rejilla()->setCurrentIndex(rejilla()->model()->index(12, 1));
    elegirDelMenu("Seleccionartodo1");
    EXPECT_EQ(marcados(), codigosDelSoporte());
    EXPECT_EQ(rejilla()->currentIndex().row(), 0);
}

// Space on row 1's mark cell toggles only that type's mark, and the list read by the send follows
// it. The mark column accepts only "S" or "N", and the name column rejects edits.
TEST_F(PrincipalEnvio, LaCasillaDeLaRejillaCambiaLaMarcaQueLeeElEnvio) {
    abrir();
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    rejilla()->setFocus();
    rejilla()->setCurrentIndex(rejilla()->model()->index(1, 2));
    const int codigo = rejilla()->model()->index(1, 0).data().toInt();

    QTest::keyClick(rejilla(), Qt::Key_Space);
    std::vector<TipoDocumento> tipos = ventana_->Parametros().tipos;
    EXPECT_FALSE(tipos[1].marcado);
    EXPECT_EQ(tipos[1].codigo, codigo);
    // Exactly one type is unmarked after the first Space: row 1.
    EXPECT_EQ(std::count_if(tipos.begin(), tipos.end(), [](auto& t) { return !t.marcado; }), 1);

    QTest::keyClick(rejilla(), Qt::Key_Space);
    EXPECT_TRUE(ventana_->Parametros().tipos[1].marcado);

    // The pick list of the column: "S" or "N", nothing else.
    QAbstractItemModel* m = rejilla()->model();
    EXPECT_TRUE(m->setData(m->index(1, 2), "N", Qt::EditRole));
    EXPECT_FALSE(m->setData(m->index(1, 2), "X", Qt::EditRole));
    EXPECT_FALSE(ventana_->Parametros().tipos[1].marcado);
    EXPECT_FALSE(m->setData(m->index(1, 1), "otro nombre", Qt::EditRole));
}

// Typing "FAC" in the name column jumps to the first name starting with it. The search dialog
// finds the next name containing "venta", whatever its case, and a search with no match keeps the
// row and beeps once.
TEST_F(PrincipalEnvio, EscribirBuscaEnLaColumnaYElDialogoBuscaElSiguiente) {
    abrir();
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    rejilla()->setFocus();
    rejilla()->setCurrentIndex(rejilla()->model()->index(0, 1));
    auto nombre = [this] { return rejilla()->currentIndex().data().toString().toStdString(); };

    QTest::keyClicks(rejilla(), "FAC");
    EXPECT_EQ(nombre(), "FACTURAS DE COMPRA");

    // Enter moves to the next cell.
    QTest::keyClick(rejilla(), Qt::Key_Return);
    // Return moves the current cell from the name column to the mark column; the next line puts it
    // back on the names.
    EXPECT_EQ(rejilla()->currentIndex().column(), 2);
    rejilla()->setCurrentIndex(rejilla()->currentIndex().siblingAtColumn(1));

    QTest::keyClick(rejilla(), Qt::Key_F, Qt::ControlModifier);
    auto* busqueda = rejilla()->findChild<QDialog*>("Busqueda");
    ASSERT_TRUE(busqueda && busqueda->isVisible());
    Control<QLineEdit>(*busqueda, "TextoBuscado")->setText("venta");
    QTest::mouseClick(Control(*busqueda, "BuscarSiguiente"), Qt::LeftButton);
    EXPECT_EQ(nombre(), "FACTURAS DE VENTA");
    QTest::mouseClick(Control(*busqueda, "BuscarSiguiente"), Qt::LeftButton);
    EXPECT_EQ(nombre(), "REMISIONES DE VENTA");

    Control<QLineEdit>(*busqueda, "TextoBuscado")->setText("no existe");
    QTest::mouseClick(Control(*busqueda, "BuscarSiguiente"), Qt::LeftButton);
    EXPECT_EQ(nombre(), "REMISIONES DE VENTA");
    EXPECT_EQ(dialogos.llamadas(), std::vector<Llamada>{Pitido()});
}

// The code column starts at 60 or its title's width, and the name column at 150. Resizing keeps
// the code column between 50 and that start width, and the name column between 100 and 220.
TEST_F(PrincipalEnvio, LaCajaDeCompaniaMuestraElNombreYDaElCodigo) {
    abrir();
    auto* origen = control<CajaCompania>("LCiaOri");
    QTreeView* lista = origen->lista();
    QHeaderView* titulos = lista->header();
    EXPECT_EQ(lista->model()->headerData(0, Qt::Horizontal), "Código");
    EXPECT_EQ(lista->model()->headerData(1, Qt::Horizontal), "Nombre");
    // 60 wide, or the title's width where this platform's font needs more.
    const int codigo = std::max(60, titulos->sectionSizeHint(0));
    EXPECT_EQ(titulos->sectionSize(0), codigo);
    EXPECT_EQ(titulos->sectionSize(1), 150);
    // A title is never cut: the destination's 50 grow to the title where the font needs it.
    QHeaderView* titulosDestino = control<CajaCompania>("LCiaDes")->lista()->header();
    EXPECT_EQ(titulosDestino->sectionSize(0), std::max(50, titulosDestino->sectionSizeHint(0)));

    // Resized columns keep to their limits.
    const std::pair<int, int> anchos[] = {{10, 50}, {100, codigo}, {55, 55}};
    for (const auto& [pedido, queda] : anchos) {
        titulos->resizeSection(0, pedido);
        EXPECT_EQ(titulos->sectionSize(0), queda) << pedido;
    }
    const std::pair<int, int> anchosNombre[] = {{20, 100}, {500, 220}, {180, 180}};
    for (const auto& [pedido, queda] : anchosNombre) {
        titulos->resizeSection(1, pedido);
        EXPECT_EQ(titulos->sectionSize(1), queda) << pedido;
    }

    // Typing opens the list and finds the name; Enter chooses it.
    QTest::keyClick(origen->focusProxy(), Qt::Key_A);
    EXPECT_TRUE(origen->desplegable()->isVisible());
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_FALSE(origen->desplegable()->isVisible());
    EXPECT_EQ(origen->valor(), "002");
    EXPECT_EQ(origen->texto(), prueba::kNombreDestino);
    EXPECT_EQ(origen->focusProxy()->property("text").toString(), "Almacén Destino");

    // A click on a title sorts by that column.
    origen->desplegar();
    const int x = titulos->sectionViewportPosition(1) + 10;
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(lista->model()->index(0, 0).data(), "002");
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(lista->model()->index(0, 0).data(), "001");

    // A click on a row chooses its company.
    const QRect fila = lista->visualRect(lista->model()->index(0, 1));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, fila.center());
    EXPECT_EQ(origen->valor(), "001");
    EXPECT_FALSE(origen->desplegable()->isVisible());

    // Only the origin box has been used, so the destination's code and text are still empty.
    const ParametrosEnvio p = ventana_->Parametros();
    EXPECT_EQ(p.companiaOrigen, "001");
    EXPECT_EQ(p.textoCompaniaOrigen, prueba::kNombreOrigen);
    EXPECT_EQ(p.companiaDestino, "");
    EXPECT_EQ(p.textoCompaniaDestino, "");
}

// Typing a letter looks from the current company on, the current one included; the same
// letter typed again goes on to the next company with it.
TEST_F(PrincipalEnvio, EscribirEnLaCajaDeCompaniaBuscaDesdeLaFilaActualIncluida) {
    InstalacionVentanas& inst = instalar();
    EjecutarSql(inst.general(),
                {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('003', 'Comercial Tres')"});
    abrir();
    struct Caso {
        const char* elegida;
        const char* teclas;
        const char* queda;
    };
    // Each case gives the company chosen before typing, the keys typed and the company expected.
    // From 001, "c" stays on 001 because the current company is included, "cc" moves on to 003,
    // and "come" skips 001 to reach "Comercial Tres". From 003, "cc" wraps round to 001.
    const Caso casos[] = {
        {"", "c", "001"},      {"001", "c", "001"},    {"003", "c", "003"},
        {"002", "c", "003"},   {"001", "cc", "003"},   {"003", "cc", "001"},
        {"001", "com", "001"}, {"001", "come", "003"}, {"002", "a", "002"},
    };
    auto* caja = control<CajaCompania>("LCiaOri");
    for (const Caso& caso : casos) {
        caja->valor(caso.elegida);
        const QString teclas = QString::fromLatin1(caso.teclas);
        QTest::keyClick(caja->focusProxy(), teclas.at(0).toLatin1());
        QTest::keyClicks(caja->lista(), teclas.mid(1));
        QTest::keyClick(caja->lista(), Qt::Key_Return);
        EXPECT_EQ(caja->valor(), caso.queda) << caso.elegida << " + " << caso.teclas;
        // Waiting past the keyboard input interval lets the next case start a new search instead
        // of extending this one.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);  // the next search starts anew
    }
}

// Typing in the grid searches the codes from the current row on, current row included. From 1, "1"
// stays on 1 and "12" reaches 12; from 11, "1" stays on 11.
TEST_F(PrincipalEnvio, EscribirEnLaRejillaBuscaDesdeLaFilaActualIncluida) {
    abrir();
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    rejilla()->setFocus();
    QAbstractItemModel* m = rejilla()->model();
    auto fila = [m](int codigo) {
        for (int f = 0; f < m->rowCount(); ++f)
            if (m->index(f, 0).data().toInt() == codigo) return f;
        return -1;
    };
    ASSERT_EQ(m->index(0, 0).data().toInt(), 1);
    ASSERT_EQ(m->index(1, 0).data().toInt(), 11);
    struct Caso {
        int desde;
        const char* teclas;
        int queda;
    };
    // The assertions above ensure that codes 1 and 11 lead the list, so each case starts from a
    // known row.
    const Caso casos[] = {{1, "1", 1}, {11, "1", 11}, {1, "12", 12}, {1, "11", 11}};
    for (const Caso& caso : casos) {
        rejilla()->setCurrentIndex(m->index(fila(caso.desde), 0));
        QTest::keyClicks(rejilla(), caso.teclas);
        EXPECT_EQ(rejilla()->currentIndex().siblingAtColumn(0).data().toInt(), caso.queda)
            << caso.desde << " + " << caso.teclas;
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
}

// A day or month of one digit is padded when the date is typed with slashes, and eight bare digits
// are read as ddMMyyyy. Both the box and the value read by the send hold the ISO form.
TEST_F(PrincipalEnvio, UnaFechaConDiaOMesDeUnaCifraSeCompleta) {
    abrir();
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    const std::pair<const char*, const char*> casos[] = {
        {"1/2/2026", "2026-02-01"},
        {"15/3/2026", "2026-03-15"},
        {"7/12/2026", "2026-12-07"},
        {"01022026", "2026-02-01"},
    };
    auto* desde = control<CajaFecha>("Fecini");
    for (const auto& [tecleado, iso] : casos) {
        desde->editor()->clear();
        desde->editor()->setFocus();
        desde->editor()->setCursorPosition(0);
        prueba::Escribir(desde->editor(), tecleado);
        EXPECT_EQ(desde->textoIso(), iso) << tecleado;
        EXPECT_EQ(ventana_->Parametros().desde, iso) << tecleado;
        QTest::keyClick(desde->editor(), Qt::Key_Tab);  // leaving the box shows it whole
        EXPECT_EQ(desde->editor()->displayText(),
                  QDate::fromString(iso, Qt::ISODate).toString("dd/MM/yyyy"))
            << tecleado;
    }
}

// The server path boxes put the cursor after the last character, so the end of a long path is what
// shows, and the tooltip holds the whole path.
TEST_F(PrincipalEnvio, LasCajasDeRutaMuestranElFinalYLaRutaEnteraEnSuAyuda) {
    abrir();
    for (const char* nombre : {"SerOri1", "SerDes1"}) {
        auto* caja = control<QLineEdit>(nombre);
        EXPECT_EQ(caja->cursorPosition(), caja->text().size()) << nombre;
        EXPECT_EQ(caja->toolTip(), caja->text()) << nombre;
    }
}

// The name column takes the room its list leaves, up to its limit of 220: no name is
// shortened with room to spare.
TEST_F(PrincipalEnvio, LaColumnaDelNombreOcupaElAnchoDeLaLista) {
    abrir();
    for (const char* nombre : {"LCiaOri", "LCiaDes"}) {
        auto* caja = control<CajaCompania>(nombre);
        caja->desplegar();
        QHeaderView* titulos = caja->lista()->header();
        const int libre = caja->lista()->viewport()->width() - titulos->sectionSize(0);
        EXPECT_GT(libre, 150) << nombre;
        EXPECT_EQ(titulos->sectionSize(1), std::min(libre, 220)) << nombre;
        caja->desplegable()->hide();
    }
}

// Each control's value is read into the send's parameters. "31032026" typed into Fecfin gives
// 2026-03-31, and reemplazar is true because "Reemplazar" is still the chosen option.
TEST_F(PrincipalEnvio, EnviarLeeLaVentanaEnValores) {
    abrir();
    control<CajaCompania>("LCiaOri")->valor("001");
    control<CajaCompania>("LCiaDes")->valor("002");
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    control<CajaFecha>("Fecini")->fecha(QDate(2026, 3, 1));
    prueba::Escribir(control<CajaFecha>("Fecfin")->editor(), "31032026");
    prueba::Escribir(control<QLineEdit>("Pref"), "FV");
    elegir("Tipo", 0);

    const ParametrosEnvio p = ventana_->Parametros();
    EXPECT_EQ(p.textoCompaniaDestino, prueba::kNombreDestino);
    EXPECT_EQ(p.companiaDestino, "002");
    EXPECT_TRUE(p.enLinea);
    EXPECT_TRUE(p.reemplazar);
    EXPECT_FALSE(p.todo);
    EXPECT_EQ(p.desde, "2026-03-01");
    EXPECT_EQ(p.hasta, "2026-03-31");
    EXPECT_EQ(p.prefijo, "FV");
    EXPECT_EQ(p.acceso.usuarioOrigen, "PRUEBA");
    EXPECT_EQ(p.acceso.servidorDestino, instalacion_->servidor());
    EXPECT_EQ(p.tipos.size(), codigosDelSoporte().size());
}

// 31/02/2026 is no date: the send shows a single message with the error text, and the window stays
// open with the progress panel hidden.
TEST_F(PrincipalEnvio, UnaFechaQueNoExisteSeMuestraYLaVentanaSigue) {
    abrir();
    control<CajaCompania>("LCiaOri")->valor("001");
    control<CajaCompania>("LCiaDes")->valor("002");
    QTest::mouseClick(control("CkTodo"), Qt::LeftButton);
    prueba::Escribir(control<CajaFecha>("Fecini")->editor(), "31022026");
    prueba::Escribir(control<CajaFecha>("Fecfin")->editor(), "31032026");

    enviar();

    EXPECT_EQ(dialogos.llamadas(),
              std::vector<Llamada>{Mensaje(
                  "Se presento el siguiente error: '31/02/2026' no es una fecha v\xE1lida")});
    EXPECT_TRUE(ventana_->isVisible());
    EXPECT_FALSE(control("Panel3")->isVisible());
}

// With neither company chosen, the send warns once and leaves the window open.
TEST_F(PrincipalEnvio, SinCompaniasElEnvioAvisaYLaVentanaSigue) {
    abrir();
    enviar();
    EXPECT_EQ(dialogos.llamadas(), std::vector<Llamada>{Mensaje(kSinCompanias)});
    EXPECT_TRUE(ventana_->isVisible());
}

// The same company on both sides. Online the send is refused before anything is read: it
// would write the documents over themselves and mark as sent what went nowhere; the window
// stays for another choice. Offline it prepares that company's transfer file, as ever.
TEST_F(PrincipalEnvio, EnLineaDeUnaCompaniaASiMismaNoSeEnviaNada) {
    InstalacionVentanas& inst = instalar();
    EjecutarSql(inst.origen(), FacturaYArticulo());
    abrir();
    control<CajaCompania>("LCiaOri")->valor("001");
    control<CajaCompania>("LCiaDes")->valor("001");
    elegir("Tipo", 0);

    enviar();

    EXPECT_EQ(dialogos.llamadas(),
              std::vector<Llamada>{Mensaje("La compa\xF1\xED"
                                           "a origen y la compa\xF1\xED"
                                           "a destino son la misma base de datos: no se env\xED"
                                           "a nada.")});
    EXPECT_TRUE(ventana_->isVisible());
    EXPECT_FALSE(control("Panel3")->isVisible());
    EXPECT_TRUE(control("SpeedButton1")->isEnabled());
    EXPECT_EQ(Textos(inst.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"),
              (Filas{{"N"}, {"N"}}));
    EXPECT_EQ(Textos(inst.origen(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"2"}}));
    EXPECT_FALSE(std::filesystem::exists(inst.instalacion.ruta("ENVIO.TXT")));

    // The recorded dialogs are cleared, so the next check sees only the offline send's message.
    dialogos.olvidar();
    elegir("Tipo", 1);

    enviar();

    // Offline, the same choice prepares company 001's transfer file with both audit entries and
    // marks them sent; the window then closes.
    EXPECT_EQ(
        dialogos.llamadas(),
        std::vector<Llamada>{Mensaje(Concluido(Corrida::Envio, {.visitadas = 2, .copiadas = 2}))});
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(Textos(inst.instalacion.ubicacion(Acceso::Embebido, "datos/001/envio.fdb"),
                     "SELECT AUDI_ID FROM AUDITORIA ORDER BY AUDI_ID"),
              (Filas{{"1"}, {"2"}}));
    EXPECT_EQ(Textos(inst.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"),
              (Filas{{"S"}, {"S"}}));
}

// "Simular" beside "Enviar": the whole send, then undone; the closing message says so, the
// report of each entry follows it, and the window stays for the real send.
TEST_F(PrincipalEnvio, SimularEnviaYLoDeshaceTodoMuestraElInformeYDejaLaVentana) {
    InstalacionVentanas& inst = instalar(Acceso::Servidor);
    EjecutarSql(inst.origen(), FacturaYArticulo());
    abrir();
    control<CajaCompania>("LCiaOri")->valor("001");
    control<CajaCompania>("LCiaDes")->valor("002");
    elegir("Tipo", 0);
    auto* simular = control<QCheckBox>("CkSimular");
    EXPECT_EQ(simular->text(), "Simular");
    EXPECT_NE(simular->toolTip().indexOf("retiene las filas"), -1);
    QTest::mouseClick(simular, Qt::LeftButton);

    enviar();

    const std::vector<std::string> mensajes = dialogos.mensajes();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0], Concluido(Corrida::Envio, {.visitadas = 2, .copiadas = 2}) + "\n" +
                               kSimulacionDeshecha);
    EXPECT_NE(mensajes[1].find("FV000123 I: creado\n"), std::string::npos) << mensajes[1];
    EXPECT_NE(mensajes[1].find("A001 I: creado\n"), std::string::npos) << mensajes[1];
    EXPECT_TRUE(ventana_->isVisible());
    EXPECT_TRUE(control("SpeedButton1")->isEnabled());
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));
    EXPECT_EQ(Textos(inst.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"),
              (Filas{{"N"}, {"N"}}));
    EXPECT_FALSE(std::filesystem::exists(inst.instalacion.ruta("ENVIO.TXT")));

    // The real send that follows.
    dialogos.olvidar();
    // The second click unchecks "Simular", so this send is the real one and closes the window.
    QTest::mouseClick(simular, Qt::LeftButton);
    enviar();

    EXPECT_EQ(
        dialogos.llamadas(),
        std::vector<Llamada>{Mensaje(Concluido(Corrida::Envio, {.visitadas = 2, .copiadas = 2}))});
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"1"}}));
}

// A full online send through the server copies the invoice with both detail rows and the article,
// marks both entries sent and closes the window. The progress bar ends at 2, one step per entry.
TEST_F(PrincipalEnvio, UnEnvioCompletoPorElServidorLlevaLosDocumentosYCierraLaVentana) {
    InstalacionVentanas& inst = instalar(Acceso::Servidor);
    EjecutarSql(inst.origen(), FacturaYArticulo());
    abrir();
    ASSERT_EQ(control<QLineEdit>("SerOri1")->text().toStdString(), inst.servidor());

    // The origin by typing in its box, the destination by a click in the list.
    auto* origen = control<CajaCompania>("LCiaOri");
    // "C" finds the origin company's name, so Return chooses 001.
    QTest::keyClick(origen->focusProxy(), Qt::Key_C);
    QTest::keyClick(origen->lista(), Qt::Key_Return);
    auto* destino = control<CajaCompania>("LCiaDes");
    QTest::mouseClick(destino->findChild<QToolButton*>(), Qt::LeftButton);
    ASSERT_TRUE(destino->desplegable()->isVisible());
    QTreeView* lista = destino->lista();
    // Row 1 of the destination list, still in code order, is company 002.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                      lista->visualRect(lista->model()->index(1, 1)).center());
    ASSERT_EQ(origen->valor(), "001");
    ASSERT_EQ(destino->valor(), "002");
    elegir("Tipo", 0);

    enviar();

    EXPECT_EQ(dialogos.llamadas(),
              std::vector<Llamada>{
                  Mensaje(Concluido(Corrida::Envio, {.visitadas = 2, .copiadas = 2}))});
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 2);
    EXPECT_EQ(Textos(inst.destino(), "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS"),
              (Filas{{"FV", "000123"}}));
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"2"}}));
    EXPECT_EQ(Textos(inst.destino(), "SELECT ARTI_COD FROM ARTICULO"), (Filas{{"A001"}}));
    // The marks were committed after their group.
    EXPECT_EQ(Textos(inst.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"),
              (Filas{{"S"}, {"S"}}));
}

// Without the template sop/envio.fdb the offline send cannot make its transfer file. It shows a
// single message and the window closes.
TEST_F(PrincipalEnvio, FueraDeLineaSinPlantillaAvisaYTerminaElPrograma) {
    InstalacionVentanas& inst = instalar();
    std::filesystem::remove(inst.instalacion.ruta("sop/envio.fdb"));
    abrir();
    control<CajaCompania>("LCiaOri")->valor("001");
    control<CajaCompania>("LCiaDes")->valor("002");

    enviar();

    EXPECT_EQ(dialogos.llamadas(),
              std::vector<Llamada>{Mensaje("No se pudo copiar la base de datos para el envio.")});
    EXPECT_FALSE(ventana_->isVisible());
}

// The arguments ARTICULOS, 001 and 002 mark only type 101, choose online with "Documentos
// existentes" enabled, and run the send during the first activation. The invoice entry stays "N"
// and the article entry becomes "S".
TEST_F(PrincipalEnvio, ModoArticulosEnviaSoloLosArticulosEnLineaYTermina) {
    InstalacionVentanas& inst = instalar();
    EjecutarSql(inst.origen(), FacturaYArticulo());

    abrir({"ARTICULOS", "001", "002"});

    EXPECT_EQ(marcados(), std::vector<int>{101});
    EXPECT_EQ(control<GrupoOpciones>("Tipo")->elegida(), 0);
    EXPECT_TRUE(control("Existe")->isEnabled());
    EXPECT_EQ(control<CajaCompania>("LCiaOri")->texto(), prueba::kNombreOrigen);
    // The invoice's type is not marked: visited, not selected.
    EXPECT_EQ(dialogos.llamadas(),
              std::vector<Llamada>{Mensaje(Concluido(
                  Corrida::Envio, {.visitadas = 2, .copiadas = 1, .noSeleccionadas = 1}))});
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(Textos(inst.destino(), "SELECT ARTI_COD FROM ARTICULO"), (Filas{{"A001"}}));
    EXPECT_EQ(Textos(inst.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));
    EXPECT_EQ(Textos(inst.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"),
              (Filas{{"N"}, {"S"}}));
}

TEST_F(PrincipalEnvio, SinLaPalabraExactaYSusDosCodigosElArranqueEsInteractivo) {
    // Each case is missing something the article mode needs: the exact upper-case word, or two
    // non-empty codes.
    const std::vector<std::string> casos[] = {
        {"ARTICULOS", "001"},        {"ARTICULOS", "001", ""},   {"articulos", "001", "002"},
        {"Articulos", "001", "002"}, {"ARTICULO", "001", "002"},
    };
    for (const auto& argumentos : casos) {
        // Each round installs afresh and clears the dialogs, and ventana_.reset() at its end
        // closes the window before the next one opens.
        instalar();
        dialogos.olvidar();
        abrir(argumentos);
        EXPECT_TRUE(dialogos.llamadas().empty()) << argumentos[0];
        EXPECT_TRUE(ventana_->isVisible()) << argumentos[0];
        EXPECT_EQ(marcados(), codigosDelSoporte()) << argumentos[0];
        EXPECT_EQ(control<GrupoOpciones>("Tipo")->elegida(), 1) << argumentos[0];
        EXPECT_EQ(control<CajaCompania>("LCiaOri")->valor(), "") << argumentos[0];
        ventana_.reset();
    }
}

// An origin code that is not in the list leaves the origin box empty. The destination and the
// single type 101 are still set, and the send stops at the missing-company warning with the window
// open.
TEST_F(PrincipalEnvio, ModoArticulosConUnCodigoQueNoEstaDejaLaCajaVaciaYLaVentanaAbierta) {
    abrir({"ARTICULOS", "009", "002"});

    EXPECT_EQ(dialogos.llamadas(), std::vector<Llamada>{Mensaje(kSinCompanias)});
    EXPECT_TRUE(ventana_->isVisible());
    EXPECT_EQ(control<CajaCompania>("LCiaOri")->valor(), "");
    EXPECT_EQ(control<CajaCompania>("LCiaOri")->texto(), "");
    EXPECT_EQ(control<CajaCompania>("LCiaDes")->valor(), "002");
    EXPECT_EQ(marcados(), std::vector<int>{101});
}

// Without the support database, loading the lists shows a single message starting with the
// not-found text. Both company lists and the grid stay empty, and the article mode never runs.
TEST_F(PrincipalEnvio, UnFalloAlCargarLasListasSeMuestraYDejaElRestoSinHacer) {
    InstalacionVentanas& inst = instalar();
    std::filesystem::remove(inst.instalacion.ruta("sop/velmora.fdb"));

    abrir({"ARTICULOS", "001", "002"});

    ASSERT_EQ(dialogos.mensajes().size(), 1u);
    EXPECT_EQ(dialogos.mensajes()[0].rfind("No se encontr\xF3 el archivo o la ruta ", 0), 0u)
        << dialogos.mensajes()[0];
    EXPECT_TRUE(ventana_->isVisible());
    EXPECT_EQ(control<CajaCompania>("LCiaOri")->lista()->model()->rowCount(), 0);
    EXPECT_EQ(control<CajaCompania>("LCiaDes")->lista()->model()->rowCount(), 0);
    EXPECT_EQ(rejilla()->model()->rowCount(), 0);

    // Later activations do nothing.
    ventana_->hide();
    ventana_->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(ventana_.get()));
    QTest::qWait(50);
    EXPECT_EQ(dialogos.mensajes().size(), 1u);
}

// Escape on the sign-in dialog ends the program: the window is hidden and no dialog is recorded.
TEST_F(PrincipalEnvio, CancelarLaFirmaTerminaElProgramaSinMensaje) {
    instalar();
    ventana_ = std::make_unique<envio::Tfprincipal>(dialogos, std::vector<std::string>{});
    EXPECT_TRUE(prueba::Activar(*ventana_, [](Tfacceso&) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }));
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_TRUE(dialogos.llamadas().empty());
}

// The Cancel button and a close from the title bar each close the window without any dialog; a
// fresh installation and window are used for each.
TEST_F(PrincipalEnvio, CancelarYLaBarraDeTituloCierranLaVentana) {
    const std::function<void(envio::Tfprincipal&)> formas[] = {
        [](envio::Tfprincipal& v) {
            QTest::mouseClick(Control(v, "SpeedButton2"), Qt::LeftButton);
        },
        [](envio::Tfprincipal& v) { v.close(); },
    };
    for (const auto& cerrar : formas) {
        instalar();
        abrir();
        cerrar(*ventana_);
        EXPECT_FALSE(ventana_->isVisible());
        EXPECT_TRUE(dialogos.llamadas().empty());
        ventana_.reset();
    }
}

}  // namespace
}  // namespace velmora
