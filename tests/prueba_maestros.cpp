// Master data sent end to end: upserted under the key it has in every company, whatever
// the replace choice, with the article sub-records cleared online on a delete.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_envio.h"

namespace velmora {
namespace {

using prueba::Auditoria;
using prueba::ComponenteArticulo;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Insertar;
using prueba::Literal;
using prueba::PrecioArticulo;
using prueba::Textos;
using prueba::UnidadArticulo;
using Filas = std::vector<std::vector<std::string>>;

// Builds the INSERT text for one CUENTAS row; the code and name go through Literal, while the
// retention percentage is always written as the bare number 2.5.
std::string Cuenta(const std::string& codigo, const std::string& nombre) {
    return Insertar("CUENTAS", {{"CUEN_COD", Literal(codigo)},
                                {"CUEN_NOMBRE", Literal(nombre)},
                                {"CUEN_PORCRETE", "2.5"}});
}
// Builds one detail row of an interface's account table; the table and both key column names are
// parameters, so the same helper fills INTERFAZ_BANCOS_CTAS and INTERFAZ_CAJA_CTAS. The id and
// item are written as bare integers and the account goes through Literal.
std::string LineaInterfaz(const std::string& tabla, const std::string& columnaId, int id,
                          const std::string& columnaItem, int item, const std::string& cuenta) {
    return Insertar(tabla, {{columnaId, std::to_string(id)},
                            {columnaItem, std::to_string(item)},
                            {"CUEN_COD", Literal(cuenta)}});
}

// Sorted by article and then unit, so the unit tests can compare whole row lists in a fixed order;
// the factor is read back with six decimals, so a factor of 6 reads as "6.000000".
const char kUnidades[] =
    "SELECT ARTI_COD, UNAR_UNIDAD, UNAR_FACTOR FROM UNIDAD_ARTICULO ORDER BY ARTI_COD, UNAR_UNIDAD";

// Online with replace turned off, the modified account 110505 still goes from "CAJA" to "CAJA
// GENERAL" and the inserted 110510 arrives. The destination's 999999 stays, although the origin
// journals it as deleted.
TEST(CuentasEnLinea, SeActualizanAunqueNoSeReemplaceYUnBorradoNoToca) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(), {Cuenta("110505", "CAJA GENERAL"), Cuenta("110510", "CAJA MENOR"),
                             Auditoria(1, 100, 0, "M", "110505", "2026-03-02", "10:00:00"),
                             Auditoria(2, 100, 0, "I", "110510", "2026-03-02", "10:01:00"),
                             // Deleted in the origin: the destination keeps it.
                             Auditoria(3, 100, 0, "D", "999999", "2026-03-02", "10:02:00")});
    // The destination already holds 110505 under another name, so the expected "CAJA GENERAL" can
    // only come from an update.
    EjecutarSql(e.destino(), {Cuenta("110505", "CAJA"), Cuenta("999999", "TRANSITORIA")});
    e.parametros.enLinea = true;
    e.parametros.reemplazar = false;

    ResultadoEnvio r = e.enviar();

    // The delete entry counts among the three copied, although it changes no destination row.
    EXPECT_EQ(r.conteo.copiadas, 3);
    EXPECT_EQ(
        Textos(e.destino(), "SELECT CUEN_COD, CUEN_NOMBRE FROM CUENTAS ORDER BY CUEN_COD"),
        (Filas{{"110505", "CAJA GENERAL"}, {"110510", "CAJA MENOR"}, {"999999", "TRANSITORIA"}}));
}

