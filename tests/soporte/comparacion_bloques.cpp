/*
 * Runs one send or reception scenario and gathers what it left into a CorridaComparada, so that a
 * run with each entry's destination work as one statement can be compared with one done statement
 * by statement. EnviarComparable, EnviarFueraDeLineaComparable and RecibirComparable each build a
 * new embedded scenario, load the given SQL and pass the transfer to CorrerContando.
 * CorrerContando sets the run's parameters and installs a monitor on the destination session that
 * counts statements by kind into the same record. Afterwards the destination or transfer file is
 * dumped, and logs and dialogs lose their dates and folder so two runs can match. EsperarIguales
 * then compares two records field by field.
 */
#include "tests/soporte/comparacion_bloques.h"

#include <gtest/gtest.h>

#include <cctype>
#include <exception>
#include <functional>

#include "tests/soporte/concluido.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/escenario_recepcion.h"

namespace velmora {

// The fields are separated by single spaces, and ": " with the reason is added only when there is
// a reason, so an entry without one ends at its action's text.
void PrintTo(const EntradaInforme& e, std::ostream* salida) {
    *salida << e.idDiario << " " << e.tipo << " " << e.codigo << " " << e.operacion << " "
            << TextoAccion(e.accion) << (e.motivo.empty() ? "" : ": " + e.motivo);
}

}  // namespace velmora

