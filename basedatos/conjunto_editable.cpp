// The components a window owns, and the editable result set: rows held in memory, their changes
// recorded, and the apply that writes them back.
#include "basedatos/sesion.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "basedatos/fb_api.h"
#include "basedatos/sentencia.h"
#include "basedatos/sesion_interna.h"

namespace velmora {

using namespace Firebird;

namespace {

// The savepoint of an apply inside a group's transaction.
const std::string kPuntoAplicar = "SAVEPOINT APLICAR";
// Used by aplicar: the apply's changes are rolled back to the savepoint when one of them fails and
// the savepoint is released when all succeed, so a group's transaction keeps either every change
// of that apply or none.
const std::string kVolverAlPunto = "ROLLBACK TO SAVEPOINT APLICAR";
const std::string kSoltarPunto = "RELEASE SAVEPOINT APLICAR ONLY";

}  // namespace

using namespace interna;

// Registers itself in the owner's list of children. The list holds plain pointers and owns
// nothing.
Componente::Componente(Componente* propietario, std::string nombre)
    : propietario_(propietario), nombre_(std::move(nombre)) {
    if (propietario_) propietario_->componentes_.push_back(this);
}

// Leaves the owner's list and clears each child's owner pointer, so neither side keeps a pointer
// to a destroyed component. Children are not destroyed here.
Componente::~Componente() {
    if (propietario_) {
        auto& lista = propietario_->componentes_;
        lista.erase(std::remove(lista.begin(), lista.end(), this), lista.end());
    }
    for (Componente* hijo : componentes_) hijo->propietario_ = nullptr;
}

// A held row. Apply writes valores and matches the stored row by originales. asignados marks the
// fields set since the last successful apply, which are the only columns an insert or update
// writes. cambio chooses the statement issued.
struct ConjuntoEditable::Fila {
    enum class Cambio { Ninguno, Insertada, Modificada, Borrada };
    std::vector<Valor> valores;
    std::vector<Valor> originales;  // as read from the target
    std::vector<bool> asignados;
    Cambio cambio = Cambio::Ninguno;
};

// Rows come from sentencia_ through the session, and the fields are learned only at abrir.
ConjuntoEditable::ConjuntoEditable(Componente* propietario, std::string nombre,
                                   ProveedorAplicacion& proveedor, SesionDestino& sesion)
    : Componente(propietario, std::move(nombre)), proveedor_(&proveedor), sesion_(&sesion) {}

// A table held in memory only, whose fields are given here. camposCambiados gives this field set a
// fresh stamp.
ConjuntoEditable::ConjuntoEditable(Componente* propietario, std::string nombre,
                                   std::vector<Campo> campos)
    : Componente(propietario, std::move(nombre)), campos_(std::move(campos)) {
    camposCambiados();
}

ConjuntoEditable::~ConjuntoEditable() = default;

// Reopening first closes, which discards held rows and pending changes. A memory-only set has
// nothing to fetch, so it counts as already loaded.
void ConjuntoEditable::abrir() {
    cerrar();
    if (sesion_) {
        // Prepared now so that the fields are known; rows come at the first read.
        campos_ = sesion_->prepararLigada(sesion_->lectura(), sentencia_).salida.campos;
        cargado_ = false;
    } else {
        cargado_ = true;
    }
    // With no mapping, rows keep the statement's column order. The zero stamp makes the next
    // ordenarComo compare again.
    deSentencia_.clear();
    ordenadoPara_ = 0;
    camposCambiados();
    abierto_ = true;
}

// Puts this set's fields, and every held row, in the source's column order. The work is skipped
// when the source's field stamp is the one already ordered for. Stamps start at 1, so zero means
// not yet ordered. A difference in column names throws ErrorColumnas.
void ConjuntoEditable::ordenarComo(const FilaLectura& origen) {
    if (origen.juegoDeCampos() == ordenadoPara_ && ordenadoPara_ != 0) return;
    // A table held in memory only is filled by position.
    if (!sesion_) return;
    const SesionDestino::OrdenColumnas& orden = sesion_->ordenColumnas(origen, campos_);
    if (!orden.diferencia.empty())
        throw ErrorColumnas(orden.diferencia, orden.tabla, orden.faltanEnDestino,
                            orden.faltanEnOrigen);
    // An empty desde means the columns already stand in the source's order.
    if (!orden.desde.empty()) reordenar(orden.desde);
    ordenadoPara_ = origen.juegoDeCampos();
}

// desde[i] is the old position that moves to position i. For example, fields A,B,C with desde
// {2,0,1} become C,A,B. deSentencia_ maps each position back to the statement's column, so on a
// second reorder it is permuted too. For example, {2,0,1} permuted by {1,2,0} gives {0,1,2}.
void ConjuntoEditable::reordenar(const std::vector<int>& desde) {
    auto permutar = [&desde](auto& v) {
        auto antes = v;
        for (size_t i = 0; i < desde.size(); ++i) v[i] = antes[desde[i]];
    };
    permutar(campos_);
    if (deSentencia_.empty()) {
        deSentencia_ = desde;
    } else {
        permutar(deSentencia_);
    }
    // Every row held, once: posted rows, pending ones (a deleted row is only pending) and the
    // row being edited.
    std::unordered_set<Fila*> hechas;
    auto reordenarFila = [&](const std::shared_ptr<Fila>& f) {
        // After a posted insert or edit, the same row is in both filas_ and pendientes_. Permuting
        // it twice would scramble it, so each row is visited once.
        if (!f || !hechas.insert(f.get()).second) return;
        permutar(f->valores);
        // Rows made by insertar have no originales.
        if (!f->originales.empty()) permutar(f->originales);
        std::vector<bool> asignados = f->asignados;
        for (size_t i = 0; i < desde.size(); ++i) f->asignados[i] = asignados[desde[i]];
    };
    for (const auto& f : filas_) reordenarFila(f);
    for (const auto& f : pendientes_) reordenarFila(f);
    reordenarFila(edicion_);
    // The set's own stamp changes, so anything ordered against these fields is ordered anew.
    camposCambiados();
}

void ConjuntoEditable::cerrar() {
    abierto_ = false;
    filas_.clear();
    pendientes_.clear();
    edicion_.reset();
    modo_ = Modo::Navegar;
    actual_ = 0;
    cargado_ = false;
    deSentencia_.clear();
    ordenadoPara_ = 0;
    // A memory-only set keeps the fields it was built with. A session's fields come back at the
    // next abrir.
    if (sesion_) campos_.clear();
}

void ConjuntoEditable::exigirAbierto() const {
    if (!abierto_)
        throw ErrorBaseDatos(nombre() + ": Cannot perform this operation on a closed dataset");
}

// Fetches every row at the first read, through the session's read transaction. Each row is
// rearranged into the set's field order through deSentencia_. For example, a mapping {2,0,1} over
// a read row (x,y,z) gives (z,x,y). The same values become the originales that later WHERE clauses
// match.
void ConjuntoEditable::cargarSiHaceFalta() {
    exigirAbierto();
    if (cargado_) return;
    cargado_ = true;
    ITransaction* t = sesion_->lectura();
    Sentencia& s = sesion_->prepararLigada(t, sentencia_);
    s.recorrer(sesion_->atachado(), t, [&](const std::vector<Valor>& leidos) {
        auto f = std::make_shared<Fila>();
        std::vector<Valor> v = leidos;
        for (size_t i = 0; i < deSentencia_.size(); ++i) v[i] = leidos[deSentencia_[i]];
        f->valores = v;
        f->originales = v;
        f->asignados.assign(v.size(), false);
        filas_.push_back(std::move(f));
    });
}

void ConjuntoEditable::ejecutar() {
    if (!sesion_) throw ErrorBaseDatos(nombre() + ": no database");
    sesion_->ejecutar(sentencia_);
}

bool ConjuntoEditable::vacio() {
    cargarSiHaceFalta();
    return filas_.empty();
}

int ConjuntoEditable::cantidadRegistros() {
    cargarSiHaceFalta();
    return int(filas_.size());
}

void ConjuntoEditable::primero() {
    cargarSiHaceFalta();
    // Moving while editing or inserting posts the edit first. A failing post stops the move.
    if (modo_ != Modo::Navegar) publicar();
    actual_ = 0;
}

void ConjuntoEditable::siguiente() {
    cargarSiHaceFalta();
    if (modo_ != Modo::Navegar) publicar();
    // actual_ may reach filas_.size(), the position past the last row that fin reports.
    if (actual_ < filas_.size()) ++actual_;
}

bool ConjuntoEditable::fin() {
    cargarSiHaceFalta();
    return actual_ >= filas_.size();
}

const Campo& ConjuntoEditable::campo(int posicion) const {
    if (posicion < 0 || posicion >= int(campos_.size()))
        throw ErrorBaseDatos(nombre() + ": no field at position " + std::to_string(posicion));
    return campos_[posicion];
}

const ConjuntoEditable::Fila* ConjuntoEditable::filaActualSiHay() const {
    // While editing or inserting, reads see the edit buffer, not the held row.
    if (modo_ != Modo::Navegar) return edicion_.get();
    // Reading the rows is logically const: they are fetched at the first read.
    const_cast<ConjuntoEditable*>(this)->cargarSiHaceFalta();
    return actual_ < filas_.size() ? filas_[actual_].get() : nullptr;
}

const Valor& ConjuntoEditable::valor(int posicion) const {
    // Called only to check the position, throwing when it is out of range. With no current row the
    // value is kNulo.
    campo(posicion);
    const Fila* f = filaActualSiHay();
    return f ? f->valores[posicion] : kNulo;
}

void ConjuntoEditable::asignar(int posicion, const Valor& v) {
    const Campo& c = campo(posicion);
    if (modo_ == Modo::Navegar)
        throw ErrorBaseDatos(nombre() + ": Dataset not in edit or insert mode");
    edicion_->valores[posicion] = AjustarA(c, v);
    // Marks the field so that apply writes its column.
    edicion_->asignados[posicion] = true;
}

// Without a hook the error is thrown. With one, the hook sees the error first and the operation is
// still cut short, by AbortoSilencioso instead of the error.
void ConjuntoEditable::fallaFila(const GanchoFila& gancho, const ErrorBaseDatos& error) {
    if (!gancho) throw error;
    gancho(*this, error);
    throw AbortoSilencioso();
}

void ConjuntoEditable::insertar() {
    exigirAbierto();
    if (modo_ != Modo::Navegar) publicar();
    // A set changed before any read keeps only the rows added here.
    cargado_ = true;
    edicion_ = std::make_shared<Fila>();
    edicion_->valores.assign(campos_.size(), Valor());
    edicion_->asignados.assign(campos_.size(), false);
    edicion_->cambio = Fila::Cambio::Insertada;
    modo_ = Modo::Insertar;
}

void ConjuntoEditable::editar() {
    cargarSiHaceFalta();
    // A second editar while editing or inserting keeps the buffer already in use.
    if (modo_ != Modo::Navegar) return;
    if (actual_ >= filas_.size())
        fallaFila(alFallarEditar,
                  ErrorBaseDatos("Cannot perform this operation on an empty dataset"));
    // Edits go to a copy, so cancelar leaves the held row untouched.
    edicion_ = std::make_shared<Fila>(*filas_[actual_]);
    modo_ = Modo::Editar;
}

// A required field left null refuses the post through alFallarPublicar. An insert becomes the
// current row and is queued. An edit's assigned flags are OR-ed into the row's, so fields set
// across several edits are all written. A row is queued only at its first change, so an inserted
// row edited later stays an insert and is queued once.
void ConjuntoEditable::publicar() {
    if (modo_ == Modo::Navegar) return;
    for (size_t i = 0; i < campos_.size(); ++i) {
        if (campos_[i].requerido() && edicion_->valores[i].esNulo())
            fallaFila(alFallarPublicar,
                      ErrorBaseDatos("Field '" + campos_[i].nombre + "' must have a value"));
    }
    if (modo_ == Modo::Insertar) {
        filas_.push_back(edicion_);
        actual_ = filas_.size() - 1;
        pendientes_.push_back(edicion_);
    } else {
        Fila& f = *filas_[actual_];
        f.valores = edicion_->valores;
        for (size_t i = 0; i < f.asignados.size(); ++i)
            f.asignados[i] = f.asignados[i] || edicion_->asignados[i];
        if (f.cambio == Fila::Cambio::Ninguno) {
            f.cambio = Fila::Cambio::Modificada;
            pendientes_.push_back(filas_[actual_]);
        }
    }
    edicion_.reset();
    modo_ = Modo::Navegar;
}

void ConjuntoEditable::cancelar() {
    edicion_.reset();
    modo_ = Modo::Navegar;
}

void ConjuntoEditable::borrar() {
    cargarSiHaceFalta();
    // An unposted insert is simply discarded.
    if (modo_ == Modo::Insertar) {
        cancelar();
        return;
    }
    cancelar();
    if (actual_ >= filas_.size())
        fallaFila(alFallarBorrar,
                  ErrorBaseDatos("Cannot perform this operation on an empty dataset"));
    // The next row takes the removed row's position and becomes current.
    std::shared_ptr<Fila> f = filas_[actual_];
    filas_.erase(filas_.begin() + actual_);
    // An insert never applied has nothing to delete on the server, so it only leaves the queue.
    if (f->cambio == Fila::Cambio::Insertada) {
        pendientes_.erase(std::remove(pendientes_.begin(), pendientes_.end(), f),
                          pendientes_.end());
        return;
    }
    // A row already queued as modified changes to a delete. An untouched row is queued now.
    if (f->cambio == Fila::Cambio::Ninguno) pendientes_.push_back(f);
    f->cambio = Fila::Cambio::Borrada;
}

// Finds FROM as a whole word followed by whitespace and takes the name after it. A quoted name is
// returned with its quotes. Otherwise letters, digits, _ and $ are read in upper case, so "select
// * from clientes where" gives CLIENTES through Identificador. With no such name, the first
// field's table is used.
std::string ConjuntoEditable::tablaDeActualizacion() const {
    // The table named after the first FROM of the statement text.
    const std::string& t = sentencia_.texto;
    for (size_t i = 0; i + 4 <= t.size(); ++i) {
        bool inicio =
            i == 0 || !(std::isalnum(static_cast<unsigned char>(t[i - 1])) || t[i - 1] == '_');
        if (!inicio || !MismoNombre(std::string_view(t).substr(i, 4), "FROM")) continue;
        size_t j = i + 4;
        if (j < t.size() && !std::isspace(static_cast<unsigned char>(t[j]))) continue;
        while (j < t.size() && std::isspace(static_cast<unsigned char>(t[j]))) ++j;
        // An unclosed quote yields no name, since the unquoted scan stops at the quote, and the
        // search for FROM goes on.
        if (j < t.size() && t[j] == '"') {
            size_t fin = t.find('"', j + 1);
            if (fin != std::string::npos) return t.substr(j, fin - j + 1);
        }
        std::string nombre;
        while (j < t.size() &&
               (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '_' || t[j] == '$'))
            nombre += char(std::toupper(static_cast<unsigned char>(t[j++])));
        if (!nombre.empty()) return Identificador(nombre);
    }
    if (!campos_.empty() && !campos_[0].tabla.empty()) return Identificador(campos_[0].tabla);
    throw ErrorBaseDatos(nombre() + ": Unable to find table name in the statement");
}

// Builds the statement with ? markers and collects parameter pointers in marker order. The SET
// values come before the WHERE values. Updates and deletes match the row by its values as read, so
// a row changed elsewhere is no longer found.
void ConjuntoEditable::aplicarCambio(ITransaction* tra, const std::string& tabla,
                                     const Fila& fila) {
    std::string texto;
    std::vector<const Valor*> parametros;
    auto condicion = [&]() {
        // Every column as it was read, except large objects and very long columns.
        std::string donde;
        for (size_t i = 0; i < campos_.size(); ++i) {
            const Campo& c = campos_[i];
            if (c.columna.empty() || c.tipoSql == SQL_BLOB || c.longitud >= 8192) continue;
            donde += donde.empty() ? " WHERE " : " AND ";
            // A null original is matched with IS NULL and takes no parameter.
            if (fila.originales[i].esNulo()) {
                donde += Identificador(c.columna) + " IS NULL";
            } else {
                donde += Identificador(c.columna) + " = ?";
                parametros.push_back(&fila.originales[i]);
            }
        }
        return donde;
    };
    switch (fila.cambio) {
        case Fila::Cambio::Insertada: {
            std::string columnas, marcas;
            for (size_t i = 0; i < campos_.size(); ++i) {
                if (!fila.asignados[i] || campos_[i].columna.empty()) continue;
                columnas += (columnas.empty() ? "" : ", ") + Identificador(campos_[i].columna);
                marcas += marcas.empty() ? "?" : ", ?";
                parametros.push_back(&fila.valores[i]);
            }
            texto = "INSERT INTO " + tabla + " (" + columnas + ") VALUES (" + marcas + ")";
            break;
        }
        case Fila::Cambio::Modificada: {
            std::string asignaciones;
            for (size_t i = 0; i < campos_.size(); ++i) {
                if (!fila.asignados[i] || campos_[i].columna.empty()) continue;
                asignaciones +=
                    (asignaciones.empty() ? "" : ", ") + Identificador(campos_[i].columna) + " = ?";
                parametros.push_back(&fila.valores[i]);
            }
            // An edit posted without assigning any field writes nothing.
            if (asignaciones.empty()) return;
            texto = "UPDATE " + tabla + " SET " + asignaciones;
            texto += condicion();
            break;
        }
        case Fila::Cambio::Borrada:
            texto = "DELETE FROM " + tabla;
            texto += condicion();
            break;
        case Fila::Cambio::Ninguno:
            return;
    }
    if (sesion_->monitor) {
        Sql visto{texto, {}};
        for (const Valor* v : parametros) visto.valores.push_back(*v);
        sesion_->monitor(visto);
    }
    // Prepared through the connection's cache keyed by text, so repeated shapes reuse their
    // statement.
    Sentencia& s = sesion_->preparar(tra, texto);
    for (unsigned i = 0; i < s.entrada.cantidad() && i < parametros.size(); ++i)
        s.entrada.escribir(i, *parametros[i], sesion_->atachado(), tra);
    if (fila.cambio == Fila::Cambio::Insertada) {
        s.ejecutar(tra);  // an insert that does not fail has written its row
        return;
    }
    // No row affected means the row as read is gone or changed. More than one means the match did
    // not single out a row. Both are refused changes.
    uint64_t afectadas = s.ejecutarContando(tra);
    if (afectadas == 0) throw ErrorBaseDatos("Registro no encontrado o cambiado por otro usuario");
    if (afectadas > 1)
        throw ErrorBaseDatos("La actualizaci\xF3n afect\xF3 a m\xE1s de un registro.");
}

// Stops at the first refused change and reports it with its kind. The later pending rows are not
// tried.
std::optional<ConjuntoEditable::Fallo> ConjuntoEditable::aplicarCambios(ITransaction* tra) {
    const std::string tabla = tablaDeActualizacion();
    for (const auto& f : pendientes_) {
        try {
            aplicarCambio(tra, tabla, *f);
        } catch (const ErrorBaseDatos& error) {
            return Fallo{error, f->cambio == Fila::Cambio::Insertada ? TipoActualizacion::Insertar
                                : f->cambio == Fila::Cambio::Borrada
                                    ? TipoActualizacion::Borrar
                                    : TipoActualizacion::Modificar};
        }
    }
    return std::nullopt;
}

// Returns 0 when everything was written or nothing was pending, and 1 when a change was refused.
// Inside a group the changes go to the group's write transaction. Otherwise they go to a
// transaction of their own.
int ConjuntoEditable::aplicar() {
    if (modo_ != Modo::Navegar) publicar();
    if (pendientes_.empty()) return 0;
    std::optional<Fallo> fallo;
    if (!sesion_) {
        // A table held in memory only: nothing to write back.
    } else if (ITransaction* grupo = sesion_->escrituraGrupo()) {
        // The server undoes a failing statement by itself; a savepoint is needed only where
        // the apply is more than one insert (an update that touched two rows must go too).
        const bool unaInsercion =
            pendientes_.size() == 1 && pendientes_.front()->cambio == Fila::Cambio::Insertada;
        // The savepoint is set before the first change and is rolled back to or released after the
        // last.
        if (!unaInsercion) sesion_->preparar(grupo, kPuntoAplicar).ejecutar(grupo);
        fallo = aplicarCambios(grupo);
        if (!unaInsercion)
            sesion_->preparar(grupo, fallo ? kVolverAlPunto : kSoltarPunto).ejecutar(grupo);
    } else {
        // Rolled back on failure, so none of this apply stays. Committed otherwise.
        TransaccionPropia t(sesion_->iniciarEscritura(), sesion_->vigilada());
        fallo = aplicarCambios(t.get());
        if (fallo)
            t.deshacer();
        else
            t.confirmar();
    }
    // Another user's lock and a stop are the run's to handle, not a refused change.
    if (fallo && (fallo->error.esBloqueo() || fallo->error.esCancelacion())) throw fallo->error;
    // The pending rows keep their changes and stay queued, so a later aplicar tries them again.
    if (fallo) {
        // Nothing of this apply stays; the hook shows the error and stops it here.
        if (proveedor_->alFallarActualizacion)
            proveedor_->alFallarActualizacion(*proveedor_, *this, fallo->error, fallo->tipo);
        return 1;
    }
    // The written values become the originales that the next update or delete matches.
    for (const auto& f : pendientes_) {
        f->originales = f->valores;
        f->asignados.assign(f->valores.size(), false);
        f->cambio = Fila::Cambio::Ninguno;
    }
    pendientes_.clear();
    return 0;
}

}  // namespace velmora
