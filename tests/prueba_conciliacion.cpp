// The reconciliation ("Conciliación") of an origin company with its destination after a send,
// and the sender's count of unsent entries: in-process, and as the real programs started
// from an empty environment (`envio --conciliar`, `recepcion --conciliar`,
// `envio --pendientes`).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/clave.h"
#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/proceso.h"
#include "transfer/conciliacion.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Factura;
using Filas = std::vector<std::vector<std::string>>;
using Entorno = std::map<std::string, std::string>;

// The origin 001: two invoices, a sales return of the first (by its id 7 and its code) and a
// cash receipt whose line settles the first; each created once in the journal. The
// destination hands out its own ids (1, 2, ...), so every reference is rewritten. A case's
// statements follow, on the origin and on the destination.
void Documentos(EscenarioEnvio& e, const std::vector<std::string>& origenAntes = {},
                const std::vector<std::string>& destinoAntes = {}) {
    auto sql = Factura(7, "FV", "000001", 3);
    for (auto& s : Factura(8, "FV", "000002", 2)) sql.push_back(s);
    sql.push_back(prueba::DevolucionVenta(31, "DV", "000001", 7, "FV000001"));
    sql.push_back(prueba::Encabezado("RECIBOS_CAJA", "RECA_ID", 5, "RECA_NUMERO", "RC", "000001"));
    sql.push_back(
        prueba::FilaQuePaga("RECIBOS_CAJA_DETALLE", 5, 1, 31, 7, "FV", "000001", "116.60"));
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000001", "2026-03-02", "10:00:00"));
    sql.push_back(Auditoria(2, 31, 8, "I", "FV000002", "2026-03-02", "10:01:00"));
    sql.push_back(Auditoria(3, 33, 31, "I", "DV000001", "2026-03-03", "10:00:00"));
    sql.push_back(Auditoria(4, 61, 5, "I", "RC000001", "2026-03-04", "10:00:00"));
    EjecutarSql(e.origen(), sql);
    if (!origenAntes.empty()) EjecutarSql(e.origen(), origenAntes);
    if (!destinoAntes.empty()) EjecutarSql(e.destino(), destinoAntes);
}

// Two vouchers of 001 with their entries: one dated on the destination's lock date, which a send
// copies, and one dated the day before, which it leaves out.
const std::string kBloqueo = prueba::FechaBloqueo("2026-03-01");
std::vector<std::string> Comprobantes() {
    auto sql = prueba::Comprobante(11, "NOM", "CC", "000001", "2026-03-01", 2);
    for (auto& s : prueba::Comprobante(12, "NOM", "CC", "000002", "2026-02-28", 1))
        sql.push_back(s);
    sql.push_back(Auditoria(5, 1, 11, "I", "CC000001", "2026-03-05", "10:00:00", "N", "NOM"));
    sql.push_back(Auditoria(6, 1, 12, "I", "CC000002", "2026-03-05", "10:01:00", "N", "NOM"));
    return sql;
}

const char kAnteriorAlBloqueo[] = "anterior a la fecha de bloqueo";
const char kNoCoinciden[] = "las tablas no coinciden";

Conciliacion Conciliar(const EscenarioEnvio& e, bool extra = false) {
    ParametrosConciliacion p;
    p.acceso = e.parametros.acceso;
    p.companiaOrigen = "001";
    p.companiaDestino = "002";
    p.opciones.extra = extra;
    return velmora::Conciliar(p);
}

// The documents that are not equal: tipo, documento, resultado, tabla, fila, columna, origen,
// destino.
Filas NoIguales(const Conciliacion& c) {
    return TablaDocumentos(c, false).filas;
}

// One case: what is changed before the send, and after it, in origin or destination; what the
// reconciliation says of the documents that are not equal.
struct Caso {
    const char* nombre;
    std::vector<std::string> origenAntes;   // more documents and entries of the origin
    std::vector<std::string> destinoAntes;  // statements on the destination before the send
    std::vector<std::string> origenDespues, destinoDespues;
    bool extra;
    Filas esperado;
};

