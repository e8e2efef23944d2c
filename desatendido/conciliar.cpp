/*
 * Runs the two read-only console queries, --pendientes and --conciliar. Each one parses its
 * arguments with Leer and reads the credentials from the environment, then works on the databases
 * in a second try block. Argument errors print a hint to the matching --help and return 2. Any
 * std::exception from the database work goes through ErrorBase, which also returns 2. Results are
 * tables rendered as CSV or aligned text and converted from Windows-1252 to UTF-8 on output, and
 * the core's messages reach the console through Consola.
 */
#include "desatendido/conciliar.h"

#include <algorithm>

#include "basedatos/sesion.h"
#include "basedatos/texto.h"
#include "desatendido/desatendido.h"
#include "foundation/clave.h"
#include "foundation/diario.h"
#include "foundation/errores.h"
#include "foundation/historial.h"
#include "foundation/inicio_sesion.h"
#include "foundation/pendientes.h"
#include "foundation/ubicaciones.h"
#include "transfer/conciliacion.h"

namespace velmora {

namespace {

// Exit statuses as the usage texts give them. kDiferentes comes only from the reconciliation, and
// kError covers both wrong arguments and an unreadable database.
constexpr int kIguales = 0, kDiferentes = 1, kError = 2;

// The parsed command line. `tipos` stays empty without --tipos, and `desde`/`hasta` stay empty
// when no range is given; ConsultarConciliacion copies them straight into the reconciliation
// options.
struct Opciones {
    bool ayuda = false, csv = false, extra = false;
    std::string desde, hasta;
    std::vector<int> tipos;
    std::vector<std::string> posicionales;  // UTF-8
};

// `conValor`: the options that take a value; `solas`: those that take none.
Opciones Leer(const std::vector<std::string>& argumentos, const std::vector<std::string>& conValor,
              const std::vector<std::string>& solas, size_t posicionales) {
    // --help is noted wherever it appears, but an unknown, repeated or valueless option anywhere
    // in the loop still throws. With help set, only the checks after the loop are skipped.
    Opciones o;
    std::vector<std::string> dadas;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a == "--help") {
            o.ayuda = true;
            continue;
        }
        // Anything not starting with two dashes is positional, a single-dash word included. Option
        // values are consumed below with ++i, so they never reach this test.
        if (a.rfind("--", 0) != 0) {
            o.posicionales.push_back(a);
            continue;
        }
        // An option counts only if the caller listed it in `conValor` or `solas`, so --extra is
        // unknown to --pendientes, which passes no `solas`.
        const bool tomaValor = std::find(conValor.begin(), conValor.end(), a) != conValor.end();
        if (!tomaValor && std::find(solas.begin(), solas.end(), a) == solas.end())
            throw ErrorArgumentos{"opción desconocida: " + a};
        // Duplicates are rejected by exact text, so --tipos 31 --tipos 33 throws instead of the
        // second replacing the first.
        if (std::find(dadas.begin(), dadas.end(), a) != dadas.end())
            throw ErrorArgumentos{"opción repetida: " + a};
        dadas.push_back(a);
        // --extra is recognised by its name, not by its membership in `solas`, as the only option
        // taking no value.
        if (a == "--extra") {
            o.extra = true;
            continue;
        }
        // A following word that starts with -- is taken as the next option, so a value can never
        // begin with two dashes. For example, "--desde --hasta" reports the missing value of
        // --desde.
        if (i + 1 >= argumentos.size() || argumentos[i + 1].rfind("--", 0) == 0)
            throw ErrorArgumentos{"falta el valor de " + a};
        const std::string valor = argumentos[++i];
        if (a == "--formato") {
            if (valor != "csv" && valor != "texto")
                throw ErrorArgumentos{"valor no válido en --formato: " + valor + " (csv o texto)"};
            o.csv = valor == "csv";
        } else if (a == "--tipos") {
            o.tipos = LeerTipos(valor);
        } else {
            // Every other value-taking option lands here, which with the callers' lists means only
            // --desde or --hasta.
            if (!FechaDeLineaDeComandos(valor))
                throw ErrorArgumentos{"fecha no válida en " + a + ": " + valor +
                                      " (se espera AAAA-MM-DD)"};
            (a == "--desde" ? o.desde : o.hasta) = valor;
        }
    }
    if (o.ayuda) return o;
    // Both ends of the range or neither; an empty pair means the whole journal.
    if (o.desde.empty() != o.hasta.empty()) throw ErrorArgumentos{"--desde y --hasta van juntas"};
    // The dates are compared as strings, which orders them by date only while both keep the fixed
    // AAAA-MM-DD width. With no range both are empty and the test is false.
    if (o.hasta < o.desde) throw ErrorArgumentos{"la fecha de --hasta es anterior a la de --desde"};
    // The count must match exactly: --pendientes passes 2 and --conciliar 4, so an extra word is
    // an error rather than ignored.
    if (o.posicionales.size() != posicionales)
        throw ErrorArgumentos{"se esperan " + std::to_string(posicionales) +
                              " argumentos y se recibieron " +
                              std::to_string(o.posicionales.size())};
    return o;
}

