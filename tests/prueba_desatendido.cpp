// The unattended sender, `envio --desatendido`: scheduled runs between companies 001 and
// 002 of a test installation reached through the local server, their messages on standard
// error and their exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "desatendido/desatendido.h"
#include "envio/corrida_desatendida.h"
#include "foundation/clave.h"
#include "foundation/inicio_sesion.h"
#include "recepcion/corrida_desatendida.h"
#include "tests/soporte/concluido.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/proceso.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::Corrida;
using prueba::Cuentas;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Factura;
using prueba::LeerArchivo;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;
using Entorno = std::map<std::string, std::string>;

// What reaches the console, in UTF-8.
const std::string kClaveIncorrecta = "El nombre de Usuario o la clave son incorrectas.\n";

// The last lines of every send that started: its closing message, then its summary.
std::string Final(const Cuentas& cuentas, const std::string& errores = {}) {
    // An empty errores means the expected ending has no line about errors shown; the failing runs
    // pass prueba::ErroresMostrado(e.instalacion) instead, so the same helper builds both endings.
    return prueba::ConcluidoEnConsola(Corrida::Envio, cuentas, errores);
}
// A password other than prueba::kClave, used only where a connection must be refused; the cases
// put it in ISC_PASSWORD or ISC_PASSWORD_DESTINO to choose which side fails.
const char kOtraClave[] = "Secreta-77";
// The destination's refusal of the invoice with the prefix FX, as the server words it.
const std::string kRechazoFx =
    "Operation violates CHECK constraint CHK_SIN_FX on view or table FACTURAS\n"
    "-At trigger 'CHECK_1'\n";

// The result of one run, filled the same way whether the sender ran in this process or as a child
// program, so tests compare both alike.
struct Salida {
    // Stays -1 until a runner stores the real exit status; both runners always overwrite it.
    int estado = -1;
    std::string salida, errores;
    std::string encabezado;    // the first line of a run: when, program, mode, origin, destination
    std::string credenciales;  // the next line on standard error: which variables were read
};

// The line that names the run goes first, then the one that says where the credentials came
// from; the rest is the run's.
void SepararCredenciales(Salida& s) {
    // Static, so the pattern is compiled once for all calls. It accepts a timestamp, the program
    // name, a parenthesised mode that starts with "desatendido", then the origin and destination
    // texts.
    static const std::regex encabezado(
        "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} (envio|recepcion) "
        "\\(desatendido[^)]*\\): origen [^\n]*, destino [^\n]*");
    // Only the first line is tested against the header. With no newline at all nothing is moved,
    // and errores keeps the whole text.
    const size_t salto = s.errores.find('\n');
    // A first line that does not match stays in errores, so an exact comparison in a test would
    // then fail on it.
    if (salto != std::string::npos &&
        std::regex_match(s.errores.substr(0, salto), encabezado)) {
        s.encabezado = s.errores.substr(0, salto);
        s.errores.erase(0, salto + 1);
    }
    // The credentials line counts only if it is the first line left: when its marker first appears
    // after a newline, errores is left as it is. For example, a connection error that comes first
    // keeps every line in errores.
    const size_t inicio = s.errores.find(": origen: usuario de ");
    if (inicio == std::string::npos || s.errores.find('\n') < inicio) return;
    const size_t fin = s.errores.find('\n');
    s.credenciales = s.errores.substr(0, fin);
    s.errores.erase(0, fin + 1);
}

const std::string kCredencialesDelOrigen =
    "envio: origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario de ISC_USER, "
    "clave de ISC_PASSWORD";

// Builds the sender's two-line reply to bad arguments: the error after the program name, then the
// pointer to the help. The receiver's wording is written out in its own test.
std::string ErrorDeArgumentos(const std::string& error) {
    return "envio: " + error + "\nVea las opciones con: envio --desatendido --help\n";
}

// The user as a person would type it: the databases take it as it is, the logs upper-cased.
Entorno Credenciales() {
    // The password variable is what ejecutar later searches for in the output, to check that it is
    // never echoed.
    return {{"ISC_USER", "prueba"}, {"ISC_PASSWORD", prueba::kClave}};
}

size_t Lineas(const std::string& texto) {
    // Counts '\n' characters, so a last line without one is not counted. The trail and error logs
    // end each line with "\r\n", so the count equals their records.
    return std::count(texto.begin(), texto.end(), '\n');
}

// An installation whose general database lists both companies and the user, as a real one
// does; the run is started with the given options and the four server and company arguments.
// The real program, started as a scheduler would: no display, nothing in its environment but
// the settings folder and the credentials.
Salida EjecutarPrograma(const std::vector<std::string>& argumentos, const Entorno& entorno,
                        const std::string& carpeta,
                        const std::string& programa = VELMORA_ENVIO_PROGRAMA) {
    // The program receives only the given entorno and carpeta; the returned status is whatever
    // esperar reports when the child ends.
    prueba::Proceso proceso(programa, argumentos, entorno, carpeta);
    Salida s;
    s.estado = proceso.esperar();
    s.salida = proceso.salida();
    s.errores = proceso.errores();
    // The same header and credentials stripping as the in-process path, so stderr comparisons mean
    // the same for both.
    SepararCredenciales(s);
    return s;
}

// Each test gets a fresh scenario e, built before the constructor body runs, so the inserts below
// find the general database already in place.
class Desatendido : public ::testing::Test {
  protected:
    Desatendido() {
        // The user code is stored upper-case, PRUEBA, while Credenciales passes "prueba": the
        // sign-in upper-cases the name before looking it up, so both match.
        EjecutarSql(e.instalacion.ubicacion(Acceso::Servidor, "datos/general.fdb"),
                    {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('001', 'Origen')",
                     "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('002', 'Destino')",
                     "INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('PRUEBA', 'Prueba')"});
    }

    // The same server string serves as origin and destination server in every positional argument
    // list.
    std::string servidor() const { return e.instalacion.servidor(Acceso::Servidor); }

    // The real programs' environment: the installation's settings and the credentials.
    Entorno EntornoDelPrograma() const {
        // Unlike Credenciales, the user is already upper-case here; XDG_CONFIG_DIRS points the
        // child at the installation's own settings folder.
        return {{"XDG_CONFIG_DIRS", e.instalacion.ruta("xdg")},
                {"ISC_USER", "PRUEBA"},
                {"ISC_PASSWORD", prueba::kClave}};
    }

