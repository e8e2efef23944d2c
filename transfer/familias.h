// The families whose rules differ from the generic copy of a document.
#pragma once

#include <string>
#include <vector>

#include "transfer/copia.h"

namespace velmora {

// Accounting vouchers: three-column key, lock date, delete-and-insert replace.
bool CopiarComprobante(const DescriptorTipoDoc& tipo, const EntradaAuditoria& entrada,
                       const OpcionesCopia& opciones, ComponentesCopia& c);
// The target's accounting lock date, as stored (empty when it has none), read through `c`.
std::string LeerFechaBloqueo(ConjuntoEditable& c);
// Whether the voucher whose source header row is `encabezado` is dated before `fechaBloqueo`:
// the copy leaves it out, and its entry counts as sent.
bool AnteriorAlBloqueo(const FilaLectura& encabezado, const std::string& fechaBloqueo);

// Documents whose header, or whose first detail table, points at other documents by id:
// the references are rewritten to the target's ids.
bool CopiarConReferencias(const DescriptorTipoDoc& tipo, const EntradaAuditoria& entrada,
                          const OpcionesCopia& opciones, ComponentesCopia& c);

// Master data: upserted by key, whatever the replace flag.
bool CopiarMaestro(const DescriptorTipoDoc& tipo, const EntradaAuditoria& entrada,
                   const OpcionesCopia& opciones, ComponentesCopia& c);

// Where a type's rows point at other documents by id, as the copy rewrites them; a type without
// references has every field empty.
struct ReferenciasTipo {
    // The header: the reference id at `posicion` names a document of type `referido`, by the
    // code text at `posicionCodigo`, or (-1) by the referenced document's own key in the origin.
    int posicion = -1;
    int referido = 0;
    int posicionCodigo = -1;
    bool ceroSiFalta = false;  // not found: 0, otherwise the copied id stays
    // The first detail table: the types with a look-up (the positions below), and whether a
    // row whose document is not found gets 0.
    std::vector<int> referidosDetalle;
    bool detalleCeroSiFalta = false;
};
ReferenciasTipo ReferenciasDe(int codigo);

// The first detail table's reference: the referenced type, its id, its prefix and number.
inline constexpr int kPosTipoReferido = 2, kPosIdReferido = 3, kPosPrefijoReferido = 4,
                     kPosNumeroReferido = 5;

}  // namespace velmora