namespace velmora::prueba {

namespace {

// The dialogs with the run's own folder, which differs between two runs, named alike.
std::vector<Llamada> SinCarpeta(std::vector<Llamada> llamadas, const Instalacion& i) {
    // The whole path as the closing message shows it, e.g. root "/tmp/x" gives
    // "/tmp/x/ERRORES.TXT", which becomes "ERRORES.TXT"; each replacement shortens the text by the
    // root's length plus one, so rescanning from the start always ends.
    const std::string carpeta = ErroresMostrado(i);
    for (Llamada& l : llamadas)
        for (size_t p; (p = l.texto.find(carpeta)) != std::string::npos;)
            l.texto.replace(p, carpeta.size(), "ERRORES.TXT");
    return llamadas;
}

// Counts the destination's statements by kind as the session runs them.
std::function<void(const Sql&)> Contar(CorridaComparada& r) {
    // `r` is captured by reference, so the counts land in the caller's record while the session
    // runs its statements.
    return [&r](const Sql& s) {
        // Empieza ignores the text's case; a block whose text holds "RETURNS (HECHAS " is counted
        // in `lotes` as well as in `bloques`.
        if (Empieza(s.texto, "EXECUTE BLOCK")) {
            ++r.bloques;
            if (s.texto.find("RETURNS (HECHAS ") != std::string::npos) ++r.lotes;
        } else if (Empieza(s.texto, "INSERT") || Empieza(s.texto, "UPDATE") ||
                   Empieza(s.texto, "DELETE")) {
            ++r.escrituras;
            r.escritas.push_back(s.texto);
        }
    };
}

// Runs the scenario's transfer with its entries as one statement or not, counting its
// destination statements and reporting its entries into `r`; what ends the run before its end
// is kept as well.
template <class Escenario, class Transferir>
void CorrerContando(Escenario& e, bool porBloques, bool reemplazar, Lotes lotes,
                    CorridaComparada& r, Transferir transferir) {
    // All parameters, the report target and the monitor are set before the transfer starts, so
    // that it runs with them.
    e.parametros.porBloques = porBloques;
    e.parametros.lotes = lotes.lotes;
    e.dialogos.respuestaPorDefecto(lotes.respuesta);
    e.parametros.reemplazar = reemplazar;
    e.parametros.informe = &r.informe;
    e.componentes.dbEnvio.monitor = Contar(r);
    // An exception is kept as its message in `fin` instead of failing the test, so both runs can
    // still be compared, and they match only if both stopped with the same message.
    try {
        r.conteo = transferir().conteo;
    } catch (const std::exception& error) {
        r.fin = error.what();
    }
}

}  // namespace

// Each character of the text is upper-cased and compared with `palabra`, which is not converted
// and so must already be in upper case; e.g. "insert into" begins with "INSERT", while "INS" does
// not, because it runs out at the fourth character; an empty `palabra` always matches.
bool Empieza(const std::string& texto, const char* palabra) {
    for (size_t i = 0; palabra[i]; ++i)
        if (i >= texto.size() || std::toupper(static_cast<unsigned char>(texto[i])) != palabra[i])
            return false;
    return true;
}

namespace {

// The scenario's send, counted and reported, with what it left beside the destination.
CorridaComparada EnviarContando(EscenarioEnvio& e, bool porBloques, bool reemplazar, Lotes lotes) {
    CorridaComparada r;
    CorrerContando(e, porBloques, reemplazar, lotes, r, [&e] { return e.enviar(); });
    // Marks, trace and errors are read after the run, without their dates, so runs made at
    // different times compare equal.
    r.marcas = Marcas(e);
    r.traza = SinFechas(e.traza());
    r.errores = SinFechas(e.errores());
    r.llamadas = SinCarpeta(e.dialogos.llamadas(), e.instalacion);
    return r;
}

}  // namespace

CorridaComparada EnviarComparable(const std::vector<std::string>& origen,
                                  const std::vector<std::string>& destino, bool porBloques,
                                  bool reemplazar, Lotes lotes) {
    EscenarioEnvio e(Acceso::Embebido);
    EjecutarSql(e.origen(), origen);
    // The destination is loaded only when there are statements for it; otherwise it keeps the
    // scenario's starting content.
    if (!destino.empty()) EjecutarSql(e.destino(), destino);
    e.parametros.enLinea = true;
    CorridaComparada r = EnviarContando(e, porBloques, reemplazar, lotes);
    r.destino = Volcar(e.destino());
    return r;
}

CorridaComparada EnviarFueraDeLineaComparable(const std::vector<std::string>& origen,
                                              bool porBloques, bool reemplazar,
                                              const std::vector<std::string>& plantilla) {
    EscenarioEnvio e(Acceso::Embebido);
    EjecutarSql(e.origen(), origen);
    // The template transfer database in the installation is changed before the send, so the
    // offline send builds its file from the changed template.
    if (!plantilla.empty())
        EjecutarSql(e.instalacion.ubicacion(Acceso::Embebido, "sop/envio.fdb"), plantilla);
    e.parametros.enLinea = false;
    // Default batching (ConServidor) and every question answered yes.
    CorridaComparada r = EnviarContando(e, porBloques, reemplazar, {});
    r.destino = SinSello(Volcar(e.archivoEnvio()), true);
    return r;
}

CorridaComparada RecibirComparable(const std::vector<std::string>& origen,
                                   const std::vector<std::string>& destino, bool porBloques,
                                   bool reemplazar, int sinRecibir, Lotes lotes) {
    EscenarioRecepcion e(Acceso::Embebido);
    EjecutarSql(e.origen(), origen);
    if (!destino.empty()) EjecutarSql(e.destino(), destino);
    // The transfer file is prepared first, and only then are types unmarked: the type whose code
    // equals `sinRecibir` is unmarked, and every other type keeps its mark; e.g. `sinRecibir` 31
    // leaves type 31's entries in the file.
    e.prepararArchivo();
    for (auto& t : e.parametros.tipos) t.marcado = t.marcado && t.codigo != sinRecibir;
    CorridaComparada r;
    CorrerContando(e, porBloques, reemplazar, lotes, r, [&e] { return e.recibir(); });
    r.destino = Volcar(e.destino());
    r.errores = SinFechas(e.errores());
    r.llamadas = SinCarpeta(e.dialogos.llamadas(), e.instalacion());
    return r;
}

// EXPECT rather than ASSERT, so every difference is reported; the destination is compared through
// Diferencias, so a failure shows the differing rows; `bloques`, `lotes`, `escrituras` and
// `escritas` are not compared here.
void EsperarIguales(const CorridaComparada& porBloques, const CorridaComparada& paso) {
    EXPECT_EQ(porBloques.fin, paso.fin);
    EXPECT_EQ(Diferencias(paso.destino, porBloques.destino), "");
    EXPECT_EQ(porBloques.conteo.copiadas, paso.conteo.copiadas);
    EXPECT_EQ(porBloques.conteo.fallidas, paso.conteo.fallidas);
    EXPECT_EQ(porBloques.conteo.omitidas, paso.conteo.omitidas);
    EXPECT_EQ(porBloques.marcas, paso.marcas);
    EXPECT_EQ(porBloques.traza, paso.traza);
    EXPECT_EQ(porBloques.errores, paso.errores);
    EXPECT_EQ(porBloques.llamadas, paso.llamadas);
    EXPECT_EQ(porBloques.informe, paso.informe);
}

}  // namespace velmora::prueba
