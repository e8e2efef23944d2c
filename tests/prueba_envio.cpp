// Send runs end to end, from the journal of company 001 to company 002 or its transfer file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "foundation/clave.h"
#include "tests/soporte/concluido.h"
#include "tests/soporte/escenario_envio.h"

namespace velmora {
namespace {

using prueba::Auditoria;
using prueba::Concluido;
using prueba::Corrida;
using prueba::ErroresMostrado;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Factura;
using prueba::Marcas;
using prueba::SinFechas;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;

// Reads every invoice header as text (id, prefix, number, annulled flag), ordered by id so that
// comparisons with expected rows do not depend on storage order.
Filas Facturas(const std::string& ubicacion) {
    return Textos(ubicacion,
                  "SELECT FACT_ID, PREF_PRE, FACT_NUMERO, FACT_ANULADO FROM FACTURAS "
                  "ORDER BY FACT_ID");
}

// Reads every invoice detail row (invoice id, item, article), ordered by invoice and then item, so
// that detail rows can be compared as a fixed list.
Filas Detalles(const std::string& ubicacion) {
    return Textos(ubicacion,
                  "SELECT FACT_ID, FADE_ITEM, ARTI_COD FROM FACTURAS_DETALLE "
                  "ORDER BY FACT_ID, FADE_ITEM");
}

// An online insert must not carry the origin id 7 into the destination. The header and every
// detail row get the id the destination hands out.
TEST(EnvioEnLinea, CreaLaFacturaConUnIdNuevoEnElEncabezadoYEnCadaDetalle) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 2);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    // The destination already holds ids up to 40, so the view hands out 41.
    EjecutarSql(e.destino(), Factura(40, "XX", "000001", 0));
    e.parametros.enLinea = true;

    // The run reports its counts and leaves a trail of dialog calls. A clean run adds only the
    // closing summary to that trail.
    ResultadoEnvio r = e.enviar();

    EXPECT_EQ(r.conteo.copiadas, 1);
    EXPECT_EQ(e.dialogos.llamadas(),
              (std::vector<Llamada>{
                  Mensaje(Concluido(Corrida::Envio, {.visitadas = 1, .copiadas = 1}))}));
    // The exchange rate and total are compared as formatted text, so the scale of each column is
    // part of the expectation.
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT FACT_ID, PREF_PRE, FACT_NUMERO, FACT_TASACAMBIO, "
                     "FACT_TOTAL FROM FACTURAS WHERE PREF_PRE = 'FV'"),
              (Filas{{"41", "FV", "000123", "1.234600", "116.60"}}));
    // Both detail rows are re-keyed to 41. The returned-quantity column arrives as zero.
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT FACT_ID, FADE_ITEM, FADE_CANTDEV FROM FACTURAS_DETALLE "
                     "ORDER BY FADE_ITEM"),
              (Filas{{"41", "1", "0.0000"}, {"41", "2", "0.0000"}}));
    // The single journal entry is marked "S" in the origin once it has been copied.
    EXPECT_EQ(Textos(e.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA"), (Filas{{"S"}}));
}

// Each pass builds a fresh scenario. An "M" entry meets a destination that already holds the same
// prefix and number under id 5, with three details and a stale TERC_NIT.
TEST(EnvioEnLinea, ReemplazaElDocumentoExistenteOLoOmite) {
    for (bool reemplazar : {true, false}) {
        SCOPED_TRACE(reemplazar ? "Reemplazar" : "Omitir (no recibir)");
        EscenarioEnvio e;
        auto sql = Factura(7, "FV", "000123", 2);
        sql.push_back(Auditoria(1, 31, 7, "M", "FV000123"));
        EjecutarSql(e.origen(), sql);
        auto antes = Factura(5, "FV", "000123", 3);
        antes.push_back("UPDATE FACTURAS SET TERC_NIT = 'viejo' WHERE FACT_ID = 5");
        EjecutarSql(e.destino(), antes);
        e.parametros.enLinea = true;
        e.parametros.reemplazar = reemplazar;

        // The entry counts as copied whether the existing document is replaced or left in place.
        EXPECT_EQ(e.enviar().conteo.copiadas, 1);

        EXPECT_EQ(Textos(e.destino(), "SELECT FACT_ID, TERC_NIT FROM FACTURAS"),
                  (Filas{{"5", reemplazar ? "900123" : "viejo"}}))
            << "the target keeps its own id";
        // Replacing swaps the destination's three detail rows for the origin's two. Omitting keeps
        // the three that were there.
        EXPECT_EQ(Detalles(e.destino()).size(), reemplazar ? 2u : 3u);
        for (const auto& d : Detalles(e.destino())) EXPECT_EQ(d[0], "5");
        // The entry is marked sent in both modes, so skipping an existing document does not leave
        // it pending.
        EXPECT_EQ(Marcas(e), std::vector<std::string>{"S"});
    }
}

// Journal-only origin: "A" annuls FV000001 (id 10), the first "D" deletes FV000002 (id 11), and
// the second "D" names a document the destination never had.
TEST(EnvioEnLinea, AnulaYBorraEnElDestino) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {Auditoria(1, 31, 70, "A", "FV000001"), Auditoria(2, 31, 71, "D", "FV000002"),
                 Auditoria(3, 31, 72, "D", "FV000009")});  // not in the target
    auto destino = Factura(10, "FV", "000001", 2);
    for (auto& s : Factura(11, "FV", "000002", 2)) destino.push_back(s);
    for (auto& s : Factura(12, "FV", "000003", 1)) destino.push_back(s);
    EjecutarSql(e.destino(), destino);
    e.parametros.enLinea = true;

    // All three entries count as copied, including the deletion of a document that is not there.
    EXPECT_EQ(e.enviar().conteo.copiadas, 3);

    // Id 10 is flagged annulled, id 11 is gone, and id 12 is untouched.
    EXPECT_EQ(Facturas(e.destino()),
              (Filas{{"10", "FV", "000001", "S"}, {"12", "FV", "000003", "N"}}));
    // The deleted invoice's rows go with it; nobody else's rows are touched.
    EXPECT_EQ(Detalles(e.destino()),
              (Filas{{"10", "1", "A001"}, {"10", "2", "A002"}, {"12", "1", "A001"}}));
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "S"}));
}