    // One invoice of 001, sent offline by the real program: the transfer file for 002.
    Salida ArchivoConUnaFactura(const Entorno& entorno) {
        // Invoice 7 with two detail lines and its diary entry 1 of type 31 for document 7,
        // inserted as "I".
        auto sql = Factura(7, "FV", "000123", 2);
        sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
        EjecutarSql(e.origen(), sql);
        // An offline run of the real sender leaves the transfer file for 002 that the reception
        // tests then read.
        return EjecutarPrograma(argumentos({"--desatendido", "--fuera-de-linea"}), entorno,
                                e.instalacion.raiz());
    }

    // Appends the four positionals after the options, which are taken by value so the caller's
    // list is not changed. For example, argumentos({"--en-linea"}) gives "--en-linea", server,
    // "001", server, "002".
    std::vector<std::string> argumentos(std::vector<std::string> opciones,
                                        const std::string& destino = "002") const {
        // The order is fixed: origin server, origin company, destination server, destination
        // company.
        for (const auto& a : {servidor(), std::string("001"), servidor(), destino})
            opciones.push_back(a);
        return opciones;
    }

    // The receiver's: the file prepared for 002 lies in the origin company 002, and 002 is
    // also the destination company.
    std::vector<std::string> argumentosRecepcion(std::vector<std::string> opciones) const {
        // Company 002 on both sides: the receiver reads the file prepared for 002 and applies it
        // to 002.
        for (const auto& a : {servidor(), std::string("002"), servidor(), std::string("002")})
            opciones.push_back(a);
        return opciones;
    }

    // Runs the sender, or the receiver when recepcion is set, inside this process with string
    // streams as the console; terminal asks for the progress drawing that only a terminal gets.
    Salida ejecutar(const std::vector<std::string>& argumentos,
                    const Entorno& entorno = Credenciales(), bool recepcion = false,
                    bool terminal = false) {
        std::ostringstream salida, errores;
        Salida s;
        s.estado = recepcion ? RecepcionDesatendida(argumentos, entorno, salida, errores, terminal)
                             : EnvioDesatendido(argumentos, entorno, salida, errores, terminal);
        s.salida = salida.str();
        s.errores = errores.str();
        SepararCredenciales(s);
        // For each variable whose name contains PASSWORD, its value must appear in neither stream.
        // Empty values are skipped, since an empty string is found in any text.
        for (const auto& [nombre, valor] : entorno) {
            if (nombre.find("PASSWORD") == std::string::npos || valor.empty()) continue;
            EXPECT_EQ(s.errores.find(valor), std::string::npos) << "password " << nombre;
            EXPECT_EQ(s.salida.find(valor), std::string::npos) << "password " << nombre;
        }
        return s;
    }

    // Joins the AUDI_ENVIO flag of every diary row in id order, one character each. For example,
    // "SN" means entry 1 was marked sent and entry 2 was not.
    std::string marcas() const {
        std::string r;
        for (const auto& f :
             Textos(e.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"))
            r += f[0];
        return r;
    }

    // One invoice the destination refuses (a prefix its table does not admit), then a
    // good one.
    void facturaRechazadaYFacturaBuena() {
        // The origin gets an FX invoice followed by an FV one; the destination gets the check that
        // refuses prefix FX, whose server text is kRechazoFx.
        EjecutarSql(e.origen(), prueba::FacturaRechazadaYBuena());
        EjecutarSql(e.destino(), {prueba::kRechazarFx});
    }

    // Every test reaches the installation through the local server; the fixture's helpers all read
    // their databases and logs from this member.
    EscenarioEnvio e{Acceso::Servidor};
};

// Online mode writes straight into company 002's database and marks the diary entry as sent.
TEST_F(Desatendido, EnLineaEscribeLaFacturaEnElDestinoYMarcaElDiario) {
    auto sql = Factura(7, "FV", "000123", 2);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);

    Salida s = ejecutar(argumentos({"--en-linea"}));

    EXPECT_EQ(s.estado, 0);
    // The exact comparison proves nothing else was written to stderr: the header and credentials
    // lines were already moved out.
    EXPECT_EQ(s.errores, Final({.visitadas = 1, .copiadas = 1}));
    EXPECT_EQ(s.salida, "");
    // Test data only checks the invoice with two lines; the total is what Factura produced in the
    // origin, carried over unchanged.
    EXPECT_EQ(Textos(e.destino(), "SELECT PREF_PRE, FACT_NUMERO, FACT_TOTAL FROM FACTURAS"),
              (Filas{{"FV", "000123", "116.60"}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"2"}}));
    EXPECT_EQ(marcas(), "S");
    // The trail line for the entry ends with its id, its type and its document code.
    EXPECT_NE(e.traza().find(",1,31,FV000123\r\n"), std::string::npos) << e.traza();
}

// With no mode option the run writes the transfer file instead of the destination, yet still marks
// the entry as sent.
TEST_F(Desatendido, SinModoPreparaElArchivoDeEnvioComoLaVentana) {
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);

    Salida s = ejecutar(argumentos({}));

    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.errores, Final({.visitadas = 1, .copiadas = 1}));
    // The transfer file keeps the origin's FACT_ID 7; the reception test shows the id given in the
    // destination instead.
    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT FACT_ID, PREF_PRE, FACT_NUMERO FROM FACTURAS"),
              (Filas{{"7", "FV", "000123"}}));
    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT AUDI_ID, AUDI_COD FROM AUDITORIA"),
              (Filas{{"1", "FV000123"}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));
    EXPECT_EQ(marcas(), "S");
}