// The core's messages, one line each, UTF-8.
class Consola : public Dialogos {
  public:
    // The stream is held by reference and must outlive the Consola; ErrorBase builds one on its
    // error stream for a single call.
    explicit Consola(std::ostream& salida) : salida_(salida) {}
    void mensaje(const std::string& texto) override {
        // std::endl flushes every line as it is written.
        salida_ << Utf8DeWindows1252(texto) << std::endl;
    }
    void error(const std::string& texto) override {
        // An empty error text prints nothing rather than a blank line.
        if (!texto.empty()) mensaje(texto);
    }
    bool confirmar(const std::string& texto) override {
        // Shows the question and answers no, since nobody can reply, so every confirmation the
        // core asks for is declined.
        mensaje(texto);
        return false;
    }
    void pitido() override {}

  private:
    std::ostream& salida_;
};

// An error of a database: which side and where for a connection, then the server's words.
int ErrorBase(const std::string& programa, const std::exception& e, std::ostream& salidaErrores) {
    Consola consola(salidaErrores);
    // Only a connection failure gets this extra line, which names the side through LadoSesion and
    // the location. Every exception, this one included, is then reported by ENoManejada through
    // the console.
    if (const auto* conexion = dynamic_cast<const ErrorConexion*>(&e))
        salidaErrores << programa << ": no se pudo conectar con el "
                      << LadoSesion(conexion->sesion()) << " ("
                      << Utf8DeWindows1252(conexion->ubicacion()) << ")" << std::endl;
    ENoManejada(e, consola);
    return kError;
}

std::string Texto(const TablaHistorial& t, bool csv) {
    // The tables are rendered in Windows-1252, and the whole text is converted to UTF-8 in one
    // step.
    return Utf8DeWindows1252(csv ? Csv(t) : TextoAlineado(t));
}

}  // namespace

std::string UsoPendientes(const std::string& programa) {
    return "Uso: " + programa +
           " --pendientes [--formato csv|texto] SERVIDOR COMPAÑÍA\n\n"
           "Cuenta las entradas del registro de auditoría de la compañía que aún no se\n"
           "enviaron (las que toma \"Todo lo no enviado\"), por tipo de documento, con su\n"
           "primera y su última fecha. No se conecta con ningún destino y no cambia nada.\n"
           "Credenciales: ISC_USER e ISC_PASSWORD.\n\n"
           "  --formato csv|texto   valores separados por comas, o una tabla alineada (por\n"
           "                        omisión)\n\n"
           "Estado de salida: 0 mostrado, 2 si los argumentos son incorrectos o el registro\n"
           "no se pudo leer.\n";
}