// The parameter is the answer given to the "Continuar?" question after the failure.
class DetalleFallido : public ::testing::TestWithParam<bool> {};

// The destination refuses the second row of the first invoice.
TEST_P(DetalleFallido, QuitaElDocumentoRegistraElErrorYPregunta) {
    // With true the run goes on to the second invoice. With false it stops after the first.
    const bool seguir = GetParam();
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 3);
    for (auto& s : Factura(8, "FV", "000124", 1)) sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123", "2026-03-02", "10:00:00"));
    sql.push_back(Auditoria(2, 31, 8, "I", "FV000124", "2026-03-02", "11:00:00"));
    EjecutarSql(e.origen(), sql);
    // The check constraint makes the destination reject any detail with item 2. Invoice 7 (three
    // items) fails on its second row, while invoice 8 (one item) can pass.
    EjecutarSql(e.destino(), {"ALTER TABLE FACTURAS_DETALLE ADD CONSTRAINT SIN_ITEM_2 "
                              "CHECK (FADE_ITEM <> 2)",
                              "COMMIT"});
    e.parametros.enLinea = true;
    // Queues the single answer that the confirmation dialog will consume.
    e.dialogos.responder({seguir});

    ResultadoEnvio r = e.enviar();

    const std::string falla = "Error transmitiendo FACTURAS DE VENTA FV000123";
    const auto& ll = e.dialogos.llamadas();
    // Guards the indexing of ll[0] below.
    ASSERT_GE(ll.size(), 5u);
    // The first message carries the database's own error text, which names the constraint.
    EXPECT_NE(ll[0].texto.find("SIN_ITEM_2"), std::string::npos) << ll[0].texto;
    // Expected order: message with the database error, a beep, an error dialog with that text
    // minus its last character, the confirmation, then the summary. "Si" visits two and copies
    // one; "No" visits one and copies none.
    EXPECT_EQ(ll,
              (std::vector<Llamada>{Mensaje(ll[0].texto), Pitido(),
                                    Error(ll[0].texto.substr(0, ll[0].texto.size() - 1)),
                                    Confirmacion(falla + ". Continuar?"),
                                    Mensaje(Concluido(Corrida::Envio,
                                                      {.visitadas = seguir ? 2 : 1,
                                                       .copiadas = seguir ? 1 : 0,
                                                       .fallidas = 1},
                                                      ErroresMostrado(e.instalacion)))}));
    // The error log gets one CRLF-terminated line per failed entry. SinFechas strips the date and
    // time fields, leaving "F,H".
    EXPECT_EQ(SinFechas(e.errores()), "F,H,PRUEBA," + falla + "\r\n");
    EXPECT_EQ(r.conteo.fallidas, 1);
    if (seguir) {
        // The next invoice gets the id the failed one had; it must not inherit its rows.
        EXPECT_EQ(Facturas(e.destino()), (Filas{{"1", "FV", "000124", "N"}}));
        EXPECT_EQ(Detalles(e.destino()), (Filas{{"1", "1", "A001"}}));
        // The failed entry stays "N" so that a later run retries it.
        EXPECT_EQ(Marcas(e), (std::vector<std::string>{"N", "S"}));
        // The trace records every visited entry, failed or not, in visit order.
        EXPECT_EQ(SinFechas(e.traza()), "F,H,1,31,FV000123\r\nF,H,2,31,FV000124\r\n");
    } else {
        EXPECT_TRUE(Facturas(e.destino()).empty());
        EXPECT_TRUE(Detalles(e.destino()).empty());
        // Stopping leaves both entries pending, including the one never reached.
        EXPECT_EQ(Marcas(e), (std::vector<std::string>{"N", "N"}));
        EXPECT_EQ(SinFechas(e.traza()), "F,H,1,31,FV000123\r\n") << "the rest is not visited";
    }
}