// Four diary entries chosen so that each filter excludes a different one: range, prefix and type.
TEST_F(Desatendido, RangoPrefijoYTiposEligenLasEntradasComoEnLaVentana) {
    std::vector<std::string> sql;
    for (auto& s : Factura(1, "FV", "000001", 0)) sql.push_back(s);
    for (auto& s : Factura(2, "FX", "000002", 0)) sql.push_back(s);
    for (auto& s : Factura(4, "FV", "000004", 0)) sql.push_back(s);
    // Already sent, inside the range: sent again.
    sql.push_back(Auditoria(1, 31, 1, "I", "FV000001", "2026-03-02", "10:00:00", "S"));
    // Another prefix: not copied, yet marked.
    sql.push_back(Auditoria(2, 31, 2, "I", "FX000002", "2026-03-03"));
    // A type not asked for: only its trail line.
    sql.push_back(Auditoria(3, 33, 9, "I", "FV000003", "2026-03-04"));
    // Outside the range: not visited.
    sql.push_back(Auditoria(4, 31, 4, "I", "FV000004", "2026-04-10"));
    EjecutarSql(e.origen(), sql);

    // The type list names 31 plus another type that no entry here has, so only entry 3, of type
    // 33, falls outside the list.
    Salida s = ejecutar(argumentos({"--en-linea", "--desde", "2026-03-01", "--hasta", "2026-03-31",
                                    "--prefijo", "FV", "--tipos", "31,101"}));

    EXPECT_EQ(s.estado, 0);
    // The entry of another prefix is marked, yet not copied: it counts as not selected, as
    // does the type not asked for.
    EXPECT_EQ(s.errores, Final({.visitadas = 3, .copiadas = 1, .noSeleccionadas = 2}));
    // Entries 1 to 3 fall inside the range, so three are visited; entry 2 has prefix FX and entry
    // 3 an unrequested type, so only entry 1 is copied.
    EXPECT_EQ(Textos(e.destino(), "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS"),
              (Filas{{"FV", "000001"}}));
    // Entry 1 and the FX entry 2 are marked; entry 3 (unrequested type) and entry 4 (outside the
    // range) keep N.
    EXPECT_EQ(marcas(), "SSNN");
    // One trail line per visited entry: three, entry 4 having been left out of the visit.
    EXPECT_EQ(Lineas(e.traza()), 3u) << e.traza();
}

// One option set and the FACT_TOTAL the destination should show afterwards.
struct CasoExistente {
    const char* nombre;
    std::vector<std::string> opciones;
    std::string totalEsperado;
};

// Lets gtest print a case by its name alone instead of its raw bytes.
void PrintTo(const CasoExistente& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class DocumentoExistente : public Desatendido,
                           public ::testing::WithParamInterface<CasoExistente> {};

// The destination already holds an invoice with the same prefix and number, under another id and
// with a total of 5.
TEST_P(DocumentoExistente, LaOpcionDecideSiSeReemplaza) {
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    auto previa = Factura(40, "FV", "000123", 0);
    previa.push_back("UPDATE FACTURAS SET FACT_TOTAL = 5 WHERE FACT_ID = 40");
    EjecutarSql(e.destino(), previa);

    // Either way exactly one row must remain, so a replacement updates the document and adds no
    // second copy.
    Salida s = ejecutar(argumentos(GetParam().opciones));

    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(Textos(e.destino(), "SELECT FACT_TOTAL FROM FACTURAS"),
              (Filas{{GetParam().totalEsperado}}));
    EXPECT_EQ(marcas(), "S");
}

// The names come from the cases and are used as test names, so they must stay letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(
    Opciones, DocumentoExistente,
    ::testing::Values(CasoExistente{"Omitir", {"--en-linea", "--omitir"}, "5.00"},
                      CasoExistente{"ReemplazarPorOmision", {"--en-linea"}, "116.60"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The FX invoice is refused and the FV one is copied anyway; a run with a failure ends with status
// 1, not 0.
TEST_F(Desatendido, AlFallarContinuarSigueConLasEntradasYTerminaConEstado1) {
    facturaRechazadaYFacturaBuena();

    Salida s = ejecutar(argumentos({"--en-linea", "--al-fallar", "continuar"}));

    EXPECT_EQ(s.estado, 1);
    // The database's refusal, once and whole, then the question with its answer, then the end.
    const std::string pregunta =
        "Error transmitiendo FACTURAS DE VENTA FX000001. Continuar? Sí (--al-fallar continuar)\n";
    // With a single failure the question line is shared: it follows the refusal at the start and
    // precedes the summary at the end, so both checks hold on one text.
    EXPECT_TRUE(s.errores.starts_with(kRechazoFx + pregunta)) << s.errores;
    EXPECT_TRUE(s.errores.ends_with(
        pregunta +
        Final({.visitadas = 2, .copiadas = 1, .fallidas = 1}, prueba::ErroresMostrado(e.instalacion))))
        << s.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS"),
              (Filas{{"FV", "000002"}}));
    // The failed entry keeps N, which is what lets a later run try it again.
    EXPECT_EQ(marcas(), "NS");
    // Both entries were visited, so the trail has two lines even though one failed.
    EXPECT_EQ(Lineas(e.traza()), 2u);
    const std::string errores = e.errores();
    EXPECT_EQ(Lineas(errores), 1u) << errores;
    // The error log records the user upper-cased, although the credentials gave it in lower case.
    EXPECT_TRUE(errores.ends_with(",PRUEBA,Error transmitiendo FACTURAS DE VENTA FX000001\r\n"))
        << errores;
}

// With the default answer the run stops at the first failure: the good invoice after it is neither
// visited nor copied.
TEST_F(Desatendido, AlFallarDetenerTerminaEnLaPrimeraFallaConEstado1) {
    facturaRechazadaYFacturaBuena();

    Salida s = ejecutar(argumentos({"--en-linea"}));  // detener is the default

    EXPECT_EQ(s.estado, 1);
    // The ending reports one visited entry and no copies, since the stop came on the first entry.
    EXPECT_EQ(s.errores, kRechazoFx +
                             "Error transmitiendo FACTURAS DE VENTA FX000001. Continuar? No "
                             "(--al-fallar detener)\n" +
                             Final({.visitadas = 1, .fallidas = 1},
                                   prueba::ErroresMostrado(e.instalacion)));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));
    EXPECT_EQ(marcas(), "NN");
    EXPECT_EQ(Lineas(e.traza()), 1u);
    EXPECT_EQ(Lineas(e.errores()), 1u);

    // The next scheduled run, told to go on, tries the failed entry again.
    EXPECT_EQ(ejecutar(argumentos({"--en-linea", "--al-fallar", "continuar"})).estado, 1);
    // On the second run the FX entry fails again (status 1) but the FV entry is now copied and
    // marked.
    EXPECT_EQ(marcas(), "NS");
}

