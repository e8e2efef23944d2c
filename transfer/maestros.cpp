// Master data: records with the same key in every company database, copied under that key.
// A record missing in the target is inserted and an existing one updated, whatever the
// replace flag says; one row that fails does not keep the others of the entry from being
// tried.
#include <map>

#include "basedatos/sql.h"
#include "transfer/bloque.h"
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

    // The block's condition of a target row, on the marks of its values: the key, and the
    // row's own column where one is given.
    std::string condicion(const std::string& marcaClave, const std::string& marcaFila) const {
        return columna() + " = " + marcaClave +
               (marcaFila.empty() ? "" : " AND " + filas().columnaFila + " = " + marcaFila);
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

// The entry's target work (its rows looked up, then updated or inserted, after the article's
// rows cleared on a 'D' entry) as one EXECUTE BLOCK, every value a parameter declared with its
// column's type. Each row is found as the step-by-step lookup finds it and written as its
// apply writes it: an update sets every column of the row the lookup found. A key that holds
// more than one row of the target stops the block before its first write: the step-by-step
// copy decides which one it updates. One row the server refuses refuses the whole statement,
// and the step-by-step copy then tries every row for today's messages.
class BloqueMaestro {
  public:
    explicit BloqueMaestro(const Sentencias& s) : s_(s) {}

    // The article's rows of the key go first; no lookup after it finds more than one row.
    // False when the block cannot take it.
    bool borrarFilas() {
        const std::string clave = marcaClave({});
        if (clave.empty()) return false;
        borrado_ = "  DELETE FROM " + s_.filas().tablaBorrado + " WHERE " +
                   s_.condicion(clave, {}) + ";\n  ACCION = " + Accion(kBloqueBorrado) + ";\n";
        ++contextos_;
        return true;
    }

    // The source row `fuente` upserted into `tabla`, whose columns `destino` holds in the
    // source's order, found by the key and, `conFila`, by the row's own column; the update with
    // plain values when `valoresSimples`. False when the block cannot take it.
    bool fila(const FilaLectura& fuente, const std::vector<Campo>& destino,
              const std::string& tabla, bool conFila, bool valoresSimples) {
        const std::string clave = marcaClave(destino);
        const std::string marcaFila =
            conFila ? marca(s_.valorFila(fuente), destino, s_.filas().columnaFila) : std::string();
        if (clave.empty() || (conFila && marcaFila.empty())) return false;
        std::string columnas, valores, asignaciones;
        for (size_t p = 0; p < destino.size(); ++p) {
            const Campo& d = destino[p];
            const Valor& v = fuente.valor(int(p));
            const Valor insertado = ValorCopiado(d, v);
            const bool otro = valoresSimples && d.tipoDato() == TipoDato::FMTBcd;
            // A required column left empty is refused before the apply, by the copy's own
            // message.
            if (d.columna.empty() ||
                (d.requerido() && (insertado.esNulo() || (otro && v.esNulo()))))
                return false;
            const std::string nuevo = p_.columna(d, insertado);
            const std::string actualizado = otro ? p_.columna(d, v) : nuevo;
            if (nuevo.empty() || actualizado.empty()) return false;
            const std::string sep = p == 0 ? "" : ", ";
            columnas += sep + Identificador(d.columna);
            valores += sep + nuevo;
            asignaciones += sep + Identificador(d.columna) + " = " + actualizado;
        }
        const std::string donde = s_.condicion(clave, marcaFila);
        comprobaciones_ += "  SELECT COUNT(*) FROM " + tabla + " WHERE " + donde +
                           " INTO :N;\n  IF (N > 1) THEN " + kPararBloque;
        escrituras_ += "  K = NULL;\n  SELECT RDB$DB_KEY FROM " + tabla + " WHERE " + donde +
                       " INTO :K;\n  IF (K IS NULL) THEN\n  BEGIN\n    INSERT INTO " + tabla +
                       " (" + columnas + ") VALUES (" + valores + ");\n    IF (ACCION <> " +
                       Accion(kBloqueReemplazado) + ") THEN ACCION = " + Accion(kBloqueCreado) +
                       ";\n  END\n  ELSE\n  BEGIN\n    UPDATE " + tabla + " SET " + asignaciones +
                       " WHERE RDB$DB_KEY = :K;\n    ACCION = " + Accion(kBloqueReemplazado) +
                       ";\n  END\n";
        contextos_ += 4;
        return true;
    }

    bool cabe() const { return p_.cabe() && contextos_ <= kContextosPorBloque; }

    // The statement and its values; its one row is what the block did (Accion). After the
    // clearing every lookup finds one row at most, so the counts go before the first write
    // only when nothing is cleared.
    Sql sentencia() const {
        std::string texto = "EXECUTE BLOCK (" + p_.declaraciones().substr(2) +
                            ")\nRETURNS (ACCION SMALLINT)\nAS\nDECLARE VARIABLE N INTEGER;\n"
                            "DECLARE VARIABLE K CHAR(8) CHARACTER SET OCTETS;\nBEGIN\n  ACCION = " +
                            Accion(kBloquePasoAPaso) + ";\n";
        texto += borrado_.empty() ? comprobaciones_ : borrado_;
        texto += escrituras_ + "  SUSPEND;\nEND";
        return {std::move(texto), p_.valores()};
    }

  private:
    // The declaration of a value compared with the target's column `columna`: a text compared
    // as text, a bare value in the column's type; empty when the block cannot take it.
    static std::string Declaracion(const ValorClave& v, const std::vector<Campo>& destino,
                                   const std::string& columna) {
        if (v.marca == kTextoComparado) return "VARCHAR(1024) CHARACTER SET NONE";
        for (const Campo& d : destino)
            if (Minusculas(d.columna) == Minusculas(columna)) return d.declaracion();
        return {};
    }

    std::string marca(const ValorClave& v, const std::vector<Campo>& destino,
                      const std::string& columna) {
        const std::string declaracion = Declaracion(v, destino, columna);
        return declaracion.empty() ? declaracion : p_.agregar(declaracion, v.valor, 0);
    }

    // The key's mark in the table of `destino`: one parameter for every table of a type.
    std::string marcaClave(const std::vector<Campo>& destino) {
        const std::string declaracion = Declaracion(s_.clave, destino, s_.columna());
        if (declaracion.empty()) return declaracion;
        std::string& m = claves_[declaracion];
        if (m.empty()) m = p_.agregar(declaracion, s_.clave.valor, 0);
        return m;
    }

    const Sentencias& s_;
    ParametrosBloque p_;
    std::map<std::string, std::string> claves_;  // the key's marks, by declaration
    std::string borrado_, comprobaciones_, escrituras_;
    int contextos_ = 0;
};

// Runs the block and tells the entry's action as the step-by-step copy would; false when the
// step-by-step copy is to do the entry's work: the block stopped before writing, or the server
// refused it (nothing of it stands).
bool Ejecutar(const BloqueMaestro& bloque, SesionDestino& sesion, HechoEntrada* hecho) {
    if (!bloque.cabe()) return false;
    return AnotarBloque(EjecutarBloque(sesion, bloque.sentencia(), BloqueEscribio), hecho);
}

// The target's columns of the table that `seleccion` reads, in the source's order; none when
// they differ from the source's (the step-by-step copy says so).
const std::vector<Campo>* Columnas(SesionDestino& sesion, ComponentesCopia& c,
                                   const FilaLectura& fuente, const Sql& seleccion) {
    return Emparejados(sesion, fuente, CamposDe(sesion, c.cDestino, seleccion));
}

// What reading the origin or composing the block cannot do (a value that the column cannot
// take) the step-by-step copy meets again where it meets it today.
template <class F>
bool Intentar(F componer) {
    try {
        return componer();
    } catch (const ErrorBaseDatos& error) {
        if (error.esCancelacion() || error.esConexionPerdida() || error.esBloqueo()) throw;
        return false;
    }
}

// A single record, whose source row `c.qCopia` holds, as one block; false: step by step.
bool UnRegistroEnBloque(const Sentencias& s, ComponentesCopia& c, HechoEntrada* hecho) {
    SesionDestino* sesion = c.cDestino.sesion();
    if (!sesion) return false;
    BloqueMaestro bloque(s);
    const bool compuesto = Intentar([&] {
        const auto destino = Columnas(*sesion, c, c.qCopia, s.destino());
        return destino &&
               bloque.fila(c.qCopia, *destino, s.t.tablaEncabezado, false, s.t.actualizaSinMoneda);
    });
    return compuesto && Ejecutar(bloque, *sesion, hecho);
}

// A header, whose source row `c.qCopia` holds, and its items as one block; false: step by
// step, the items read again.
bool EncabezadoConItemsEnBloque(const Sentencias& s, ComponentesCopia& c, HechoEntrada* hecho) {
    SesionDestino* sesion = c.cDestino.sesion();
    if (!sesion) return false;
    BloqueMaestro bloque(s);
    const bool compuesto = Intentar([&] {
        const auto encabezado = Columnas(*sesion, c, c.qCopia, s.destino());
        if (!encabezado || !bloque.fila(c.qCopia, *encabezado, s.t.tablaEncabezado, false, false))
            return false;
        Abrir(c.qCopiadet, s.itemsOrigen());
        for (c.qCopiadet.primero(); !c.qCopiadet.fin(); c.qCopiadet.siguiente()) {
            const auto item = Columnas(*sesion, c, c.qCopiadet, s.itemDestino(c.qCopiadet));
            if (!item || !bloque.fila(c.qCopiadet, *item, s.filas().tablaItems, true, false))
                return false;
        }
        return true;
    });
    c.qCopiadet.cerrar();
    return compuesto && Ejecutar(bloque, *sesion, hecho);
}

// The article's rows as one block, the clearing first where the step-by-step copy clears;
// false: step by step, from the clearing on.
bool FilasArticuloEnBloque(const Sentencias& s, bool borrar, ComponentesCopia& c,
                           HechoEntrada* hecho) {
    SesionDestino* sesion = c.cDestino.sesion();
    if (!sesion) return false;
    BloqueMaestro bloque(s);
    bool hayFilas = false;
    const bool compuesto = Intentar([&] {
        if (borrar && !bloque.borrarFilas()) return false;
        Abrir(c.qCopia, s.origen());
        for (c.qCopia.primero(); !c.qCopia.fin(); c.qCopia.siguiente()) {
            hayFilas = true;
            const auto destino = Columnas(*sesion, c, c.qCopia, s.filaDestino(c.qCopia));
            if (!destino || !bloque.fila(c.qCopia, *destino, s.t.tablaEncabezado,
                                         !s.filas().columnaFila.empty(), false))
                return false;
        }
        return true;
    });
    c.qCopia.cerrar();
    if (!compuesto) return false;
    // Nothing to clear and no row: the entry writes nothing, as step by step.
    if (!borrar && !hayFilas) return true;
    return Ejecutar(bloque, *sesion, hecho);
}

bool UnRegistro(const Sentencias& s, const OpcionesCopia& opciones, ComponentesCopia& c) {
    Abrir(c.qCopia, s.origen());
    bool fallo = false;
    if (!c.qCopia.vacia() &&
        !(opciones.porBloque && opciones.enLinea && UnRegistroEnBloque(s, c, opciones.hecho)))
        fallo =
            Actualizar(c.qCopia, c.cDestino, s.destino(), s.t.actualizaSinMoneda, opciones.hecho);
    c.qCopia.cerrar();
    return fallo;
}

bool EncabezadoConItems(const Sentencias& s, const OpcionesCopia& opciones, ComponentesCopia& c) {
    HechoEntrada* hecho = opciones.hecho;
    Abrir(c.qCopia, s.origen());
    if (c.qCopia.vacia() ||
        (opciones.porBloque && opciones.enLinea && EncabezadoConItemsEnBloque(s, c, hecho))) {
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
    const bool borrar = !s.filas().tablaBorrado.empty() && e.operacion == "D" && opciones.enLinea &&
                        opciones.borrarFilasArticulo;
    if (opciones.porBloque && opciones.enLinea &&
        FilasArticuloEnBloque(s, borrar, c, opciones.hecho))
        return false;
    if (borrar) {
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
            return UnRegistro(s, opciones, c);
        case Forma::EncabezadoConItems:
            return EncabezadoConItems(s, opciones, c);
        case Forma::FilasArticulo:
            return FilasArticulo(s, e, opciones, c);
    }
    return false;
}

}  // namespace velmora
