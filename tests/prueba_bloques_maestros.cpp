// Master data whose entry's destination work goes as one statement: every destination ends as
// the statement-by-statement copy leaves it, with the same messages, questions, logs and
// reported actions, and what one statement cannot take goes statement by statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/soporte/comparacion_bloques.h"
#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_envio.h"

namespace velmora {
namespace {

using prueba::Auditoria;
using prueba::ComponenteArticulo;
using prueba::CorridaComparada;
using prueba::Insertar;
using prueba::Literal;
using prueba::PrecioArticulo;
using prueba::UnidadArticulo;

std::string Cuenta(const std::string& codigo, const std::string& nombre,
                   const std::string& porcentaje = "2.5") {
    return Insertar("CUENTAS", {{"CUEN_COD", Literal(codigo)},
                                {"CUEN_NOMBRE", Literal(nombre)},
                                {"CUEN_NIVEL", "4"},
                                {"CUEN_PORCRETE", porcentaje}});
}

// An article with a cost of six decimals (see ConCostoDeSeisDecimales), a text and a picture.
std::string Articulo(const std::string& codigo, const std::string& nombre,
                     const std::string& costo) {
    return Insertar("ARTICULO", {{"ARTI_COD", Literal(codigo)},
                                 {"ARTI_NOMBRE", Literal(nombre)},
                                 {"ARTI_COSTOPROM", costo},
                                 {"ARTI_PESO", "0.125"},
                                 {"ARTI_FECHACREA", "'2026-03-02'"},
                                 {"ARTI_DESCRIPCION", Literal("caja de " + nombre)},
                                 {"ARTI_FOTO", "x'89504E47'"}});
}

// The average cost held with six decimals, in origin and destination alike: the currency
// path of the copy keeps four of them, a copy of plain values all six.
const std::vector<std::string> kConCostoDeSeisDecimales = {
    "ALTER TABLE ARTICULO DROP ARTI_COSTOPROM",
    "ALTER TABLE ARTICULO ADD ARTI_COSTOPROM NUMERIC(18,6)",
    "ALTER TABLE ARTICULO ALTER ARTI_COSTOPROM POSITION 8", "COMMIT"};

std::string Contabilidad(const std::string& articulo, const std::string& inventario) {
    return Insertar("CONTABIL_ARTICULO",
                    {{"ARTI_COD", Literal(articulo)}, {"COAR_CTAINVENTARIO", Literal(inventario)}});
}
std::string InterfazBancos(int id, const std::string& nombre) {
    return Insertar("INTERFAZ_BANCOS",
                    {{"INBA_ID", std::to_string(id)}, {"INBA_NOMBRE", Literal(nombre)}});
}
std::string LineaBancos(int id, int item, const std::string& cuenta) {
    return Insertar("INTERFAZ_BANCOS_CTAS", {{"INBA_ID", std::to_string(id)},
                                             {"INBC_ITEM", std::to_string(item)},
                                             {"CUEN_COD", Literal(cuenta)},
                                             {"INBC_PORCENTAJE", "12.34567"}});
}

std::vector<std::string> Unir(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Caso {
    const char* nombre;
    std::vector<std::string> origen, destino;
    // How the send's entries went: statements run as one, and statements written one by one
    // (INSERT, UPDATE, DELETE).
    int bloques = 0;
    int escrituras = 0;
    // The same journal received as well, and how its entries went.
    bool recibido = false;
    int bloquesRecibido = 0;
    int escriturasRecibido = 0;
};

std::vector<Caso> Casos() {
    const std::vector<std::string> interfaz = {
        InterfazBancos(3, "CONSIGNACIONES"), LineaBancos(3, 1, "111005"),
        LineaBancos(3, 2, "130505"), LineaBancos(3, 3, "240805"), Auditoria(1, 111, 3, "M", "3")};
    std::vector<std::string> precios;
    for (int n = 1; n <= 60; ++n)
        precios.push_back(
            PrecioArticulo("L" + std::to_string(n), "A001", std::to_string(n) + ".5"));
    precios.push_back(Auditoria(1, 126, 0, "M", "A001"));

    return {
        {"CuentaNueva",
         {Cuenta("110505", "CAJA GENERAL", "2.123456"), Auditoria(1, 100, 0, "I", "110505")},
         {},
         1,
         0},
        {"CuentaExistente",
         {Cuenta("110505", "CAJA GENERAL"), Auditoria(1, 100, 0, "M", "110505")},
         {Cuenta("110505", "CAJA", "9")},
         1,
         0},
        // Article 101 updates with plain values, and inserts through the currency path.
        {"ArticuloSinMoneda",
         Unir(kConCostoDeSeisDecimales,
              {Articulo("A001", "TORNILLO", "1.234567"), Articulo("A002", "TUERCA", "7.654321"),
               Auditoria(1, 101, 0, "M", "A001", "2026-03-02", "10:00:00"),
               Auditoria(2, 101, 0, "I", "A002", "2026-03-02", "10:01:00")}),
         Unir(kConCostoDeSeisDecimales, {Articulo("A001", "TORNILLO VIEJO", "1")}), 2, 0, true, 2,
         0},
        // A collector's code is a bare integer, taken in the column's type.
        {"Cobrador",
         {"INSERT INTO COBRADORES (COBR_COD, COBR_NOMBRE) VALUES (7, 'LUIS')",
          Auditoria(1, 105, 0, "M", "7")},
         {"INSERT INTO COBRADORES (COBR_COD, COBR_NOMBRE) VALUES (7, 'LUIS ANTES')"},
         1,
         0},
        // The header and the first line are there, the rest new; a line the origin no longer
        // holds stays.
        {"InterfazConLineas",
         interfaz,
         {InterfazBancos(3, "ANTES"), LineaBancos(3, 1, "999999"), LineaBancos(3, 9, "888888")},
         1,
         0,
         true,
         1,
         0},
        // A unit deleted in the origin: online the article's units are cleared and the
        // remaining ones written again; the receiver clears nothing.
        {"UnidadesConBorrado",
         {UnidadArticulo("A001", "UND", "1"), UnidadArticulo("A001", "CAJ", "12.123456"),
          Auditoria(1, 124, 0, "D", "A001")},
         {UnidadArticulo("A001", "UND", "2"), UnidadArticulo("A001", "PAQ", "6"),
          UnidadArticulo("A001", "CAJ", "10")},
         1,
         0,
         true,
         1,
         0},
        // Every unit deleted: only the clearing is left to do.
        {"UnidadesTodasBorradas",
         {Auditoria(1, 124, 0, "D", "A001")},
         {UnidadArticulo("A001", "UND", "2"), UnidadArticulo("A001", "PAQ", "6"),
          UnidadArticulo("A001", "CAJ", "10")},
         1,
         0,
         true,
         0,
         0},
        // Prices by their list (position 0, quoted), components by their item (bare).
        {"PreciosYComponentes",
         {PrecioArticulo("L1", "A001", "10.5"), PrecioArticulo("L2", "A001", "11.25"),
          ComponenteArticulo("A001", 1, "2"), ComponenteArticulo("A001", 2, "0.333333"),
          Auditoria(1, 126, 0, "M", "A001", "2026-03-02", "10:00:00"),
          Auditoria(2, 128, 0, "M", "A001", "2026-03-02", "10:01:00")},
         {PrecioArticulo("L2", "A001", "9"), ComponenteArticulo("A001", 2, "1")},
         2,
         0,
         true,
         2,
         0},
        // No row key: each source row finds the one the row before it wrote.
        {"ContabilidadSinLlaveDeFila",
         {Contabilidad("A001", "143505"), Contabilidad("A001", "143510"),
          Auditoria(1, 127, 0, "M", "A001")},
         {},
         1,
         0},
        // Two destination rows hold the key: the copy step by step updates the first.
        {"LlaveRepetida",
         {Contabilidad("A001", "143505"), Auditoria(1, 127, 0, "M", "A001")},
         {Contabilidad("A001", "111111"), Contabilidad("A001", "222222")},
         1,
         1},
        // The second line is refused: the statement leaves nothing, and step by step every
        // row is tried for the server's message; the entry fails whole.
        {"FilaRechazada",
         interfaz,
         {"ALTER TABLE INTERFAZ_BANCOS_CTAS ADD CONSTRAINT SIN_ITEM_2 CHECK (INBC_ITEM <> 2)",
          "COMMIT"},
         1,
         4},
        // The destination's columns in another order: paired by name.
        {"TablaReordenada",
         {Cuenta("110505", "CAJA GENERAL"), Cuenta("110510", "CAJA MENOR"),
          Auditoria(1, 100, 0, "M", "110505", "2026-03-02", "10:00:00"),
          Auditoria(2, 100, 0, "I", "110510", "2026-03-02", "10:01:00")},
         {"ALTER TABLE CUENTAS ALTER CUEN_PORCRETE POSITION 1",
          "ALTER TABLE CUENTAS ALTER CUEN_NOMBRE POSITION 6", "COMMIT",
          Cuenta("110505", "CAJA", "1")},
         2,
         0},
        // A column more in the destination: step by step says so.
        {"ColumnasDistintas",
         {Cuenta("110505", "CAJA GENERAL"), Auditoria(1, 100, 0, "M", "110505")},
         {"ALTER TABLE CUENTAS ADD CUEN_OTRA INTEGER", "COMMIT"},
         0,
         0},
        // A column the destination requires, empty in the origin: the copy refuses the row
        // before it writes, and the run ends there.
        {"ColumnaRequerida",
         {"INSERT INTO CUENTAS (CUEN_COD, CUEN_NOMBRE) VALUES ('110505', 'CAJA')",
          Auditoria(1, 100, 0, "I", "110505")},
         {"ALTER TABLE CUENTAS DROP CUEN_NIVEL",
          "ALTER TABLE CUENTAS ADD CUEN_NIVEL SMALLINT NOT NULL",
          "ALTER TABLE CUENTAS ALTER CUEN_NIVEL POSITION 3", "COMMIT"},
         0,
         0},
        // More rows than one statement's table contexts.
        {"DemasiadasFilas", precios, {}, 0, 60},
    };
}

class PorBloquesMaestros : public ::testing::TestWithParam<Caso> {};

TEST_P(PorBloquesMaestros, ElDestinoQuedaComoPasoAPaso) {
    const Caso& c = GetParam();
    const CorridaComparada paso = prueba::EnviarComparable(c.origen, c.destino, false);
    const CorridaComparada bloques = prueba::EnviarComparable(c.origen, c.destino, true);
    prueba::EsperarIguales(bloques, paso);
    EXPECT_EQ(paso.bloques, 0);
    EXPECT_EQ(bloques.bloques, c.bloques);
    EXPECT_EQ(bloques.escrituras, c.escrituras);
    if (!c.recibido) return;

    const CorridaComparada recibidoPaso = prueba::RecibirComparable(c.origen, c.destino, false);
    const CorridaComparada recibido = prueba::RecibirComparable(c.origen, c.destino, true);
    prueba::EsperarIguales(recibido, recibidoPaso);
    EXPECT_EQ(recibidoPaso.bloques, 0);
    EXPECT_EQ(recibido.bloques, c.bloquesRecibido);
    EXPECT_EQ(recibido.escrituras, c.escriturasRecibido);
}

INSTANTIATE_TEST_SUITE_P(Casos, PorBloquesMaestros, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace velmora
