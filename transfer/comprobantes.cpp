// Accounting vouchers: found by voucher type, prefix and number; never annulled; a replace
// deletes the target's voucher and inserts it anew; vouchers dated before the target's lock
// date stay where they are.
#include "basedatos/sql.h"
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
        const bool borrado =
            !opciones.enLinea || BorrarPorLlave(s, "DELETE", {e.tico, cod.prefijo, cod.numero}, c);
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
