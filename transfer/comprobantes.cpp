// Accounting vouchers: found by voucher type, prefix and number; never annulled; a replace
// deletes the target's voucher and inserts it anew; vouchers dated before the target's lock
// date stay where they are.
#include <optional>
#include <string>
#include <vector>

#include "basedatos/sql.h"
#include "transfer/bloque.h"
#include "transfer/familias.h"
#include "transfer/pasos.h"

namespace velmora {

namespace {

// TICO_COD, PRCO_PREF and ENCO_NUMERO, each a text.
struct LlaveComprobante {
    std::string tipo, prefijo, numero;
};

// The statements of the voucher copy, composed from the catalog's names.
struct Sentencias {
    const DescriptorTipoDoc& t;

    const std::string& detalle() const { return t.detalles.front().tabla; }
    // `inicio` followed by the key's condition, with the key's values.
    Sql porLlave(std::string inicio, const LlaveComprobante& k) const {
        return {inicio + " WHERE TICO_COD = " + kTextoComparado + " AND " + t.columnaPrefijo +
                    " = " + kTextoComparado + " AND " + t.columnaNumero + " = " + kTextoComparado,
                {k.tipo, k.prefijo, k.numero}};
    }

    Sql idsDestino(const LlaveComprobante& k) const {
        return porLlave("SELECT " + t.columnaId + " FROM " + t.tablaEncabezado, k);
    }
    // "DELETE" on a delete entry, "delete" before a replace.
    Sql borrarDetalles(const char* verbo, int64_t id) const {
        return {std::string(verbo) + " FROM " + detalle() + " WHERE " + t.columnaId + " = ?", {id}};
    }
    Sql borrarPorLlave(const char* verbo, const LlaveComprobante& k) const {
        return porLlave(std::string(verbo) + " FROM " + t.tablaEncabezado, k);
    }
    Sql encabezadoOrigen(const std::string& id) const {
        return LecturaPorId(t.tablaEncabezado, t.columnaId, id);
    }
    Sql encabezadoDestino(const LlaveComprobante& k) const {
        return porLlave("SELECT * FROM " + t.tablaEncabezado, k);
    }
    std::string nuevoId() const { return "select * from " + t.vistaNuevoId; }
    Sql detallesDestino(int64_t id) const {
        return {"SELECT * FROM " + detalle() + " WHERE " + t.columnaId + " = ?", {id}};
    }
    Sql detallesOrigen(const std::string& id) const {
        return LecturaPorId(detalle(), t.columnaId, id);
    }
    Sql borrarEncabezado(int64_t id) const {
        return {"delete FROM " + t.tablaEncabezado + " WHERE " + t.columnaId + " = ?", {id}};
    }
};

// Position 8 counts the times the voucher was printed: a copy has never been printed.
constexpr int kPosicionImpreso = 8;
// The voucher date, compared as YYYY-MM-DD text with the lock date as stored.
constexpr int kPosicionFecha = 4;

// Every voucher of the key goes, duplicates included, each one's lines before the headers:
// lines left behind would join the next voucher that the new-id view gives the same id.
// The lines go by their voucher's id, which the detail table's key finds at once.
// True when some voucher went.
bool BorrarPorLlave(const Sentencias& s, const char* verbo, const LlaveComprobante& k,
                    ComponentesCopia& c) {
    const std::vector<int64_t> ids = BuscarIds(c.cIdfact, s.idsDestino(k));
    if (ids.empty()) return false;
    for (int64_t id : ids) Ejecutar(c.qCopiades, s.borrarDetalles(verbo, id));
    Ejecutar(c.qCopiades, s.borrarPorLlave(verbo, k));
    return true;
}

// The target's work of a voucher (the deletion of the key's vouchers on replace, the
// look-up, the new id, the header and its lines) as one EXECUTE BLOCK, every value a
// parameter declared with its column's type, bound beside the text. What the step-by-step
// copy decides on its way it leaves to it: no new id, or lines already under it, stop the
// block with nothing written. A replace's deletions come before the new id, which may depend
// on them (the view gives the next above the highest): they stand in an inner block that an
// arithmetic error (a division by zero of its own) leaves for its handler, and the server
// undoes an inner block's work when its handler takes an error. Offline (`idNuevo` false) a
// new voucher keeps the origin's id, as the step-by-step copy writes it into the transfer file,
// and the entry's journal row follows it in the statement (see `diario`).
class BloqueComprobante {
  public:
    BloqueComprobante(const Sentencias& s, const LlaveComprobante& k, bool idNuevo = true)
        : s_(s), idNuevo_(idNuevo) {
        tipo_ = p_.agregar(kTextoBloque, Valor(k.tipo), 0);
        prefijo_ = p_.agregar(kTextoBloque, Valor(k.prefijo), 0);
        numero_ = p_.agregar(kTextoBloque, Valor(k.numero), 0);
    }