std::string UsoConciliar(const std::string& programa) {
    // Only the exact program name recepcion gets the receiver's texts (origin from the transfer
    // file, no lock-date note); any other name gets the sender's.
    const bool recepcion = programa == "recepcion";
    return "Uso: " + programa +
           " --conciliar [opciones] SERVIDOR_ORIGEN COMPAÑÍA_ORIGEN SERVIDOR_DESTINO\n" +
           std::string(programa.size() + 18, ' ') +
           "COMPAÑÍA_DESTINO\n\n"
           "Compara con el destino los documentos y los datos maestros que nombran las\n"
           "entradas del registro de auditoría " +
           (recepcion ? std::string("del archivo de envío que espera en la carpeta de\n"
                                    "COMPAÑÍA_ORIGEN")
                      : std::string("de la compañía origen")) +
           ": cada uno se busca en el destino por\n"
           "su llave (prefijo y número, con el tipo de comprobante o la cuenta bancaria; los\n"
           "datos maestros por su código) y se compara columna por columna con lo que un\n"
           "envío habría escrito. Sólo lee; no cambia ninguna base de datos.\n\n"
           "  --desde AAAA-MM-DD    primera fecha de registro, junto con --hasta (sin rango:\n"
           "                        todo el registro)\n"
           "  --hasta AAAA-MM-DD    última fecha de registro, junto con --desde\n"
           "  --tipos 31,33,...     sólo esos tipos de documento (por omisión, todos)\n"
           "  --extra               también los documentos del destino de esos tipos cuya\n"
           "                        llave no tiene ningún documento del origen\n"
           "  --formato csv|texto   valores separados por comas (cada documento), o tablas\n"
           "                        alineadas (los que no son iguales y los totales; por\n"
           "                        omisión)\n\n"
           "Credenciales: ISC_USER e ISC_PASSWORD para el origen; ISC_USER_DESTINO e\n"
           "ISC_PASSWORD_DESTINO para el destino (sin ellas, las del origen).\n\n" +
           (recepcion
                ? std::string(
                      "Estado de salida: 0 todos iguales; 1 alguno diferente, faltante, anulado\n"
                      "o borrado en un solo lado, sobrante, o con tablas que no coinciden entre\n"
                      "origen y destino; 2 si los argumentos son incorrectos o una base de datos\n"
                      "no se pudo leer.\n")
                : std::string(
                      "Estado de salida: 0 todos iguales (los comprobantes anteriores a la fecha\n"
                      "de bloqueo del destino, que un envío no copia, cuentan como iguales); 1\n"
                      "alguno diferente, faltante, anulado o borrado en un solo lado, sobrante, o\n"
                      "con tablas que no coinciden entre origen y destino; 2 si los argumentos\n"
                      "son incorrectos o una base de datos no se pudo leer.\n"));
}

// Two try blocks keep the failures apart. The first catches only ErrorArgumentos and adds the
// --help hint; the second catches any std::exception from the database and goes through ErrorBase.
int ConsultarPendientes(const std::string& programa, const std::vector<std::string>& argumentos,
                        const std::map<std::string, std::string>& entorno, std::ostream& salida,
                        std::ostream& salidaErrores) {
    Opciones o;
    Credenciales cr;
    try {
        // Takes only --formato, plus exactly the server and the company as positionals.
        o = Leer(argumentos, {"--formato"}, {}, 2);
        if (o.ayuda) {
            // Help is answered before the credentials are read, so it works with no ISC_USER set.
            salida << UsoPendientes(programa) << std::flush;
            return 0;
        }
        // Kept inside the first try, so an ErrorArgumentos from reading the credentials is
        // reported like a bad argument.
        cr = LeerCredenciales(entorno);
    } catch (const ErrorArgumentos& e) {
        salidaErrores << programa << ": " << e.mensaje << "\nVea las opciones con: " << programa
                      << " --pendientes --help" << std::endl;
        return kError;
    }
    try {
        SesionOrigen origen("DbCia");
        // The positionals arrive in UTF-8 and are converted to Windows-1252 before the company
        // location is built. The password is encrypted before the sign-in.
        ConectarConClave(origen,
                         UbicacionCompania(Windows1252DeUtf8(o.posicionales[0]),
                                           Windows1252DeUtf8(o.posicionales[1])),
                         cr.usuarioOrigen, EncriptarClave(cr.claveOrigen));
        TablaHistorial t;
        t.columnas = {"Tipo", "Entradas", "Desde", "Hasta"};
        int64_t total = 0;
        for (const PendientesTipo& p : LeerPendientes(origen)) {
            total += p.entradas;
            t.filas.push_back(
                {std::to_string(p.tipo), std::to_string(p.entradas), p.desde, p.hasta});
        }
        // Disconnects once the whole read has succeeded, before anything is written.
        origen.desconectar();
        salida << Texto(t, o.csv);
        // The total line is added only to the text form, so CSV output holds the table alone. A
        // total of 1 prints "1 entrada sin enviar".
        if (!o.csv)
            salida << total << (total == 1 ? " entrada sin enviar" : " entradas sin enviar")
                   << std::endl;
        salida << std::flush;
        return 0;
    } catch (const std::exception& e) {
        return ErrorBase(programa, e, salidaErrores);
    }
}

