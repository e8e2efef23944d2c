/*
 * Runs the reception without a window. RecepcionDesatendida describes the program to
 * EjecutarDesatendido: its name, its usage text, its two own options, skipping as the default, the
 * "recibidas" label and Recibir as the work to run. Recibir turns the options that were given into
 * the reception parameters and passes them to CorrerComoLaVentana with the reception components,
 * so the run takes the window's path.
 */
#include "recepcion/corrida_desatendida.h"

#include <algorithm>

#include "desatendido/desatendido.h"
#include "recepcion/corrida_recepcion.h"

namespace velmora {

namespace {

// Our own console text, never seen by the core: kept in the console's UTF-8, like the
// arguments it is about.
std::string Uso() {
    return UsoDesatendido(
        "recepcion",
        "Recibe sin ventana el archivo de envío que está en\n"
        "SERVIDOR_ORIGEN/datos/COMPAÑÍA_ORIGEN/envio.fdb (el que el envío fuera de línea\n"
        "preparó para esa compañía) y lo aplica a la compañía destino. El archivo sólo se\n"
        "lee.",
        "  --omitir              omite los documentos que ya existen en el destino\n"
        "                        (por omisión)\n"
        "  --reemplazar          reemplaza los documentos existentes\n"
        "  --otra-compania       recibe un archivo sellado para otra compañía destino\n"
        "                        (sin ella, ese archivo no se recibe)\n"
        "  --recibir-de-nuevo    recibe otra vez un archivo que el historial da por\n"
        "                        recibido en la compañía destino (sin ella, no se recibe)\n",
        "recibe", "todo el envío", "bitácora de errores");
}

ResultadoDesatendido Recibir(const CorridaDesatendida& corrida, Dialogos& dialogos,
                             Progreso& progreso) {
    ParametrosRecepcion p;
    const auto& propias = corrida.opcionesPropias;
    // True when the option appears among the run's own options, which are compared exactly as
    // written.
    auto dada = [&](const char* opcion) {
        return std::find(propias.begin(), propias.end(), opcion) != propias.end();
    };
    // Both settings end up holding true or false, never unset. A sealed file for another company,
    // or one already received, is then refused with a message instead of asking a question that
    // nobody would answer.
    p.otraCompania = dada("--otra-compania");
    p.recibirDeNuevo = dada("--recibir-de-nuevo");
    return CorrerComoLaVentana<ComponentesRecepcion>(p, corrida, dialogos, progreso);
}

}  // namespace

std::string UsoRecepcionDesatendida() {
    return Uso();
}

int RecepcionDesatendida(const std::vector<std::string>& argumentos,
                         const std::map<std::string, std::string>& entorno, std::ostream& salida,
                         std::ostream& salidaErrores, bool terminal,
                         SolicitudDetencion* detencion) {
    // Replacing stays off unless chosen, which matches the usage text that marks --omitir as the
    // default.
    const ProgramaDesatendido recepcion{"recepcion",
                                        Uso(),
                                        {{"--otra-compania"}, {"--recibir-de-nuevo"}},
                                        /*reemplazarPorOmision=*/false,
                                        "recibidas",
                                        Recibir,
                                        {}};
    return EjecutarDesatendido(recepcion, argumentos, entorno, salida, salidaErrores, terminal,
                               detencion);
}

}  // namespace velmora
