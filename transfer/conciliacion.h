// The reconciliation ("Conciliación"): for the documents and master-data records that the
// origin's journal entries of a date range name, what the destination holds against what a
// send would have written there. Read-only: it never writes to either database.
//
// A document is looked up in the destination by its family's business key (prefix and number,
// plus voucher type or bank account; master data by its code or id) and its header and detail
// tables are compared column by column, paired as the copy pairs them (by name where the
// tables' orders differ). "Equal" follows the copy: the ids it hands out are not compared, the
// columns it sets (a detail's position 18 for invoices, a voucher's printed count) are
// compared with what it sets, exact numerics go through its four-decimal currency value, and
// references it rewrites are compared by the referenced document's key in the destination.
//
// The reads go by table and by group of documents, never a round trip per document.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "basedatos/sesion.h"
#include "basedatos/valor.h"
#include "foundation/datos_acceso.h"
#include "foundation/historial.h"

namespace velmora {

enum class ResultadoDocumento {
    Igual,
    Diferente,           // which columns, origin and destination values
    Falta,               // missing in the destination
    AnuladoSoloOrigen,   // annulled in the origin, not in the destination
    AnuladoSoloDestino,  // annulled in the destination, not in the origin
    BorradoSoloOrigen,   // gone from the origin, still in the destination
    Sobra,               // in the destination only: no origin document has its key (--extra)
    // A voucher dated before the destination's lock date, missing there: a send leaves it
    // out on purpose, so it is no difference.
    Bloqueado,
    // A table of the destination whose columns cannot be paired with the origin's as the copy
    // pairs them: each such column is named, and the rest of the document compared.
    TablasNoCoinciden,
};
inline constexpr int kResultadosDocumento = 9;

// What the texts call an outcome (Windows-1252): "igual", "diferente", "falta en el destino"...
const char* TextoResultado(ResultadoDocumento r);

// One column that differs. `fila` names a detail row by its item ("3"), empty for the header;
// a row on one side only has an empty `columna`. Values as text (Windows-1252), "(nulo)" for
// a null, "(no está)" for a row that a side lacks.
struct DiferenciaColumna {
    std::string tabla, fila, columna, origen, destino;
};

struct DocumentoConciliado {
    int tipo = 0;
    // The business key as the journal writes it: prefix + number; a voucher's type or a bank
    // document's account before it, with a blank; master data: its code or id.
    std::string codigo;
    ResultadoDocumento resultado = ResultadoDocumento::Igual;
    std::vector<DiferenciaColumna> diferencias;
};

// The totals of a type: the documents by outcome and, for those that differ, the sums of
// their exact numeric columns on each side ("TABLA.COLUMNA", currency values, four decimals).
struct TotalTipo {
    int tipo = 0;
    std::array<int, kResultadosDocumento> cuentas{};
    std::map<std::string, std::pair<Moneda, Moneda>> sumas;
    int cuenta(ResultadoDocumento r) const { return cuentas[size_t(r)]; }
};

struct OpcionesConciliacion {
    // The journal entries whose AUDI_FECHA lies from `desde` to `hasta` (YYYY-MM-DD, both
    // included); both empty: the whole journal.
    std::string desde, hasta;
    // The marked types; empty: every type of the catalog.
    std::vector<int> tipos;
    // Also the destination's documents of those types whose keys no origin document has.
    bool extra = false;
    // Vouchers dated before the destination's lock date are left out, as the sender leaves
    // them; the receiver takes every voucher, whatever its date.
    bool fechaBloqueo = true;
};

struct Conciliacion {
    std::vector<DocumentoConciliado> documentos;  // by type, then key
    std::vector<TotalTipo> totales;               // by type, only types with documents
    // The copy's message for each destination table that cannot be paired with the origin's,
    // once (Windows-1252).
    std::vector<std::string> avisos;
    bool todoIgual() const;
    // Every document equal, or left out by a send on purpose (Bloqueado).
    bool sinDiferencias() const;
};

// The closing line of a reconciliation (Windows-1252): all equal, all equal but the vouchers a
// send leaves out, or some not equal.
std::string Conclusion(const Conciliacion& c);

// The origin (a company database or a transfer file) and the destination, connected. The
// destination is read through its read-only read-committed transaction; the origin through
// a read-only snapshot of its own.
Conciliacion Conciliar(SesionOrigen& origen, SesionDestino& destino,
                       const OpcionesConciliacion& opciones);

// The same for a company pair as a run names it: connects the origin company (or, with
// `archivoEnvio`, the transfer file that waits in the origin company's folder) and the
// destination company with the access values (passwords scrambled), and closes both. The
// transfer file is the receiver's origin: its vouchers are taken whatever the lock date.
struct ParametrosConciliacion {
    DatosAcceso acceso;
    std::string companiaOrigen, companiaDestino;
    bool archivoEnvio = false;
    OpcionesConciliacion opciones;
};
Conciliacion Conciliar(const ParametrosConciliacion& p);

// The documents as a table of texts (Windows-1252) for the command line, a window and CSV
// (foundation/historial.h): one line per differing column, one per document otherwise;
// `todos` includes the equal documents. Columns: tipo, documento, resultado, tabla, fila,
// columna, origen, destino.
TablaHistorial TablaDocumentos(const Conciliacion& c, bool todos);
// The totals per type: counts by outcome (the annulled on either side in one column).
TablaHistorial TablaTotales(const Conciliacion& c);
// For the documents that differ, per type, each exact numeric column whose sums differ
// between the sides: tipo, columna, origen, destino.
TablaHistorial TablaSumas(const Conciliacion& c);

}  // namespace velmora
