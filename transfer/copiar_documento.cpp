// The generic copy of a document made of a header and detail tables.
#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

#include "basedatos/sql.h"
#include "transfer/bloque.h"
#include "transfer/copia.h"
#include "transfer/pasos.h"

namespace velmora {

namespace {

// What finds a document in the target: its prefix and number, and for bank documents the
// account, each as it goes into a statement.
struct LlaveDocumento {
    Valor cuenta;
    std::string prefijo, numero;

    // As the journal row writes it: all an annul or a delete has.
    static LlaveDocumento DeEntrada(const DescriptorTipoDoc& t, const EntradaAuditoria& e) {
        const CodigoDocumento cod = PartirCodigo(e.codigo);
        return {t.llave == Llave::Banco ? ValorLlano(e.tico) : Valor(), cod.prefijo, cod.numero};
    }
    // As the source document has it: a create or modify finds the copy of that very document,
    // whatever code the journal row carries.
    static LlaveDocumento DeFuente(const DescriptorTipoDoc& t, const FilaLectura& fuente) {
        return {
            t.llave == Llave::Banco ? ValorLlano(fuente.valor("CUBA_COD").comoTexto()) : Valor(),
            fuente.valor(t.columnaPrefijo).comoTexto(), fuente.valor(t.columnaNumero).comoTexto()};
    }
};

// The statements of the generic copy, composed from the catalog's names.
struct Sentencias {
    const DescriptorTipoDoc& t;

    // The highest id of the header table: the new-id view gives the next.
    std::string mayorId() const {
        return "select coalesce(max(" + Minusculas(t.columnaId) + "), 0) from " +
               Minusculas(t.tablaEncabezado);
    }
    // The ids above `id` that hold rows of a detail table, with their counts.
    Sql filasSobre(const TablaDetalle& d, int64_t id) const {
        const std::string columna = Minusculas(d.columnaId);
        return {"select " + columna + ", count(*) from " + Minusculas(d.tabla) + " where " +
                    columna + " > ? group by " + columna,
                {id}};
    }

    // `inicio` followed by the key's condition, with the key's values.
    Sql porLlave(std::string inicio, const LlaveDocumento& k) const {
        std::vector<Valor> valores;
        inicio += " WHERE ";
        if (t.llave == Llave::Banco) {
            inicio += "CUBA_COD = ? AND ";
            valores.push_back(k.cuenta);
        }
        inicio += t.columnaPrefijo + " = " + kTextoComparado + " AND " + t.columnaNumero + " = " +
                  kTextoComparado;
        valores.emplace_back(k.prefijo);
        valores.emplace_back(k.numero);
        return {std::move(inicio), std::move(valores)};
    }

