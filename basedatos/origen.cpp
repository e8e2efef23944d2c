// The origin-style sessions: their named transactions and their queries, fetched whole or as a
// stream.
#include "basedatos/sesion.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "basedatos/fb_api.h"
#include "basedatos/sentencia.h"
#include "basedatos/sesion_interna.h"
#include "basedatos/vigilancia.h"

namespace velmora {

using namespace Firebird;

using namespace interna;

// Builds a parameter block for read-committed, read-write work with record versions. A negative
// wait gives nowait, so a locked row fails at once. A wait of 0 waits without a bound. A positive
// count adds a lock time-out in seconds.
std::vector<unsigned char> OpcionesLecturaConfirmada(int esperaSegundos) {
    std::vector<unsigned char> tpb = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                      isc_tpb_rec_version};
    if (esperaSegundos < 0) {
        tpb.push_back(isc_tpb_nowait);
        return tpb;
    }
    tpb.push_back(isc_tpb_wait);
    if (esperaSegundos > 0) {
        const uint32_t v = uint32_t(esperaSegundos);
        // The time-out is a four-byte little-endian number after its length byte: 30 seconds gives
        // isc_tpb_lock_timeout, 4, 30, 0, 0, 0.
        tpb.insert(tpb.end(),
                   {isc_tpb_lock_timeout, 4, static_cast<unsigned char>(v),
                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                    static_cast<unsigned char>(v >> 24)});
    }
    return tpb;
}

