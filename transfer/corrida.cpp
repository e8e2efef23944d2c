/*
 * Checks a run's date range and decides which journal entries a run copies. An entry passes when
 * its type is marked in the type list and, for types below 100, when any given prefix matches its
 * code's prefix. The file also builds the text of a failed entry and chooses whether a run copies
 * in batches.
 */
#include "transfer/corrida.h"

#include <algorithm>

#include "basedatos/sql.h"
#include "basedatos/vigilancia.h"

namespace velmora {

const char kSinFechas[] =
    "Debe indicar las fechas Desde: y Hasta: del rango de fechas de registro.";
const char kFechasInvertidas[] = "La fecha Hasta: es anterior a la fecha Desde:.";
const char kSinCompanias[] =
    "Debe indicar las compa\xF1\xED"
    "as origen y destino.";

std::string RangoNoValido(bool completo, const std::string& desde, const std::string& hasta) {
    // With `completo` set the dates are not looked at, so empty or inverted dates pass.
    if (completo) return {};
    if (desde.empty() || hasta.empty()) return kSinFechas;
    // ISO dates compare as texts.
    if (hasta < desde) return kFechasInvertidas;
    return {};
}

const TipoDocumento* TipoSeleccionado(const EntradaAuditoria& e,
                                      const std::vector<TipoDocumento>& tipos) {
    auto tipo = std::find_if(tipos.begin(), tipos.end(),
                             [&](const TipoDocumento& t) { return t.codigo == e.tipo; });
    // A type that is found but unmarked gives null, like a missing one; with duplicate codes only
    // the first row counts.
    return tipo != tipos.end() && tipo->marcado ? &*tipo : nullptr;
}

bool FiltradaPorPrefijo(const EntradaAuditoria& e, const std::string& prefijo) {
    // Example: prefix "X", entry of type 5 whose code has prefix "Y": filtered out; the same entry
    // with type 150 is kept whatever its prefix.
    return !prefijo.empty() && prefijo != PartirCodigo(e.codigo).prefijo && e.tipo < 100;
}

std::function<bool(const EntradaAuditoria&)> Seleccionadas(const ParametrosCorrida& p) {
    // The type list and prefix are captured by value, so the predicate does not depend on `p`
    // outliving it.
    return [tipos = p.tipos, prefijo = p.prefijo](const EntradaAuditoria& e) {
        return TipoSeleccionado(e, tipos) && !FiltradaPorPrefijo(e, prefijo);
    };
}

std::string MensajeFallo(const EntradaAuditoria& e, const TipoDocumento& tipo) {
    std::string mensaje = "Error transmitiendo " + tipo.nombre + " ";
    // Only type 1 puts its `tico` between the name and the code.
    if (e.tipo == 1) mensaje += e.tico + " ";
    return mensaje + e.codigo;
}

bool ParametrosCorrida::porLotes(const std::string& ubicacion) const {
    switch (lotes) {
        case Lotes::Siempre:
            return true;
        case Lotes::Nunca:
            return false;
        case Lotes::ConServidor:
            break;
    }
    // ConServidor leaves the choice to whether the location is remote.
    return EsRemota(ubicacion);
}

}  // namespace velmora