// Names the two instances by the answer given.
INSTANTIATE_TEST_SUITE_P(Respuestas, DetalleFallido, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Si" : "No"; });

// Offline, nothing goes to the destination. Origin rows and journal rows are written to the
// transfer file instead, keeping the origin ids.
TEST(EnvioFueraDeLinea, LlenaElArchivoConLosIdsDeOrigenYCadaFilaDelDiario) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 2);
    for (auto& s : Factura(8, "FV", "000124", 1)) sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123", "2026-03-02", "09:00:00"));
    sql.push_back(Auditoria(2, 19, 0, "I", "XX000001", "2026-03-02", "09:30:00"));   // no copy
    sql.push_back(Auditoria(3, 34, 9, "I", "PD000001", "2026-03-02", "10:00:00"));   // unmarked
    sql.push_back(Auditoria(4, 31, 99, "I", "FV000999", "2026-03-02", "11:00:00"));  // gone
    sql.push_back(Auditoria(5, 31, 7, "A", "FV000123", "2026-03-02", "12:00:00"));
    // Entries are visited in date and time order, not id order. Entry 6, dated the day before,
    // comes first.
    sql.push_back(Auditoria(6, 31, 8, "I", "FV000124", "2026-03-01", "08:00:00"));  // earliest
    EjecutarSql(e.origen(), sql);
    // Adds journal type 19 to the selectable types, so that entry 2 is selected even though it
    // names no origin row.
    e.parametros.tipos.push_back({19, "SIN COPIA", true});
    // Unselects type 34. Entry 3 is still visited and traced, but it is neither written nor
    // marked.
    for (auto& t : e.parametros.tipos)
        if (t.codigo == 34) t.marcado = false;

    ResultadoEnvio r = e.enviar();

    // All six entries are visited, including the unselected one.
    EXPECT_EQ(r.conteo.visitadas, 6);
    EXPECT_EQ(Facturas(e.archivoEnvio()),
              (Filas{{"7", "FV", "000123", "N"}, {"8", "FV", "000124", "N"}}))
        << "origin ids kept; the annulment is left to the receiver";
    EXPECT_EQ(Detalles(e.archivoEnvio()),
              (Filas{{"7", "1", "A001"}, {"7", "2", "A002"}, {"8", "1", "A001"}}));
    // The file's journal holds entries 6, 1, 2, 4 and 5 in visit order, without entry 3. Each row
    // keeps AUDI_ENVIO "N" for the receiver.
    EXPECT_EQ(
        Textos(e.archivoEnvio(), "SELECT AUDI_ID, AUDI_OPER, AUDI_ENVIO FROM AUDITORIA"),
        (Filas{
            {"6", "I", "N"}, {"1", "I", "N"}, {"2", "I", "N"}, {"4", "I", "N"}, {"5", "A", "N"}}))
        << "every visited, selected entry in journal order";
    // Marks are read per entry id. Only entry 3, the unselected type, stays "N".
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "N", "S", "S", "S"}));
    EXPECT_TRUE(Facturas(e.destino()).empty()) << "offline leaves the destination alone";
    // The trace lists all six in visit order. Entry 4 is traced even though id 99 does not exist
    // in the origin.
    EXPECT_EQ(SinFechas(e.traza()),
              "F,H,6,31,FV000124\r\nF,H,1,31,FV000123\r\nF,H,2,19,XX000001\r\n"
              "F,H,3,34,PD000001\r\nF,H,4,31,FV000999\r\nF,H,5,31,FV000123\r\n");
    // A missing origin document (id 99) is not an error offline.
    EXPECT_EQ(e.errores(), "");
}

