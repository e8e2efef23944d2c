// The send run: replays the origin company's journal onto the destination company
// ("En línea") or into a fresh transfer file, marking every entry handled without failure
// as sent. It knows nothing of windows: it takes plain values, talks to the person through
// Dialogos and reports its progress through Progreso.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "basedatos/sesion.h"
#include "foundation/dialogos.h"
#include "foundation/progreso.h"
#include "transfer/conteo.h"
#include "transfer/parametros.h"

namespace velmora {

struct ParametrosEnvio : ParametrosCorrida {
    bool enLinea = false;  // "En línea"; otherwise "Fuera de línea (preparar archivo)"

    // What the installation's history knows, for the transfer file's seal; empty until it is
    // connected. This send's number for its origin and destination, written in the file's
    // first mark when given.
    std::optional<int64_t> secuencia{};
    // Whether a destination received the send of that id (the seal's id of an earlier
    // transfer file). Without an answer every earlier file counts as not received, and its
    // entries are taken back to unsent before the new file is laid over it.
    std::function<bool(const std::string& idEnvio)> archivoRecibido{};
};

// The sessions, queries and result sets of the sender, owned by its main window.
struct ComponentesEnvio {
    explicit ComponentesEnvio(Componente* propietario);

    // Releases both sessions as the end of the program does: what the origin's transactions
    // hold (the journal marks) is committed, and a failing commit is raised.
    void liberar() {
        dbCia.desconectar();
        dbEnvio.desconectar();
        dbSello.desconectar();
    }

    SesionOrigen dbCia{"DbCia"};
    Transaccion trcia{dbCia, "Trcia"};
    Transaccion trdet{dbCia, "Trdet"};
    Consulta qAuditor{trcia, "QAuditor"};
    Consulta qCopia{trcia, "QCopia"};
    Consulta qCopiadet{trdet, "QCopiadet"};
    // The journal marks, committed group by group in a transaction of their own.
    Transaccion trmarcas{dbCia, "Trmarcas"};
    Consulta qMarcas{trmarcas, "QMarcas"};

    SesionDestino dbEnvio{"DBEnvio"};
    ProveedorAplicacion pDestino, pIdfact, pBorrar;
    ConjuntoEditable cDestino, cIdfact, cBorrar;
    SentenciaDestino qcopiades{dbEnvio};

    // Offline, the transfer file again, for its seal (transfer/sello.h): an earlier file read
    // before it is replaced, then the marks of this send.
    SesionOrigen dbSello{"DbSello"};
    Transaccion trsello{dbSello, "Trsello"};
};

// `conteo.copiadas` are the entries copied and marked as sent; `conteo.visitadas` those that
// got their trail line.
struct ResultadoEnvio : ResultadoCorrida {
    bool sinPlantilla = false;  // the transfer template could not be copied: the program ends
};

// "Enviar". Errors outside an apply (a connection, a rejected statement) are not caught:
// they end the run and reach the caller, as the row errors' silent abort does.
ResultadoEnvio SpeedButton1Click(const ParametrosEnvio& p, ComponentesEnvio& c, Dialogos& dialogos,
                                 Progreso& progreso);

}  // namespace velmora
