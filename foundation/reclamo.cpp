#include "foundation/reclamo.h"

#include <firebird/Interface.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "basedatos/fb_api.h"
#include "basedatos/sentencia.h"
#include "basedatos/sesion_interna.h"
#include "basedatos/sql.h"
#include "foundation/diario.h"
#include "foundation/inicio_sesion.h"
#include "foundation/ubicaciones.h"

namespace velmora {

namespace {

// Read committed, so that a claim only meets a run still holding its row, not one that
// has ended since; no wait, so that a held row is known at once.
const unsigned char kTpbReclamo[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_nowait};

// The connection gone, the claim went with it.
void Deshacer(Firebird::ITransaction*& transaccion, Conexion& conexion) noexcept {
    interna::TerminarSinFallar(transaccion, false, &conexion.vigilada());
}

const char kEnvioEnCurso[] =
    "Ya hay un env\xEDo en curso desde la compa\xF1\xED"
    "a ";
const char kRecepcionEnCurso[] =
    "Ya hay una recepci\xF3n en curso del archivo de env\xEDo de la compa\xF1\xED"
    "a ";

const char kVariableReclamo[] = "VELMORA_RECLAMO";

// What a claim names itself by in its session variable: its statement's text and values, one a
// line.
std::string NombreDelReclamo(const Sql& sentencia) {
    std::string nombre = sentencia.texto;
    for (const Valor& v : sentencia.valores) nombre += "\n" + v.comoTexto();
    return nombre;
}

// Whether the holder is a process of this workstation that is gone.
bool Abandonado(const Reclamo::Titular& t);

std::string NombreDeTitular(const Reclamo::Titular& t) {
    return " (equipo " + t.equipo + ", proceso " + std::to_string(t.proceso) + ", desde " +
           t.desde +
           (Abandonado(t)
                ? "; ese proceso ya termin\xF3 y el servidor a\xFAn conserva su conexi\xF3n"
                : "") +
           ")";
}

// `mensaje` ends with the company's code; the holder, when known, is named after it.
std::unique_ptr<Reclamo> Reclamar(const std::string& ubicacion, const DatosAcceso& acceso,
                                  const Sql& sentencia, const std::string& mensaje,
                                  Dialogos& dialogos, std::string* motivo) {
    auto reclamo =
        std::make_unique<Reclamo>(ubicacion, acceso.usuarioOrigen, acceso.claveOrigen, sentencia);
    if (!reclamo->ocupado()) return reclamo;
    std::optional<Reclamo::Titular> titular = reclamo->titular();
    // The server lets the row go once it has ended the holder's connection.
    for (int intento = 0; titular && intento < 50 && reclamo->liberarAbandonado(*titular);
         ++intento) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reclamo = std::make_unique<Reclamo>(ubicacion, acceso.usuarioOrigen, acceso.claveOrigen,
                                            sentencia);
        if (!reclamo->ocupado()) return reclamo;
        titular = reclamo->titular();
    }
    const std::string texto = mensaje + (titular ? NombreDeTitular(*titular) : std::string()) + ".";
    dialogos.mensaje(texto);
    if (motivo) *motivo = texto;
    return nullptr;
}

// Whether process `pid` of this workstation is still the program `programa`: a process id
// may have been given to another program since.
bool ProcesoVivo(int64_t pid, const std::string& programa) {
    if (pid <= 0 || (kill(pid_t(pid), 0) != 0 && errno != EPERM)) return false;
    char ruta[4096];
    const std::string enlace = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t largo = readlink(enlace.c_str(), ruta, sizeof ruta - 1);
    if (largo <= 0 || programa.empty()) return true;  // cannot tell: counts as alive
    auto nombre = [](const std::string& r) { return r.substr(r.find_last_of("/\\") + 1); };
    return nombre(std::string(ruta, size_t(largo))) == nombre(programa);
}

bool Abandonado(const Reclamo::Titular& t) {
    return !t.equipo.empty() && t.equipo == EsteEquipo() && !ProcesoVivo(t.proceso, t.programa);
}

// Ends another connection to the database of `conexion`: its transactions are rolled back and
// what they hold is let go. False when the server refuses: only an administrator of the server
// or the database's owner may end another connection, the user's own included.
bool TerminarConexion(Conexion& conexion, int64_t id) {
    Firebird::ITransaction* t = conexion.iniciarTransaccion(kTpbReclamo, sizeof kTpbReclamo);
    try {
        conexion
            .prepararLigada(t, {"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id}})
            .ejecutar(t);
        fb::Estado st(&conexion.vigilada());
        t->commit(&st);
        return true;
    } catch (const ErrorConexionPerdida&) {
        Deshacer(t, conexion);
        throw;
    } catch (const ErrorBaseDatos&) {
        Deshacer(t, conexion);
        return false;
    }
}

// A connection as the monitoring tables show it: MON$ATTACHMENT_ID, MON$REMOTE_HOST,
// MON$REMOTE_PID, MON$REMOTE_PROCESS, in that order.
Reclamo::Titular LeerTitular(const std::vector<Valor>& v) {
    Reclamo::Titular h;
    h.conexion = v[0].comoEntero();
    h.equipo = v[1].esNulo() ? std::string() : v[1].comoTexto();
    h.proceso = v[2].esNulo() ? 0 : v[2].comoEntero();
    h.programa = v[3].esNulo() ? std::string() : v[3].comoTexto();
    return h;
}

}  // namespace

Reclamo::Reclamo(const std::string& ubicacion, const std::string& usuario,
                 const std::string& claveCifrada, const Sql& sentencia)
    : nombre_(NombreDelReclamo(sentencia)) {
    ConectarConClave(conexion_, ubicacion, usuario, claveCifrada);
    transaccion_ = conexion_.iniciarTransaccion(kTpbReclamo, sizeof kTpbReclamo);
    try {
        conexion_.prepararLigada(transaccion_, sentencia).ejecutar(transaccion_);
    } catch (const ErrorBaseDatos& error) {
        Deshacer(transaccion_, conexion_);
        if (!error.esBloqueo()) throw;
        ocupado_ = true;
        return;
    }
    conexion_
        .prepararLigada(transaccion_, {std::string("SELECT RDB$SET_CONTEXT('USER_SESSION', '") +
                                           kVariableReclamo + "', ?) FROM RDB$DATABASE",
                                       {nombre_}})
        .ejecutar(transaccion_);
}

std::optional<Reclamo::Titular> Reclamo::titular() {
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency};
    Firebird::ITransaction* t = conexion_.iniciarTransaccion(tpb, sizeof tpb);
    std::optional<Titular> r;
    try {
        Sentencia& s = conexion_.prepararLigada(
            t, {std::string("SELECT A.MON$ATTACHMENT_ID, A.MON$REMOTE_HOST, A.MON$REMOTE_PID, "
                            "A.MON$REMOTE_PROCESS, A.MON$TIMESTAMP FROM MON$CONTEXT_VARIABLES V "
                            "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = V.MON$ATTACHMENT_ID "
                            "WHERE V.MON$VARIABLE_NAME = '") +
                    kVariableReclamo + "' AND V.MON$VARIABLE_VALUE = ?",
                {nombre_}});
        s.recorrer(conexion_.atachado(), t, [&](const std::vector<Valor>& v) {
            if (r) return;
            Titular h = LeerTitular(v);
            const std::string cuando = v[4].comoTexto();  // YYYY-MM-DD HH:MM:SS...
            h.desde = cuando.size() >= 16 ? cuando.substr(11, 5) : cuando;
            r = h;
        });
    } catch (const ErrorBaseDatos&) {
        Deshacer(t, conexion_);
        return std::nullopt;  // the monitoring tables are not open to this user
    }
    Deshacer(t, conexion_);
    return r;
}

void TerminarCorridasMuertas(Conexion& conexion) {
    // An embedded engine's connections end with their process.
    if (!conexion.vigilada().remota()) return;
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency};
    Firebird::ITransaction* t = conexion.iniciarTransaccion(tpb, sizeof tpb);
    std::vector<Reclamo::Titular> muertas;
    try {
        Sentencia& s = conexion.prepararLigada(
            t, {"SELECT MON$ATTACHMENT_ID, MON$REMOTE_HOST, MON$REMOTE_PID, MON$REMOTE_PROCESS "
                "FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                "MON$REMOTE_HOST = ?",
                {EsteEquipo()}});
        s.recorrer(conexion.atachado(), t, [&](const std::vector<Valor>& v) {
            const Reclamo::Titular h = LeerTitular(v);
            const std::string nombre = h.programa.substr(h.programa.find_last_of("/\\") + 1);
            if ((nombre == "envio" || nombre == "recepcion") && Abandonado(h)) muertas.push_back(h);
        });
    } catch (const ErrorConexionPerdida&) {
        throw;
    } catch (const ErrorBaseDatos&) {
        // the monitoring tables are not open to this user
    }
    Deshacer(t, conexion);
    for (const Reclamo::Titular& h : muertas)
        if (!TerminarConexion(conexion, h.conexion)) return;  // not this user's to end
}