int ConsultarConciliacion(const std::string& programa, bool archivoEnvio,
                          const std::vector<std::string>& argumentos,
                          const std::map<std::string, std::string>& entorno, std::ostream& salida,
                          std::ostream& salidaErrores) {
    Opciones o;
    Credenciales cr;
    try {
        // Takes four valued options, the --extra flag, and exactly four positionals: origin
        // server, origin company, destination server, destination company.
        o = Leer(argumentos, {"--desde", "--hasta", "--tipos", "--formato"}, {"--extra"}, 4);
        if (o.ayuda) {
            salida << UsoConciliar(programa) << std::flush;
            return 0;
        }
        cr = LeerCredenciales(entorno);
    } catch (const ErrorArgumentos& e) {
        salidaErrores << programa << ": " << e.mensaje << "\nVea las opciones con: " << programa
                      << " --conciliar --help" << std::endl;
        return kError;
    }
    try {
        ParametrosConciliacion p;
        // Order: origin user, encrypted origin key, origin server, then the same three for the
        // destination. The servers are positionals 0 and 2, the companies 1 and 3.
        p.acceso = {cr.usuarioOrigen,
                    EncriptarClave(cr.claveOrigen),
                    Windows1252DeUtf8(o.posicionales[0]),
                    cr.usuarioDestino,
                    EncriptarClave(cr.claveDestino),
                    Windows1252DeUtf8(o.posicionales[2])};
        p.companiaOrigen = Windows1252DeUtf8(o.posicionales[1]);
        p.companiaDestino = Windows1252DeUtf8(o.posicionales[3]);
        p.archivoEnvio = archivoEnvio;
        p.opciones.desde = o.desde;
        p.opciones.hasta = o.hasta;
        p.opciones.tipos = o.tipos;
        p.opciones.extra = o.extra;
        const Conciliacion c = Conciliar(p);
        if (o.csv) {
            // CSV gets a single table holding every document, equal ones included, and nothing
            // else.
            salida << Texto(TablaDocumentos(c, true), true);
        } else {
            // The text form lists only the documents that are not equal; the table and its blank
            // line are left out when there are none.
            const TablaHistorial documentos = TablaDocumentos(c, false);
            if (!documentos.filas.empty()) salida << Texto(documentos, false) << "\n";
            // The copy's own words for each destination table it could not pair.
            for (const std::string& aviso : c.avisos) salida << Utf8DeWindows1252(aviso) << "\n";
            if (!c.avisos.empty()) salida << "\n";
            // Totals always print; the sums of differing documents print only when TablaSumas has
            // rows, and the conclusion ends the report.
            salida << Texto(TablaTotales(c), false);
            const TablaHistorial sumas = TablaSumas(c);
            if (!sumas.filas.empty())
                salida << "\nSumas de los documentos que difieren:\n" << Texto(sumas, false);
            salida << Utf8DeWindows1252(Conclusion(c)) << std::endl;
        }
        salida << std::flush;
        // A voucher that a send leaves out on purpose is no difference.
        return c.sinDiferencias() ? kIguales : kDiferentes;
    } catch (const std::exception& e) {
        return ErrorBase(programa, e, salidaErrores);
    }
}

}  // namespace velmora
