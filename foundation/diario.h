// Every statement of the programs on the journal AUDITORIA, of an origin company or of a
// transfer file, in one place: what a run selects and counts, its marks, the row a transfer
// file takes, and a reception's claim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basedatos/sql.h"

namespace velmora::diario {

// The journal of a send: the unsent entries (`noEnviadas`), otherwise those from `desde` to
// `hasta` (YYYY-MM-DD, both included), in journal order.
Sql SeleccionEnvio(bool noEnviadas, const std::string& desde, const std::string& hasta);
// The journal of a reception: the whole transfer file (`todo`), otherwise the range.
Sql SeleccionRecepcion(bool todo, const std::string& desde, const std::string& hasta);
// The count of a selection's entries, for the progress, without its order.
Sql Conteo(const Sql& seleccion);

// The unsent entries, those that "Todo lo no enviado" would take, by type: the type, their
// count and their first and last day.
inline constexpr char kPendientesPorTipo[] =
    "select tido_cod, count(*), min(audi_fecha), max(audi_fecha) from auditoria "
    "where audi_envio = 'N' group by tido_cod order by tido_cod";

// The entries marked as sent, one list per statement.
Sql Marcar(const std::vector<int64_t>& ids);
// The entries taken back to unsent, one list per statement: those of an earlier transfer
// file that no destination is known to have received, so that the next file carries them.
Sql Desmarcar(const std::vector<int64_t>& ids);
// One entry's row, as last committed.
Sql Entrada(int64_t id);

// The journal ids of a transfer file: all of them, and the first, the last and the count.
inline constexpr char kIdsArchivo[] = "SELECT AUDI_ID FROM AUDITORIA ORDER BY AUDI_ID";
inline constexpr char kRangoArchivo[] =
    "SELECT MIN(AUDI_ID), MAX(AUDI_ID), COUNT(*) FROM AUDITORIA";

// The journal table, as a transfer file takes a visited entry's row.
inline constexpr char kTabla[] = "SELECT * FROM AUDITORIA";

// A reception's claim: the first journal row of the transfer file, updated to itself (a
// sender's claim on the same code is another row, in another database).
inline constexpr char kReclamoArchivoEnvio[] =
    "UPDATE AUDITORIA SET AUDI_ENVIO = AUDI_ENVIO WHERE AUDI_ID = "
    "(SELECT MIN(AUDI_ID) FROM AUDITORIA)";

}  // namespace velmora::diario
