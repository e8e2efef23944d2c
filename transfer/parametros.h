// The values that the send run and the receive run both take: what the window's boxes say,
// or what the command line of an unattended run says in their place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/datos_acceso.h"
#include "foundation/detencion.h"
#include "foundation/tipo_documento.h"
#include "transfer/informe.h"

namespace velmora {

struct ParametrosCorrida {
    // The company boxes: the displayed text (empty when none is chosen) and the code. The
    // sender asks for both texts before it starts, the receiver for both codes.
    std::string textoCompaniaOrigen, companiaOrigen;
    std::string textoCompaniaDestino, companiaDestino;
    DatosAcceso acceso;
    bool reemplazar = true;  // "Reemplazar"; otherwise "Omitir (no recibir)"
    // "Todo lo no enviado" (sender), "Todo el envio" (receiver); otherwise the date range.
    bool todo = true;
    std::string desde, hasta;  // the date range as YYYY-MM-DD, when not `todo`
    std::string prefijo;       // "Prefijo a enviar:"
    std::vector<TipoDocumento> tipos;
    // The installation folder (server list, transfer template, logs) for this run; empty:
    // read from the settings at the start of the run.
    std::string instalacion;
    // How long a write waits for another user's lock before its entry fails (seconds).
    int esperaBloqueo = 30;
    // Looked at between entries; null: the run is never asked to stop.
    SolicitudDetencion* detencion = nullptr;
    // "Simular": the whole run as usual, every entry in its savepoint, then all of it rolled
    // back: nothing committed in the destination, no journal marks, no trail or error-log
    // lines; offline it works on a scratch copy of the template. The history records it as
    // a dry run.
    bool simular = false;
    // Where given, the run leaves here what each entry handed to its family came to (see
    // transfer/informe.h), in journal order.
    InformeCorrida* informe = nullptr;
    // Who started the run, for its history: "ventana" or "desatendido".
    std::string modo = "ventana";
    // The run writes its history (foundation/historial.h); off only to measure what the
    // history costs.
    bool historial = true;
    // An entry's work on the target goes as one statement where its family can (see
    // OpcionesCopia::porBloque); off: statement by statement, to compare the two ways.
    bool porBloques = true;
    // Besides, consecutive entries of one form go several in one statement (see
    // OpcionesCopia::porLotes): where the destination is reached through a server, always
    // (to compare the ways on any destination), or never.
    enum class Lotes { ConServidor, Siempre, Nunca };
    Lotes lotes = Lotes::ConServidor;
    // Where given, the run leaves here its id in the history as soon as it has one, for the
    // exit status that the unattended front end writes once it knows it.
    int64_t* corridaHistorial = nullptr;

    // Whether batches go to a destination at `ubicacion`.
    bool porLotes(const std::string& ubicacion) const;
};

}  // namespace velmora
