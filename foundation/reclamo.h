// A run's claim on what it works on, so that two runs of the same program never work on the
// same origin at once (a scheduled run while a person sends from the window, two
// workstations). The claim is a row updated, without waiting, by a connection of the run's
// own in a transaction kept open for the run's length and rolled back at its end: the
// database server holds it, on any workstation, and lets it go when the run ends or its
// process dies. Nothing is changed by it. The claiming connection names itself in a session
// variable, so that a later run can tell who holds the claim, and end a holder whose process
// died while the server still keeps its connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "basedatos/sesion.h"
#include "foundation/datos_acceso.h"
#include "foundation/dialogos.h"

namespace velmora {

class Reclamo {
  public:
    // Connects to `ubicacion` with the user and the scrambled password of DatosAcceso and runs
    // `sentencia`, an update of the claimed row, without waiting for another user's lock.
    // Failures other than a held row are raised.
    Reclamo(const std::string& ubicacion, const std::string& usuario,
            const std::string& claveCifrada, const Sql& sentencia);
    // Rolls the claim back and disconnects.
    ~Reclamo();
    Reclamo(const Reclamo&) = delete;
    Reclamo& operator=(const Reclamo&) = delete;

    // Another run holds the row: this one has claimed nothing.
    bool ocupado() const { return ocupado_; }

    // Who holds the claim that this one could not take, as the server's monitoring tables
    // show the connection that took it (only a user's own connections are shown to it, every
    // connection to SYSDBA).
    struct Titular {
        int64_t conexion = 0;  // MON$ATTACHMENT_ID
        std::string equipo;    // the workstation's name, as its client gave it
        int64_t proceso = 0;   // its process id there
        std::string programa;  // its program's path
        std::string desde;     // HH:MM, when it connected
    };
    std::optional<Titular> titular();
    // A holder on this workstation whose process is gone: its connection outlived it on the
    // server (a link that went silent keeps the server's side of it open). Ends that
    // connection, and with it the claim; true when it could.
    bool liberarAbandonado(const Titular& titular);

  private:
    Conexion conexion_{"Reclamo"};
    Firebird::ITransaction* transaccion_ = nullptr;
    bool ocupado_ = false;
    std::string nombre_;  // in the session variable: the claim's statement and its values
};

// The claimed row of a send: the origin company's row of the general database's company list
// (a reception claims the first journal row of its transfer file: diario::kReclamoArchivoEnvio).
Sql SentenciaReclamoCompania(const std::string& compania);

// The connections that a run of this workstation left on the server behind it when its
// process died while its link was silent: the server keeps them (and what their transactions
// hold: the locks of an uncommitted group) until it notices. Those of `conexion`'s database
// whose program (envio, recepcion) is gone are ended, where the user may (an administrator of
// the server or the database's owner); otherwise they are left to the server.
void TerminarCorridasMuertas(Conexion& conexion);

// This workstation's name, as the claims and the history give it.
std::string EsteEquipo();

// The claims of the two runs, taken right after the run's connections and before it writes
// anything: null when another run holds it, after saying so through `dialogos` (and in
// `motivo`, when given, for the run's history).
std::unique_ptr<Reclamo> ReclamarEnvio(const DatosAcceso& acceso, const std::string& companiaOrigen,
                                       Dialogos& dialogos, std::string* motivo = nullptr);
std::unique_ptr<Reclamo> ReclamarRecepcion(const DatosAcceso& acceso,
                                           const std::string& companiaOrigen, Dialogos& dialogos,
                                           std::string* motivo = nullptr);

}  // namespace velmora