    Sql encabezadoOrigen(const std::string& id) const {
        return LecturaPorId(t.tablaEncabezado, t.columnaId, id);
    }
    Sql encabezadoDestino(const LlaveDocumento& k) const {
        return porLlave("SELECT * FROM " + t.tablaEncabezado, k);
    }
    std::string nuevoId() const { return "select * from " + t.vistaNuevoId; }
    Sql borrarDetalles(const TablaDetalle& d, int64_t id) const {
        return {"delete from " + Minusculas(d.tabla) + " where " + Minusculas(d.columnaId) + " = ?",
                {id}};
    }
    Sql idsPorLlave(const LlaveDocumento& k) const {
        return porLlave("SELECT " + t.columnaId + " FROM " + t.tablaEncabezado, k);
    }
    Sql detallesOrigen(const TablaDetalle& d, const std::string& id) const {
        return LecturaPorId(d.tabla, d.columnaId, id);
    }
    Sql detallesDestino(const TablaDetalle& d, int64_t id) const {
        return {"SELECT * FROM " + d.tabla + " WHERE " + d.columnaId + " = ?", {id}};
    }
    Sql borrarEncabezado(int64_t id) const {
        return {"DELETE FROM " + t.tablaEncabezado + " WHERE " + t.columnaId + " = ?", {id}};
    }
    // The receiver's annul and delete, by the key, in upper case.
    Sql anularPorLlave(const LlaveDocumento& k) const {
        return porLlave("UPDATE " + t.tablaEncabezado + " SET " + t.columnaAnulado + " = 'S'", k);
    }
    Sql borrarPorLlave(const LlaveDocumento& k) const {
        return porLlave("DELETE FROM " + t.tablaEncabezado, k);
    }
};

// The rows of a detail table that stand above the highest id of its header table when first
// looked at: rows of no header of the target, by id.
struct FilasSinEncabezado {
    bool leidas = false;
    std::unordered_map<int64_t, int64_t> porId;
};

// Writes a reference of the row being edited as its family describes it: a document whose
// entry failed in the run fails this one; the found id, or what stays where none is found.
void Reescribir(const ReferenciaFila& r, ConjuntoEditable& fila, ConjuntoEditable& cidfact) {
    if (!r.fallido.empty()) throw ErrorDependencia(r.fallido);
    if (r.busqueda.texto.empty()) return;
    Valor id;
    const bool hay = Buscar(cidfact, r.busqueda, id);
    if (hay && !(r.siFalta == ReferenciaFila::SiFalta::CeroSinId && id.comoTexto().empty()))
        fila.asignar(r.posicion, id);
    else if (r.siFalta != ReferenciaFila::SiFalta::Copiada)
        fila.asignar(r.posicion, Valor(0));
}

// Removes the document's rows of every detail table, in catalog order.
void BorrarDetalles(const Sentencias& s, SentenciaDestino& qcopiades, int64_t id) {
    for (const TablaDetalle& d : s.t.detalles) Ejecutar(qcopiades, s.borrarDetalles(d, id));
}

// Before the headers of a key go, the rows of every one of them go, duplicates included:
// none is left for the next document that the new-id view gives the same id. Each header's
// rows go by its id, which the detail table's key finds at once (a subquery on the key
// would make the server read the whole detail table).
void BorrarDetallesPorLlave(const Sentencias& s, const LlaveDocumento& k, ComponentesCopia& c) {
    if (s.t.detalles.empty()) return;
    for (int64_t id : BuscarIds(c.cIdfact, s.idsPorLlave(k))) BorrarDetalles(s, c.qCopiades, id);
}

// The sender, online: every header of the key is looked up and deleted through one apply,
// after its rows.
bool Borrar(const Sentencias& s, const LlaveDocumento& k, ComponentesCopia& c,
            HechoEntrada* hecho) {
    Abrir(c.cDestino, s.encabezadoDestino(k));
    if (c.cDestino.vacio()) return false;
    if (hecho) hecho->accion = AccionEntrada::Borrado;
    for (c.cDestino.primero(); !c.cDestino.fin(); c.cDestino.siguiente())
        BorrarDetalles(s, c.qCopiades, c.cDestino.valor(s.t.columnaId).comoEntero());
    while (!c.cDestino.vacio()) {
        c.cDestino.primero();
        c.cDestino.borrar();
    }
    return c.cDestino.aplicar() != 0;
}

bool Anular(const Sentencias& s, const LlaveDocumento& k, ComponentesCopia& c,
            HechoEntrada* hecho) {
    Abrir(c.cDestino, s.encabezadoDestino(k));
    if (c.cDestino.vacio()) return false;
    if (hecho) hecho->accion = AccionEntrada::Anulado;
    c.cDestino.editar();
    c.cDestino.asignar(s.t.columnaAnulado, Valor("S"));
    c.cDestino.publicar();
    return c.cDestino.aplicar() != 0;
}

// The receiver: statements on the key, whether or not the document is there; what the
// destination refuses ends the run rather than failing the entry.
void BorrarPorSentencia(const Sentencias& s, const LlaveDocumento& k, ComponentesCopia& c) {
    BorrarDetallesPorLlave(s, k, c);
    Ejecutar(c.cDestino, s.borrarPorLlave(k));
}

void AnularPorSentencia(const Sentencias& s, const LlaveDocumento& k, ComponentesCopia& c) {
    Ejecutar(c.cDestino, s.anularPorLlave(k));
}

// The target's work of a create or modify (a look-up by the document's key, the new id, the
// header inserted or replaced, the rows of every detail table, and the look-ups of the
// references to other documents that its family describes) as one EXECUTE BLOCK, every value
// a parameter declared with its column's type, bound beside the text. What the step-by-step
// copy decides on its way it leaves to it: a key held by more than one header, no new id, or
// rows already under the new id stop the block before its first write, and a document that
// names one whose entry failed in the run does not go as a block (the step-by-step copy
// fails it where it would write that reference). Offline (`idNuevo` false) a new document
// keeps the origin's id, as the step-by-step copy writes it into the transfer file.
class BloqueDocumento {
  public:
    // The key first, as the look-up step by step compares it: a bank document's account in
    // the type of its plain value (see ValorLlano), prefix and number as texts.
    BloqueDocumento(const Sentencias& s, const LlaveDocumento& k, bool reemplazar, bool idNuevo)
        : s_(s), reemplazar_(reemplazar), idNuevo_(idNuevo) {
        if (s_.t.llave == Llave::Banco)
            cuenta_ = p_.agregar(k.cuenta.clase() == Valor::Clase::Entero
                                     ? "BIGINT"
                                     : "VARCHAR(1024) CHARACTER SET NONE",
                                 k.cuenta, 0);
        prefijo_ = p_.agregar("VARCHAR(1024) CHARACTER SET NONE", Valor(k.prefijo), 0);
        numero_ = p_.agregar("VARCHAR(1024) CHARACTER SET NONE", Valor(k.numero), 0);
    }