// The constraint goes into the template database, so the transfer file created from it rejects
// item 2. The prefix filter "FV" leaves the NC entry unselected.
TEST(EnvioFueraDeLinea, LasEntradasFiltradasViajanEnElArchivoYLasFallidasNo) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 2);
    for (auto& s : Factura(8, "NC", "000001", 1)) sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123", "2026-03-02", "09:00:00"));  // fails
    sql.push_back(Auditoria(2, 31, 8, "I", "NC000001", "2026-03-02", "10:00:00"));  // filtered
    EjecutarSql(e.origen(), sql);
    EjecutarSql(e.instalacion.ubicacion(e.acceso, "sop/envio.fdb"),
                {"ALTER TABLE FACTURAS_DETALLE ADD CONSTRAINT SIN_ITEM_2 CHECK (FADE_ITEM <> 2)",
                 "COMMIT"});
    e.parametros.prefijo = "FV";

    // Entry 1 fails on its second detail. Entry 2 is filtered out and counted as not selected, not
    // as failed.
    ResultadoEnvio r = e.enviar();

    EXPECT_EQ(r.conteo.fallidas, 1);
    EXPECT_EQ(r.conteo.noSeleccionadas, 1);
    // The failed entry's journal row is rolled back together with its invoice, while the filtered
    // entry's journal row is still written.
    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT AUDI_ID FROM AUDITORIA"), (Filas{{"2"}}))
        << "the failed entry's row goes back with the entry; the filtered one travels";
    EXPECT_TRUE(Facturas(e.archivoEnvio()).empty()) << "nothing of the failed invoice is left";
    EXPECT_TRUE(Detalles(e.archivoEnvio()).empty());
    // The filtered entry is marked sent and the failed one stays pending.
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"N", "S"}));
}

// Entries 1 and 2 name the same invoice. The transfer file's template is made to reject entry 2's
// journal row through its AUDI_RAZON value.
TEST(EnvioFueraDeLinea, UnaFilaDelDiarioQueElArchivoRechazaDejaLaEntradaSinEnviar) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    sql.push_back(Auditoria(2, 31, 7, "M", "FV000123"));
    sql.push_back("UPDATE AUDITORIA SET AUDI_RAZON = 'rechazada' WHERE AUDI_ID = 2");
    EjecutarSql(e.origen(), sql);
    EjecutarSql(e.instalacion.ubicacion(e.acceso, "sop/envio.fdb"),
                {"ALTER TABLE AUDITORIA ADD CONSTRAINT SIN_RECHAZO "
                 "CHECK (AUDI_RAZON <> 'rechazada')",
                 "COMMIT"});

    // Entry 2 fails only on its journal row, after its invoice rows could already be written for
    // entry 1.
    ResultadoEnvio r = e.enviar();

    EXPECT_EQ(r.conteo.fallidas, 1);
    // Entry 1 keeps its "S". Only entry 2, whose journal row was refused, stays pending.
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "N"}));
    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT AUDI_ID FROM AUDITORIA"), (Filas{{"1"}}));
    EXPECT_EQ(SinFechas(e.errores()),
              "F,H,PRUEBA,Error transmitiendo FACTURAS DE VENTA FV000123\r\n");
    // The fourth dialog call is the continue question for the failed entry. No answer is queued
    // here.
    EXPECT_EQ(e.dialogos.llamadas().at(3),
              Confirmacion("Error transmitiendo FACTURAS DE VENTA FV000123. Continuar?"));
}

// The prefix filter applies only to document types. A six-character code means an empty prefix,
// and it does not match "FV".
TEST(EnvioSeleccion, ElPrefijoFiltraSoloLosDocumentos) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 1);
    for (auto& s : Factura(8, "", "000124", 1)) sql.push_back(s);
    for (auto& s : Factura(9, "XY", "000125", 1)) sql.push_back(s);
    sql.push_back("INSERT INTO CUENTAS (CUEN_COD, CUEN_NOMBRE) VALUES ('1105', 'CAJA')");
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    sql.push_back(Auditoria(2, 31, 8, "I", "000124"));  // six characters: empty prefix
    sql.push_back(Auditoria(3, 31, 9, "I", "XY000125"));
    sql.push_back(Auditoria(4, 100, 0, "I", "1105"));  // master data is never filtered
    EjecutarSql(e.origen(), sql);
    e.parametros.enLinea = true;
    e.parametros.prefijo = "FV";

    // Entries 2 and 3 are filtered out. The master-data entry (type 100) passes the filter.
    e.enviar();

    EXPECT_EQ(Textos(e.destino(), "SELECT FACT_NUMERO FROM FACTURAS"), (Filas{{"000123"}}));
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "S", "S"}))
        << "filtered entries are not left pending";
}

