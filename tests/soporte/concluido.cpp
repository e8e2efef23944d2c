/*
 * Builds the closing message a run is expected to show from a scenario's counts, in Windows-1252
 * bytes, and the console form of that message in UTF-8 with a summary line and a chosen line
 * ending.
 */
#include "tests/soporte/concluido.h"

#include <gtest/gtest.h>

#include "basedatos/texto.h"

namespace velmora::prueba {

std::string Concluido(Corrida corrida, const Cuentas& c, const std::string& errores) {
    const bool envio = corrida == Corrida::Envio;
    // The literal is split after the hex escape because the following 'd' is a hex digit and would
    // otherwise be read as part of the escape.
    std::string m = envio ? "Proceso de envio de informaci\xF3n conclu\xED"
                            "do."
                          : "Proceso de recepci\xF3n de informaci\xF3n conclu\xED"
                            "do.";
    m += "\n\nEntradas visitadas: " + std::to_string(c.visitadas);
    m += std::string(envio ? "\nEnviadas: " : "\nRecibidas: ") + std::to_string(c.copiadas);
    m += "\nFallidas: " + std::to_string(c.fallidas);
    // With failures the message must name the errors file, so an empty path fails the test at this
    // point while the message is still built.
    if (c.fallidas > 0) {
        EXPECT_FALSE(errores.empty()) << "a closing message with failures names ERRORES.TXT";
        m += " (ver " + errores + ")";
    }
    m += "\nNo seleccionadas: " + std::to_string(c.noSeleccionadas);
    if (c.interrumpido) m += "\nProceso interrumpido: detenido por el usuario.";
    return m;
}

std::string ConcluidoEnConsola(Corrida corrida, const Cuentas& c, const std::string& errores,
                               const std::string& fin) {
    // One of a thing is singular, none or many plural.
    auto de = [](int n, const std::string& una, const std::string& varias) {
        return std::to_string(n) + " " + (n == 1 ? una : varias);
    };
    // The message is converted to UTF-8 before the summary line, which is plain ASCII, is added.
    std::string texto = Utf8DeWindows1252(Concluido(corrida, c, errores)) + "\n";
    texto += de(c.visitadas, "entrada", "entradas") + ": " +
             (corrida == Corrida::Envio ? de(c.copiadas, "enviada", "enviadas")
                                        : de(c.copiadas, "recibida", "recibidas")) +
             ", " + de(c.fallidas, "fallida", "fallidas") + ", " +
             de(c.noSeleccionadas, "no seleccionada", "no seleccionadas") + "\n";
    // Each '\n', including those inside the message, is replaced by `fin`; e.g. with "\r\n" every
    // line ends in CR LF.
    if (fin != "\n") {
        std::string conFin;
        for (char ch : texto) conFin += ch == '\n' ? fin : std::string(1, ch);
        texto = conFin;
    }
    return texto;
}

}  // namespace velmora::prueba