    // The header as the copy writes it, with its reference to another document if any (a
    // replace looks it up again when `buscarAlReemplazar`) and the positions that a replace
    // leaves as the target has them; false when the block cannot take it.
    bool encabezado(const FilaLectura& fuente, const std::vector<Campo>& destino,
                    const std::string& columnaNuevoId, const std::optional<ReferenciaFila>& ref,
                    bool buscarAlReemplazar, const std::vector<int>& conservar) {
        if (destino.empty() || destino[0].declaracion().empty()) return false;
        declaracionId_ = destino[0].declaracion();
        columnaNuevoId_ = columnaNuevoId;
        if (!idNuevo_) {
            idCopiado_ = p_.columna(destino[0], ValorCopiado(destino[0], fuente.valor(0)));
            if (idCopiado_.empty()) return false;
        }
        std::string columnas = Identificador(destino[0].columna), valores = ":ID";
        for (size_t p = 1; p < destino.size(); ++p) {
            if (destino[p].columna.empty()) return false;
            const std::string marca =
                p_.columna(destino[p], ValorCopiado(destino[p], fuente.valor(int(p))));
            if (marca.empty()) return false;
            std::string escrita = marca;  // what the insert writes
            const bool esReferencia = ref && ref->posicion == int(p);
            if (esReferencia) {
                busquedaEncabezado_ = referencia(*ref, destino[p], marca);
                if (busquedaEncabezado_.empty()) return false;
                escrita = ":R" + std::to_string(referencias_);
            }
            columnas += ", " + Identificador(destino[p].columna);
            valores += ", " + escrita;
            if (std::find(conservar.begin(), conservar.end(), int(p)) != conservar.end()) continue;
            const bool buscada = esReferencia && buscarAlReemplazar;
            if (buscada) busquedaAlReemplazar_ = busquedaEncabezado_;
            asignaciones_ += std::string(asignaciones_.empty() ? "" : ", ") +
                             Identificador(destino[p].columna) + " = " +
                             (buscada ? escrita : marca);
        }
        if (ref && busquedaEncabezado_.empty()) return false;  // at no position of the target
        insercion_ = "INSERT INTO " + s_.t.tablaEncabezado + " (" + columnas + ") VALUES (" +
                     valores + ");\n";
        return true;
    }

