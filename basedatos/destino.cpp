// The target session: its reads, its statements, the order of a target table's columns, and the
// groups of journal entries with each entry's savepoint.
#include "basedatos/sesion.h"

#include <firebird/Interface.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "basedatos/fb_api.h"
#include "basedatos/sentencia.h"
#include "basedatos/sesion_interna.h"
#include "basedatos/vigilancia.h"

namespace velmora {

using namespace Firebird;

namespace {

// Read-only, read committed with record versions, waiting on locks.
const unsigned char kTpbLectura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};

// The savepoint of the entry in progress: setting it again replaces the previous entry's.
const std::string kPuntoEntrada = "SAVEPOINT ENTRADA";
const std::string kVolverAEntrada = "ROLLBACK TO SAVEPOINT ENTRADA";

}  // namespace

using namespace interna;

SesionDestino::~SesionDestino() {
    // A group still open when the session goes is rolled back.
    if (grupo_) grupo_->deshacer();
    terminarLectura();
}

void SesionDestino::desconectar() {
    if (grupo_) grupo_->deshacer();
    terminarLectura();
    // The cached column orders are cleared before detaching.
    ordenes_.clear();
    recuerdos_.clear();
    Conexion::desconectar();
}

namespace {

// The table column behind a field, or its name when there is none.
const std::string& NombreColumna(const Campo& c) {
    return c.columna.empty() ? c.nombre : c.columna;
}

std::string Lista(const std::vector<std::string>& nombres) {
    std::string r;
    for (const std::string& n : nombres) r += (r.empty() ? "" : ", ") + n;
    return r;
}

}  // namespace

// Each source column takes the first unclaimed destination column of the same name, and desde
// records that destination position. For example, source (B,A) against destination (A,B) gives
// desde {1,0}. Results are cached per key, including a mismatch, so a repeated call returns the
// same difference.
const SesionDestino::OrdenColumnas& SesionDestino::ordenColumnas(
    const FilaLectura& origen, const std::vector<Campo>& destino) {
    // Keyed by both lists of columns: a table altered while connected, or another source,
    // is compared anew.
    // Asked for every entry and table: the key is composed in a buffer kept for it.
    std::string& clave = claveOrden_;
    clave.clear();
    const auto agregar = [&clave](const Campo& c) {
        clave.append(c.tabla).append(1, '.').append(NombreColumna(c)).append(1, ',');
    };
    for (int i = 0; i < origen.cantidadCampos(); ++i) agregar(origen.campo(i));
    // The separator keeps the two lists apart in the key.
    clave.append(1, '|');
    for (const Campo& c : destino) agregar(c);
    auto [it, nueva] = ordenes_.try_emplace(clave);
    OrdenColumnas& orden = it->second;
    if (!nueva) return orden;

    std::vector<int> desde;
    std::vector<bool> tomada(destino.size(), false);
    std::vector<std::string> faltanEnDestino, faltanEnOrigen;
    for (int i = 0; i < origen.cantidadCampos(); ++i) {
        const std::string& nombre = NombreColumna(origen.campo(i));
        int en = -1;
        for (size_t j = 0; j < destino.size() && en < 0; ++j)
            if (!tomada[j] && MismoNombre(NombreColumna(destino[j]), nombre)) en = int(j);
        if (en < 0) {
            faltanEnDestino.push_back(nombre);
            continue;
        }
        tomada[en] = true;
        desde.push_back(en);
    }
    for (size_t j = 0; j < destino.size(); ++j)
        if (!tomada[j]) faltanEnOrigen.push_back(NombreColumna(destino[j]));

    if (!faltanEnDestino.empty() || !faltanEnOrigen.empty()) {
        // The table named in the message is the first destination field's.
        const std::string tabla = destino.empty() ? std::string() : destino[0].tabla;
        std::string texto =
            "La tabla " + tabla + " del destino no tiene las columnas de la del origen: ";
        if (!faltanEnDestino.empty())
            texto += (faltanEnDestino.size() == 1 ? "falta " : "faltan ") + Lista(faltanEnDestino) +
                     " en el destino";
        if (!faltanEnOrigen.empty())
            texto += std::string(faltanEnDestino.empty() ? "" : "; ") +
                     (faltanEnOrigen.size() == 1 ? "falta " : "faltan ") + Lista(faltanEnOrigen) +
                     " en el origen";
        orden.diferencia = texto + ".";
        orden.tabla = tabla;
        orden.faltanEnDestino = std::move(faltanEnDestino);
        orden.faltanEnOrigen = std::move(faltanEnOrigen);
        return orden;
    }
    bool mismoOrden = true;
    // An identity mapping leaves desde empty, which tells the caller that no reorder is needed.
    for (size_t i = 0; i < desde.size(); ++i) mismoOrden = mismoOrden && desde[i] == int(i);
    if (!mismoOrden) {
        for (int en : desde) orden.enOrdenDelOrigen.push_back(destino[size_t(en)]);
        orden.desde = std::move(desde);
    }
    return orden;
}