// With a date range instead of "all", an entry already marked "S" inside the range is sent again.
// An unsent entry outside the range is left alone.
TEST(EnvioSeleccion, ElRangoDeFechasReenviaLoYaEnviado) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 1);
    for (auto& s : Factura(8, "FV", "000124", 1)) sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123", "2026-02-10", "10:00:00", "S"));
    sql.push_back(Auditoria(2, 31, 8, "I", "FV000124", "2026-03-10", "10:00:00", "N"));
    EjecutarSql(e.origen(), sql);
    e.parametros.enLinea = true;
    e.parametros.todo = false;
    e.parametros.desde = "2026-02-01";
    e.parametros.hasta = "2026-02-28";

    e.enviar();

    EXPECT_EQ(Textos(e.destino(), "SELECT FACT_NUMERO FROM FACTURAS"), (Filas{{"000123"}}));
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "N"}));
}

// A prefix containing a single quote must survive the lookups and the copy. The "A" entry then
// finds the copied invoice and annuls it.
TEST(EnvioSeleccion, UnPrefijoConComillaSeBuscaYSeCopia) {
    EscenarioEnvio e;
    auto sql = Factura(7, "O'B", "000001", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "O'B000001"));
    sql.push_back(Auditoria(2, 31, 7, "A", "O'B000001"));
    EjecutarSql(e.origen(), sql);
    e.parametros.enLinea = true;

    // Both the insert and the annulment count as copied.
    EXPECT_EQ(e.enviar().conteo.copiadas, 2);

    EXPECT_EQ(Facturas(e.destino()), (Filas{{"1", "O'B", "000001", "S"}}));
}

// Calls the button handler directly with a progress sink that does nothing. This checks that the
// marks are already committed while dbCia is still connected.
TEST(EnvioSeleccion, LasMarcasEstanConfirmadasCuandoLaCorridaTermina) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    SinProgreso progreso;

    SpeedButton1Click(e.parametros, e.componentes, e.dialogos, progreso);
    EXPECT_EQ(Marcas(e), std::vector<std::string>{"S"})
        << "committed after their group, with the origin session still open";
    // After disconnecting, the marks are unchanged, so they did not depend on an open transaction.
    e.componentes.dbCia.desconectar();
    EXPECT_EQ(Marcas(e), std::vector<std::string>{"S"});
}

// Each case breaks one precondition before the run. The run must then show only that message,
// visit nothing, leave the entry pending and write no trace.
TEST(EnvioPreparacion, SinCompaniasSinFechasOSinPlantillaNoSeEnviaNada) {
    struct Caso {
        const char* nombre;
        std::function<void(EscenarioEnvio&)> preparar;
        std::string mensaje;
    } casos[] = {
        {"sin compañía", [](EscenarioEnvio& e) { e.parametros.textoCompaniaDestino.clear(); },
         "Debe indicar las compa\xF1\xED"
         "as origen y destino."},
        {"sin fecha",
         [](EscenarioEnvio& e) {
             // Turns off "all dates" and sets only the start of the range.
             e.parametros.todo = false;
             e.parametros.desde = "2026-01-01";
         },
         "Debe indicar las fechas Desde: y Hasta: del rango de fechas de registro."},
        {"sin plantilla",
         [](EscenarioEnvio& e) { std::remove(e.instalacion.ruta("sop/envio.fdb").c_str()); },
         "No se pudo copiar la base de datos para el envio."},
    };
    // A fresh scenario and origin per case, so one case's change does not leak into the next.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EscenarioEnvio e;
        auto sql = Factura(7, "FV", "000123", 1);
        sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
        EjecutarSql(e.origen(), sql);
        caso.preparar(e);

        ResultadoEnvio r = e.enviar();

        EXPECT_EQ(r.conteo.visitadas, 0);
        EXPECT_EQ(e.dialogos.llamadas(), std::vector<Llamada>{Mensaje(caso.mensaje)});
        EXPECT_EQ(Marcas(e), std::vector<std::string>{"N"});
        EXPECT_EQ(e.traza(), "");
    }
}