void PrintTo(const Caso& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class Conciliacion_ : public ::testing::TestWithParam<Caso> {};

TEST_P(Conciliacion_, ComparaLoQueUnEnvioHabriaEscrito) {
    const Caso& caso = GetParam();
    EscenarioEnvio e(Acceso::Servidor);
    Documentos(e, caso.origenAntes, caso.destinoAntes);
    // Each entry of the journal names a document of its own.
    const size_t entradas =
        std::stoul(prueba::Textos(e.origen(), "SELECT COUNT(*) FROM AUDITORIA").at(0).at(0));
    e.parametros.enLinea = true;
    ASSERT_EQ(e.enviar().conteo.copiadas, int(entradas));
    if (!caso.origenDespues.empty()) EjecutarSql(e.origen(), caso.origenDespues);
    if (!caso.destinoDespues.empty()) EjecutarSql(e.destino(), caso.destinoDespues);

    const Conciliacion c = Conciliar(e, caso.extra);

    EXPECT_EQ(NoIguales(c), caso.esperado);
    EXPECT_EQ(c.todoIgual(), caso.esperado.empty());
    // What a send leaves out on purpose is no difference; anything else is.
    EXPECT_EQ(c.sinDiferencias(),
              std::all_of(caso.esperado.begin(), caso.esperado.end(),
                          [](const auto& fila) { return fila.at(2) == kAnteriorAlBloqueo; }));
    // The documents the journal names are always reported, whatever their outcome.
    size_t nombrados = 0;
    for (const DocumentoConciliado& d : c.documentos)
        nombrados += d.resultado != ResultadoDocumento::Sobra;
    EXPECT_EQ(nombrados, entradas);
}

const char kSegundaFactura[] = "(SELECT FACT_ID FROM FACTURAS WHERE FACT_NUMERO = '000002')";

INSTANTIATE_TEST_SUITE_P(
    Casos, Conciliacion_,
    ::testing::Values(
        // Ids handed out, references rewritten to them, position 18 set to 0 and the exchange
        // rate rounded to four decimals: all as the send wrote it.
        Caso{"IgualesTrasElEnvioConReferenciasReescritas", {}, {}, {}, {}, false, {}},
        Caso{"UnImporteDeDetalleCambiado",
             {},
             {},
             {},
             {std::string("UPDATE FACTURAS_DETALLE SET FADE_TOTAL = 11.50 WHERE FADE_ITEM = 2 "
                          "AND FACT_ID = ") +
              kSegundaFactura},
             false,
             {{"31", "FV000002", "diferente", "FACTURAS_DETALLE", "2", "FADE_TOTAL", "10.50",
               "11.50"}}},
        Caso{"UnDocumentoQueFaltaEnElDestino",
             {},
             {},
             {},
             {std::string("DELETE FROM FACTURAS_DETALLE WHERE FACT_ID = ") + kSegundaFactura,
              "DELETE FROM FACTURAS WHERE FACT_NUMERO = '000002'"},
             false,
             {{"31", "FV000002", "falta en el destino", "", "", "", "", ""}}},
        Caso{"UnDocumentoDeMasEnElDestinoConExtra",
             {},
             {},
             {},
             {prueba::Encabezado("FACTURAS", "FACT_ID", 50, "FACT_NUMERO", "FV", "000099")},
             true,
             {{"31", "FV000099", "s\xF3lo en el destino", "", "", "", "", ""}}},
        Caso{"UnDocumentoAnuladoSoloEnElOrigen",
             {},
             {},
             {"UPDATE FACTURAS SET FACT_ANULADO = 'S' WHERE FACT_ID = 8"},
             {},
             false,
             {{"31", "FV000002", "anulado s\xF3lo en el origen", "FACTURAS", "", "FACT_ANULADO",
               "S", "N"}}},
        // The copy writes by name into a destination whose tables have another order; the
        // comparison pairs the columns the same way.
        Caso{"TablasDelDestinoEnOtroOrdenSeComparanPorNombre",
             {},
             {"ALTER TABLE FACTURAS_DETALLE ALTER COLUMN FADE_DESCRIPCION POSITION 3",
              "ALTER TABLE FACTURAS_DETALLE ALTER COLUMN FADE_CANTDEV POSITION 2",
              "ALTER TABLE FACTURAS ALTER COLUMN FACT_TOTAL POSITION 2"},
             {},
             {std::string("UPDATE FACTURAS_DETALLE SET FADE_PRECIO = 12 WHERE FADE_ITEM = 1 "
                          "AND FACT_ID = ") +
              kSegundaFactura},
             false,
             {{"31", "FV000002", "diferente", "FACTURAS_DETALLE", "1", "FADE_PRECIO", "10.5000",
               "12.0000"}}},
        // The return's reference, re-pointed at the other invoice: compared by the key of the
        // invoice it names.
        Caso{"UnaReferenciaAOtroDocumento",
             {},
             {},
             {},
             {std::string("UPDATE DEVOLUCIONES_VENTAS SET FACT_ID = ") + kSegundaFactura},
             false,
             {{"33", "DV000001", "diferente", "DEVOLUCIONES_VENTAS", "", "FACT_ID", "FV000001",
               "2"}}},
        Caso{"LaLineaDeUnReciboQuePagaOtroDocumento",
             {},
             {},
             {},
             {std::string("UPDATE RECIBOS_CAJA_DETALLE SET RCDE_IDDOC = ") + kSegundaFactura},
             false,
             {{"61", "RC000001", "diferente", "RECIBOS_CAJA_DETALLE", "1", "RCDE_IDDOC", "FV000001",
               "2"}}},
        // The voucher of the day before the lock date is not sent: not missing, and no
        // difference; the one of the lock date is sent and equal.
        Caso{"UnComprobanteAnteriorALaFechaDeBloqueoNoEsDiferencia",
             Comprobantes(),
             {kBloqueo},
             {},
             {},
             false,
             {{"1", "NOM CC000002", kAnteriorAlBloqueo, "", "", "", "", ""}}},
        // Sent before the destination locked its month, and changed in the origin since: a
        // send now leaves it as it stands there, and the reconciliation compares it so.
        Caso{"UnComprobanteAnteriorALaFechaDeBloqueoQueElDestinoTieneSeCompara",
             Comprobantes(),
             {},
             {prueba::Comprobante(12, "NOM", "CC", "000002", "2026-02-28", 2).back()},
             {kBloqueo},
             false,
             {{"1", "NOM CC000002", "diferente", "COMPROBANTE_DETALLE", "2", "", "(fila)",
               "(no est\xE1)"}}},
        // A column of the origin that the destination's detail table lacks: each document with
        // rows there names it, as the copy would stop at it; the other types are compared.
        Caso{"UnaTablaDeDetalleDelDestinoSinUnaColumnaDelOrigen",
             {},
             {},
             {"ALTER TABLE FACTURAS_DETALLE ADD FADE_X INTEGER"},
             {},
             false,
             {{"31", "FV000001", kNoCoinciden, "FACTURAS_DETALLE", "", "FADE_X", "(columna)",
               "(no est\xE1)"},
              {"31", "FV000002", kNoCoinciden, "FACTURAS_DETALLE", "", "FADE_X", "(columna)",
               "(no est\xE1)"}}},
        // A column of the destination's header that the origin lacks: named the other way
        // round; the detail rows, which pair, are still compared.
        Caso{"UnEncabezadoDelDestinoConUnaColumnaDeMas",
             {},
             {},
             {},
             {"ALTER TABLE FACTURAS ADD FACT_X INTEGER",
              std::string("UPDATE FACTURAS_DETALLE SET FADE_TOTAL = 11.50 WHERE FADE_ITEM = 2 "
                          "AND FACT_ID = ") +
                  kSegundaFactura},
             false,
             {{"31", "FV000001", kNoCoinciden, "FACTURAS", "", "FACT_X", "(no est\xE1)",
               "(columna)"},
              {"31", "FV000002", kNoCoinciden, "FACTURAS", "", "FACT_X", "(no est\xE1)",
               "(columna)"},
              {"31", "FV000002", kNoCoinciden, "FACTURAS_DETALLE", "2", "FADE_TOTAL", "10.50",
               "11.50"}}},
        // A document missing from a destination whose table lacks a column: a send could not
        // have written it either; its header row is missing and the column named.
        Caso{"UnDocumentoQueFaltaEnUnDestinoSinUnaColumnaDelOrigen",
             {},
             {},
             {},
             {std::string("DELETE FROM FACTURAS_DETALLE WHERE FACT_ID = ") + kSegundaFactura,
              "DELETE FROM FACTURAS WHERE FACT_NUMERO = '000002'",
              "ALTER TABLE FACTURAS_DETALLE DROP FADE_DESCRIPCION"},
             false,
             {{"31", "FV000001", kNoCoinciden, "FACTURAS_DETALLE", "", "FADE_DESCRIPCION",
               "(columna)", "(no est\xE1)"},
              {"31", "FV000002", kNoCoinciden, "FACTURAS", "", "", "(fila)", "(no est\xE1)"},
              {"31", "FV000002", kNoCoinciden, "FACTURAS_DETALLE", "", "FADE_DESCRIPCION",
               "(columna)", "(no est\xE1)"}}},
        // Master data the same way: an account whose table in the destination lacks a column.
        Caso{
            "UnaCuentaEnUnDestinoSinUnaColumnaDelOrigen",
            {prueba::Insertar("CUENTAS", {{"CUEN_COD", "'1105'"}, {"CUEN_NOMBRE", "'Caja'"}}),
             Auditoria(5, 100, 0, "I", "1105", "2026-03-05")},
            {},
            {"ALTER TABLE CUENTAS ADD CUEN_X INTEGER"},
            {},
            false,
            {{"100", "1105", kNoCoinciden, "CUENTAS", "", "CUEN_X", "(columna)", "(no est\xE1)"}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The totals: counts by outcome, and for the documents that differ the sums of their exact
// numeric columns on each side.
TEST(Conciliacion, TotalesPorTipoConLasSumasDeLosQueDifieren) {
    EscenarioEnvio e(Acceso::Servidor);
    Documentos(e);
    e.parametros.enLinea = true;
    ASSERT_EQ(e.enviar().conteo.copiadas, 4);
    EjecutarSql(e.destino(),
                {std::string("UPDATE FACTURAS_DETALLE SET FADE_TOTAL = 11.50 WHERE FADE_ITEM = 2 "
                             "AND FACT_ID = ") +
                 kSegundaFactura});

    const Conciliacion c = Conciliar(e);

    EXPECT_EQ(TablaTotales(c).filas, (Filas{{"31", "2", "1", "1", "0", "0", "0", "0", "0", "0"},
                                            {"33", "1", "1", "0", "0", "0", "0", "0", "0", "0"},
                                            {"61", "1", "1", "0", "0", "0", "0", "0", "0", "0"}}));
    // FV000002's lines: 10.50 + 10.50 in the origin, 10.50 + 11.50 in the destination. Its
    // position 18, 7 in the origin and 0 as the copy writes it, differs too.
    EXPECT_EQ(TablaSumas(c).filas,
              (Filas{{"31", "FACTURAS_DETALLE.FADE_CANTDEV", "14.0000", "0.0000"},
                     {"31", "FACTURAS_DETALLE.FADE_TOTAL", "21.0000", "22.0000"}}));
}

// Embedded as well: the same reads in the process.
TEST(Conciliacion, IgualesTrasUnEnvioEmbebido) {
    EscenarioEnvio e(Acceso::Embebido);
    Documentos(e);
    e.parametros.enLinea = true;
    ASSERT_EQ(e.enviar().conteo.copiadas, 4);

    const Conciliacion c = Conciliar(e);

    EXPECT_EQ(NoIguales(c), Filas{});
    EXPECT_EQ(c.documentos.size(), 4u);
}

// Read-only: neither database changes, not even the journal's marks.
TEST(Conciliacion, NoEscribeEnNingunaBase) {
    EscenarioEnvio e(Acceso::Servidor);
    Documentos(e);
    const auto antesOrigen = prueba::Textos(e.origen(), "SELECT * FROM AUDITORIA ORDER BY AUDI_ID");
    const auto antesDestino = prueba::Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS");

    const Conciliacion c = Conciliar(e, true);

    EXPECT_EQ(NoIguales(c), (Filas{{"31", "FV000001", "falta en el destino", "", "", "", "", ""},
                                   {"31", "FV000002", "falta en el destino", "", "", "", "", ""},
                                   {"33", "DV000001", "falta en el destino", "", "", "", "", ""},
                                   {"61", "RC000001", "falta en el destino", "", "", "", "", ""}}));
    EXPECT_EQ(prueba::Textos(e.origen(), "SELECT * FROM AUDITORIA ORDER BY AUDI_ID"), antesOrigen);
    EXPECT_EQ(prueba::Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), antesDestino);
}

struct Salida {
    int estado = -1;
    std::string salida, errores;
};

// The real program as a scheduler starts it: nothing in its environment but the credentials.
Salida Ejecutar(const std::string& programa, const std::vector<std::string>& argumentos,
                const std::string& carpeta) {
    prueba::Proceso proceso(
        programa, argumentos,
        Entorno{{"ISC_USER", prueba::kUsuario}, {"ISC_PASSWORD", prueba::kClave}}, carpeta);
    Salida s;
    s.estado = proceso.esperar();
    s.salida = proceso.salida();
    s.errores = proceso.errores();
    return s;
}

TEST(ConciliacionPrograma, CeroTrasElEnvioYUnoTrasCambiarUnaLineaNombrandoDocumentoYColumna) {
    EscenarioEnvio e(Acceso::Servidor);
    Documentos(e);
    e.parametros.enLinea = true;
    ASSERT_EQ(e.enviar().conteo.copiadas, 4);
    const std::string servidor = e.instalacion.servidor(Acceso::Servidor);
    const std::vector<std::string> argumentos = {"--conciliar", "--desde",    "2026-03-01",
                                                 "--hasta",     "2026-03-31", servidor,
                                                 "001",         servidor,     "002"};

    Salida igual = Ejecutar(VELMORA_ENVIO_PROGRAMA, argumentos, e.instalacion.raiz());

    EXPECT_EQ(igual.estado, 0) << igual.errores;
    EXPECT_EQ(igual.errores, "");
    EXPECT_EQ(igual.salida,
              "Tipo  Documentos  Iguales  Diferentes  Faltan  Anulados  Borrados  Sobran  "
              "Bloqueados  No coinciden\n"
              "----  ----------  -------  ----------  ------  --------  --------  ------  "
              "----------  ------------\n"
              "31    2           2        0           0       0         0         0       "
              "0           0\n"
              "33    1           1        0           0       0         0         0       "
              "0           0\n"
              "61    1           1        0           0       0         0         0       "
              "0           0\n"
              "Todos los documentos son iguales.\n");

    EjecutarSql(e.destino(),
                {std::string("UPDATE FACTURAS_DETALLE SET FADE_TOTAL = 11.50 WHERE FADE_ITEM = 2 "
                             "AND FACT_ID = ") +
                 kSegundaFactura});
    Salida distinto = Ejecutar(VELMORA_ENVIO_PROGRAMA, argumentos, e.instalacion.raiz());

    EXPECT_EQ(distinto.estado, 1) << distinto.errores;
    EXPECT_EQ(distinto.errores, "");
    EXPECT_NE(distinto.salida.find("31    FV000002   diferente  FACTURAS_DETALLE  2     "
                                   "FADE_TOTAL  10.50   11.50"),
              std::string::npos)
        << distinto.salida;
    EXPECT_NE(distinto.salida.find("Hay documentos que no son iguales.\n"), std::string::npos);

    Salida csv = Ejecutar(
        VELMORA_ENVIO_PROGRAMA,
        {"--conciliar", "--formato", "csv", "--tipos", "31", servidor, "001", servidor, "002"},
        e.instalacion.raiz());
    EXPECT_EQ(csv.estado, 1) << csv.errores;
    EXPECT_EQ(csv.salida,
              "Tipo,Documento,Resultado,Tabla,Fila,Columna,Origen,Destino\r\n"
              "31,FV000001,igual,,,,,\r\n"
              "31,FV000002,diferente,FACTURAS_DETALLE,2,FADE_TOTAL,10.50,11.50\r\n");
}

// The exit status of what a send leaves out on purpose, and of a destination table that does not
// pair with the origin's: one outcome per document, told in the copy's words, the rest compared.
struct CasoPrograma {
    const char* nombre;
    std::vector<std::string> origenAntes, destinoAntes, origenDespues;
    int estado;
    std::string salida;
};

void PrintTo(const CasoPrograma& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class ConciliacionPrograma_ : public ::testing::TestWithParam<CasoPrograma> {};

TEST_P(ConciliacionPrograma_, CadaDocumentoConSuResultadoYElEstadoDeSalida) {
    const CasoPrograma& caso = GetParam();
    EscenarioEnvio e(Acceso::Servidor);
    Documentos(e, caso.origenAntes, caso.destinoAntes);
    e.parametros.enLinea = true;
    ASSERT_EQ(e.enviar().conteo.fallidas, 0);
    if (!caso.origenDespues.empty()) EjecutarSql(e.origen(), caso.origenDespues);
    const std::string servidor = e.instalacion.servidor(Acceso::Servidor);

    Salida s = Ejecutar(VELMORA_ENVIO_PROGRAMA, {"--conciliar", servidor, "001", servidor, "002"},
                        e.instalacion.raiz());

    EXPECT_EQ(s.estado, caso.estado) << s.errores;
    EXPECT_EQ(s.errores, "");
    EXPECT_EQ(s.salida, caso.salida);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConciliacionPrograma_,
    ::testing::Values(
        CasoPrograma{
            "UnComprobanteAnteriorALaFechaDeBloqueoTerminaConEstado0",
            Comprobantes(),
            {kBloqueo},
            {},
            0,
            "Tipo  Documento     Resultado                       Tabla  Fila  Columna  Origen  "
            "Destino\n"
            "----  ------------  ------------------------------  -----  ----  -------  ------  "
            "-------\n"
            "1     NOM CC000002  anterior a la fecha de bloqueo\n"
            "\n"
            "Tipo  Documentos  Iguales  Diferentes  Faltan  Anulados  Borrados  Sobran  "
            "Bloqueados  No coinciden\n"
            "----  ----------  -------  ----------  ------  --------  --------  ------  "
            "----------  ------------\n"
            "1     2           1        0           0       0         0         0       "
            "1           0\n"
            "31    2           2        0           0       0         0         0       "
            "0           0\n"
            "33    1           1        0           0       0         0         0       "
            "0           0\n"
            "61    1           1        0           0       0         0         0       "
            "0           0\n"
            "Todos los documentos son iguales, salvo los comprobantes anteriores a la fecha de "
            "bloqueo del destino, que un envío no copia.\n"},
        CasoPrograma{
            "UnaTablaDelDestinoSinUnaColumnaDelOrigenTerminaConEstado1",
            {},
            {},
            {"ALTER TABLE FACTURAS_DETALLE ADD FADE_X INTEGER"},
            1,
            "Tipo  Documento  Resultado                Tabla             Fila  Columna  Origen     "
            "Destino\n"
            "----  ---------  -----------------------  ----------------  ----  -------  ---------  "
            "---------\n"
            "31    FV000001   las tablas no coinciden  FACTURAS_DETALLE        FADE_X   (columna)  "
            "(no está)\n"
            "31    FV000002   las tablas no coinciden  FACTURAS_DETALLE        FADE_X   (columna)  "
            "(no está)\n"
            "\n"
            "La tabla FACTURAS_DETALLE del destino no tiene las columnas de la del origen: falta "
            "FADE_X en el destino.\n"
            "\n"
            "Tipo  Documentos  Iguales  Diferentes  Faltan  Anulados  Borrados  Sobran  "
            "Bloqueados  No coinciden\n"
            "----  ----------  -------  ----------  ------  --------  --------  ------  "
            "----------  ------------\n"
            "31    2           0        0           0       0         0         0       "
            "0           2\n"
            "33    1           1        0           0       0         0         0       "
            "0           0\n"
            "61    1           1        0           0       0         0         0       "
            "0           0\n"
            "Hay documentos que no son iguales.\n"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The receiver reconciles the transfer file that waits for it with its destination: the
// file's documents are missing until the file is received, its vouchers too, whatever the
// destination's lock date, since the receiver takes every one.
TEST(ConciliacionPrograma, LaRecepcionConciliaElArchivoDeEnvioConSuDestino) {
    EscenarioEnvio e(Acceso::Servidor);
    Documentos(e);
    EjecutarSql(e.origen(), Comprobantes());
    EjecutarSql(e.destino(), {kBloqueo});
    ASSERT_EQ(e.enviar().conteo.copiadas, 6);  // offline: the file for 002
    const std::string servidor = e.instalacion.servidor(Acceso::Servidor);
    const std::vector<std::string> argumentos = {"--conciliar", servidor, "002", servidor, "002"};

    Salida antes = Ejecutar(VELMORA_RECEPCION_PROGRAMA, argumentos, e.instalacion.raiz());
    EXPECT_EQ(antes.estado, 1) << antes.errores;
    EXPECT_NE(antes.salida.find("31    FV000001      falta en el destino"), std::string::npos)
        << antes.salida;
    EXPECT_NE(antes.salida.find("1     NOM CC000002  falta en el destino"), std::string::npos)
        << antes.salida;

    EjecutarSql(e.instalacion.ubicacion(Acceso::Servidor, "datos/general.fdb"),
                {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('002', 'Destino')",
                 "INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('PRUEBA', 'Prueba')"});
    prueba::Proceso recepcion(VELMORA_RECEPCION_PROGRAMA,
                              {"--desatendido", servidor, "002", servidor, "002"},
                              Entorno{{"XDG_CONFIG_DIRS", e.instalacion.ruta("xdg")},
                                      {"ISC_USER", prueba::kUsuario},
                                      {"ISC_PASSWORD", prueba::kClave}},
                              e.instalacion.raiz());
    ASSERT_EQ(recepcion.esperar(), 0) << recepcion.errores();

    Salida despues = Ejecutar(VELMORA_RECEPCION_PROGRAMA, argumentos, e.instalacion.raiz());
    EXPECT_EQ(despues.estado, 0) << despues.errores << despues.salida;
}

TEST(ConciliacionPrograma, ArgumentosIncorrectosTerminanConEstado2) {
    prueba::Instalacion instalacion;
    Salida s = Ejecutar(VELMORA_ENVIO_PROGRAMA, {"--conciliar", "--desde", "2026-03-01", "a"},
                        instalacion.raiz());
    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.errores,
              "envio: --desde y --hasta van juntas\nVea las opciones con: envio --conciliar "
              "--help\n");
    EXPECT_EQ(s.salida, "");
}

// `envio --pendientes`: the unsent entries by type, the origin alone.
TEST(Pendientes, CuentaLasEntradasSinEnviarPorTipoSinDestino) {
    prueba::Instalacion instalacion({"001"});
    const std::string servidor = instalacion.servidor(Acceso::Servidor);
    EjecutarSql(instalacion.compania(Acceso::Servidor, "001"),
                {Auditoria(1, 31, 7, "I", "FV000001", "2026-03-02"),
                 Auditoria(2, 31, 8, "I", "FV000002", "2026-03-05"),
                 Auditoria(3, 33, 31, "I", "DV000001", "2026-03-04"),
                 Auditoria(4, 31, 9, "I", "FV000003", "2026-02-01", "10:00:00", "S"),
                 Auditoria(5, 100, 0, "I", "1105", "2026-03-06")});

    Salida s =
        Ejecutar(VELMORA_ENVIO_PROGRAMA, {"--pendientes", servidor, "001"}, instalacion.raiz());

    EXPECT_EQ(s.estado, 0) << s.errores;
    EXPECT_EQ(s.errores, "");
    EXPECT_EQ(s.salida,
              "Tipo  Entradas  Desde       Hasta\n"
              "----  --------  ----------  ----------\n"
              "31    2         2026-03-02  2026-03-05\n"
              "33    1         2026-03-04  2026-03-04\n"
              "100   1         2026-03-06  2026-03-06\n"
              "4 entradas sin enviar\n");
}

TEST(Pendientes, SinCredencialesTerminaConEstado2) {
    prueba::Instalacion instalacion({"001"});
    prueba::Proceso proceso(VELMORA_ENVIO_PROGRAMA,
                            {"--pendientes", instalacion.servidor(Acceso::Servidor), "001"},
                            Entorno{}, instalacion.raiz());
    EXPECT_EQ(proceso.esperar(), 2);
    EXPECT_EQ(proceso.errores(),
              "envio: falta la variable de entorno ISC_USER\nVea las opciones con: envio "
              "--pendientes --help\n");
}

}  // namespace
}  // namespace velmora