    // The header as the copy writes it: plain values, never printed; false when the block
    // cannot take it.
    bool encabezado(const FilaLectura& fuente, const std::vector<Campo>& destino,
                    const std::string& columnaNuevoId) {
        if (destino.size() <= size_t(kPosicionImpreso) || destino[0].declaracion().empty())
            return false;
        declaracionId_ = destino[0].declaracion();
        columnaNuevoId_ = columnaNuevoId;
        if (!idNuevo_) {
            idCopiado_ = p_.columna(destino[0], fuente.valor(0));
            if (idCopiado_.empty()) return false;
        }
        std::string columnas = Identificador(destino[0].columna), valores = ":ID";
        for (size_t p = 1; p < destino.size(); ++p) {
            if (destino[p].columna.empty()) return false;
            const Valor v = int(p) == kPosicionImpreso ? Valor(0) : fuente.valor(int(p));
            const std::string marca = p_.columna(destino[p], v);
            if (marca.empty()) return false;
            columnas += ", " + Identificador(destino[p].columna);
            valores += ", " + marca;
        }
        insercion_ = "  INSERT INTO " + s_.t.tablaEncabezado + " (" + columnas + ") VALUES (" +
                     valores + ");\n";
        return true;
    }

    // The lines as the copy writes them, the header's id first; false when the block cannot
    // take them.
    bool detalle(Consulta& filas, const std::vector<Campo>& destino) {
        const std::string columnas = ColumnasInsercion(destino);
        if (columnas.empty()) return false;
        for (filas.primero(); !filas.fin(); filas.siguiente()) {
            const auto marcas = MarcasDetalle(p_, filas, destino);
            if (!marcas) return false;
            detalles_ += InsercionDetalle(destino, columnas, *marcas);
            if (++contextos_ > kContextosPorBloque) return false;
        }
        return true;
    }

    // The create or modify. Its row: the voucher's id and what the block did.
    Sql copia(bool reemplazar) const {
        const std::string parar = kPararBloque;
        std::string texto = inicio("ID " + declaracionId_ + ", ");
        if (reemplazar && idNuevo_) {
            // Stopping here undoes the deletions (see above).
            texto += "  BEGIN\n" + borrado("  ") + "    ID = NULL;\n    FOR SELECT " +
                     Identificador(columnaNuevoId_) + " FROM " + s_.t.vistaNuevoId +
                     " INTO :ID DO LEAVE;\n    IF (ID IS NULL OR EXISTS (SELECT 1 FROM " +
                     s_.detalle() + " WHERE " + s_.t.columnaId + " = :ID)) THEN V = 1 / 0;\n" +
                     "  WHEN GDSCODE arith_except DO\n    " + parar + "  END\n";
        } else {
            if (reemplazar)
                texto += borrado("");
            else
                texto += "  IF (EXISTS (SELECT 1 FROM " + s_.t.tablaEncabezado + " WHERE " +
                         llave() + ")) THEN\n  BEGIN\n    ACCION = " + Accion(kBloqueConservado) +
                         ";\n    " + parar + "  END\n";
            if (idNuevo_)
                texto += "  ID = NULL;\n  FOR SELECT " + Identificador(columnaNuevoId_) + " FROM " +
                         s_.t.vistaNuevoId + " INTO :ID DO LEAVE;\n  IF (ID IS NULL) THEN " +
                         parar + "  IF (EXISTS (SELECT 1 FROM " + s_.detalle() + " WHERE " +
                         s_.t.columnaId + " = :ID)) THEN " + parar;
            else
                texto += "  ID = " + idCopiado_ + ";\n";
        }
        texto += insercion_ + "  ACCION = IIF(N > 0, " + Accion(kBloqueReemplazado) + ", " +
                 Accion(kBloqueCreado) + ");\n" + detalles_ + diario_ + "  SUSPEND;\nEND";
        return {std::move(texto), p_.valores()};
    }

    // The delete: every voucher of the key, each one's lines before the headers.
    Sql borrar() const {
        return {inicio("") + borrado("") + "  ACCION = IIF(N > 0, " + Accion(kBloqueBorrado) +
                    ", " + Accion(kBloqueAusente) + ");\n  SUSPEND;\nEND",
                p_.valores()};
    }

    // Offline, the entry's journal row, inserted after the voucher: the statement is the
    // entry's only write. False when the block cannot take it.
    bool diario(SesionDestino& sesion, ConjuntoEditable& campos, const FilaLectura& fila) {
        diario_ = InsercionDiario(p_, sesion, campos, fila);
        ++contextos_;
        return !diario_.empty();
    }

