// Documents that point at other documents by id. Ids are local to each database, so before
// such a row is posted the referenced document is named by its prefix and number, looked up
// in the target, and the target's id replaces the copied one. The copy itself is the
// generic one; the family describes each reference, and the copy writes it.
#include <optional>
#include <string>
#include <vector>

#include "basedatos/sql.h"
#include "transfer/familias.h"
#include "transfer/pasos.h"

namespace velmora {

namespace {

// A header reference: the id at `posicion` names a document of type `referido`.
struct ReferenciaEncabezado {
    int posicion = -1;
    int referido = 0;
    // The document is named by the code text (prefix + number) at this position; -1 when it
    // is named by the referenced document's own key, read from the origin.
    int posicionCodigo = -1;
    bool ceroSiFalta = false;         // not found: 0, otherwise the copied id stays
    bool reemplazoConserva = false;   // a replace keeps the target's reference
    bool reemplazoReescribe = false;  // a replace looks the reference up again
};

// The references of the first detail table: type at position 2, id at 3, prefix at 4,
// number at 5; only the listed types have a look-up.
struct ReferenciaDetalle {
    std::vector<int> referidos;
    bool ceroSiFalta = false;
};

struct Regla {
    int codigo;
    ReferenciaEncabezado encabezado;
    ReferenciaDetalle detalle;
};

const std::vector<int> kDocumentosCliente = {31, 33, 41, 42, 45};
const std::vector<int> kDocumentosProveedor = {21, 24, 51, 52, 55};

// Returns name their invoice by its code text and keep the target's reference on replace;
// advances name their receipt or disbursement through the origin and look it up again on
// replace (an origin id left in the target would point at an unrelated document).
// clang-format off
const std::vector<Regla> kReglas = {
    // code, {reference, referenced type, code text, 0 if missing, replace keeps, replace
    // looks up again}, {referenced types of the first detail table, 0 if missing}
    {24, {24, 21, 25, true, true, false}, {}},
    {33, {29, 31, 28, true, true, false}, {}},
    {45, {23, 61, -1, false, false, true}, {}},
    {55, {22, 62, -1, false, false, true}, {}},
    {43, {}, {kDocumentosCliente, false}},
    {53, {}, {kDocumentosProveedor, false}},
    {61, {}, {kDocumentosCliente, true}},
    {62, {}, {kDocumentosProveedor, false}},
};
// clang-format on

constexpr int kPosTipo = kPosTipoReferido, kPosId = kPosIdReferido,
              kPosPrefijo = kPosPrefijoReferido, kPosNumero = kPosNumeroReferido;

// The look-ups, composed from the referenced type's catalog entry.
struct Sentencias {
    static const DescriptorTipoDoc& tipo(int codigo) { return *BuscarTipoDoc(codigo); }

