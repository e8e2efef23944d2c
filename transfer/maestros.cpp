// Master data: records with the same key in every company database, copied under that key.
// A record missing in the target is inserted and an existing one updated, whatever the
// replace flag says; one row that fails does not keep the others of the entry from being
// tried.
#include "basedatos/sql.h"
#include "transfer/familias.h"
#include "transfer/pasos.h"

namespace velmora {

namespace {

// A value of a key and the mark it goes in by: a text key compared as text, a bare key (an
// integer column) taken in the column's type.
struct ValorClave {
    std::string marca;
    Valor valor;
};

ValorClave Citado(std::string valor) {
    return {kTextoComparado, Valor(std::move(valor))};
}

ValorClave Llano(std::string_view valor) {
    return {"?", ValorLlano(valor)};
}

// The statements of the master data copy, composed from the catalog's names.
struct Sentencias {
    const DescriptorTipoDoc& t;
    ValorClave clave;  // the key value, as it goes into the statements

    const std::string& columna() const { return t.columnaPrefijo; }
    const FilasMaestro& filas() const { return t.filas; }

    Sql origen() const {
        return {"select * from " + Minusculas(t.tablaEncabezado) + " where " +
                    Minusculas(columna()) + " = " + clave.marca,
                {clave.valor}};
    }
    Sql destino() const {
        return {"SELECT * FROM " + t.tablaEncabezado + " WHERE " + columna() + " = " + clave.marca,
                {clave.valor}};
    }

    Sql itemsOrigen() const {
        return {"select * from " + Minusculas(filas().tablaItems) + " where " +
                    Minusculas(columna()) + " = " + clave.marca,
                {clave.valor}};
    }
    Sql itemDestino(const FilaLectura& item) const {
        const ValorClave fila = valorFila(item);
        return {"SELECT * FROM " + filas().tablaItems + " WHERE " + columna() + " = " +
                    clave.marca + " AND " + filas().columnaFila + " = " + fila.marca,
                {clave.valor, fila.valor}};
    }

    Sql borrarFilas() const {
        return {"DELETE from " + filas().tablaBorrado + " where " + Minusculas(columna()) + " = " +
                    clave.marca,
                {clave.valor}};
    }
    Sql filaDestino(const FilaLectura& fila) const {
        Sql sentencia{"SELECT * from " + t.tablaEncabezado + " where " + Minusculas(columna()) +
                          " = " + clave.marca,
                      {clave.valor}};
        if (!filas().columnaFila.empty()) {
            const ValorClave v = valorFila(fila);
            sentencia.texto += " AND " + filas().columnaFila + " = " + v.marca;
            sentencia.valores.push_back(v.valor);
        }
        return sentencia;
    }

    ValorClave valorFila(const FilaLectura& fila) const {
        const std::string v = fila.valor(filas().posicionFila).comoTexto();
        return filas().filaCitada ? Citado(v) : Llano(v);
    }
};

ValorClave Clave(const DescriptorTipoDoc& t, const EntradaAuditoria& e) {
    switch (t.llave) {
        case Llave::CodigoSolo:
            return Llano(e.codigo);
        case Llave::Id:
            return Llano(e.idDocumento);
        default:
            return Citado(e.codigo);
    }
}

// Inserts or updates the target row that `sentencia` selects with every column of `fuente`.
// Returns the failure flag.
// An update anywhere makes the entry's work a replace, inserts alone a create.
bool Actualizar(const FilaLectura& fuente, ConjuntoEditable& destino, const Sql& sentencia,
                bool valoresSimples, HechoEntrada* hecho) {
    destino.cerrar();
    destino.texto(sentencia);
    destino.abrir();
    if (hecho)
        hecho->accion = destino.vacio() && hecho->accion != AccionEntrada::Reemplazado
                            ? AccionEntrada::Creado
                            : AccionEntrada::Reemplazado;
    if (destino.vacio()) {
        destino.insertar();
        CopiarCampos(fuente, destino, 0);
    } else {
        destino.editar();
        if (valoresSimples) {
            CopiarValores(fuente, destino);
        } else {
            CopiarCampos(fuente, destino, 0);
        }
    }
    destino.publicar();
    const bool fallo = destino.aplicar() != 0;
    destino.cerrar();
    return fallo;
}

bool UnRegistro(const Sentencias& s, ComponentesCopia& c, HechoEntrada* hecho) {
    Abrir(c.qCopia, s.origen());
    bool fallo = false;
    if (!c.qCopia.vacia())
        fallo = Actualizar(c.qCopia, c.cDestino, s.destino(), s.t.actualizaSinMoneda, hecho);
    c.qCopia.cerrar();
    return fallo;
}

bool EncabezadoConItems(const Sentencias& s, ComponentesCopia& c, HechoEntrada* hecho) {
    Abrir(c.qCopia, s.origen());
    if (c.qCopia.vacia()) {
        c.qCopia.cerrar();
        return false;
    }
    // The items go even when the header failed: each row stands on its own.
    bool fallo = Actualizar(c.qCopia, c.cDestino, s.destino(), false, hecho);
    c.qCopia.cerrar();
    Abrir(c.qCopiadet, s.itemsOrigen());
    for (c.qCopiadet.primero(); !c.qCopiadet.fin(); c.qCopiadet.siguiente())
        fallo =
            Actualizar(c.qCopiadet, c.cDestino, s.itemDestino(c.qCopiadet), false, hecho) || fallo;
    c.qCopiadet.cerrar();
    return fallo;
}

bool FilasArticulo(const Sentencias& s, const EntradaAuditoria& e, const OpcionesCopia& opciones,
                   ComponentesCopia& c) {
    // A row deleted in the origin disappears from the target only when the target is the
    // company itself; a transfer file has nothing to clear, and the receiver clears nothing.
    if (!s.filas().tablaBorrado.empty() && e.operacion == "D" && opciones.enLinea &&
        opciones.borrarFilasArticulo) {
        c.qCopiades.texto(s.borrarFilas());
        c.qCopiades.ejecutar();
        if (opciones.hecho) opciones.hecho->accion = AccionEntrada::Borrado;
    }
    bool fallo = false;
    Abrir(c.qCopia, s.origen());
    for (c.qCopia.primero(); !c.qCopia.fin(); c.qCopia.siguiente())
        fallo = Actualizar(c.qCopia, c.cDestino, s.filaDestino(c.qCopia), false, opciones.hecho) ||
                fallo;
    c.qCopia.cerrar();
    return fallo;
}

}  // namespace

bool CopiarMaestro(const DescriptorTipoDoc& tipo, const EntradaAuditoria& e,
                   const OpcionesCopia& opciones, ComponentesCopia& c) {
    const Sentencias s{tipo, Clave(tipo, e)};
    switch (tipo.forma) {
        case Forma::UnRegistro:
            return UnRegistro(s, c, opciones.hecho);
        case Forma::EncabezadoConItems:
            return EncabezadoConItems(s, c, opciones.hecho);
        case Forma::FilasArticulo:
            return FilasArticulo(s, e, opciones, c);
    }
    return false;
}

}  // namespace velmora