    // The rows of a detail table as the copy writes them, the header's id first and the
    // position set to 0 (invoices) at 0, each row's reference to another document as
    // `referencia` describes it (none: the table has none); false when the block cannot take
    // them.
    bool detalle(Consulta& filas, const std::vector<Campo>& destino, int posicionEnCero,
                 const std::function<std::optional<ReferenciaFila>(const FilaLectura&)>& ref) {
        const std::string columnas = ColumnasInsercion(destino);
        if (columnas.empty()) return false;
        for (filas.primero(); !filas.fin(); filas.siguiente()) {
            const std::optional<ReferenciaFila> r = ref ? ref(filas) : std::nullopt;
            auto marcas = MarcasDetalle(p_, filas, destino, posicionEnCero);
            if (!marcas) return false;
            std::string busqueda;
            if (r) {
                // At no position of the target: the step-by-step copy says so.
                if (r->posicion < 1 || size_t(r->posicion) >= destino.size()) return false;
                std::string& marca = (*marcas)[size_t(r->posicion) - 1];
                busqueda = referencia(*r, destino[size_t(r->posicion)], marca);
                if (busqueda.empty()) return false;
                marca = ":R" + std::to_string(referencias_);
            }
            detalles_ += busqueda + InsercionDetalle(destino, columnas, *marcas);
            if (++contextos_ > kContextosPorBloque) return false;
        }
        return true;
    }

    // The statement and its values. The block hands back one row, the document's id and what
    // it did; where it leaves the decision to the step-by-step copy it stops before its first
    // write.
    Sql sentencia() const { return {bloque(cuerpo()), p_.valores()}; }

    // The same as a piece of a batch (see SentenciaLote).
    PiezaBloque pieza() {
        PiezaBloque pieza;
        pieza.cuerpo = cuerpo();
        pieza.forma = bloque(pieza.cuerpo);
        pieza.tipos = p_.tipos();
        pieza.variables = variables_;
        pieza.declaracionId = declaracionId_;
        pieza.largo = p_.largo();
        pieza.contextos = contextos_;
        pieza.valores = p_.tomarValores();
        return pieza;
    }

    // Offline, the entry's journal row, inserted after the document: the statement is the
    // entry's only write. False when the block cannot take it.
    bool diario(SesionDestino& sesion, ConjuntoEditable& campos, const FilaLectura& fila) {
        diario_ = InsercionDiario(p_, sesion, campos, fila);
        ++contextos_;
        return !diario_.empty();
    }

    bool cabe() const { return p_.cabe() && contextos_ <= kContextosPorBloque; }
    bool idNuevo() const { return idNuevo_; }

  private:
    std::string bloque(const std::string& cuerpo) const {
        return "EXECUTE BLOCK (" + p_.declaraciones().substr(2) + ")\nRETURNS (ID " +
               declaracionId_ + ", ACCION SMALLINT)\nAS\n" +
               "DECLARE VARIABLE N INTEGER = 0;\nDECLARE VARIABLE K CHAR(8) " +
               "CHARACTER SET OCTETS;\n" + variables_ + "BEGIN\n" + cuerpo + "  SUSPEND;\nEND";
    }