    // By the code text of a return's header.
    static Sql porCodigo(int referido, const CodigoDocumento& cod) {
        const DescriptorTipoDoc& t = tipo(referido);
        return {"select " + Minusculas(t.columnaId) + " from " + Minusculas(t.tablaEncabezado) +
                    " where pref_pre = " + kTextoComparado + " AND " + t.columnaNumero + " = " +
                    kTextoComparado,
                {cod.prefijo, cod.numero}};
    }
    // By prefix and number, as detail rows and advances name their documents.
    static Sql porPrefijoNumero(int referido, const std::string& prefijo,
                                const std::string& numero) {
        const DescriptorTipoDoc& t = tipo(referido);
        return {"select " + Minusculas(t.columnaId) + " from " + Minusculas(t.tablaEncabezado) +
                    " where pref_pre = " + kTextoComparado + " and " + Minusculas(t.columnaNumero) +
                    " = " + kTextoComparado,
                {prefijo, numero}};
    }
    // The key of the referenced document in the origin.
    static Sql llaveEnOrigen(int referido, const std::string& id) {
        const DescriptorTipoDoc& t = tipo(referido);
        return {"select pref_pre, " + Minusculas(t.columnaNumero) + " from " +
                    Minusculas(t.tablaEncabezado) + " where " + Minusculas(t.columnaId) + " = ?",
                {ValorLlano(id)}};
    }
};

// A reference to a document whose entry failed earlier in the run fails the entry, found in
// the target or not: what stands there, if anything, is not the document that the origin
// names, and a reference written now would stay wrong once the document goes again.
std::string Fallido(const DocumentosFallidos* fallidos, int referido, const std::string& prefijo,
                    const std::string& numero) {
    const std::string codigo = prefijo + numero;
    return fallidos && fallidos->contiene(referido, codigo) ? codigo : std::string();
}

// Offline the header's reference travels as the origin has it (the receiver rewrites it); only
// a document that failed in the run is looked for.
std::optional<ReferenciaFila> PorCodigo(const ReferenciaEncabezado& r, const FilaLectura& fuente,
                                        const OpcionesCopia& o) {
    if (fuente.valor(r.posicion).comoEntero() == 0) return std::nullopt;
    const CodigoDocumento cod = PartirCodigo(fuente.valor(r.posicionCodigo).comoTexto());
    ReferenciaFila ref;
    ref.posicion = r.posicion;
    ref.fallido = Fallido(o.fallidos, r.referido, cod.prefijo, cod.numero);
    if (o.enLinea) ref.busqueda = Sentencias::porCodigo(r.referido, cod);
    ref.siFalta = r.ceroSiFalta ? ReferenciaFila::SiFalta::Cero : ReferenciaFila::SiFalta::Copiada;
    return ref;
}

// The source header is the current row of qCopia; the origin key is read through
// qCopiadet, which the generic copy uses only later, for the details.
std::optional<ReferenciaFila> PorOrigen(const ReferenciaEncabezado& r, ComponentesCopia& c,
                                        const OpcionesCopia& o) {
    const Valor& idOrigen = c.qCopia.valor(r.posicion);
    if (idOrigen.esNulo()) return std::nullopt;  // points at nothing: nothing to look up
    if (!o.enLinea && !(o.fallidos && o.fallidos->hayDelTipo(r.referido))) return std::nullopt;
    Consulta& q = c.qCopiadet;
    Abrir(q, Sentencias::llaveEnOrigen(r.referido, idOrigen.comoTexto()));
    const bool hay = !q.vacia();
    const std::string prefijo = hay ? q.valor(0).comoTexto() : std::string();
    const std::string numero = hay ? q.valor(1).comoTexto() : std::string();
    q.cerrar();
    if (!hay) return std::nullopt;
    ReferenciaFila ref;
    ref.posicion = r.posicion;
    ref.fallido = Fallido(o.fallidos, r.referido, prefijo, numero);
    if (o.enLinea) ref.busqueda = Sentencias::porPrefijoNumero(r.referido, prefijo, numero);
    ref.siFalta = r.ceroSiFalta ? ReferenciaFila::SiFalta::Cero : ReferenciaFila::SiFalta::Copiada;
    return ref;
}

// In both modes: offline the look-up finds what the transfer file holds.
std::optional<ReferenciaFila> Detalle(const ReferenciaDetalle& r, bool ceroSiFalta,
                                      const FilaLectura& fila, const DocumentosFallidos* fallidos) {
    const int referido = int(fila.valor(kPosTipo).comoEntero());
    bool listado = false;
    for (int t : r.referidos) listado = listado || t == referido;
    // A type without a look-up of its own keeps the copied reference.
    if (!listado) return std::nullopt;
    const std::string prefijo = fila.valor(kPosPrefijo).comoTexto();
    const std::string numero = fila.valor(kPosNumero).comoTexto();
    ReferenciaFila ref;
    ref.posicion = kPosId;
    ref.fallido = Fallido(fallidos, referido, prefijo, numero);
    ref.busqueda = Sentencias::porPrefijoNumero(referido, prefijo, numero);
    ref.siFalta =
        ceroSiFalta ? ReferenciaFila::SiFalta::CeroSinId : ReferenciaFila::SiFalta::Copiada;
    return ref;
}

}  // namespace

ReferenciasTipo ReferenciasDe(int codigo) {
    ReferenciasTipo r;
    for (const Regla& regla : kReglas) {
        if (regla.codigo != codigo) continue;
        r.posicion = regla.encabezado.posicion;
        r.referido = regla.encabezado.referido;
        r.posicionCodigo = regla.encabezado.posicionCodigo;
        r.ceroSiFalta = regla.encabezado.ceroSiFalta;
        r.referidosDetalle = regla.detalle.referidos;
        r.detalleCeroSiFalta = regla.detalle.ceroSiFalta;
    }
    return r;
}

bool CopiarConReferencias(const DescriptorTipoDoc& tipo, const EntradaAuditoria& e,
                          const OpcionesCopia& opciones, ComponentesCopia& c) {
    const Regla* regla = nullptr;
    for (const Regla& r : kReglas)
        if (r.codigo == tipo.codigo) regla = &r;
    if (!regla) return CopiarDocumento(tipo, e, opciones, c);

    AjustesDocumento ajustes;
    const ReferenciaEncabezado& enc = regla->encabezado;
    if (enc.posicion >= 0) {
        // Offline the reference travels as the origin has it, and the receiver rewrites it;
        // it is only checked against the run's failed documents.
        ajustes.referenciaEncabezado = [&](ComponentesCopia& cc) {
            return enc.posicionCodigo >= 0 ? PorCodigo(enc, cc.qCopia, opciones)
                                           : PorOrigen(enc, cc, opciones);
        };
        ajustes.buscarAlReemplazar = enc.reemplazoReescribe;
        if (enc.reemplazoConserva) ajustes.conservarAlReemplazar.push_back(enc.posicion);
    }
    if (!regla->detalle.referidos.empty()) {
        // The receiver keeps a cash receipt's copied reference where nothing is found.
        const bool ceroSiFalta = regla->detalle.ceroSiFalta && opciones.reciboSinReferenciaEnCero;
        ajustes.referenciaDetalle = [&, ceroSiFalta](const FilaLectura& fila) {
            return Detalle(regla->detalle, ceroSiFalta, fila, opciones.fallidos);
        };
    }
    return CopiarDocumento(tipo, e, opciones, c, ajustes);
}

}  // namespace velmora