    bool cabe() const { return p_.cabe() && contextos_ <= kContextosPorBloque; }

  private:
    static constexpr const char* kTextoBloque = "VARCHAR(1024) CHARACTER SET NONE";

    std::string llave() const {
        return "TICO_COD = " + tipo_ + " AND " + s_.t.columnaPrefijo + " = " + prefijo_ + " AND " +
               s_.t.columnaNumero + " = " + numero_;
    }
    std::string inicio(const std::string& id) const {
        return "EXECUTE BLOCK (" + p_.declaraciones().substr(2) + ")\nRETURNS (" + id +
               "ACCION SMALLINT)\nAS\nDECLARE VARIABLE N INTEGER = 0;\n" +
               "DECLARE VARIABLE V BIGINT;\nBEGIN\n  ACCION = " + Accion(kBloquePasoAPaso) + ";\n";
    }
    // Every voucher of the key goes, counted in N.
    std::string borrado(const std::string& sangria) const {
        const std::string m = "  " + sangria;
        return m + "FOR SELECT " + s_.t.columnaId + " FROM " + s_.t.tablaEncabezado + " WHERE " +
               llave() + " INTO :V DO\n" + m + "BEGIN\n" + m + "  N = N + 1;\n" + m +
               "  DELETE FROM " + s_.detalle() + " WHERE " + s_.t.columnaId + " = :V;\n" + m +
               "END\n" + m + "IF (N > 0) THEN DELETE FROM " + s_.t.tablaEncabezado + " WHERE " +
               llave() + ";\n";
    }