// Lines of an invoice that the origin does not let the run's user read: the invoice fails
// alone, with the server's reason, and the run goes on as told.
TEST_F(Desatendido, UnaFacturaIlegibleEnElOrigenFallaSolaYLaCorridaSigueConEstado1) {
    // An invoice with two lines and a cheque entry of type 72, both pending; the cheque is the one
    // that must still go through.
    auto sql = Factura(1, "FV", "000001", 2);
    sql.push_back(Auditoria(1, 31, 1, "I", "FV000001", "2026-03-02", "10:00:00"));
    sql.push_back(
        "INSERT INTO CHEQUES (CHEQ_ID, CUBA_COD, PRBA_PREF, CHEQ_NUMERO, CHEQ_VALOR) "
        "VALUES (3, 5, 'CH', '000001', 10)");
    sql.push_back(Auditoria(2, 72, 3, "I", "CH000001", "2026-03-02", "11:00:00", "N", "5"));
    // The rows are committed before the revoke, so the data exists when PUBLIC loses read access
    // to the detail table.
    sql.push_back("COMMIT");
    sql.push_back("REVOKE SELECT ON FACTURAS_DETALLE FROM PUBLIC");
    EjecutarSql(e.origen(), sql);

    Salida s = ejecutar(argumentos({"--en-linea", "--al-fallar", "continuar"}));

    EXPECT_EQ(s.estado, 1);
    // The read failure is reported with the invoice and the server's reason before the usual
    // question.
    EXPECT_TRUE(s.errores.starts_with(
        "Error transmitiendo FACTURAS DE VENTA FV000001: no se pudo leer del origen. Se presento "
        "el siguiente error: no permission for SELECT access to TABLE FACTURAS_DETALLE"))
        << s.errores;
    EXPECT_NE(s.errores.find("Error transmitiendo FACTURAS DE VENTA FV000001. Continuar? Sí "
                             "(--al-fallar continuar)\n"),
              std::string::npos)
        << s.errores;
    const std::string final = Final({.visitadas = 2, .copiadas = 1, .fallidas = 1},
                                    prueba::ErroresMostrado(e.instalacion));
    EXPECT_TRUE(s.errores.ends_with(final)) << s.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));
    // The cheque reached the destination, and the invoice did not, so the diary reads N then S.
    EXPECT_EQ(Textos(e.destino(), "SELECT CHEQ_NUMERO FROM CHEQUES"), (Filas{{"000001"}}));
    EXPECT_EQ(marcas(), "NS");
}

// A missing required value ends the whole run with status 2 even when told to continue.
TEST_F(Desatendido, UnaFilaSinValorObligatorioDetieneLaCorridaSinMasMensajesConEstado2) {
    auto sql = Factura(1, "FV", "000001", 0);
    // Only the first invoice gets a time; the second keeps none.
    sql.push_back("UPDATE FACTURAS SET FACT_HORA = '09:30:00' WHERE FACT_ID = 1");
    for (auto& s : Factura(2, "FV", "000002", 0)) sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 1, "I", "FV000001", "2026-03-02", "10:00:00"));
    sql.push_back(Auditoria(2, 31, 2, "I", "FV000002", "2026-03-02", "11:00:00"));
    EjecutarSql(e.origen(), sql);
    // The second invoice has no time; the destination demands one, before anything is
    // applied.
    EjecutarSql(e.destino(), {"ALTER TABLE FACTURAS ALTER FACT_HORA SET NOT NULL"});

    Salida s = ejecutar(argumentos({"--en-linea", "--al-fallar", "continuar"}));

    // Status 2 marks an aborted run, unlike 1 for a run that finished with failures.
    EXPECT_EQ(s.estado, 2);
    // The row error and its friendlier text; the abort that follows shows nothing.
    EXPECT_EQ(s.errores,
              "Field 'FACT_HORA' must have a value\nLos campos FACT_HORA,  son obligatorios.\n");
    // What was done before the stop stays done, its mark included.
    EXPECT_EQ(Textos(e.destino(), "SELECT FACT_NUMERO FROM FACTURAS"), (Filas{{"000001"}}));
    EXPECT_EQ(marcas(), "SN");
    // Both entries were visited before the stop, so the trail has two lines.
    EXPECT_EQ(Lineas(e.traza()), 2u);
}

// The destination connects as another user given by ISC_USER_DESTINO and ISC_PASSWORD_DESTINO,
// while the origin keeps ISC_USER and ISC_PASSWORD.
TEST_F(Desatendido, OtroUsuarioEnElDestino) {
    auto sql = Factura(7, "FV", "000123", 0);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    Entorno entorno = Credenciales();
    entorno["ISC_USER_DESTINO"] = prueba::kAdministrador;
    entorno["ISC_PASSWORD_DESTINO"] = prueba::kClaveAdministrador;

    Salida s = ejecutar(argumentos({"--en-linea"}), entorno);

    EXPECT_EQ(s.estado, 0) << s.errores;
    EXPECT_EQ(s.errores, Final({.visitadas = 1, .copiadas = 1}));
    EXPECT_EQ(marcas(), "S");
}

// The environment to run with, the side expected to fail, and the credential sources the first
// line must name.
struct CasoCredenciales {
    const char* nombre;
    Entorno entorno;
    std::string lado;          // the side whose connection fails
    std::string credenciales;  // what the first line says was read
};