// The collector code 7 is an integer column, and the audit key "7" must reach both queries as a
// number.
TEST(CobradoresEnLinea, ElCodigoVaSinComillas) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(), {"INSERT INTO COBRADORES (COBR_COD, COBR_NOMBRE) VALUES (7, 'LUIS')",
                             Auditoria(1, 105, 0, "I", "7")});
    e.parametros.enLinea = true;

    // The code goes as an integer, taken in the column's type; not as a text compared as such.
    std::vector<Sql> origen, destino;
    // The monitors record every statement sent to the origin and to the destination. The checks
    // below compare whole Sql values, text included, so the origin's read is expected in lower
    // case and the destination's lookup in upper case.
    e.componentes.dbCia.monitor = [&](const Sql& s) { origen.push_back(s); };
    e.componentes.dbEnvio.monitor = [&](const Sql& s) { destino.push_back(s); };
    ResultadoEnvio r = e.enviar();
    // A statement counts as seen only when both its text and its parameter list equal one of the
    // recorded statements.
    auto visto = [](const std::vector<Sql>& sentencias, const Sql& sentencia) {
        return std::find(sentencias.begin(), sentencias.end(), sentencia) != sentencias.end();
    };
    // Each check expects the parameter Valor(int64_t{7}); the text "7" in its place would not
    // compare equal.
    const bool leidoSinComillas =
        visto(origen, Sql("select * from cobradores where cobr_cod = ?", {Valor(int64_t{7})}));
    const bool buscadoSinComillas =
        visto(destino, Sql("SELECT * FROM COBRADORES WHERE COBR_COD = ?", {Valor(int64_t{7})}));

    EXPECT_EQ(r.conteo.copiadas, 1);
    EXPECT_TRUE(leidoSinComillas);
    EXPECT_TRUE(buscadoSinComillas);
    EXPECT_EQ(Textos(e.destino(), "SELECT COBR_COD, COBR_NOMBRE FROM COBRADORES"),
              (Filas{{"7", "LUIS"}}));
}

// Bank interface 4 holds two lines in the origin and three in the destination. Lines are matched
// by interface id and item together: items 1 and 2 take the origin's accounts, item 3 keeps "3",
// and interface 5's item 1 is left alone.
TEST(InterfacesEnLinea, DosLineasContraTresActualizanLasDosYDejanLaTercera) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {
                    "INSERT INTO INTERFAZ_BANCOS (INBA_ID, INBA_NOMBRE, TIDO_COD) VALUES (4, "
                    "'CHEQUES', 72)",
                    LineaInterfaz("INTERFAZ_BANCOS_CTAS", "INBA_ID", 4, "INBC_ITEM", 1, "111005"),
                    LineaInterfaz("INTERFAZ_BANCOS_CTAS", "INBA_ID", 4, "INBC_ITEM", 2, "220505"),
                    Auditoria(1, 111, 4, "M", ""),
                });
    EjecutarSql(
        e.destino(),
        {
            "INSERT INTO INTERFAZ_BANCOS (INBA_ID, INBA_NOMBRE, TIDO_COD) VALUES (4, 'CHQ', 72)",
            LineaInterfaz("INTERFAZ_BANCOS_CTAS", "INBA_ID", 4, "INBC_ITEM", 1, "1"),
            LineaInterfaz("INTERFAZ_BANCOS_CTAS", "INBA_ID", 4, "INBC_ITEM", 2, "2"),
            LineaInterfaz("INTERFAZ_BANCOS_CTAS", "INBA_ID", 4, "INBC_ITEM", 3, "3"),
            // Another interface's line with the same item number.
            LineaInterfaz("INTERFAZ_BANCOS_CTAS", "INBA_ID", 5, "INBC_ITEM", 1, "5"),
        });
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    // One audit entry gives one copied entry, although it rewrites the header and two detail
    // lines.
    EXPECT_EQ(r.conteo.copiadas, 1);
    EXPECT_EQ(Textos(e.destino(), "SELECT INBA_ID, INBA_NOMBRE FROM INTERFAZ_BANCOS"),
              (Filas{{"4", "CHEQUES"}}));
    EXPECT_EQ(
        Textos(e.destino(),
               "SELECT INBA_ID, INBC_ITEM, CUEN_COD FROM INTERFAZ_BANCOS_CTAS "
               "ORDER BY INBA_ID, INBC_ITEM"),
        (Filas{{"4", "1", "111005"}, {"4", "2", "220505"}, {"4", "3", "3"}, {"5", "1", "5"}}));
}