bool Reclamo::liberarAbandonado(const Titular& titular) {
    return Abandonado(titular) && TerminarConexion(conexion_, titular.conexion);
}

Reclamo::~Reclamo() {
    Deshacer(transaccion_, conexion_);
}

Sql SentenciaReclamoCompania(const std::string& compania) {
    return {
        std::string("UPDATE COMPANIA SET COMP_COD = COMP_COD WHERE COMP_COD = ") + kTextoComparado,
        {compania}};
}

std::unique_ptr<Reclamo> ReclamarEnvio(const DatosAcceso& acceso, const std::string& companiaOrigen,
                                       Dialogos& dialogos, std::string* motivo) {
    return Reclamar(UbicacionGeneral(acceso.servidorOrigen), acceso,
                    SentenciaReclamoCompania(companiaOrigen), kEnvioEnCurso + companiaOrigen,
                    dialogos, motivo);
}

std::unique_ptr<Reclamo> ReclamarRecepcion(const DatosAcceso& acceso,
                                           const std::string& companiaOrigen, Dialogos& dialogos,
                                           std::string* motivo) {
    return Reclamar(UbicacionEnvio(acceso.servidorOrigen, companiaOrigen), acceso,
                    diario::kReclamoArchivoEnvio, kRecepcionEnCurso + companiaOrigen, dialogos,
                    motivo);
}

std::string EsteEquipo() {
    char nombre[256] = {};
    gethostname(nombre, sizeof nombre - 1);
    return nombre;
}

}  // namespace velmora
