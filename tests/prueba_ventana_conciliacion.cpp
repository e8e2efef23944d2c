// "Conciliación" as a person uses it: opened from the sender's main window with the companies
// chosen there, the documents in a grid with their outcome, the totals per type, and what is
// shown exported to CSV; and the origin's unsent entries that the sender's window shows once
// the origin company is chosen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "envio/principal.h"
#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/ventanas.h"
#include "ventanas/controles.h"
#include "ventanas/ventana_conciliacion.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::Columna;
using prueba::Control;
using prueba::EjecutarSql;
using prueba::Factura;

TEST(VentanaDeConciliacion, LaVentanaDelEnvioCuentaLasPendientesYAbreLaConciliacionDeSusCompanias) {
    prueba::AplicacionDePrueba();
    prueba::InstalacionVentanas instalacion;
    // Two invoices of 001 sent online to 002; then a line of the second changed in 002.
    auto sql = Factura(7, "FV", "000001", 2);
    for (auto& s : Factura(8, "FV", "000002", 2)) sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000001"));
    sql.push_back(Auditoria(2, 31, 8, "I", "FV000002"));
    EjecutarSql(instalacion.origen(), sql);
    DialogosGrabados dialogos;
    envio::Tfprincipal principal(dialogos);
    ASSERT_TRUE(prueba::Activar(
        principal, [](Tfacceso& acceso) { prueba::Firmar(acceso, "prueba", prueba::kClave); }));
    Control<CajaCompania>(principal, "LCiaOri")->valor("001");
    Control<CajaCompania>(principal, "LCiaDes")->valor("002");
    // The origin chosen: its unsent entries under the companies, before any destination.
    EXPECT_EQ(Control<QLabel>(principal, "Pendientes")->text(),
              QStringLiteral("2 entradas sin enviar (31: 2)"));
    // The send itself, as the window runs it, online.
    QAbstractButton* enLinea = Control<GrupoOpciones>(principal, "Tipo")->opcion(0);
    QTest::mouseClick(enLinea, Qt::LeftButton, {}, QPoint(10, enLinea->height() / 2));
    prueba::Enviar(principal);
    ASSERT_EQ(prueba::Textos(instalacion.destino(), "SELECT COUNT(*) FROM FACTURAS"),
              (std::vector<std::vector<std::string>>{{"2"}}));
    EjecutarSql(instalacion.destino(),
                {"UPDATE FACTURAS_DETALLE SET FADE_TOTAL = 11.50 WHERE FADE_ITEM = 2 AND "
                 "FACT_ID = (SELECT FACT_ID FROM FACTURAS WHERE FACT_NUMERO = '000002')"});

    QTest::mouseClick(Control<QAbstractButton>(principal, "BtnConciliacion"), Qt::LeftButton);

    auto* ventana = principal.findChild<VentanaConciliacion*>("Conciliacion");
    ASSERT_TRUE(ventana);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Conciliación"));
    auto* documentos = Control<QTableWidget>(*ventana, "Documentos");
    EXPECT_EQ(Columna(documentos, "Documento"), (std::vector<std::string>{"FV000001", "FV000002"}));
    EXPECT_EQ(Columna(documentos, "Resultado"), (std::vector<std::string>{"igual", "diferente"}));
    EXPECT_EQ(Columna(documentos, "Columna"), (std::vector<std::string>{"", "FADE_TOTAL"}));
    EXPECT_EQ(Columna(Control<QTableWidget>(*ventana, "Totales"), "Diferentes"),
              (std::vector<std::string>{"1"}));
    EXPECT_EQ(Control<QLabel>(*ventana, "Resumen")->text(),
              QStringLiteral("Hay documentos que no son iguales."));

    // Exported as shown, to the file the person chose.
    const std::filesystem::path csv =
        std::filesystem::path(instalacion.instalacion.raiz()) / "conciliacion.csv";
    dialogos.archivoElegido = csv.string();
    QTest::mouseClick(Control<QPushButton>(*ventana, "Exportar"), Qt::LeftButton);
    EXPECT_EQ(prueba::LeerArchivo(csv.string()),
              "Tipo,Documento,Resultado,Tabla,Fila,Columna,Origen,Destino\r\n"
              "31,FV000001,igual,,,,,\r\n"
              "31,FV000002,diferente,FACTURAS_DETALLE,2,FADE_TOTAL,10.50,11.50\r\n");

    // Once the line is put back, "Conciliar" finds them equal.
    EjecutarSql(instalacion.destino(), {"UPDATE FACTURAS_DETALLE SET FADE_TOTAL = 10.50"});
    QTest::mouseClick(Control<QPushButton>(*ventana, "Conciliar"), Qt::LeftButton);
    EXPECT_EQ(Columna(documentos, "Resultado"), (std::vector<std::string>{"igual", "igual"}));
    EXPECT_EQ(Control<QLabel>(*ventana, "Resumen")->text(),
              QStringLiteral("Todos los documentos son iguales."));
}