    // The work, up to the row's SUSPEND.
    std::string cuerpo() const {
        const std::string parar = kPararBloque;
        std::string texto = "  ACCION = " + Accion(kBloquePasoAPaso) + ";\n";
        texto += "  FOR SELECT " + s_.t.columnaId + ", RDB$DB_KEY FROM " + s_.t.tablaEncabezado +
                 " WHERE " + (cuenta_.empty() ? "" : "CUBA_COD = " + cuenta_ + " AND ") +
                 s_.t.columnaPrefijo + " = " + prefijo_ + " AND " + s_.t.columnaNumero + " = " +
                 numero_ + " INTO :ID, :K DO N = N + 1;\n";
        texto += "  IF (N > 1) THEN " + parar;
        texto += "  IF (N = 0) THEN\n  BEGIN\n";
        if (idNuevo_) {
            texto += "    ID = NULL;\n    FOR SELECT " + Identificador(columnaNuevoId_) + " FROM " +
                     s_.t.vistaNuevoId + " INTO :ID DO LEAVE;\n    IF (ID IS NULL) THEN " + parar;
            for (const TablaDetalle& d : s_.t.detalles)
                texto += "    IF (EXISTS (SELECT 1 FROM " + d.tabla + " WHERE " + d.columnaId +
                         " = :ID)) THEN " + parar;
        } else {
            texto += "    ID = " + idCopiado_ + ";\n";
        }
        texto += busquedaEncabezado_ + "    " + insercion_ +
                 "    ACCION = " + Accion(kBloqueCreado) + ";\n  END\n";
        texto += "  ELSE\n  BEGIN\n";
        if (reemplazar_) {
            for (const TablaDetalle& d : s_.t.detalles)
                texto += "    DELETE FROM " + d.tabla + " WHERE " + d.columnaId + " = :ID;\n";
            texto += busquedaAlReemplazar_;
            if (!asignaciones_.empty())
                texto += "    UPDATE " + s_.t.tablaEncabezado + " SET " + asignaciones_ +
                         " WHERE RDB$DB_KEY = :K;\n";
            texto += "    ACCION = " + Accion(kBloqueReemplazado) + ";\n  END\n";
        } else {
            texto += "    ACCION = " + Accion(kBloqueConservado) + ";\n    " + parar + "  END\n";
        }
        return texto + detalles_ + diario_;
    }

    // The PSQL that gives a new variable Rn, of `columna`'s type, the reference's value as the
    // step-by-step copy writes it (see Reescribir): the first row of its look-up, or where none
    // is found the copied value (`copiada`, a mark) or 0. Empty when the block cannot take it:
    // the reference names a failed document, whose message the step-by-step copy gives.
    std::string referencia(const ReferenciaFila& r, const Campo& columna,
                           const std::string& copiada) {
        const std::string declaracion = columna.declaracion();
        if (!r.fallido.empty() || declaracion.empty()) return {};
        const std::string variable = "R" + std::to_string(++referencias_);
        variables_ += "DECLARE VARIABLE " + variable + " " + declaracion + ";\n";
        if (r.busqueda.texto.empty()) return "    " + variable + " = " + copiada + ";\n";
        const bool cero = r.siFalta != ReferenciaFila::SiFalta::Copiada;
        std::string texto = "    " + variable + " = " + (cero ? std::string("0") : copiada) + ";\n";
        const std::string busqueda = p_.consulta(r.busqueda);
        if (busqueda.empty()) return {};
        ++contextos_;
        texto += "    FOR " + busqueda + " INTO :" + variable + " DO LEAVE;\n";
        if (r.siFalta == ReferenciaFila::SiFalta::CeroSinId)
            texto += "    IF (" + variable + " IS NULL) THEN " + variable + " = 0;\n";
        return texto;
    }

