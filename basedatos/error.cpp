/*
 * Sorts a database failure into kinds by looking at every ISC code in its status vector, not only
 * the first, so a code further down the chain can still decide the kind. Each predicate checks the
 * codes against its own fixed list. The refusal test also checks the operating system's error
 * number. The predicates are independent: a refused connection also passes esConexionPerdida, so
 * the caller decides which question to ask first.
 */
#include "basedatos/error.h"

#include <ibase.h>

#include <algorithm>
#include <cerrno>

namespace velmora {

// True when any code in the chain is one of the ten conversion, range, truncation or validation
// codes listed here. An empty chain gives false.
bool ErrorBaseDatos::esErrorDeDatos() const noexcept {
    static constexpr long kDeDatos[] = {
        isc_arith_except,         isc_convert_error,       isc_string_truncation,
        isc_numeric_out_of_range, isc_date_range_exceeded, isc_datetime_range_exceeded,
        isc_invalid_date_val,     isc_not_valid,           isc_not_valid_for_var,
        isc_not_valid_for,
    };
    return std::any_of(codigos_.begin(), codigos_.end(), [](long c) {
        return std::find(std::begin(kDeDatos), std::end(kDeDatos), c) != std::end(kDeDatos);
    });
}

// A lock that the bounded wait gave up on arrives as isc_lock_conflict or isc_lock_timeout, and
// both count here, like a deadlock.
bool ErrorBaseDatos::esBloqueo() const noexcept {
    static constexpr long kBloqueo[] = {isc_lock_conflict, isc_update_conflict, isc_deadlock,
                                        isc_lock_timeout};
    return std::any_of(codigos_.begin(), codigos_.end(), [](long c) {
        return std::find(std::begin(kBloqueo), std::end(kBloqueo), c) != std::end(kBloqueo);
    });
}

bool ErrorBaseDatos::esCancelacion() const noexcept {
    return std::find(codigos_.begin(), codigos_.end(), isc_cancelled) != codigos_.end();
}

// Both the generic network code and the connect failure must be present. A chain with
// isc_network_error but isc_net_read_err instead of isc_net_connect_err is not a refusal.
bool ErrorBaseDatos::esConexionRechazada() const noexcept {
    auto tiene = [this](long c) {
        return std::find(codigos_.begin(), codigos_.end(), c) != codigos_.end();
    };
    // The Firebird 3 client gives "Failed to establish a connection" without the system's
    // error for a refused connection; where it gives one, only a refusal counts (10061:
    // WSAECONNREFUSED, where the system's numbers are Windows'), not a time-out.
    return tiene(isc_network_error) && tiene(isc_net_connect_err) &&
           (errorSistema_ == 0 || errorSistema_ == ECONNREFUSED || errorSistema_ == 10061);
}

// Every refusal also passes this test, because isc_network_error and isc_net_connect_err are in
// both lists. A server or database shutdown counts as lost too.
bool ErrorBaseDatos::esConexionPerdida() const noexcept {
    static constexpr long kPerdida[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err,
        isc_shutdown,      isc_att_shutdown, isc_conn_lost,     isc_lost_db_connection};
    return std::any_of(codigos_.begin(), codigos_.end(), [](long c) {
        return std::find(std::begin(kPerdida), std::end(kPerdida), c) != std::end(kPerdida);
    });
}

}  // namespace velmora