    const Sentencias& s_;
    bool idNuevo_;  // online: the new id from the family's view; offline the origin's
    ParametrosBloque p_;
    std::string tipo_, prefijo_, numero_, idCopiado_;
    std::string declaracionId_, columnaNuevoId_, insercion_, detalles_, diario_;
    int contextos_ = 8;  // the look-ups, the deletions, the new id's view, the header
};

// The delete of the key's vouchers as one statement; nothing when the server refused it (the
// step-by-step copy then gives today's message).
std::optional<bool> BorrarEnBloque(const Sentencias& s, const LlaveComprobante& k,
                                   const OpcionesCopia& opciones, ComponentesCopia& c) {
    SesionDestino* sesion = c.cDestino.sesion();
    if (!sesion) return std::nullopt;
    const BloqueComprobante bloque(s, k);
    if (!AnotarBloque(EjecutarBloque(*sesion, bloque.borrar(), BloqueEscribio), opciones.hecho))
        return std::nullopt;
    return false;
}

// The create or modify of the voucher whose header `c.qCopia` holds, as one statement.
// Nothing (the step-by-step copy goes on) when the voucher does not fit one, or the block
// stopped with nothing written to let the step-by-step copy decide, or the server refused it.
std::optional<bool> CopiarEnBloque(const Sentencias& s, const LlaveComprobante& k,
                                   const EntradaAuditoria& e, const OpcionesCopia& opciones,
                                   ComponentesCopia& c) {
    SesionDestino* sesion = c.cDestino.sesion();
    if (!sesion || (opciones.enLinea && s.t.vistaNuevoId.empty()) || s.t.detalles.size() != 1)
        return std::nullopt;
    BloqueComprobante bloque(s, k, opciones.enLinea);
    const auto encabezado =
        Emparejados(*sesion, c.qCopia, CamposDe(*sesion, c.cDestino, s.encabezadoDestino(k)));
    if (!encabezado) return std::nullopt;
    std::string columnaNuevoId;
    if (opciones.enLinea) {
        const std::vector<Campo>& vista = CamposDe(*sesion, c.cIdfact, s.nuevoId());
        if (vista.empty()) return std::nullopt;
        columnaNuevoId = vista[0].nombre;
    }
    if (!bloque.encabezado(c.qCopia, *encabezado, columnaNuevoId)) return std::nullopt;
    const std::vector<Campo>& lineas = CamposDe(*sesion, c.cDestino, s.detallesDestino(0));
    Abrir(c.qCopiadet, s.detallesOrigen(e.idDocumento), c.anticipada);
    const auto pares = Emparejados(*sesion, c.qCopiadet, lineas);
    const bool tomadas = pares && bloque.detalle(c.qCopiadet, *pares);
    c.qCopiadet.cerrar();
    if (!tomadas) return std::nullopt;
    if (opciones.filaDiario && !bloque.diario(*sesion, c.cDestino, *opciones.filaDiario))
        return std::nullopt;
    if (!bloque.cabe()) return std::nullopt;

    if (!AnotarBloque(EjecutarBloque(*sesion, bloque.copia(opciones.reemplazar), BloqueEscribio),
                      opciones.hecho))
        return std::nullopt;
    AnotarDiario(opciones);
    return false;
}

const char kSelFechaBloqueo[] =
    "select CONF_VALOR from CONFIGURACION where CONF_MODULO = 'CONTABILIDAD' and "
    "CONF_CATEGORIA = 'GENERAL' and CONF_PROPIEDAD = 'FECHA DE BLOQUEO'";

}  // namespace

std::string LeerFechaBloqueo(ConjuntoEditable& c) {
    c.cerrar();
    c.texto(kSelFechaBloqueo);
    c.abrir();
    std::string fecha = c.vacio() ? std::string() : c.valor(0).comoTexto();
    c.cerrar();
    return fecha;
}

bool AnteriorAlBloqueo(const FilaLectura& encabezado, const std::string& fechaBloqueo) {
    return encabezado.valor(kPosicionFecha).comoTexto() < fechaBloqueo;
}

bool CopiarComprobante(const DescriptorTipoDoc& tipo, const EntradaAuditoria& e,
                       const OpcionesCopia& opciones, ComponentesCopia& c) {
    const Sentencias s{tipo};
    if (e.operacion == "D") {
        const CodigoDocumento cod = PartirCodigo(e.codigo);
        const LlaveComprobante k{e.tico, cod.prefijo, cod.numero};
        if (opciones.porBloque && opciones.enLinea)
            if (const std::optional<bool> enBloque = BorrarEnBloque(s, k, opciones, c))
                return *enBloque;
        const bool borrado = !opciones.enLinea || BorrarPorLlave(s, "DELETE", k, c);
        if (borrado && opciones.hecho) opciones.hecho->accion = AccionEntrada::Borrado;
        return false;
    }

    Consulta& fuente = c.qCopia;
    Abrir(fuente, s.encabezadoOrigen(e.idDocumento), c.anticipada);
    if (fuente.vacia() || AnteriorAlBloqueo(fuente, opciones.fechaBloqueo)) {
        fuente.cerrar();
        return false;
    }

    // The key as the source voucher has it, not as the journal row wrote it.
    const LlaveComprobante k{fuente.valor(1).comoTexto(), fuente.valor(2).comoTexto(),
                             fuente.valor(3).comoTexto()};
    if (opciones.porBloque) {
        if (const std::optional<bool> enBloque = CopiarEnBloque(s, k, e, opciones, c)) {
            fuente.cerrar();
            return *enBloque;
        }
    }
    const bool reemplazado = opciones.reemplazar && BorrarPorLlave(s, "delete", k, c);

    bool fallo = false, encabezadoEscrito = false;
    int64_t idEncabezado = 0;
    ConjuntoEditable& destino = c.cDestino;
    Abrir(destino, s.encabezadoDestino(k));
    if (destino.vacio()) {
        destino.insertar();
        // Plain values: the voucher's amounts keep their own scale.
        CopiarValores(fuente, destino);
        destino.asignar(kPosicionImpreso, Valor(0));
        if (opciones.enLinea) {
            Valor nuevo;
            if (Buscar(c.cIdfact, s.nuevoId(), nuevo)) {
                ExigirDetallesLibres(tipo, nuevo.comoEntero(), c);
                destino.asignar(0, Valor(nuevo.comoEntero()));
            }
        }
        destino.publicar();
        fallo = destino.aplicar() != 0;
        if (!fallo) {
            idEncabezado = destino.valor(0).comoEntero();
            encabezadoEscrito = true;
            if (opciones.hecho) {
                opciones.hecho->idDestino = idEncabezado;
                opciones.hecho->accion =
                    reemplazado ? AccionEntrada::Reemplazado : AccionEntrada::Creado;
            }
        }
    } else if (opciones.hecho) {
        opciones.hecho->omitida = true;  // kept: a replace deleted it before
        opciones.hecho->accion = AccionEntrada::Conservado;
    }
    destino.cerrar();

    if (encabezadoEscrito) {
        Abrir(destino, s.detallesDestino(idEncabezado));
        Abrir(c.qCopiadet, s.detallesOrigen(e.idDocumento), c.anticipada);
        for (c.qCopiadet.primero(); !c.qCopiadet.fin() && !fallo; c.qCopiadet.siguiente()) {
            destino.insertar();
            CopiarCampos(c.qCopiadet, destino, 0);
            destino.asignar(0, Valor(idEncabezado));
            destino.publicar();
            fallo = destino.aplicar() != 0;
        }
        c.qCopiadet.cerrar();
        destino.cerrar();
        // A failed line fails the entry, which the run undoes whole: half a voucher never
        // stays, and the voucher it was to replace stays as it was.
    }
    fuente.cerrar();
    return fallo;
}

}  // namespace velmora