// A read-only snapshot that fails at once on a lock instead of waiting.
std::vector<unsigned char> OpcionesInstantaneaSoloLectura() {
    return {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
}

// Registers with its session so that the session's destructor and desconectar can commit it. The
// server transaction starts only at the first manejador call.
Transaccion::Transaccion(SesionOrigen& sesion, std::string nombre,
                         std::vector<unsigned char> opciones)
    : sesion_(sesion), nombre_(std::move(nombre)), opciones_(std::move(opciones)) {
    sesion_.transacciones_.push_back(this);
}

// Commits whatever is still open, ignoring failures, then leaves the session's list so the session
// never reaches a destroyed transaction.
Transaccion::~Transaccion() {
    confirmarAlCerrar();
    auto& lista = sesion_.transacciones_;
    lista.erase(std::remove(lista.begin(), lista.end(), this), lista.end());
}

ITransaction* Transaccion::manejador() {
    // Without options of its own: snapshot, wait, read-write.
    if (!manejador_)
        manejador_ = sesion_.iniciarTransaccion(opciones_.empty() ? nullptr : opciones_.data(),
                                                unsigned(opciones_.size()));
    return manejador_;
}

// Each Consulta::cerrar removes its own query from flujos_, so the list shrinks on every pass
// until it is empty.
void Transaccion::cerrarFlujos() noexcept {
    while (!flujos_.empty()) flujos_.back()->cerrar();
}

void Transaccion::confirmar() {
    terminar(true);
}

void Transaccion::deshacer() {
    terminar(false);
}

// Streams are closed first because their cursors run in this transaction. Without a started handle
// there is nothing to end, so a second commit or rollback does nothing.
void Transaccion::terminar(bool confirmar) {
    cerrarFlujos();
    if (!manejador_) return;
    // The member is cleared before the call, so even a failed commit leaves the transaction
    // unstarted and the next manejador starts a fresh one. The Ref releases the handle when the
    // call fails.
    fb::Ref<ITransaction> t(std::exchange(manejador_, nullptr));
    // Over a lost connection the server has ended the transaction already.
    if (sesion_.vigilada().perdida()) return;
    fb::Estado st(&sesion_.vigilada());
    t.Terminar([&](ITransaction* x) {
        if (confirmar)
            x->commit(&st);
        else
            x->rollback(&st);
    });
}

// For places a throw must not leave: the destructors of the transaction and the session.
void Transaccion::confirmarAlCerrar() noexcept {
    try {
        confirmar();
    } catch (...) {
    }
}

// Commits each open transaction before the connection goes. The transactions stay registered, and
// their own destructors later find no handle and do nothing more.
SesionOrigen::~SesionOrigen() {
    for (Transaccion* t : transacciones_) t->confirmarAlCerrar();
}

// Commits every transaction. A failed commit propagates before the connection is closed.
void SesionOrigen::desconectar() {
    for (Transaccion* t : transacciones_) t->confirmar();
    Conexion::desconectar();
}

// State of a query read row by row from an open cursor: the prepared statement it owns, plus the
// attachment, transaction and watch that each fetch and blob read needs.
struct Consulta::Flujo {
    std::unique_ptr<Sentencia> sentencia;
    fb::Ref<IResultSet> cursor;
    IAttachment* atachado = nullptr;
    ITransaction* transaccion = nullptr;
    Vigilada* vigilada = nullptr;

    ~Flujo() { cerrar(); }
    void cerrar() noexcept {
        fb::TerminarSinFallar(cursor, vigilada,
                              [](IResultSet* c, fb::Estado& st) { c->close(&st); });
    }
};

Consulta::Consulta(Transaccion& transaccion, std::string nombre)
    : transaccion_(transaccion), nombre_(std::move(nombre)) {}

Consulta::~Consulta() {
    cerrar();
}

// Opens a cursor and fetches the first row at once, so the current row and fin() are correct right
// after the call. The query is listed in its transaction so that a commit or rollback closes it
// first.
void Consulta::abrirFlujo() {
    cerrar();
    Conexion& sesion = transaccion_.sesion();
    if (sesion.monitor) sesion.monitor(sentencia_);
    auto flujo = std::make_unique<Flujo>();
    flujo->transaccion = transaccion_.manejador();
    flujo->atachado = sesion.atachado();
    flujo->vigilada = &sesion.vigilada();
    flujo->sentencia =
        std::make_unique<Sentencia>(flujo->atachado, flujo->transaccion, sentencia_.texto);
    flujo->sentencia->ligar(sentencia_.valores, flujo->atachado, flujo->transaccion);
    campos_ = flujo->sentencia->salida.campos;
    flujo->cursor = flujo->sentencia->abrirCursor(flujo->transaccion);
    flujo_ = std::move(flujo);
    transaccion_.flujos_.push_back(this);
    abierta_ = true;
    finFlujo_ = false;
    siguiente();
}

// In stream mode each call fetches one row into leida_. At the end of the cursor it closes the
// cursor and leaves actual_ as it is. In buffered mode it only advances actual_, stopping at
// cantidad_.
void Consulta::siguiente() {
    if (!flujo_) {
        if (actual_ < cantidad_) ++actual_;
        return;
    }
    if (finFlujo_) return;
    Mensaje& salida = flujo_->sentencia->salida;
    try {
        fb::Estado st(flujo_->vigilada);
        if (flujo_->cursor->fetchNext(&st, salida.buffer.data()) != IStatus::RESULT_OK) {
            finFlujo_ = true;
            flujo_->cerrar();
            return;
        }
        // Every value, blobs included, is decoded now, because the next fetch overwrites the
        // statement's output buffer.
        leida_.resize(campos_.size());
        for (unsigned i = 0; i < campos_.size(); ++i)
            leida_[i] = salida.leer(i, flujo_->atachado, flujo_->transaccion);
    } catch (...) {
        // The cursor goes with the failure, so that nothing later meets it still open.
        finFlujo_ = true;
        flujo_->cerrar();
        throw;
    }
    ++actual_;
}

void Consulta::texto(Sql sentencia) {
    cerrar();
    sentencia_ = std::move(sentencia);
}

// Prepares only to learn the columns; the statement is not run.
void Consulta::describir() {
    cerrar();
    campos_ =
        transaccion_.sesion().prepararLigada(transaccion_.manejador(), sentencia_).salida.campos;
    camposCambiados();
}

// Runs the statement and keeps every row in memory. A statement without output only executes. Rows
// with blobs are decoded into values at once, blob contents included. Other rows are kept as raw
// messages and decoded on access.
void Consulta::abrir() {
    cerrar();
    Conexion& sesion = transaccion_.sesion();
    ITransaction* tra = transaccion_.manejador();
    Sentencia& s = sesion.prepararLigada(tra, sentencia_);
    campos_ = s.salida.campos;
    camposCambiados();
    if (s.salida.cantidad() == 0) {
        s.ejecutar(tra);
    } else if (s.salida.conObjetosGrandes()) {
        s.recorrer(sesion.atachado(), tra, [&](const std::vector<Valor>& v) {
            filas_.push_back(v);
            ++cantidad_;
        });
    } else {
        // The layout stays with the rows: the prepared statement may serve other values later.
        formato_ = std::make_unique<Mensaje>();
        formato_->campos = s.salida.campos;
        formato_->desplazamiento = s.salida.desplazamiento;
        formato_->desplazamientoNulo = s.salida.desplazamientoNulo;
        formato_->buffer.resize(s.salida.buffer.size());
        s.recorrerMensajes(tra, [&](const unsigned char* mensaje) { guardar(mensaje); });
    }
    abierta_ = true;
    actual_ = 0;
}

void Consulta::llenar(Sql sentencia, std::vector<Campo> campos,
                      std::vector<std::vector<Valor>> filas) {
    cerrar();
    sentencia_ = std::move(sentencia);
    campos_ = std::move(campos);
    camposCambiados();
    filas_ = std::move(filas);
    cantidad_ = filas_.size();
    abierta_ = true;
    actual_ = 0;
}

// Appends one raw message to blocks of about 256 KiB. With a 100-byte message, porBloque_ is 2621,
// so row 2621 opens the second block. A message larger than a block still gets one row per block.
void Consulta::guardar(const unsigned char* mensaje) {
    constexpr size_t kBloque = 256 * 1024;
    const size_t largo = formato_->buffer.size();
    if (cantidad_ == 0) porBloque_ = std::max<size_t>(1, kBloque / largo);
    if (cantidad_ % porBloque_ == 0) {
        bloques_.emplace_back();
        bloques_.back().reserve(porBloque_ * largo);
    }
    bloques_.back().insert(bloques_.back().end(), mensaje, mensaje + largo);
    ++cantidad_;
}

// Buffered messages are decoded only when actual_ has moved, and the result is kept in leida_ for
// repeated calls. With porBloque_ at 2621, row 5000 sits in block 1 at slot 2379.
const std::vector<Valor>& Consulta::filaActual() const {
    if (flujo_) return leida_;
    if (!formato_) return filas_[actual_];
    if (filaLeida_ != actual_) {
        const size_t largo = formato_->buffer.size();
        const unsigned char* mensaje =
            bloques_[actual_ / porBloque_].data() + (actual_ % porBloque_) * largo;
        leida_.resize(campos_.size());
        for (unsigned i = 0; i < campos_.size(); ++i)
            leida_[i] = formato_->leer(i, mensaje, nullptr, nullptr);
        filaLeida_ = actual_;
    }
    return leida_;
}

// A stream is first dropped from its transaction's list, then destroyed, which closes its cursor.
// Then every buffered row and the column list are cleared, so a closed query has no fields.
void Consulta::cerrar() {
    if (flujo_) {
        auto& flujos = transaccion_.flujos_;
        flujos.erase(std::remove(flujos.begin(), flujos.end(), this), flujos.end());
        flujo_.reset();
    }
    finFlujo_ = false;
    abierta_ = false;
    filas_.clear();
    bloques_.clear();
    formato_.reset();
    leida_.clear();
    // SIZE_MAX marks that no row is decoded yet, so the next filaActual decodes row 0.
    filaLeida_ = SIZE_MAX;
    campos_.clear();
    cantidad_ = 0;
    actual_ = 0;
}

// Runs the statement and discards any output.
void Consulta::ejecutar() {
    ITransaction* tra = transaccion_.manejador();
    transaccion_.sesion().prepararLigada(tra, sentencia_).ejecutar(tra);
}

const Campo& Consulta::campo(int posicion) const {
    if (posicion < 0 || posicion >= int(campos_.size()))
        throw ErrorBaseDatos(nombre_ + ": no field at position " + std::to_string(posicion));
    return campos_[posicion];
}

// The position is checked first, so a bad position throws even past the end. Past the last row
// every valid field reads as null.
const Valor& Consulta::valor(int posicion) const {
    campo(posicion);
    if (fin()) return kNulo;
    return filaActual()[posicion];
}

}  // namespace velmora