// Offline, a new cash interface is written to the transfer file under its own id 9, together with
// both of its lines.
TEST(InterfacesFueraDeLinea, UnaInterfazNuevaLlegaConSuIdYSusLineas) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {
                    "INSERT INTO INTERFAZ_CAJA (INCJ_ID, INCJ_NOMBRE) VALUES (9, 'RECIBOS')",
                    LineaInterfaz("INTERFAZ_CAJA_CTAS", "INCJ_ID", 9, "INJC_ITEM", 1, "110505"),
                    LineaInterfaz("INTERFAZ_CAJA_CTAS", "INCJ_ID", 9, "INJC_ITEM", 2, "130505"),
                    Auditoria(1, 112, 9, "I", ""),
                });

    // The result goes unchecked here; only the transfer file's contents are checked.
    e.enviar();

    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT INCJ_ID, INCJ_NOMBRE FROM INTERFAZ_CAJA"),
              (Filas{{"9", "RECIBOS"}}));
    EXPECT_EQ(Textos(e.archivoEnvio(),
                     "SELECT INCJ_ID, INJC_ITEM, CUEN_COD FROM "
                     "INTERFAZ_CAJA_CTAS ORDER BY INJC_ITEM"),
              (Filas{{"9", "1", "110505"}, {"9", "2", "130505"}}));
}

// Online, a delete entry for A001 leaves exactly the origin's units. CAJ12 and DOC are removed,
// UND's factor goes from 2 to 1, CAJ6 is added, and A002's unit is untouched because the entry
// names only A001.
TEST(UnidadesEnLinea, UnBorradoDejaExactamenteLasUnidadesQueQuedanEnElOrigen) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {UnidadArticulo("A001", "UND", "1"), UnidadArticulo("A001", "CAJ6", "6"),
                 Auditoria(1, 124, 0, "D", "A001")});
    EjecutarSql(e.destino(),
                {UnidadArticulo("A001", "UND", "2"), UnidadArticulo("A001", "CAJ12", "12"),
                 UnidadArticulo("A001", "DOC", "12"), UnidadArticulo("A002", "UND", "1")});
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    // The delete of A001 is one entry, however many unit rows it adds, changes or removes.
    EXPECT_EQ(r.conteo.copiadas, 1);
    EXPECT_EQ(Textos(e.destino(), kUnidades), (Filas{{"A001", "CAJ6", "6.000000"},
                                                     {"A001", "UND", "1.000000"},
                                                     {"A002", "UND", "1.000000"}}));
}

// Offline, the same delete entry only upserts into the transfer file. CAJ12, seeded through the
// template, stays; UND's factor goes from 2 to 1; CAJ6 is added.
TEST(UnidadesFueraDeLinea, UnBorradoSoloActualizaYNoQuitaNada) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {UnidadArticulo("A001", "UND", "1"), UnidadArticulo("A001", "CAJ6", "6"),
                 Auditoria(1, 124, 0, "D", "A001")});
    // The transfer file is a copy of the template: units put there stand in the file.
    EjecutarSql(e.instalacion.ubicacion(e.acceso, "sop/envio.fdb"),
                {UnidadArticulo("A001", "UND", "2"), UnidadArticulo("A001", "CAJ12", "12")});

    ResultadoEnvio r = e.enviar();

    EXPECT_EQ(r.conteo.copiadas, 1);
    EXPECT_EQ(Textos(e.archivoEnvio(), kUnidades), (Filas{{"A001", "CAJ12", "12.000000"},
                                                          {"A001", "CAJ6", "6.000000"},
                                                          {"A001", "UND", "1.000000"}}));
}

// Prices are matched by price list and article. A001's list 01 goes from 10000 to 12500 and list
// 03 is added. List 02 keeps 9000 because the origin has no such row, and A002 keeps 800 because
// the entry names only A001.
TEST(PreciosEnLinea, CadaPrecioSeCasaPorSuListaDePrecios) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {PrecioArticulo("01", "A001", "12500"), PrecioArticulo("03", "A001", "11000"),
                 PrecioArticulo("01", "A002", "900"), Auditoria(1, 126, 0, "M", "A001")});
    EjecutarSql(e.destino(),
                {PrecioArticulo("01", "A001", "10000"), PrecioArticulo("02", "A001", "9000"),
                 PrecioArticulo("01", "A002", "800")});
    e.parametros.enLinea = true;

    e.enviar();

    EXPECT_EQ(Textos(e.destino(),
                     "SELECT LIPR_COD, ARTI_COD, PRAR_PRECIO FROM PRECIOS_ARTICULO "
                     "ORDER BY ARTI_COD, LIPR_COD"),
              (Filas{{"01", "A001", "12500.0000"},
                     {"02", "A001", "9000.0000"},
                     {"03", "A001", "11000.0000"},
                     {"01", "A002", "800.0000"}}));
}

