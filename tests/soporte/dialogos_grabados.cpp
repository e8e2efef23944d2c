/*
 * Records every dialog call in order through grabar, which also notifies `alLlamar`, answers
 * confirmations from a queue and then from a default, and answers the save dialog with
 * `archivoElegido`.
 */
#include "tests/soporte/dialogos_grabados.h"

#include "basedatos/texto.h"

namespace velmora {

void PrintTo(const Llamada& llamada, std::ostream* salida) {
    // Indexed by the enum's value, so these names must follow the order of Llamada::Tipo.
    static constexpr const char* kNombres[] = {"mensaje", "error", "confirmar", "pitido",
                                               "guardar"};
    *salida << kNombres[static_cast<int>(llamada.tipo)];
    if (llamada.tipo != Llamada::Tipo::kPitido) {
        *salida << "(\"" << Utf8DeWindows1252(llamada.texto) << "\")";
    }
}

void DialogosGrabados::grabar(Llamada llamada) {
    llamadas_.push_back(llamada);
    // The call is recorded before the hook runs, so the hook already finds it in `llamadas()`.
    if (alLlamar) alLlamar(llamada);
}

void DialogosGrabados::mensaje(const std::string& texto) {
    grabar(Mensaje(texto));
}

void DialogosGrabados::error(const std::string& texto) {
    grabar(Error(texto));
}

bool DialogosGrabados::confirmar(const std::string& texto) {
    grabar(Confirmacion(texto));
    // Queued answers are used first, one per confirmation; once the queue is empty, every
    // confirmation gets the default.
    if (respuestas_.empty()) return respuestaPorDefecto_;
    const bool respuesta = respuestas_.front();
    respuestas_.pop_front();
    return respuesta;
}

void DialogosGrabados::pitido() {
    grabar(Pitido());
}

std::string DialogosGrabados::archivoParaGuardar(const std::string& propuesto) {
    grabar(Guardar(propuesto));
    return archivoElegido;
}

void DialogosGrabados::responder(std::initializer_list<bool> respuestas) {
    respuestas_.insert(respuestas_.end(), respuestas);
}

std::vector<std::string> DialogosGrabados::mensajes() const {
    std::vector<std::string> textos;
    for (const Llamada& llamada : llamadas_) {
        if (llamada.tipo == Llamada::Tipo::kMensaje) textos.push_back(llamada.texto);
    }
    return textos;
}

}  // namespace velmora
