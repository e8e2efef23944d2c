// The receive run: replays the journal of a transfer file that the sender prepared onto the
// destination company, always under new ids and always carrying out annulments and
// deletions. The transfer file is only read. Like the send run it knows nothing of windows:
// it takes plain values, talks to the person through Dialogos and reports its progress
// through Progreso.
#pragma once

#include <optional>

#include "basedatos/sesion.h"
#include "foundation/dialogos.h"
#include "foundation/progreso.h"
#include "transfer/conteo.h"
#include "transfer/parametros.h"

namespace velmora {

// The origin's access values name the installation that holds the transfer file.
struct ParametrosRecepcion : ParametrosCorrida {
    ParametrosRecepcion() { reemplazar = false; }  // "Omitir (no recibir)" is the default

    // A sealed file meant for another destination company: empty, the person is asked (the
    // window); otherwise the answer given beforehand (unattended: --otra-compania).
    std::optional<bool> otraCompania{};
    // A sealed file that this installation's history shows received into this destination
    // already: the same, unattended --recibir-de-nuevo.
    std::optional<bool> recibirDeNuevo{};
};

// The sessions, queries and result sets of the receiver, owned by its main window.
struct ComponentesRecepcion {
    explicit ComponentesRecepcion(Componente* propietario);

    // Releases both sessions as the end of the program does: what the origin's transactions
    // hold (the journal marks) is committed, and a failing commit is raised.
    void liberar() {
        dbCia.desconectar();
        dbEnvio.desconectar();
    }

    SesionOrigen dbCia{"DbCia"};  // the transfer file
    Transaccion trcia{dbCia, "Trcia"};
    Consulta qAuditor{trcia, "QAuditor"};
    Consulta qCopia{trcia, "QCopia"};
    Consulta qCopiadet{trcia, "QCopiadet"};
    Consulta qSello{trcia, "QSello"};  // each entry's document against the file's seal

    SesionDestino dbEnvio{"DBEnvio"};  // the destination company
    ProveedorAplicacion pDestino, pIdfact;
    ConjuntoEditable cDestino, cIdfact;
    SentenciaDestino qCopiades{dbEnvio};
};

// `conteo.copiadas` are the entries that took effect in the destination.
using ResultadoRecepcion = ResultadoCorrida;

// "Enviar" of the receiver. Errors outside an apply (a connection, a transfer file that is
// not there, a rejected statement) are not caught: they end the run and reach the caller.
ResultadoRecepcion SpeedButton1Click(const ParametrosRecepcion& p, ComponentesRecepcion& c,
                                     Dialogos& dialogos, Progreso& progreso);

}  // namespace velmora