// The update of A001 copies its name and price and writes the origin's null average cost over the
// destination's 8200. The insert of A002 yields 0.0000 in the same column.
TEST(ArticulosEnLinea, LaActualizacionCopiaValoresSimplesYUnNuloSigueNulo) {
    EscenarioEnvio e;
    EjecutarSql(
        e.origen(),
        {
            "INSERT INTO ARTICULO (ARTI_COD, ARTI_NOMBRE, ARTI_PRECIO) VALUES ('A001', 'CAF\xC9', "
            "12500)",
            "INSERT INTO ARTICULO (ARTI_COD, ARTI_NOMBRE, ARTI_PRECIO) VALUES ('A002', 'AZ\xDA"
            "CAR', 4300)",
            Auditoria(1, 101, 0, "M", "A001", "2026-03-02", "10:00:00"),
            Auditoria(2, 101, 0, "I", "A002", "2026-03-02", "10:01:00"),
        });
    // Only ARTI_COSTOPROM is given a value here, so the update is seen to overwrite a non-null
    // value with null.
    EjecutarSql(e.destino(), {"INSERT INTO ARTICULO (ARTI_COD, ARTI_NOMBRE, ARTI_COSTOPROM) "
                              "VALUES ('A001', 'CAFE', 8200)"});
    e.parametros.enLinea = true;

    e.enviar();

    // The update takes the origin's null average cost as it is; a new article goes through
    // the positional copy, which reads an exact numeric null as 0.
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT ARTI_COD, ARTI_NOMBRE, ARTI_PRECIO, ARTI_COSTOPROM "
                     "FROM ARTICULO ORDER BY ARTI_COD"),
              (Filas{{"A001", "CAF\xC9", "12500.0000", "<null>"},
                     {"A002",
                      "AZ\xDA"
                      "CAR",
                      "4300.0000", "0.0000"}}));
}

// A check constraint makes the destination refuse item 2, with quantity 500. The whole entry
// fails: item 1 keeps its earlier 9, item 3 never lands, the audit mark stays "N", and the error
// log names the entry.
TEST(ComponentesEnLinea, UnaFilaRechazadaFallaLaEntradaYElDestinoQuedaComoEstaba) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {ComponenteArticulo("A001", 1, "2"), ComponenteArticulo("A001", 2, "500"),
                 ComponenteArticulo("A001", 3, "4"), Auditoria(1, 128, 0, "M", "A001")});
    // The destination refuses the second row; it held the first one with another quantity.
    EjecutarSql(e.destino(), {ComponenteArticulo("A001", 1, "9"),
                              "ALTER TABLE ARTICULOS_PRODUCTO ADD CONSTRAINT CK_PRUEBA "
                              "CHECK (ARPR_CANTIDAD < 100)",
                              "COMMIT"});
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    // The failed entry is counted as failed.
    EXPECT_EQ(r.conteo.fallidas, 1);
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT ARTI_COD, ARPR_ITEM, ARPR_CANTIDAD "
                     "FROM ARTICULOS_PRODUCTO ORDER BY ARPR_ITEM"),
              (Filas{{"A001", "1", "9.0000"}}))
        << "none of the entry's rows stays, the first one neither";
    // The audit mark stays "N", so a later send picks the entry up again.
    EXPECT_EQ(Textos(e.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA"), (Filas{{"N"}}));
    EXPECT_NE(e.errores().find("Error transmitiendo COMPONENTES DE ARTICULOS A001"),
              std::string::npos);
}

}  // namespace
}  // namespace velmora
