/*
 * Answers --historial. Leer parses the options, Carpeta resolves the installation folder, and
 * ConsultarHistorial reads either the run list or one document's entries from the history file,
 * printing them as CSV or aligned text in UTF-8. Every expected failure becomes an ErrorConsulta,
 * caught once at the end, which prints the message and returns 2; its `deArgumentos` flag decides
 * whether the --help hint follows. A history file that does not exist yet gives a message and
 * status 0.
 */
#include "desatendido/consulta_historial.h"

#include <filesystem>

#include "basedatos/texto.h"
#include "desatendido/desatendido.h"
#include "foundation/historial.h"
#include "foundation/ubicaciones.h"

namespace velmora {

namespace {

// `deArgumentos` is true by default, so wrong options and an unknown folder both print the --help
// hint; only a failed read of the history clears it.
struct ErrorConsulta {
    std::string mensaje;  // UTF-8
    bool deArgumentos = true;
};

// `filtro` takes --desde/--hasta and goes unchanged to both reads; `instalacion` and `documento`
// stay empty when not given.
struct OpcionesConsulta {
    bool ayuda = false;
    std::string instalacion, documento;  // UTF-8, as given
    FiltroHistorial filtro;
    bool csv = false;
};

OpcionesConsulta Leer(const std::vector<std::string>& argumentos) {
    OpcionesConsulta o;
    std::vector<std::string> dadas;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a == "--help") {
            o.ayuda = true;
            continue;
        }
        // These five options are the only ones and all take a value. With no positionals, a plain
        // word is reported as an extra argument and a dashed one as unknown.
        if (a != "--instalacion" && a != "--desde" && a != "--hasta" && a != "--documento" &&
            a != "--formato")
            throw ErrorConsulta{a.rfind("--", 0) == 0 ? "opción desconocida: " + a
                                                      : "argumento de más: " + a};
        if (std::find(dadas.begin(), dadas.end(), a) != dadas.end())
            throw ErrorConsulta{"opción repetida: " + a};
        dadas.push_back(a);
        // A following word that starts with -- counts as the next option, so an option's value
        // cannot begin with two dashes.
        if (i + 1 >= argumentos.size() || argumentos[i + 1].rfind("--", 0) == 0)
            throw ErrorConsulta{"falta el valor de " + a};
        const std::string valor = argumentos[++i];
        if (a == "--instalacion") {
            o.instalacion = valor;
        } else if (a == "--documento") {
            o.documento = valor;
        } else if (a == "--formato") {
            if (valor != "csv" && valor != "texto")
                throw ErrorConsulta{"valor no válido en --formato: " + valor + " (csv o texto)"};
            o.csv = valor == "csv";
        } else {
            if (!FechaDeLineaDeComandos(valor))
                throw ErrorConsulta{"fecha no válida en " + a + ": " + valor +
                                    " (se espera AAAA-MM-DD)"};
            (a == "--desde" ? o.filtro.desde : o.filtro.hasta) = valor;
        }
    }
    // Unlike --conciliar, either end may be given alone. The order is checked only when both are,
    // by comparing the AAAA-MM-DD strings.
    if (!o.filtro.desde.empty() && !o.filtro.hasta.empty() && o.filtro.hasta < o.filtro.desde)
        throw ErrorConsulta{"la fecha de --hasta es anterior a la de --desde"};
    return o;
}

// The installation folder: --instalacion, else the settings' Directorio (Windows-1252).
std::string Carpeta(const OpcionesConsulta& o) {
    namespace fs = std::filesystem;
    // The error_code overloads keep a filesystem failure from throwing; such a failure then counts
    // as a missing folder.
    std::error_code error;
    if (o.instalacion.empty()) {
        const std::string configurada = DirectorioConfigurado();
        if (configurada.empty())
            throw ErrorConsulta{
                "no se conoce la carpeta de instalación: indíquela con "
                "--instalacion CARPETA o con la clave Directorio de " +
                ArchivoConfiguracion()};
        // The configured folder is in Windows-1252 and is checked through RutaLocal. The given one
        // is UTF-8, checked as it stands and converted on return, so both paths return
        // Windows-1252.
        if (!fs::is_directory(RutaLocal(configurada).toStdString(), error))
            throw ErrorConsulta{"la carpeta de instalación de " + ArchivoConfiguracion() +
                                " no existe: " + Utf8DeWindows1252(configurada)};
        return configurada;
    }
    if (!fs::is_directory(fs::path(o.instalacion), error))
        throw ErrorConsulta{"la carpeta de --instalacion no existe: " + o.instalacion};
    return Windows1252DeUtf8(o.instalacion);
}

}  // namespace

