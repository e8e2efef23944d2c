/*
 * Opens and closes the history row of a run. The constructor creates a Historial only when the run
 * asks for history and an installation is given, and starts the row with program, mode, user,
 * machine, servers, companies and the options text. terminar and fallar end the row with the run's
 * counts and write its id to the caller's variable. Every method does nothing when no Historial
 * was created.
 */
#include "transfer/historial_corrida.h"

#include <algorithm>

#include "foundation/reclamo.h"
#include "foundation/ubicaciones.h"

namespace velmora {

std::string TextoOpciones(const ParametrosCorrida& p, const std::string& propias) {
    std::string texto = propias.empty() ? std::string() : propias + ", ";
    texto += p.reemplazar ? "reemplazar" : "omitir";
    texto += p.todo ? ", todo" : ", desde " + p.desde + " hasta " + p.hasta;
    if (!p.prefijo.empty()) texto += ", prefijo " + p.prefijo;
    const bool todos = std::all_of(p.tipos.begin(), p.tipos.end(),
                                   [](const TipoDocumento& t) { return t.marcado; });
    // Types are listed only when one is unmarked; none marked gives "ninguno", and an empty list
    // counts as all marked.
    if (!todos) {
        std::string tipos;
        for (const TipoDocumento& t : p.tipos)
            if (t.marcado) tipos += (tipos.empty() ? "" : ",") + std::to_string(t.codigo);
        texto += ", tipos " + (tipos.empty() ? std::string("ninguno") : tipos);
    }
    texto += ", espera de bloqueo " + std::to_string(p.esperaBloqueo) + " s";
    return texto;
}

HistorialDeCorrida::HistorialDeCorrida(const ParametrosCorrida& p, const std::string& instalacion,
                                       BitacorasCorrida& bitacoras, const std::string& programa,
                                       const std::string& opcionesPropias) {
    if (!p.historial || instalacion.empty()) return;
    historial_ = std::make_unique<Historial>(
        instalacion, [&bitacoras](const std::string& aviso) { bitacoras.avisar(aviso); },
        DiasHistorialConfigurados());
    CorridaHistorial c;
    c.programa = programa;
    c.modo = p.modo;
    c.simulacro = p.simular;
    c.opciones = TextoOpciones(p, opcionesPropias);
    c.usuario = p.acceso.usuarioOrigen;
    c.equipo = EsteEquipo();
    c.servidorOrigen = p.acceso.servidorOrigen;
    c.companiaOrigen = p.companiaOrigen;
    c.servidorDestino = p.acceso.servidorDestino;
    c.companiaDestino = p.companiaDestino;
    historial_->empezar(std::move(c));
    // The caller's id variable is kept and written only when the run ends.
    corridaHistorial_ = p.corridaHistorial;
}

void HistorialDeCorrida::terminar(ConteoRecorrido& conteo) {
    if (!historial_) return;
    FinCorrida fin = FinCorrida::Terminada;
    std::string motivo;
    // Order of precedence: lost connection, then user stop, then stop on a failed entry; otherwise
    // Terminada with an empty reason.
    if (!conteo.conexionPerdida.empty()) {
        fin = FinCorrida::Error;
        motivo = conteo.conexionPerdida;
    } else if (conteo.interrumpido) {
        fin = FinCorrida::Detenida;
        motivo = "detenido por el usuario";
    } else if (conteo.detenido) {
        fin = FinCorrida::Detenida;
        motivo = "detenido al fallar una entrada";
    }
    historial_->terminar(fin, motivo, conteo.visitadas, conteo.copiadas, conteo.fallidas,
                         conteo.noSeleccionadas, conteo.omitidas);
    // A history that could not be written is reported through the counts.
    conteo.historialIncompleto = historial_->fallido();
    if (corridaHistorial_) *corridaHistorial_ = historial_->id();
}

void HistorialDeCorrida::fallar(const std::string& motivo, const ConteoRecorrido& conteo) noexcept {
    if (!historial_) return;
    // Unlike terminar, this leaves `historialIncompleto` untouched, since `conteo` is const here.
    historial_->terminar(FinCorrida::Error, motivo, conteo.visitadas, conteo.copiadas,
                         conteo.fallidas, conteo.noSeleccionadas, conteo.omitidas);
    if (corridaHistorial_) *corridaHistorial_ = historial_->id();
}

}  // namespace velmora
