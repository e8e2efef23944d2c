// What `envio --desatendido` and `recepcion --desatendido` share: the command line, the
// credentials from the environment, the sign-in as the login window does it, the loading the
// main window does after it, the run's messages on standard error and its progress on a
// terminal, and the exit status. Each program adds its own options and its run.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "basedatos/sesion.h"
#include "foundation/detencion.h"
#include "foundation/dialogos.h"
#include "foundation/errores.h"
#include "foundation/progreso.h"
#include "transfer/conteo.h"
#include "transfer/parametros.h"

namespace velmora {

// Exit statuses of the unattended runs.
inline constexpr int kSinFallas = 0;      // the run ended, every entry handled
inline constexpr int kConFallas = 1;      // failed entries, or a log line not written
inline constexpr int kErrorDetenido = 2;  // stopped on an error, or wrong arguments
// Ended by SIGINT or SIGTERM: 128 + the signal's number (EstadoSalidaSenal).

// What the run of an unattended program gets: the sign-in's access values, the type list
// with the asked types marked, the companies as the company boxes would give them (the text
// empty when not listed), and the choices of the command line; the installation folder is
// never empty. The stop request is SIGINT's and SIGTERM's, or null: never asked.
struct CorridaDesatendida : ParametrosCorrida {
    std::vector<std::string> opcionesPropias;  // the program's own options that were given
};

// What the run tells of itself: the summary line and the exit status come from it.
using ResultadoDesatendido = ResultadoCorrida;

// One program's unattended front end.
struct ProgramaDesatendido {
    std::string nombre;  // "envio", "recepcion"
    std::string uso;     // the text of --help, UTF-8
    // Options without value of the program's own, in groups of which one may be given
    // (for the sender {"--en-linea", "--fuera-de-linea"}).
    std::vector<std::vector<std::string>> opcionesPropias;
    bool reemplazarPorOmision = true;  // the window's default for "Documentos existentes"
    std::string correctas;             // what the summary calls the copied entries
    // The program's run with its own components; errors that leave it are the caller's.
    std::function<ResultadoDesatendido(const CorridaDesatendida&, Dialogos&, Progreso&)> correr;
    // The program's mode for the first line of the output, from its own options given
    // (the sender's "en línea" or "fuera de línea"); none: nothing beyond "desatendido".
    std::function<std::string(const std::vector<std::string>& propias)> modo;
};

// A program's run as its `correr`: the run's own values `p` take the command line's in place
// of the window's boxes, the components are wired like the window's (apply errors reach the
// console), and they are released as the end of the program releases them: what the origin's
// transactions hold is committed there, and a failing commit must not pass for a good run.
template <class Componentes, class Parametros>
ResultadoDesatendido CorrerComoLaVentana(Parametros p, const CorridaDesatendida& corrida,
                                         Dialogos& dialogos, Progreso& progreso) {
    static_cast<ParametrosCorrida&>(p) = corrida;
    Componente ventana(nullptr, "Tfprincipal");
    Componentes c(&ventana);
    ConfigurarProviders(ventana, dialogos);
    const ResultadoDesatendido r = SpeedButton1Click(p, c, dialogos, progreso);
    c.liberar();
    return r;
}

// The text of --help (UTF-8): the usage line of `programa`, its description and its own
// options, then the options, credentials and exit statuses that both programs share. `verbo`
// says what the program does with the documents ("envía", "recibe"); `sinRango` what it
// takes without a date range; `archivos` what it finds in the installation directory.
std::string UsoDesatendido(const std::string& programa, const std::string& descripcion,
                           const std::string& opcionesPropias, const std::string& verbo,
                           const std::string& sinRango, const std::string& archivos);

// A count and its noun, which is written in the plural and loses its final "s" for one:
// "1 fallida", "0 fallidas", "2 fallidas".
std::string Cantidad(int cantidad, const std::string& plural);

// The last line of every unattended run that started: "12 entradas: 11 enviadas, 1 fallida,
// 0 no seleccionadas"; `correctas` names the copied entries ("enviadas", "recibidas").
std::string LineaResumen(const ConteoRecorrido& conteo, const std::string& correctas);

// What --version prints: the program's name and the version, one line.
std::string TextoVersion(const std::string& programa);

// `argumentos` are those after "--desatendido" (UTF-8, as the shell gives them); `entorno`
// supplies ISC_USER, ISC_PASSWORD and, when set, ISC_USER_DESTINO and ISC_PASSWORD_DESTINO.
// "--help" writes the usage to `salida`; everything else goes to `salidaErrores`, where the
// progress is drawn when `terminal` says that it is one (standard error, whose width it
// takes). `detencion`, when given, is the request that SIGINT and SIGTERM make: before the
// run it ends the program, during the run it ends the run between entries. Returns the
// exit status.
int EjecutarDesatendido(const ProgramaDesatendido& programa,
                        const std::vector<std::string>& argumentos,
                        const std::map<std::string, std::string>& entorno, std::ostream& salida,
                        std::ostream& salidaErrores, bool terminal,
                        SolicitudDetencion* detencion = nullptr);

// A date as the command line takes it: exactly YYYY-MM-DD, and a day that exists.
bool FechaDeLineaDeComandos(const std::string& texto);

// The variables of this process's environment, for EjecutarDesatendido.
std::map<std::string, std::string> EntornoDelProceso();

// A command line that cannot be read, for the commands of this folder; the text is UTF-8.
struct ErrorArgumentos {
    std::string mensaje;
};
// The credentials, as the environment gives them; no other part of the programs reads it.
struct Credenciales {
    std::string usuarioOrigen, claveOrigen, usuarioDestino, claveDestino;  // Windows-1252
    std::string nota;  // which variables were read, UTF-8
};
// ISC_USER and ISC_PASSWORD for the origin; ISC_USER_DESTINO and ISC_PASSWORD_DESTINO for the
// destination, the origin's where they are not given. Raises ErrorArgumentos naming a variable
// the origin lacks.
Credenciales LeerCredenciales(const std::map<std::string, std::string>& entorno);
// The list of --tipos ("31,33"): raises ErrorArgumentos naming it when it is not one.
std::vector<int> LeerTipos(const std::string& lista);

}  // namespace velmora
