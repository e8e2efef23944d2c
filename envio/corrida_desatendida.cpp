/*
 * Hooks the sender into the shared unattended front end. EnvioDesatendido fills a
 * ProgramaDesatendido with the sender's usage text, its single group of exclusive options and two
 * callbacks, then passes it all to EjecutarDesatendido, which parses, signs in and calls back.
 * Enviar turns the given own options into ParametrosEnvio and runs the send as the window would,
 * and the mode callback names the mode from the same options.
 */
#include "envio/corrida_desatendida.h"

#include <algorithm>

#include "desatendido/desatendido.h"
#include "envio/corrida_envio.h"

namespace velmora {

namespace {

// Our own console text, never seen by the core: kept in the console's UTF-8, like the
// arguments it is about.
std::string Uso() {
    return UsoDesatendido(
        "envio", "Envía sin ventana el diario de la compañía origen a la compañía destino.",
        "  --en-linea            escribe en la base de datos de la compañía destino\n"
        "  --fuera-de-linea      prepara el archivo de envío (por omisión)\n"
        "  --reemplazar          reemplaza los documentos existentes (por omisión)\n"
        "  --omitir              omite los documentos existentes\n",
        "envía", "todo lo no enviado", "bitácoras y plantilla");
}

ResultadoDesatendido Enviar(const CorridaDesatendida& corrida, Dialogos& dialogos,
                            Progreso& progreso) {
    ParametrosEnvio p;
    const auto& propias = corrida.opcionesPropias;
    // True only when "--en-linea" was given; "--fuera-de-linea" or neither leaves it false, the
    // offline default the usage text states.
    p.enLinea = std::find(propias.begin(), propias.end(), "--en-linea") != propias.end();
    // Not started: no companies, or the template could not be copied.
    return CorrerComoLaVentana<ComponentesEnvio>(p, corrida, dialogos, progreso);
}

}  // namespace

std::string UsoEnvioDesatendido() {
    return Uso();
}

int EnvioDesatendido(const std::vector<std::string>& argumentos,
                     const std::map<std::string, std::string>& entorno, std::ostream& salida,
                     std::ostream& salidaErrores, bool terminal, SolicitudDetencion* detencion) {
    // The values follow the order of ProgramaDesatendido's fields; the one group makes
    // "--en-linea" and "--fuera-de-linea" exclusive.
    const ProgramaDesatendido envio{"envio",
                                    Uso(),
                                    {{"--en-linea", "--fuera-de-linea"}},
                                    /*reemplazarPorOmision=*/true,
                                    "enviadas",
                                    Enviar,
                                    [](const std::vector<std::string>& propias) {
                                        // The same test as in Enviar, so the mode printed always
                                        // matches the run that happens.
                                        const bool enLinea =
                                            std::find(propias.begin(), propias.end(),
                                                      "--en-linea") != propias.end();
                                        return std::string(enLinea ? "en línea"
                                                                   : "fuera de línea");
                                    }};
    return EjecutarDesatendido(envio, argumentos, entorno, salida, salidaErrores, terminal,
                               detencion);
}

}  // namespace velmora