ITransaction* SesionDestino::lectura() {
    // Inside a group, reads use the group's write transaction, so they see its uncommitted writes.
    if (grupo_) return grupo_->transaccion();
    // Started at the first read and kept until terminarLectura.
    if (!lectura_) lectura_ = iniciarTransaccion(kTpbLectura, sizeof kTpbLectura);
    return lectura_;
}

ITransaction* SesionDestino::escrituraGrupo() {
    // Null outside a group, where callers write in a transaction of their own.
    return grupo_ ? grupo_->escritura() : nullptr;
}

// ---------------------------------------------------------------- groups and their entries

GrupoEntradas::GrupoEntradas(SesionDestino& sesion) : sesion_(sesion) {
    // From here on the session sends its reads and writes to this group.
    sesion_.grupo_ = this;
}

GrupoEntradas::~GrupoEntradas() {
    deshacer();
    // The session's pointer is cleared only if it still names this group.
    if (sesion_.grupo_ == this) sesion_.grupo_ = nullptr;
}

ITransaction* GrupoEntradas::transaccion() {
    // Started at the first use, so a group that does nothing starts no transaction.
    if (!transaccion_) transaccion_ = sesion_.iniciarEscritura();
    return transaccion_;
}

ITransaction* GrupoEntradas::escritura() {
    ITransaction* t = transaccion();
    // The entry's savepoint is set at its first write, not when it starts, so an entry that only
    // reads sets none.
    if (entrada_ && !entrada_->punto_) {
        sesion_.preparar(t, kPuntoEntrada).ejecutar(t);
        entrada_->punto_ = true;
    }
    return t;
}

void GrupoEntradas::confirmar() {
    // Committing is refused while an entry stands, and after an entry that could not be undone.
    if (entrada_) throw ErrorBaseDatos("A group is committed while an entry stands");
    if (danada_) throw ErrorBaseDatos("A group whose entry could not be undone is not committed");
    if (!transaccion_) return;
    fb::Estado st(&sesion_.vigilada());
    transaccion_->commit(&st);
    transaccion_ = nullptr;  // the client has released it
}

void GrupoEntradas::deshacer() noexcept {
    // Ends any standing entry before the transaction goes, then clears the damage, since nothing
    // of the group remains.
    if (entrada_) entrada_->terminar();
    TerminarSinFallar(transaccion_, false, &sesion_.vigilada());
    danada_ = false;
}

EntradaDelGrupo::EntradaDelGrupo(GrupoEntradas& grupo) : grupo_(grupo) {
    // The group keeps one entry at a time, and this one replaces any before it.
    grupo_.entrada_ = this;
}

// An entry destroyed without confirmar is undone. If that undo throws, the group is marked damaged
// so it cannot be committed.
EntradaDelGrupo::~EntradaDelGrupo() {
    if (grupo_.entrada_ != this) return;
    try {
        deshacer();
    } catch (...) {
        // Half of the entry may stand in the group's transaction: the group is not committed.
        grupo_.danada_ = true;
        terminar();
    }
}