// An empty journal still ends with the summary, with every count at zero.
TEST(EnvioSeleccion, UnDiarioVacioSoloMuestraElFinal) {
    EscenarioEnvio e;
    ResultadoEnvio r = e.enviar();
    EXPECT_EQ(r.conteo.visitadas, 0);
    EXPECT_EQ(e.dialogos.llamadas(),
              std::vector<Llamada>{Mensaje(Concluido(Corrida::Envio, {}))});
}

// The destination password is stored encrypted. An encrypted wrong password must reach the server
// decrypted and be refused there, and the database error propagates out of enviar.
TEST(EnvioEnLinea, LaContrasenaLlegaCifradaYSeDescifraParaConectar) {
    EscenarioEnvio e;
    e.parametros.acceso.claveDestino = EncriptarClave("mala");
    e.parametros.enLinea = true;
    try {
        e.enviar();
        FAIL() << "connected with a wrong password";
    } catch (const ErrorBaseDatos& error) {
        EXPECT_NE(error.mensaje().find("Your user name and password are not defined"),
                  std::string::npos);
    }
}

// What a send prepares on each side: the statements it runs, told apart by their text (their
// values go beside them), and the most statements its connections held prepared at once.
struct Preparadas {
    // The distinct statement texts seen on each connection.
    std::set<std::string> origen, destino;
    // The highest number of statements each connection held prepared at any moment.
    size_t picoOrigen = 0, picoDestino = 0;
};

// Builds `cantidad` invoices with two details each, ids 1 to cantidad, each with an insert entry.
// It sends them and records what both connections prepare.
Preparadas EnviarFacturas(bool enLinea, int cantidad) {
    // Runs on the embedded access mode, unlike the other tests.
    EscenarioEnvio e(prueba::Acceso::Embebido);
    std::vector<std::string> sql;
    for (int i = 1; i <= cantidad; ++i) {
        char numero[16];
        // Pads to six digits, so invoice 7 becomes "000007" and its code "FV000007".
        std::snprintf(numero, sizeof numero, "%06d", i);
        for (const auto& s : Factura(i, "FV", numero, 2)) sql.push_back(s);
        sql.push_back(Auditoria(i, 31, i, "I", std::string("FV") + numero));
    }
    EjecutarSql(e.origen(), sql);
    e.parametros.enLinea = enLinea;
    Preparadas p;
    Conexion& origen = e.componentes.dbCia;
    Conexion& destino = e.componentes.dbEnvio;
    // The monitor runs on every statement. It adds the text to the set and updates the peak from
    // the connection's current prepared count.
    origen.monitor = [&](const Sql& s) {
        p.origen.insert(s.texto);
        p.picoOrigen = std::max(p.picoOrigen, origen.sentenciasPreparadas());
    };
    destino.monitor = [&](const Sql& s) {
        p.destino.insert(s.texto);
        p.picoDestino = std::max(p.picoDestino, destino.sentenciasPreparadas());
    };
    const ResultadoEnvio r = e.enviar();
    // Every invoice must be copied, or the comparison between runs would mean nothing.
    EXPECT_EQ(r.conteo.copiadas, cantidad);
    return p;
}

class SentenciasPreparadas : public ::testing::TestWithParam<bool> {};

// A run prepares each statement once, whatever the number of its entries: thirty invoices take
// the statements and prepared statements that three take.
TEST_P(SentenciasPreparadas, UnaCorridaPreparaCadaSentenciaUnaVez) {
    // The same mode is run with 3 and with 30 invoices. Statement texts and peaks that grew with
    // the entry count would show statements being prepared per entry.
    const Preparadas pocas = EnviarFacturas(GetParam(), 3);
    const Preparadas muchas = EnviarFacturas(GetParam(), 30);
    EXPECT_EQ(muchas.origen.size(), pocas.origen.size());
    EXPECT_EQ(muchas.destino.size(), pocas.destino.size());
    EXPECT_EQ(muchas.picoOrigen, pocas.picoOrigen);
    EXPECT_EQ(muchas.picoDestino, pocas.picoDestino);
    // A destination peak of zero would make the equalities above trivially true.
    EXPECT_GT(pocas.picoDestino, 0u);
}

// Names the instances by mode.
INSTANTIATE_TEST_SUITE_P(Modos, SentenciasPreparadas, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EnLinea" : "FueraDeLinea"; });

}  // namespace
}  // namespace velmora