void PrintTo(const CasoCredenciales& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class CredencialesIncorrectas : public Desatendido,
                                public ::testing::WithParamInterface<CasoCredenciales> {};

TEST_P(CredencialesIncorrectas, DetieneAntesDeLaCorridaConEstado2) {
    // A single pending entry: had any run started, it would have been visited and marked.
    EjecutarSql(e.origen(), {Auditoria(1, 19, 7, "I", "XX000001")});

    Salida s = ejecutar(argumentos({"--en-linea"}), GetParam().entorno);

    EXPECT_EQ(s.estado, 2);
    // The credentials line is written even when a connection then fails, so it shows which
    // variables each side took.
    EXPECT_EQ(s.credenciales, "envio: " + GetParam().credenciales);
    // The error names the failing side and its general database, then the server's refusal as it
    // reaches the console.
    EXPECT_EQ(s.errores, "envio: no se pudo conectar con el " + GetParam().lado + " (" +
                             servidor() + "/datos/general.fdb)\n" + kClaveIncorrecta);
    EXPECT_EQ(marcas(), "N");
    // Nothing is written to the installation's ENVIO.TXT when the run never starts.
    EXPECT_FALSE(std::filesystem::exists(e.instalacion.ruta("ENVIO.TXT")));
}

// In the first case both sides share the wrong password, yet the error names the origin: the
// origin is connected first.
INSTANTIATE_TEST_SUITE_P(
    Entornos, CredencialesIncorrectas,
    ::testing::Values(
        CasoCredenciales{"ClaveDelOrigen",
                         {{"ISC_USER", "PRUEBA"}, {"ISC_PASSWORD", kOtraClave}},
                         "origen",
                         "origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario "
                         "de ISC_USER, clave de ISC_PASSWORD"},
        // The destination has a password of its own, and it is wrong.
        CasoCredenciales{"ClaveDelDestino",
                         {{"ISC_USER", "PRUEBA"},
                          {"ISC_PASSWORD", prueba::kClave},
                          {"ISC_PASSWORD_DESTINO", kOtraClave}},
                         "destino",
                         "origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario "
                         "de ISC_USER, clave de ISC_PASSWORD_DESTINO"},
        // An empty destination password is a password: the origin's is not taken instead.
        CasoCredenciales{"ClaveVaciaDelDestino",
                         {{"ISC_USER", "PRUEBA"},
                          {"ISC_PASSWORD", prueba::kClave},
                          {"ISC_PASSWORD_DESTINO", ""}},
                         "destino",
                         "origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario "
                         "de ISC_USER, clave de ISC_PASSWORD_DESTINO"},
        // Another destination user, with the origin's password, which is not his.
        CasoCredenciales{"UsuarioDelDestinoConLaClaveDelOrigen",
                         {{"ISC_USER", "PRUEBA"},
                          {"ISC_PASSWORD", prueba::kClave},
                          {"ISC_USER_DESTINO", prueba::kAdministrador}},
                         "destino",
                         "origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario "
                         "de ISC_USER_DESTINO, clave de ISC_PASSWORD"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// An unknown company code on either side stops the run before anything is visited; each case
// reports the side it failed on.
TEST_F(Desatendido, UnaCompaniaQueNoEstaEnLaInstalacionNoIniciaLaCorrida) {
    EjecutarSql(e.origen(), {Auditoria(1, 19, 7, "I", "XX000001")});
    struct Caso {
        std::vector<std::string> argumentos;
        std::string error;
    };
    const Caso casos[] = {
        {{servidor(), "009", servidor(), "002"},
         "envio: la compañía 009 no existe en la instalación de origen (" + servidor() + ").\n"},
        {{servidor(), "001", servidor(), "009"},
         "envio: la compañía 009 no existe en la instalación de destino (" + servidor() +
             ").\n"},
    };
    // Both cases run in the same fixture, so the checks after the second also prove the first left
    // nothing behind.
    for (const Caso& c : casos) {
        std::vector<std::string> a{"--en-linea"};
        a.insert(a.end(), c.argumentos.begin(), c.argumentos.end());

        Salida s = ejecutar(a);

        EXPECT_EQ(s.estado, 2);
        EXPECT_EQ(s.errores, c.error);
        EXPECT_EQ(marcas(), "N");
        EXPECT_FALSE(std::filesystem::exists(e.instalacion.ruta("ENVIO.TXT")));
    }
}

// Without the template sop/envio.fdb the offline run cannot make its transfer file; it ends with
// status 2 and leaves the entry unmarked.
TEST_F(Desatendido, SinPlantillaNoSePreparaElArchivoYTerminaConEstado2) {
    EjecutarSql(e.origen(), {Auditoria(1, 19, 7, "I", "XX000001")});
    std::filesystem::remove(e.instalacion.ruta("sop/envio.fdb"));

    Salida s = ejecutar(argumentos({}));

    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.errores, "No se pudo copiar la base de datos para el envio.\n");
    EXPECT_EQ(marcas(), "N");
}

// The summary line: one of a thing in the singular, none or many in the plural.
TEST(LineaResumen, UnaEnSingularNingunaOVariasEnPlural) {
    // Each row gives the four counts, the plural word for the successful entries, and the expected
    // line.
    struct Caso {
        int visitadas, copiadas, fallidas, noSeleccionadas;
        const char* correctas;
        const char* linea;
    };
    // Each count is worded on its own: only a count of exactly 1 takes the singular, and 0 takes
    // the plural, as the first and fourth rows show.
    const Caso casos[] = {
        {0, 0, 0, 0, "enviadas", "0 entradas: 0 enviadas, 0 fallidas, 0 no seleccionadas"},
        {1, 1, 0, 0, "enviadas", "1 entrada: 1 enviada, 0 fallidas, 0 no seleccionadas"},
        {12, 11, 1, 0, "enviadas", "12 entradas: 11 enviadas, 1 fallida, 0 no seleccionadas"},
        {3, 1, 1, 1, "recibidas", "3 entradas: 1 recibida, 1 fallida, 1 no seleccionada"},
        {4, 0, 2, 2, "recibidas", "4 entradas: 0 recibidas, 2 fallidas, 2 no seleccionadas"},
    };
    for (const Caso& c : casos) {
        // Counts left at zero stay zero, and the expected lines show every count still printed.
        ConteoRecorrido conteo;
        conteo.visitadas = c.visitadas;
        conteo.copiadas = c.copiadas;
        conteo.fallidas = c.fallidas;
        conteo.noSeleccionadas = c.noSeleccionadas;
        EXPECT_EQ(LineaResumen(conteo, c.correctas), c.linea);
    }
}

// Help works with an empty environment: no credentials are needed, and the usage goes to standard
// output with nothing on standard error.
TEST_F(Desatendido, HelpMuestraElUsoEnLaSalidaEstandar) {
    Salida s = ejecutar({"--help"}, {});

    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.salida, UsoEnvioDesatendido());
    EXPECT_EQ(s.errores, "");
    // Each listed text must appear somewhere in the usage text.
    for (const char* opcion :
         {"--en-linea", "--fuera-de-linea", "--reemplazar", "--omitir", "--desde", "--hasta",
          "--prefijo", "--tipos", "--al-fallar", "--instalacion", "--espera-bloqueo",
          "ISC_USER_DESTINO", "ISC_PASSWORD_DESTINO", "130", "143"})
        EXPECT_NE(s.salida.find(opcion), std::string::npos) << opcion;
}

// A bad command line and the error it must produce.
struct CasoArgumentos {
    const char* nombre;
    // When completar is false the list is passed exactly as written, which lets a case give too
    // few arguments or end on an option.
    std::vector<std::string> argumentos;  // the four positionals are added when `completar`
    bool completar;
    std::string error;
    // Defaults to working credentials, so only the cases about missing variables change it.
    Entorno entorno = Credenciales();
};

void PrintTo(const CasoArgumentos& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class ArgumentosIncorrectos : public Desatendido,
                              public ::testing::WithParamInterface<CasoArgumentos> {};

// Every case ends with status 2, the error and the help pointer on stderr, nothing on stdout, and
// the diary entry unmarked.
TEST_P(ArgumentosIncorrectos, ErrorYUsoEnLaSalidaDeErroresConEstado2) {
    EjecutarSql(e.origen(), {Auditoria(1, 19, 7, "I", "XX000001")});
    const CasoArgumentos& c = GetParam();

    Salida s = ejecutar(c.completar ? argumentos(c.argumentos) : c.argumentos, c.entorno);

    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.errores, ErrorDeArgumentos(c.error));
    EXPECT_EQ(s.salida, "");
    EXPECT_EQ(marcas(), "N");
}

// "Cinco" adds one extra argument to the four positionals, making five. "FaltaElValor" is not
// completed, so --prefijo is the last word; in "OtraOpcionEnLugarDelValor" an option that follows
// --tipos counts as a missing value. In a contradictory pair the error names the second option
// given. The last two cases drop one credential variable each.
INSTANTIATE_TEST_SUITE_P(
    Casos, ArgumentosIncorrectos,
    ::testing::Values(
        CasoArgumentos{"Ninguno",
                       {},
                       false,
                       "se esperan 4 argumentos (servidor origen, compañía origen, servidor "
                       "destino, compañía destino) y se recibieron 0"},
        CasoArgumentos{"Tres",
                       {"localhost:/x", "001", "localhost:/x"},
                       false,
                       "se esperan 4 argumentos (servidor origen, compañía origen, servidor "
                       "destino, compañía destino) y se recibieron 3"},
        CasoArgumentos{"Cinco",
                       {"003"},
                       true,
                       "se esperan 4 argumentos (servidor origen, compañía origen, servidor "
                       "destino, compañía destino) y se recibieron 5"},
        CasoArgumentos{"OpcionDesconocida", {"--rápido"}, true, "opción desconocida: --rápido"},
        CasoArgumentos{"DosModos",
                       {"--en-linea", "--fuera-de-linea"},
                       true,
                       "opción repetida o contradictoria: --fuera-de-linea"},
        CasoArgumentos{"ReemplazarYOmitir",
                       {"--omitir", "--reemplazar"},
                       true,
                       "opción repetida o contradictoria: --reemplazar"},
        CasoArgumentos{"PrefijoRepetido",
                       {"--prefijo", "FV", "--prefijo", "FX"},
                       true,
                       "opción repetida o contradictoria: --prefijo"},
        CasoArgumentos{
            "DesdeSinHasta", {"--desde", "2026-03-01"}, true, "--desde y --hasta van juntas"},
        CasoArgumentos{
            "HastaSinDesde", {"--hasta", "2026-03-01"}, true, "--desde y --hasta van juntas"},
        CasoArgumentos{"DiaQueNoExiste",
                       {"--desde", "2026-02-29", "--hasta", "2026-03-01"},
                       true,
                       "fecha no válida en --desde: 2026-02-29 (se espera AAAA-MM-DD)"},
        CasoArgumentos{"FechaEnOtroFormato",
                       {"--desde", "2026-03-01", "--hasta", "31/03/2026"},
                       true,
                       "fecha no válida en --hasta: 31/03/2026 (se espera AAAA-MM-DD)"},
        CasoArgumentos{"FechaSinCeros",
                       {"--desde", "2026-3-1", "--hasta", "2026-03-31"},
                       true,
                       "fecha no válida en --desde: 2026-3-1 (se espera AAAA-MM-DD)"},
        CasoArgumentos{
            "FaltaElValor", {"--en-linea", "--prefijo"}, false, "falta el valor de --prefijo"},
        CasoArgumentos{"OtraOpcionEnLugarDelValor",
                       {"--tipos", "--en-linea"},
                       true,
                       "falta el valor de --tipos"},
        CasoArgumentos{"TipoVacio",
                       {"--tipos", "31,,33"},
                       true,
                       "lista de tipos no válida en --tipos: 31,,33"},
        CasoArgumentos{"TipoNoNumerico",
                       {"--tipos", "31,FV"},
                       true,
                       "lista de tipos no válida en --tipos: 31,FV"},
        CasoArgumentos{"TipoQueNoExiste",
                       {"--tipos", "31,130"},
                       true,
                       "tipo de documento desconocido en --tipos: 130"},
        CasoArgumentos{"RespuestaDesconocida",
                       {"--al-fallar", "seguir"},
                       true,
                       "valor no válido en --al-fallar: seguir (continuar o detener)"},
        CasoArgumentos{"EsperaNoNumerica",
                       {"--espera-bloqueo", "30s"},
                       true,
                       "valor no válido en --espera-bloqueo: 30s (segundos)"},
        CasoArgumentos{"InstalacionQueNoExiste",
                       {"--instalacion", "/no/existe/velmora"},
                       true,
                       "la carpeta de --instalacion no existe: /no/existe/velmora"},
        CasoArgumentos{"SinUsuario",
                       {},
                       true,
                       "falta la variable de entorno ISC_USER",
                       {{"ISC_PASSWORD", prueba::kClave}}},
        CasoArgumentos{"SinClave",
                       {},
                       true,
                       "falta la variable de entorno ISC_PASSWORD",
                       {{"ISC_USER", "PRUEBA"}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The real sender started with only its settings folder and credentials prepares the transfer file
// as the in-process run does.
TEST_F(Desatendido, ElProgramaPreparaElArchivoSinPantallaYTerminaConEstado0) {
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    const Entorno entorno = EntornoDelPrograma();

    Salida s = EjecutarPrograma(argumentos({"--desatendido", "--fuera-de-linea"}), entorno,
                                e.instalacion.raiz());

    EXPECT_EQ(s.estado, 0) << s.errores;
    // The exact stderr comparison proves that the child printed nothing beyond the header,
    // credentials line, closing message and summary.
    EXPECT_EQ(s.errores, Final({.visitadas = 1, .copiadas = 1}));
    EXPECT_EQ(s.salida, "");
    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT AUDI_ID FROM AUDITORIA"), (Filas{{"1"}}));
    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"1"}}));
    EXPECT_EQ(marcas(), "S");
    EXPECT_EQ(Lineas(e.traza()), 1u);
}

// The send has no mode option, so it prepares the transfer file that the receiver reads next.
TEST_F(Desatendido, LosDosProgramasEnvianYRecibenSinPantalla) {
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    const Entorno entorno = EntornoDelPrograma();
    // ASSERT, not EXPECT: without a transfer file the receive below would have nothing to read.
    ASSERT_EQ(EjecutarPrograma(argumentos({"--desatendido"}), entorno, e.instalacion.raiz()).estado,
              0);

    Salida s = EjecutarPrograma(argumentosRecepcion({"--desatendido"}), entorno,
                                e.instalacion.raiz(), VELMORA_RECEPCION_PROGRAMA);

    EXPECT_EQ(s.estado, 0) << s.errores;
    EXPECT_EQ(s.errores,
              prueba::ConcluidoEnConsola(Corrida::Recepcion, {.visitadas = 1, .copiadas = 1}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"1"}}));
}