// A voucher that a send leaves out, before the destination's lock date, and invoices whose
// detail table in the destination lacks a column of the origin's: each with its own outcome
// in the grid, the totals and the export; the copy's words under the closing line; no error.
TEST(VentanaDeConciliacion, MuestraLosComprobantesBloqueadosYLasTablasQueNoCoinciden) {
    prueba::AplicacionDePrueba();
    prueba::EscenarioEnvio e(Acceso::Servidor);
    auto sql = Factura(7, "FV", "000001", 2);
    for (auto& s : prueba::Comprobante(12, "NOM", "CC", "000002", "2026-02-28", 1))
        sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000001"));
    sql.push_back(Auditoria(2, 1, 12, "I", "CC000002", "2026-03-02", "10:01:00", "N", "NOM"));
    EjecutarSql(e.origen(), sql);
    EjecutarSql(e.destino(), {prueba::FechaBloqueo("2026-03-01")});
    e.parametros.enLinea = true;
    ASSERT_EQ(e.enviar().conteo.fallidas, 0);
    EjecutarSql(e.origen(), {"ALTER TABLE FACTURAS_DETALLE ADD FADE_X INTEGER"});
    ParametrosConciliacion p;
    p.acceso = e.parametros.acceso;
    p.companiaOrigen = "001";
    p.companiaDestino = "002";
    DialogosGrabados dialogos;

    VentanaConciliacion ventana(p, dialogos);

    auto* documentos = Control<QTableWidget>(ventana, "Documentos");
    EXPECT_EQ(Columna(documentos, "Documento"),
              (std::vector<std::string>{"NOM CC000002", "FV000001"}));
    EXPECT_EQ(
        Columna(documentos, "Resultado"),
        (std::vector<std::string>{"anterior a la fecha de bloqueo", "las tablas no coinciden"}));
    EXPECT_EQ(Columna(documentos, "Columna"), (std::vector<std::string>{"", "FADE_X"}));
    auto* totales = Control<QTableWidget>(ventana, "Totales");
    EXPECT_EQ(Columna(totales, "Bloqueados"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Columna(totales, "No coinciden"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Control<QLabel>(ventana, "Resumen")->text(),
              QStringLiteral("Hay documentos que no son iguales.\nLa tabla FACTURAS_DETALLE del "
                             "destino no tiene las columnas de la del origen: falta FADE_X en el "
                             "destino."));
    EXPECT_TRUE(dialogos.llamadas().empty());

    const std::filesystem::path csv =
        std::filesystem::path(e.instalacion.raiz()) / "conciliacion.csv";
    dialogos.archivoElegido = csv.string();
    QTest::mouseClick(Control<QPushButton>(ventana, "Exportar"), Qt::LeftButton);
    EXPECT_EQ(prueba::LeerArchivo(csv.string()),
              "Tipo,Documento,Resultado,Tabla,Fila,Columna,Origen,Destino\r\n"
              "1,NOM CC000002,anterior a la fecha de bloqueo,,,,,\r\n"
              "31,FV000001,las tablas no coinciden,FACTURAS_DETALLE,,FADE_X,(columna),"
              "(no está)\r\n");
}

}  // namespace
}  // namespace velmora
