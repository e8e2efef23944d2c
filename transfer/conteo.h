// What a run tells of itself, the same for the sender and the receiver, in the window and
// without it: the journal loop fills the counts, the run adds what the loop cannot know.
#pragma once

#include <string>

namespace velmora {

struct ConteoRecorrido {
    int visitadas = 0;
    // Took effect (and, sending, were marked); the texts call them "Enviadas", "Recibidas".
    int copiadas = 0;
    int fallidas = 0;
    int noSeleccionadas = 0;    // their type not marked, or left out by the prefix
    int omitidas = 0;           // of the copied ones, existing documents kept by "Omitir"
    bool detenido = false;      // "&No" to "Continuar?"
    bool interrumpido = false;  // a stop request
    // A connection lost while in use ended the run: what is said of it (TextoConexionPerdida).
    std::string conexionPerdida;
    // A line of ENVIO.TXT or ERRORES.TXT could not be written (said once through the dialogs).
    bool bitacoraIncompleta = false;
    // The run's history could not be written whole (said once through the dialogs too).
    bool historialIncompleto = false;
};

struct ResultadoCorrida {
    bool iniciado = false;  // the journal was read
    ConteoRecorrido conteo;
};

}  // namespace velmora