std::string UsoHistorial(const std::string& programa) {
    // Within 80 columns, as every --help.
    const std::string sangria(programa.size() + 18, ' ');
    return "Uso: " + programa + " --historial [--instalacion CARPETA]\n" + sangria +
           "[--desde AAAA-MM-DD] [--hasta AAAA-MM-DD]\n" + sangria +
           "[--documento CÓDIGO] [--formato csv|texto]\n\n"
           "Muestra el historial de las corridas de envío y de recepción de la\n"
           "instalación (HISTORIAL.FDB, junto a las bitácoras): las corridas, de la más\n"
           "reciente a la más antigua, con sus cuentas; con --documento, cada entrada de\n"
           "ese documento en todas las corridas, con la fecha, el origen y el destino de su\n"
           "corrida, su resultado, el id que tomó en el destino y el motivo de una falla.\n"
           "Sólo lee; no pide credenciales, pantalla ni --desatendido.\n\n"
           "  --instalacion CARPETA la carpeta de instalación (por omisión, la clave\n"
           "                        Directorio de la configuración)\n"
           "  --desde AAAA-MM-DD    corridas que empezaron ese día o después\n"
           "  --hasta AAAA-MM-DD    corridas que empezaron ese día o antes\n"
           "  --documento CÓDIGO    las entradas de ese documento (prefijo y número)\n"
           "  --formato csv|texto   valores separados por comas, o tablas alineadas (por\n"
           "                        omisión)\n\n"
           "Estado de salida: 0 mostrado (también sin historial todavía), 2 si los\n"
           "argumentos son incorrectos o el historial no se pudo leer.\n";
}

int ConsultarHistorial(const std::string& programa, const std::vector<std::string>& argumentos,
                       std::ostream& salida, std::ostream& salidaErrores) {
    try {
        const OpcionesConsulta o = Leer(argumentos);
        // Help is answered before Carpeta, so it works even when no installation folder is known.
        if (o.ayuda) {
            salida << UsoHistorial(programa) << std::flush;
            return 0;
        }
        const std::string instalacion = Carpeta(o);
        // A UTF-8 form of the history file's path, used only in messages.
        const std::string archivo =
            Utf8DeWindows1252(AWindows1252(RutaLocal(ArchivoHistorial(instalacion))));
        // A history file that does not exist yet is no error: a note on standard output and status
        // 0.
        if (!ExisteHistorial(instalacion)) {
            salida << "No hay historial todavía: " << archivo << " no existe." << std::endl;
            return 0;
        }
        TablaHistorial tabla;
        try {
            // Without --documento, the run list; with it, that code converted to Windows-1252 and
            // searched over every run. Both reads are limited by the date filter.
            tabla = o.documento.empty()
                        ? TablaCorridas(LeerCorridas(instalacion, o.filtro))
                        : TablaDocumento(BuscarDocumento(instalacion,
                                                         Windows1252DeUtf8(o.documento), o.filtro));
        } catch (const std::exception& e) {
            // Any read failure is rewrapped with deArgumentos false, so the message names the file
            // but gives no --help hint.
            throw ErrorConsulta{
                "no se pudo leer el historial " + archivo + ": " + Utf8DeWindows1252(e.what()),
                false};
        }
        salida << Utf8DeWindows1252(o.csv ? Csv(tabla) : TextoAlineado(tabla)) << std::flush;
        return 0;
    } catch (const ErrorConsulta& e) {
        salidaErrores << programa << ": " << e.mensaje << std::endl;
        if (e.deArgumentos)
            salidaErrores << "Vea las opciones con: " << programa << " --historial --help"
                          << std::endl;
        return 2;
    }
}

}  // namespace velmora