void EntradaDelGrupo::confirmar() noexcept {
    // The entry's writes stay in the group's transaction, and the next entry's savepoint replaces
    // its own.
    terminar();
}

void EntradaDelGrupo::deshacer() {
    if (grupo_.entrada_ == this && sinPunto_) {
        // What it wrote would stay: the group goes whole instead.
        grupo_.danada_ = true;
        terminar();
        throw ErrorBaseDatos("An entry written without a savepoint cannot be undone alone");
    }
    // An entry that wrote nothing has no savepoint, and nothing to undo.
    if (grupo_.entrada_ == this && punto_ && grupo_.transaccion_) {
        // Rolls back to the entry's savepoint, removing only this entry's writes.
        auto volver = [this] {
            ITransaction* t = grupo_.transaccion_;
            grupo_.sesion_.preparar(t, kVolverAEntrada).ejecutar(t);
        };
        try {
            volver();
        } catch (const ErrorBaseDatos& error) {
            // A stop's cancellation that falls on the undo itself: once more.
            if (!error.esCancelacion()) throw;
            volver();
        }
    }
    terminar();
}

void EntradaDelGrupo::terminar() noexcept {
    // The group pointer is cleared only if it still names this entry.
    if (grupo_.entrada_ == this) grupo_.entrada_ = nullptr;
    punto_ = false;
    sinPunto_ = false;
}

void SesionDestino::terminarLectura() noexcept {
    TerminarSinFallar(lectura_, true, &vigilada());
}

ITransaction* SesionDestino::iniciarEscritura() {
    // Read committed, with the lock wait taken from esperaBloqueo_.
    const std::vector<unsigned char> tpb = OpcionesLecturaConfirmada(esperaBloqueo_);
    return iniciarTransaccion(tpb.data(), unsigned(tpb.size()));
}

void SesionDestino::ejecutar(const Sql& sentencia) {
    // Inside a group, the statement runs after the entry's savepoint is set, and its result waits
    // for the group's commit.
    if (ITransaction* grupo = escrituraGrupo()) {
        prepararLigada(grupo, sentencia).ejecutar(grupo);
        return;
    }
    TransaccionPropia t(iniciarEscritura(), vigilada());
    prepararLigada(t.get(), sentencia).ejecutar(t.get());
    t.confirmar();
}

// The number of values must equal the statement's markers, or std::invalid_argument is thrown.
// Returns the output row. escribio decides from that row whether anything was written.
std::vector<Valor> SesionDestino::ejecutarIndivisible(const Sql& sentencia,
                                                      bool (*escribio)(const std::vector<Valor>&)) {
    auto correr = [&](ITransaction* t) {
        if (monitor) monitor(sentencia);
        Sentencia& s = preparar(t, sentencia.texto);
        if (sentencia.valores.size() != s.entrada.cantidad())
            throw std::invalid_argument("The statement has " +
                                        std::to_string(s.entrada.cantidad()) +
                                        " parameters and was given " +
                                        std::to_string(sentencia.valores.size()) + " values");
        for (unsigned i = 0; i < s.entrada.cantidad(); ++i)
            s.entrada.escribir(i, sentencia.valores[i], atachado(), t);
        s.ejecutar(t);
        std::vector<Valor> fila;
        for (unsigned i = 0; i < s.salida.cantidad(); ++i)
            fila.push_back(s.salida.leer(i, atachado(), t));
        return fila;
    };
    if (grupo_) {
        // Runs through transaccion() and not escritura(), so no savepoint is set here.
        std::vector<Valor> fila = correr(grupo_->transaccion());
        // A savepoint set before it covers it; otherwise nothing can undo it.
        if (escribio(fila) && grupo_->entrada_ && !grupo_->entrada_->punto_)
            grupo_->entrada_->sinPunto_ = true;
        return fila;
    }
    TransaccionPropia t(iniciarEscritura(), vigilada());
    std::vector<Valor> fila = correr(t.get());
    t.confirmar();
    return fila;
}

}  // namespace velmora