    const Sentencias& s_;
    bool reemplazar_;
    bool idNuevo_;  // online: the new id from the family's view; offline the origin's
    ParametrosBloque p_;
    std::string cuenta_, prefijo_, numero_, idCopiado_;
    std::string declaracionId_, columnaNuevoId_, insercion_, asignaciones_, detalles_, diario_;
    // The variables of the references, and the header's look-up on insert and on replace.
    std::string variables_, busquedaEncabezado_, busquedaAlReemplazar_;
    int referencias_ = 0;
    int contextos_ = 8;  // the look-up, the new id's view, the header
};

// The block of the create or modify of the document whose header `c.qCopia` holds; false when
// the document does not fit one, and the step-by-step copy does its work.
bool Componer(BloqueDocumento& bloque, const LlaveDocumento& k, const Sentencias& s,
              const EntradaAuditoria& e, ComponentesCopia& c, const AjustesDocumento& ajustes,
              const FilaLectura* filaDiario) {
    SesionDestino* sesion = c.cDestino.sesion();
    if (!sesion || (s.t.llave != Llave::Prefijo && s.t.llave != Llave::Banco) ||
        (bloque.idNuevo() && s.t.vistaNuevoId.empty()))
        return false;
    const auto encabezado =
        Emparejados(*sesion, c.qCopia, CamposDe(*sesion, c.cDestino, s.encabezadoDestino(k)));
    if (!encabezado) return false;
    std::string columnaNuevoId;
    if (bloque.idNuevo()) {
        const std::vector<Campo>& vista = CamposDe(*sesion, c.cIdfact, s.nuevoId());
        if (vista.empty()) return false;
        columnaNuevoId = vista[0].nombre;
    }
    // The header's reference, which the block writes on insert, and on replace where its
    // family looks it up again. An origin read that fails here is left to the step-by-step
    // copy, which reads it only where it writes the reference.
    std::optional<ReferenciaFila> referencia;
    if (ajustes.referenciaEncabezado) {
        try {
            referencia = ajustes.referenciaEncabezado(c);
        } catch (const ErrorLecturaOrigen&) {
            return false;
        }
    }
    if (!bloque.encabezado(c.qCopia, *encabezado, columnaNuevoId, referencia,
                           ajustes.buscarAlReemplazar, ajustes.conservarAlReemplazar))
        return false;
    for (size_t n = 0; n < s.t.detalles.size(); ++n) {
        const TablaDetalle& d = s.t.detalles[n];
        const std::vector<Campo>& destino = CamposDe(*sesion, c.cDestino, s.detallesDestino(d, 0));
        Abrir(c.qCopiadet, s.detallesOrigen(d, e.idDocumento), c.anticipada);
        const auto pares = Emparejados(*sesion, c.qCopiadet, destino);
        const bool tomadas = pares && bloque.detalle(c.qCopiadet, *pares, s.t.posicionEnCero,
                                                     n == 0 ? ajustes.referenciaDetalle : nullptr);
        c.qCopiadet.cerrar();
        if (!tomadas) return false;
    }
    if (filaDiario && !bloque.diario(*sesion, c.cDestino, *filaDiario)) return false;
    return bloque.cabe();
}

// The create or modify of the document whose header `c.qCopia` holds, as one statement.
// Nothing (the step-by-step copy goes on) when the document does not fit one, or the block
// stopped before writing to let the step-by-step copy decide, or the server refused it (the
// statement left nothing): the step-by-step copy then gives today's message and question.
// Another user's lock, a stop and a lost connection leave as they would from the apply.
std::optional<bool> CopiarEnBloque(const Sentencias& s, const EntradaAuditoria& e,
                                   const OpcionesCopia& opciones, ComponentesCopia& c,
                                   const AjustesDocumento& ajustes) {
    const LlaveDocumento k = LlaveDocumento::DeFuente(s.t, c.qCopia);
    BloqueDocumento bloque(s, k, opciones.reemplazar, opciones.enLinea);
    if (!Componer(bloque, k, s, e, c, ajustes, opciones.filaDiario)) return std::nullopt;
    if (!AnotarBloque(EjecutarBloque(*c.cDestino.sesion(), bloque.sentencia(), BloqueEscribio),
                      opciones.hecho))
        return std::nullopt;
    AnotarDiario(opciones);
    return false;
}

}  // namespace

void ExigirDetallesLibres(const DescriptorTipoDoc& tipo, int64_t id, ComponentesCopia& c) {
    SesionDestino* sesion = c.cIdfact.sesion();
    if (!sesion || tipo.detalles.empty()) return;
    const Sentencias s{tipo};
    std::string ocupadas;
    for (const TablaDetalle& d : tipo.detalles) {
        auto& filas = sesion->recuerdo<FilasSinEncabezado>("sin encabezado " +
                                                           tipo.tablaEncabezado + " " + d.tabla);
        if (!filas.leidas) {
            Valor mayor;
            Buscar(c.cIdfact, s.mayorId(), mayor);
            Abrir(c.cIdfact, s.filasSobre(d, mayor.comoEntero()));
            for (c.cIdfact.primero(); !c.cIdfact.fin(); c.cIdfact.siguiente())
                filas.porId[c.cIdfact.valor(0).comoEntero()] = c.cIdfact.valor(1).comoEntero();
            c.cIdfact.cerrar();
            filas.leidas = true;
        }
        auto it = filas.porId.find(id);
        if (it == filas.porId.end()) continue;
        ocupadas += std::string(ocupadas.empty() ? "" : " ") + "La tabla " + d.tabla +
                    " ya tiene " + std::to_string(it->second) +
                    (it->second == 1 ? " fila" : " filas") + " sin encabezado con el id " +
                    std::to_string(id) + ".";
    }
    if (!ocupadas.empty()) throw ErrorEntrada(ocupadas);
}

std::optional<PiezaBloque> PiezaDocumento(const DescriptorTipoDoc& tipo, const EntradaAuditoria& e,
                                          const OpcionesCopia& opciones, ComponentesCopia& c) {
    if (e.operacion == "D" || e.operacion == "A") return std::nullopt;
    const Sentencias s{tipo};
    try {
        Abrir(c.qCopia, s.encabezadoOrigen(e.idDocumento), c.anticipada);
        std::optional<PiezaBloque> pieza;
        if (!c.qCopia.vacia()) {
            const LlaveDocumento k = LlaveDocumento::DeFuente(s.t, c.qCopia);
            BloqueDocumento bloque(s, k, opciones.reemplazar, opciones.enLinea);
            if (Componer(bloque, k, s, e, c, {}, nullptr)) pieza = bloque.pieza();
        }
        c.qCopia.cerrar();
        return pieza;
    } catch (...) {
        c.qCopia.cerrar();
        c.qCopiadet.cerrar();
        throw;
    }
}

bool CopiarDocumento(const DescriptorTipoDoc& tipo, const EntradaAuditoria& e,
                     const OpcionesCopia& opciones, ComponentesCopia& c,
                     const AjustesDocumento& ajustes) {
    const Sentencias s{tipo};
    if (e.operacion == "D" || e.operacion == "A") {
        // Offline the journal row travels and the receiver carries the operation out.
        // The receiver's statements on the key do not tell whether the document was there.
        if (!opciones.enLinea || opciones.anularYBorrarPorSentencia) {
            if (opciones.hecho)
                opciones.hecho->accion =
                    e.operacion == "D" ? AccionEntrada::Borrado : AccionEntrada::Anulado;
        }
        if (!opciones.enLinea) return false;
        const LlaveDocumento k = LlaveDocumento::DeEntrada(tipo, e);
        if (opciones.anularYBorrarPorSentencia) {
            if (e.operacion == "D")
                BorrarPorSentencia(s, k, c);
            else
                AnularPorSentencia(s, k, c);
            return false;
        }
        return e.operacion == "D" ? Borrar(s, k, c, opciones.hecho)
                                  : Anular(s, k, c, opciones.hecho);
    }

    bool fallo = false, encabezadoEscrito = false;
    int64_t idEncabezado = 0;
    Abrir(c.qCopia, s.encabezadoOrigen(e.idDocumento), c.anticipada);
    if (c.qCopia.vacia()) {
        c.qCopia.cerrar();
        return false;
    }

    if (opciones.porBloque) {
        if (const std::optional<bool> enBloque = CopiarEnBloque(s, e, opciones, c, ajustes)) {
            c.qCopia.cerrar();
            return *enBloque;
        }
    }

    ConjuntoEditable& destino = c.cDestino;
    Abrir(destino, s.encabezadoDestino(LlaveDocumento::DeFuente(tipo, c.qCopia)));
    if (destino.vacio()) {
        destino.insertar();
        CopiarCampos(c.qCopia, destino, 0);
        if (opciones.enLinea) {
            Valor nuevo;
            if (Buscar(c.cIdfact, s.nuevoId(), nuevo)) {
                ExigirDetallesLibres(tipo, nuevo.comoEntero(), c);
                destino.asignar(0, Valor(nuevo.comoEntero()));
            }
        }
        if (ajustes.referenciaEncabezado)
            if (const auto r = ajustes.referenciaEncabezado(c)) Reescribir(*r, destino, c.cIdfact);
        destino.publicar();
        fallo = destino.aplicar() != 0;
        if (!fallo) {
            idEncabezado = destino.valor(0).comoEntero();
            encabezadoEscrito = true;
            if (opciones.hecho) opciones.hecho->accion = AccionEntrada::Creado;
        }
    } else if (!opciones.reemplazar) {
        if (opciones.hecho) {
            opciones.hecho->omitida = true;
            opciones.hecho->accion = AccionEntrada::Conservado;
        }
    } else {
        // Positions from here on are the source's, whatever the target's order of columns.
        destino.ordenarComo(c.qCopia);
        BorrarDetalles(s, c.qCopiades, destino.valor(0).comoEntero());
        idEncabezado = destino.valor(0).comoEntero();
        destino.editar();
        std::vector<Valor> conservados;
        for (int p : ajustes.conservarAlReemplazar) conservados.push_back(destino.valor(p));
        CopiarCampos(c.qCopia, destino, 1);
        for (size_t n = 0; n < conservados.size(); ++n)
            destino.asignar(ajustes.conservarAlReemplazar[n], conservados[n]);
        if (ajustes.referenciaEncabezado && ajustes.buscarAlReemplazar)
            if (const auto r = ajustes.referenciaEncabezado(c)) Reescribir(*r, destino, c.cIdfact);
        destino.publicar();
        fallo = destino.aplicar() != 0;
        encabezadoEscrito = !fallo;
        if (encabezadoEscrito && opciones.hecho)
            opciones.hecho->accion = AccionEntrada::Reemplazado;
    }
    destino.cerrar();

    if (encabezadoEscrito && opciones.hecho) opciones.hecho->idDestino = idEncabezado;
    if (encabezadoEscrito) {
        for (size_t n = 0; n < tipo.detalles.size() && !fallo; ++n) {
            const TablaDetalle& d = tipo.detalles[n];
            Abrir(c.qCopiadet, s.detallesOrigen(d, e.idDocumento), c.anticipada);
            Abrir(destino, s.detallesDestino(d, idEncabezado));
            for (c.qCopiadet.primero(); !c.qCopiadet.fin() && !fallo; c.qCopiadet.siguiente()) {
                destino.insertar();
                CopiarCampos(c.qCopiadet, destino, 0);
                destino.asignar(0, Valor(idEncabezado));
                if (tipo.posicionEnCero >= 0) destino.asignar(tipo.posicionEnCero, Valor(0));
                if (n == 0 && ajustes.referenciaDetalle)
                    if (const auto r = ajustes.referenciaDetalle(c.qCopiadet))
                        Reescribir(*r, destino, c.cIdfact);
                destino.publicar();
                fallo = destino.aplicar() != 0;
            }
            c.qCopiadet.cerrar();
            destino.cerrar();
        }
        // A failed row fails the entry, which the run undoes whole: the rows before it go
        // with their header, and a document being replaced stays as it was.
    }
    c.qCopia.cerrar();
    return fallo;
}

void DocumentosFallidos::anotar(const EntradaAuditoria& entrada, bool fallo) {
    if (fallo)
        documentos_.insert({entrada.tipo, entrada.codigo});
    else if (!documentos_.empty())
        documentos_.erase({entrada.tipo, entrada.codigo});
}

EntradaAuditoria EntradaAuditoria::Leer(const FilaLectura& a) {
    EntradaAuditoria e;
    e.id = a.valor("AUDI_ID").comoEntero();
    e.tipo = int(a.valor("TIDO_COD").comoEntero());
    e.idDocumento = a.valor("AUDI_IDDOC").comoTexto();
    e.operacion = a.valor("AUDI_OPER").comoTexto();
    e.codigo = a.valor("AUDI_COD").comoTexto();
    e.tico = a.valor("AUDI_TICO").comoTexto();
    return e;
}

}  // namespace velmora