// A server entry with a letter outside ASCII, from a scheduler's bare environment (no locale):
// the program names the files to the database client as the file system has them.
TEST_F(Desatendido, ElProgramaEncuentraUnaInstalacionConAcentosEnSuRuta) {
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    const std::string conAcento = e.instalacion.ruta("Año");
    std::filesystem::create_directory_symlink(e.instalacion.raiz(), conAcento);
    const Entorno entorno = EntornoDelPrograma();
    // The server entry is the test server, a colon, then that path; the same entry is used for
    // both sides.
    const std::string servidor = prueba::ServidorPruebas() + ":" + conAcento;

    Salida s = EjecutarPrograma({"--desatendido", "--en-linea", servidor, "001", servidor, "002"},
                                entorno, e.instalacion.raiz());

    EXPECT_EQ(s.estado, 0) << s.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"1"}}));
}

// The environment has no credentials and no positionals are given, yet the error is about
// --al-fallar: the option value is reported first.
TEST_F(Desatendido, ElProgramaConArgumentosIncorrectosTerminaConEstado2) {
    const Entorno entorno{{"XDG_CONFIG_DIRS", e.instalacion.ruta("xdg")}};

    Salida s =
        EjecutarPrograma({"--desatendido", "--al-fallar", "seguir"}, entorno, e.instalacion.raiz());

    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.errores,
              ErrorDeArgumentos("valor no válido en --al-fallar: seguir (continuar o detener)"));
    EXPECT_EQ(s.salida, "");
}

