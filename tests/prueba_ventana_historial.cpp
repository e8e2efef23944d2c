// The history window as a person uses it: the runs of the installation newest first, a run's
// entries with their outcome and reason, a document looked for over all runs, and what is
// shown exported to CSV; opened from the main window's "Historial" while it stays usable.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "envio/principal.h"
#include "foundation/historial.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/ventanas.h"
#include "ventanas/ventana_historial.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::Columna;
using prueba::Control;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Factura;

size_t Lineas(const std::string& texto) {
    size_t n = 0;
    for (size_t i = texto.find("\r\n"); i != std::string::npos; i = texto.find("\r\n", i + 2)) ++n;
    return n;
}

class VentanaDeHistorial : public ::testing::Test {
  protected:
    void SetUp() override { prueba::AplicacionDePrueba(); }

    // Two sends from 001 to 002: FV000001 and FV000002 first, then FV000003, which the
    // destination refuses.
    void DosEnvios() {
        std::vector<std::string> sql;
        for (int i = 1; i <= 3; ++i) {
            for (auto& s : Factura(i, "FV", "00000" + std::to_string(i), 2)) sql.push_back(s);
        }
        sql.push_back(Auditoria(1, 31, 1, "I", "FV000001"));
        sql.push_back(Auditoria(2, 31, 2, "I", "FV000002"));
        EjecutarSql(e.origen(), sql);
        e.parametros.enLinea = true;
        ASSERT_TRUE(e.enviar().iniciado);
        EjecutarSql(e.origen(), {Auditoria(3, 31, 3, "I", "FV000003")});
        EjecutarSql(e.destino(), {"ALTER TABLE FACTURAS ADD CONSTRAINT CHK_SIN_3 CHECK "
                                  "(FACT_NUMERO <> '000003')"});
        e.dialogos.respuestaPorDefecto(true);
        ASSERT_TRUE(e.enviar().iniciado);
    }

    EscenarioEnvio e{Acceso::Embebido};
};

TEST_F(VentanaDeHistorial, MuestraLasCorridasSusEntradasYExportaLoQueMuestra) {
    DosEnvios();
    DialogosGrabados dialogos;
    VentanaHistorial ventana(e.instalacion.raiz(), dialogos);
    ventana.show();

    // The runs, newest first, with their counts.
    auto* corridas = Control<QTableWidget>(ventana, "Corridas");
    ASSERT_EQ(corridas->rowCount(), 2);
    EXPECT_EQ(Columna(corridas, "Fallidas"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Columna(corridas, "Estado"), (std::vector<std::string>{"terminada", "terminada"}));

    // The newest run's entries at once: the refused invoice with the server's reason.
    auto* entradas = Control<QTableWidget>(ventana, "Entradas");
    ASSERT_EQ(entradas->rowCount(), 1);
    EXPECT_EQ(Columna(entradas, "Documento"), (std::vector<std::string>{"FV000003"}));
    EXPECT_EQ(Columna(entradas, "Resultado"), (std::vector<std::string>{"fallida"}));
    EXPECT_NE(Columna(entradas, "Motivo")[0].find("CHK_SIN_3"), std::string::npos);

    // The older run chosen: its two invoices sent.
    corridas->selectRow(1);
    EXPECT_EQ(Columna(entradas, "Documento"), (std::vector<std::string>{"FV000001", "FV000002"}));
    corridas->selectRow(0);

    // Exported as shown, to the file the person chose.
    const std::filesystem::path csv = std::filesystem::path(e.instalacion.raiz()) / "salida.csv";
    dialogos.archivoElegido = csv.string();
    QTest::mouseClick(Control<QPushButton>(ventana, "Exportar"), Qt::LeftButton);
    EXPECT_EQ(dialogos.llamadas(), (std::vector<Llamada>{Guardar("historial.csv")}));
    const std::string texto = prueba::LeerArchivo(csv.string());
    // The header and the one entry: lines end in CR LF (the reason's own line break is quoted).
    EXPECT_EQ(Lineas(texto), 2u) << texto;
    EXPECT_NE(texto.find("FV000003"), std::string::npos) << texto;
    EXPECT_NE(texto.find("CHK_SIN_3"), std::string::npos) << texto;

    // A document over all runs: the one sent by the first run.
    Control<QLineEdit>(ventana, "Documento")->setText("FV000002");
    QTest::mouseClick(Control<QPushButton>(ventana, "Buscar"), Qt::LeftButton);
    EXPECT_EQ(Columna(entradas, "Documento"), (std::vector<std::string>{"FV000002"}));
    EXPECT_EQ(Columna(entradas, "Resultado"), (std::vector<std::string>{"enviada"}));

    // Nothing chosen: nothing written.
    std::filesystem::remove(csv);
    dialogos.archivoElegido.clear();
    QTest::mouseClick(Control<QPushButton>(ventana, "Exportar"), Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

TEST_F(VentanaDeHistorial, SinHistorialLoDiceYNoCreaNada) {
    DialogosGrabados dialogos;
    VentanaHistorial ventana(e.instalacion.raiz(), dialogos);
    EXPECT_EQ(Control<QTableWidget>(ventana, "Corridas")->rowCount(), 0);
    EXPECT_EQ(Control<QLabel>(ventana, "TituloEntradas")->text(),
              QStringLiteral("Todavía no hay historial."));
    EXPECT_TRUE(dialogos.llamadas().empty());
    EXPECT_FALSE(ExisteHistorial(e.instalacion.raiz()));
}

TEST_F(VentanaDeHistorial, LaVentanaPrincipalLaAbreConHistorial) {
    prueba::InstalacionVentanas instalacion;
    DialogosGrabados dialogos;
    envio::Tfprincipal principal(dialogos);
    ASSERT_TRUE(prueba::Activar(
        principal, [](Tfacceso& acceso) { prueba::Firmar(acceso, "prueba", prueba::kClave); }));
    QTest::mouseClick(Control<QAbstractButton>(principal, "BtnHistorial"), Qt::LeftButton);
    auto* historial = principal.findChild<VentanaHistorial*>("Historial");
    ASSERT_TRUE(historial);
    EXPECT_TRUE(historial->isVisible());
    EXPECT_EQ(historial->windowTitle(), QStringLiteral("Historial"));
    // A second click shows the same window.
    QTest::mouseClick(Control<QAbstractButton>(principal, "BtnHistorial"), Qt::LeftButton);
    EXPECT_EQ(principal.findChildren<VentanaHistorial*>().size(), 1);
}

}  // namespace
}  // namespace velmora