// `recepcion --desatendido` after `envio --desatendido --fuera-de-linea`: the transfer file
// that the sender prepared for 002 is the receiver's origin 002, applied to the company 002.
TEST_F(Desatendido, LaRecepcionAplicaElArchivoQueElEnvioPreparo) {
    // An invoice with two lines, sent offline in this process, then received from company 002's
    // transfer file.
    auto sql = Factura(7, "FV", "000123", 2);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    ASSERT_EQ(ejecutar(argumentos({"--fuera-de-linea"})).estado, 0);

    Salida s = ejecutar(argumentosRecepcion({}), Credenciales(), /*recepcion=*/true);

    EXPECT_EQ(s.estado, 0) << s.errores;
    // The receiver writes the same kind of credentials line, under its own program name.
    EXPECT_EQ(s.credenciales,
              "recepcion: origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario "
              "de ISC_USER, clave de ISC_PASSWORD");
    EXPECT_EQ(s.errores,
              prueba::ConcluidoEnConsola(Corrida::Recepcion, {.visitadas = 1, .copiadas = 1}));
    // The invoice arrives under FACT_ID 1, not the origin's 7, with both detail lines.
    EXPECT_EQ(Textos(e.destino(), "SELECT FACT_ID, PREF_PRE, FACT_NUMERO FROM FACTURAS"),
              (Filas{{"1", "FV", "000123"}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"2"}}));
}

// The file sealed for 002, received into 001 (as where two installations number their
// companies differently): refused, exit 2, unless --otra-compania says to receive it anyway.
TEST_F(Desatendido, UnArchivoParaOtraCompaniaSeRecibeSoloConOtraCompania) {
    // The transfer file is made by the real sender, then company 001's invoice rows are deleted so
    // its counts show only what the receive writes.
    const Entorno entorno = EntornoDelPrograma();
    ASSERT_EQ(ArchivoConUnaFactura(entorno).estado, 0);
    EjecutarSql(e.origen(), {"DELETE FROM FACTURAS_DETALLE", "DELETE FROM FACTURAS"});
    const std::string otra = "El archivo de envío es para la compañía 002, no para la 001.";

    // The receiver takes 002's file but names 001 as destination.
    Salida no = EjecutarPrograma({"--desatendido", servidor(), "002", servidor(), "001"}, entorno,
                                 e.instalacion.raiz(), VELMORA_RECEPCION_PROGRAMA);

    // Refused with status 2, and 001 still has no detail lines.
    EXPECT_EQ(no.estado, 2);
    EXPECT_EQ(no.errores, otra + " No se recibe sin --otra-compania.\n");
    EXPECT_EQ(Textos(e.origen(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"0"}}));

    // Same run with --otra-compania: the notice is printed, followed by the usual closing lines,
    // and both detail lines arrive.
    Salida si =
        EjecutarPrograma({"--desatendido", "--otra-compania", servidor(), "002", servidor(), "001"},
                         entorno, e.instalacion.raiz(), VELMORA_RECEPCION_PROGRAMA);

    EXPECT_EQ(si.estado, 0) << si.errores;
    EXPECT_EQ(si.errores,
              otra + " Se recibe por --otra-compania.\n" +
                  prueba::ConcluidoEnConsola(Corrida::Recepcion, {.visitadas = 1, .copiadas = 1}));
    EXPECT_EQ(Textos(e.origen(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"2"}}));
}

// A file that this installation received into 002 already: received again only with
// --recibir-de-nuevo; without it, refused with exit 2 and nothing changed.
TEST_F(Desatendido, UnArchivoRecibidoSeRecibeOtraVezSoloConRecibirDeNuevo) {
    // Receive once with --reemplazar, then empty the destination's detail lines so a second
    // receive would show up in the count.
    const Entorno entorno = EntornoDelPrograma();
    ASSERT_EQ(ArchivoConUnaFactura(entorno).estado, 0);
    const std::vector<std::string> recibir = {"--desatendido", "--reemplazar", servidor(), "002",
                                              servidor(), "002"};
    ASSERT_EQ(EjecutarPrograma(recibir, entorno, e.instalacion.raiz(), VELMORA_RECEPCION_PROGRAMA)
                  .estado,
              0);
    EjecutarSql(e.destino(), {"DELETE FROM FACTURAS_DETALLE"});

    Salida no = EjecutarPrograma(recibir, entorno, e.instalacion.raiz(),
                                 VELMORA_RECEPCION_PROGRAMA);

    // The refusal says when the file was received into 002 and adds the hint; the destination
    // stays empty.
    EXPECT_EQ(no.estado, 2);
    EXPECT_TRUE(no.errores.ends_with(" No se recibe de nuevo sin --recibir-de-nuevo.\n"))
        << no.errores;
    EXPECT_NE(no.errores.find("ya se recibió en la compañía 002 el "), std::string::npos)
        << no.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"0"}}));

    std::vector<std::string> deNuevo = recibir;
    // The option goes right after --desatendido, before the positionals.
    deNuevo.insert(deNuevo.begin() + 1, "--recibir-de-nuevo");
    Salida si = EjecutarPrograma(deNuevo, entorno, e.instalacion.raiz(), VELMORA_RECEPCION_PROGRAMA);

    // Received again: both detail lines are back and the message names the option.
    EXPECT_EQ(si.estado, 0) << si.errores;
    EXPECT_NE(si.errores.find(" Se recibe de nuevo por --recibir-de-nuevo.\n"), std::string::npos)
        << si.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"2"}}));
}

// No send has run, so company 002 has no transfer file to open.
TEST_F(Desatendido, SinArchivoDeEnvioLaRecepcionDiceQueLadoFallaYTerminaConEstado2) {
    Salida s = ejecutar(argumentosRecepcion({"--reemplazar"}), Credenciales(), /*recepcion=*/true);

    EXPECT_EQ(s.estado, 2);
    const std::string archivo = e.instalacion.ruta("datos/002/envio.fdb");
    // The origin here is the transfer file datos/002/envio.fdb; the first line shows it as the
    // server sees it, the second as a file-system path.
    EXPECT_EQ(s.errores, "recepcion: no se pudo conectar con el origen (" + servidor() +
                             "/datos/002/envio.fdb)\nNo se encontró el archivo o la ruta " +
                             archivo + "\n");
}

// Online mode belongs to the sender, so the receiver rejects it as unknown and points to its own
// help.
TEST_F(Desatendido, LaRecepcionNoTomaLasOpcionesDelEnvio) {
    Salida s = ejecutar(argumentosRecepcion({"--en-linea"}), Credenciales(), /*recepcion=*/true);

    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.errores,
              "recepcion: opción desconocida: --en-linea\n"
              "Vea las opciones con: recepcion --desatendido --help\n");
}

// On a terminal the entries visited are counted in place, and the count is gone before the
// next message; elsewhere nothing but the messages is written.
TEST_F(Desatendido, ElProgresoSeDibujaSoloEnUnaTerminal) {
    // Two entries: the invoice is copied and the type 19 entry is counted as not selected.
    auto sql = Factura(7, "FV", "000123", 1);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    sql.push_back(Auditoria(2, 19, 0, "I", "XX000001"));
    EjecutarSql(e.origen(), sql);

    Salida s = ejecutar(argumentos({"--en-linea"}), Credenciales(), false, /*terminal=*/true);

    EXPECT_EQ(s.estado, 0);
    // Each redraw starts with a carriage return and shows visited of total with a bar: empty at 0
    // of 2, full at 2 of 2.
    EXPECT_NE(s.errores.find("\renvio: 0 de 2 entradas [......"), std::string::npos);
    EXPECT_NE(s.errores.find("\renvio: 2 de 2 entradas [######"), std::string::npos);
    // The count is gone before the closing message; the summary follows it.
    const size_t fin = s.errores.rfind(
        "\r\033[K" + Final({.visitadas = 2, .copiadas = 1, .noSeleccionadas = 1}));
    ASSERT_NE(fin, std::string::npos) << s.errores;
    EXPECT_TRUE(s.errores.ends_with(
        "\r\033[K" + Final({.visitadas = 2, .copiadas = 1, .noSeleccionadas = 1})))
        << s.errores;
    // No carriage return after that point: no count is drawn over the closing message or the
    // summary.
    EXPECT_EQ(s.errores.find('\r', fin + 1), std::string::npos) << s.errores;
}

// What the sign-in does, on its own.
TEST(InicioSesion, ElUsuarioSeGuardaEnMayusculasSoloDeLaAALaZ) {
    // Only the letters a to z change; bytes outside ASCII are kept as they are.
    EXPECT_EQ(MayusculasUsuario("prueba"), "PRUEBA");
    // The literal is split so the hex escape ends before the following 'a', which would otherwise
    // be read as another hex digit.
    EXPECT_EQ(MayusculasUsuario("ana.mar\xED"
                                "a_1\xF1"),
              "ANA.MAR\xED"
              "A_1\xF1");
}

TEST(InicioSesion, UnaComillaEnElUsuarioNoCambiaLaSentencia) {
    // The user travels as a bound value and is upper-cased, so the quote stays inside the value
    // and the statement text never changes.
    const Sql sentencia = SentenciaComprobarUsuario("o'brien");
    EXPECT_EQ(sentencia.texto,
              "select usua_nombre from usuario where usua_cod = CAST(? AS VARCHAR(1024))");
    EXPECT_EQ(sentencia.valores, std::vector<Valor>{Valor("O'BRIEN")});

    // A real installation checks that a name made of quotes runs as a plain lookup: the statement
    // still parses and nothing is thrown.
    prueba::Instalacion instalacion;
    SesionOrigen general("DbGeneral");
    ConectarGeneral(general, instalacion.servidor(Acceso::Servidor), "prueba", prueba::kClave);
    EXPECT_NO_THROW(ComprobarUsuario(general, "o'brien' or ''='"));
}

// The document types load with the encrypted password, ordered by code, and all start marked.
TEST(InicioSesion, TiposMarcadosYNombresDeCompania) {
    prueba::Instalacion instalacion;
    const std::string servidor = instalacion.servidor(Acceso::Servidor);
    EjecutarSql(instalacion.ubicacion(Acceso::Servidor, "datos/general.fdb"),
                {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('001', 'Compa\xF1\xED"
                 "a')"});

    SesionOrigen dbsop("DBsop");
    // This sign-in takes the output of EncriptarClave, not the plain password that ConectarGeneral
    // receives below.
    const auto tipos =
        CargarTiposDocumento(dbsop, servidor, prueba::kUsuario, EncriptarClave(prueba::kClave));
    ASSERT_FALSE(tipos.empty());
    EXPECT_EQ(tipos.front().codigo, 1);
    EXPECT_EQ(tipos.front().nombre, "COMPROBANTES CONTABLES");
    EXPECT_TRUE(std::is_sorted(tipos.begin(), tipos.end(),
                               [](const auto& a, const auto& b) { return a.codigo < b.codigo; }));
    EXPECT_TRUE(std::all_of(tipos.begin(), tipos.end(), [](const auto& t) { return t.marcado; }));

    SesionOrigen general("DbGeneral");
    ConectarGeneral(general, servidor, prueba::kUsuario, prueba::kClave);
    // The company name comes back byte for byte as stored; an unknown code gives an empty string
    // rather than an error.
    EXPECT_EQ(NombreCompania(general, "001"),
              "Compa\xF1\xED"
              "a");
    EXPECT_EQ(NombreCompania(general, "009"), "");
}

}  // namespace
}  // namespace velmora
