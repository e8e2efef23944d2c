/*
 * Session layer over the Firebird client. Conexion attaches with a built DPB, keeps a bounded
 * recently-used cache of prepared statements, and turns texts that carry literals into shared
 * parameterised templates. On the origin side, Transaccion starts lazily and registers with its
 * SesionOrigen, and Consulta either streams rows through a cursor or reads the whole result at
 * once into memory blocks. On the target side, SesionDestino keeps one read transaction, or a
 * GrupoEntradas write transaction with a savepoint for each entry. ConjuntoEditable edits rows in
 * memory, queues them as pending and writes them back as generated INSERT, UPDATE or DELETE
 * statements.
 */
#include "foundation/sesion.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <list>
#include <optional>

#include "foundation/detencion.h"
#include "foundation/fb_api.h"
#include "foundation/pausa_prueba.h"
#include "foundation/sentencia.h"
#include "foundation/texto.h"
#include "foundation/vigilancia.h"

namespace velmora {

using namespace Firebird;

namespace {

// Statements prepared per connection. Texts with literal ids are used once; the apply's
// insert and update texts repeat for every row, so a small recently-used set is enough.
constexpr size_t kSentenciasRetenidas = 128;

// Read-only, read committed with record versions, waiting on locks: the target's reads outside a
// group, in one transaction kept open by lectura().
const unsigned char kTpbLectura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};

// Lengths must be equal first, then each byte is compared through toupper, so "Tido_Cod" matches
// "TIDO_COD" but never "TIDO_CODX".
bool MismoNombre(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Builds a delimited identifier and doubles each inner double quote: a"b becomes "a""b" in quotes.
std::string Identificador(const std::string& nombre) {
    std::string r = "\"";
    for (char c : nombre) {
        r += c;
        if (c == '"') r += '"';
    }
    return r + "\"";
}

// Ends a transaction where its owner goes away or gives its work up, so it never throws:
// a failure means that the server has ended it already (a lost connection).
void TerminarSinFallar(ITransaction*& transaccion, bool confirmar, Vigilada* vigilada) noexcept {
    // A null handle means the transaction has ended already. The handle is taken out before
    // anything else, so a second call does nothing.
    if (!transaccion) return;
    fb::Ref<ITransaction> t(std::exchange(transaccion, nullptr));
    // Over a lost connection no call goes to the server; only the local reference t is let go when
    // it leaves scope.
    if (vigilada && vigilada->perdida()) return;  // ended with the connection
    try {
        fb::Estado st(vigilada);
        t.Terminar([&](ITransaction* x) {
            if (confirmar)
                x->commit(&st);
            else
                x->rollback(&st);
        });
    } catch (...) {
    }
}

// A transaction of the session layer's own: committed explicitly, rolled back otherwise.
class TransaccionPropia {
  public:
    TransaccionPropia(ITransaction* t, Vigilada& vigilada) : t_(t), vigilada_(vigilada) {}
    // A TransaccionPropia dropped without confirmar rolls back, so an exception between the start
    // and confirmar undoes the work.
    ~TransaccionPropia() { deshacer(); }
    ITransaction* get() const { return t_; }
    // t_ is cleared before the commit, so a failing commit is raised to the caller and is not
    // followed by a rollback in the destructor.
    void confirmar() {
        fb::Ref<ITransaction> t(std::exchange(t_, nullptr));
        fb::Estado st(&vigilada_);
        t.Terminar([&](ITransaction* x) { x->commit(&st); });
    }
    void deshacer() noexcept { TerminarSinFallar(t_, false, &vigilada_); }

  private:
    ITransaction* t_;
    Vigilada& vigilada_;
};

// Returned by reference where there is no current row, so valor() always has a default Valor to
// hand back.
const Valor kNulo;

// The savepoint of an apply inside a group's transaction.
const std::string kPuntoAplicar = "SAVEPOINT APLICAR";
// Undoes what the failed apply wrote and leaves the group's earlier work in place.
const std::string kVolverAlPunto = "ROLLBACK TO SAVEPOINT APLICAR";
// ONLY releases this savepoint alone, not any savepoint set after it.
const std::string kSoltarPunto = "RELEASE SAVEPOINT APLICAR ONLY";
// The savepoint of the entry in progress: setting it again replaces the previous entry's.
const std::string kPuntoEntrada = "SAVEPOINT ENTRADA";
// Undoes everything the current entry wrote since it set its savepoint.
const std::string kVolverAEntrada = "ROLLBACK TO SAVEPOINT ENTRADA";

}  // namespace

// ---------------------------------------------------------------- FilaLectura

std::vector<unsigned char> OpcionesLecturaConfirmada(int esperaSegundos) {
    // Read-write, read committed with record versions. esperaSegundos chooses the lock wait: a
    // negative value means no wait, 0 means wait without limit, and a positive value waits that
    // many seconds.
    std::vector<unsigned char> tpb = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                      isc_tpb_rec_version};
    if (esperaSegundos < 0) {
        tpb.push_back(isc_tpb_nowait);
        return tpb;
    }
    tpb.push_back(isc_tpb_wait);
    if (esperaSegundos > 0) {
        const uint32_t v = uint32_t(esperaSegundos);
        // The lock timeout is a length byte of 4 followed by the value, low byte first. For
        // example, 300 seconds (0x12C) gives 4, 0x2C, 0x01, 0, 0.
        tpb.insert(tpb.end(), {isc_tpb_lock_timeout, 4, static_cast<unsigned char>(v),
                               static_cast<unsigned char>(v >> 8),
                               static_cast<unsigned char>(v >> 16),
                               static_cast<unsigned char>(v >> 24)});
    }
    return tpb;
}

// Linear search of the field names, ignoring case. An unknown name raises instead of returning a
// position.
int FilaLectura::posicion(std::string_view nombre) const {
    for (int i = 0; i < cantidadCampos(); ++i)
        if (MismoNombre(campo(i).nombre, nombre)) return i;
    throw ErrorBaseDatos("Field '" + std::string(nombre) + "' not found");
}

// Gives the field layout a new process-wide number. ordenarComo compares against it, so any layout
// change makes it redo the column matching. The counter is incremented before use, so 0 is never
// handed out.
void FilaLectura::camposCambiados() {
    static std::atomic<uint64_t> ultimo{0};
    juego_ = ++ultimo;
}

// ---------------------------------------------------------------- Conexion

Conexion::Conexion(std::string nombre) : nombre_(std::move(nombre)), vigilada_(nombre_) {}

// A failing detach is swallowed, since a destructor must not throw.
Conexion::~Conexion() {
    try {
        desconectarConexion();
    } catch (...) {
    }
}

// Raises with the connection's name instead of returning null, so any use of an unconnected
// connection fails there.
IAttachment* Conexion::atachado() const {
    if (!atachado_) throw ErrorBaseDatos("Database " + nombre_ + " is not connected");
    return atachado_;
}

void Conexion::conectar() {
    // An attached connection is left as it is, with the location and credentials it was attached
    // with.
    if (atachado_) return;
    fb::Estado st;
    IXpbBuilder* dpb = fb::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    // dispose runs on every way out, a throwing attach included.
    struct Desechar {  // the builder is disposable, not reference counted
        IXpbBuilder* p;
        ~Desechar() { p->dispose(); }
    } desechar{dpb};
    // The client takes the location, the user and the password in UTF-8 when told so, and
    // otherwise in the locale's character set, which refuses what it cannot read: our
    // Windows-1252 bytes go to it converted, whatever the locale.
    const std::string ubicacion = Utf8DeWindows1252(ubicacion_);
    const std::string usuario = Utf8DeWindows1252(usuario_);
    const std::string clave = Utf8DeWindows1252(clave_);
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    // Always as given, empty ones included: left out, the client would take ISC_USER and
    // ISC_PASSWORD from the environment, which may belong to another connection.
    dpb->insertBytes(&st, isc_dpb_user_name, usuario.data(), unsigned(usuario.size()));
    dpb->insertBytes(&st, isc_dpb_password, clave.data(), unsigned(clave.size()));
    // Character set NONE: text passes between client and server as raw bytes, without
    // transliteration.
    dpb->insertString(&st, isc_dpb_lc_ctype, "NONE");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    // The handshake with a server that does not answer is bounded; once connected, the
    // watch bounds every call (foundation/vigilancia.h).
    if (const int espera = EsperaConexion(); espera > 0 && EsRemota(ubicacion_))
        dpb->insertInt(&st, isc_dpb_connect_timeout, espera);
    // The dispatcher picks the provider, remote or embedded, from the location.
    fb::Ref<IProvider> proveedor(fb::Maestro()->getDispatcher());
    // The client takes SIGINT and SIGTERM at its first connection attempt; a stop request
    // of the program's takes them back (nothing happens where there is none).
    struct Retomar {
        ~Retomar() { RetomarSenales(); }
    } retomar;
    PausaDePrueba("conexion");
    // Attach failures come back as ErrorConexion, carrying the connection's name and its location
    // as stored, before conversion.
    try {
        atachado_ = proveedor->attachDatabase(&st, ubicacion.c_str(), dpb->getBufferLength(&st),
                                              dpb->getBuffer(&st));
    } catch (const ErrorBaseDatos& error) {
        throw ErrorConexion(error, nombre_, ubicacion_);
    }
    // Only a successful attach is put under the watch. After a failure atachado_ stays null, so a
    // later conectar tries again.
    vigilada_.vigilar(atachado_, ubicacion_);
}

void Conexion::desconectar() {
    desconectarConexion();
}

void Conexion::desconectarConexion() {
    // Prepared statements go first, while the attachment they belong to still exists.
    liberarSentencias();
    if (!atachado_) return;
    PausaDePrueba("liberacion");
    // The handle is cleared before the detach, so the destructor never detaches a second time
    // after a failure.
    fb::Ref<IAttachment> a(std::exchange(atachado_, nullptr));
    struct Dejar {  // out of the watch whatever the detach does
        Vigilada& v;
        ~Dejar() { v.dejar(); }
    } dejar{vigilada_};
    // A connection that the watch cut, or that the server lost, has nothing to detach.
    if (vigilada_.perdida()) return;
    fb::Estado st(&vigilada_);
    a.Terminar([&](IAttachment* x) { x->detach(&st); });
}

// fb_cancel_raise makes the call in progress on this attachment fail with a cancellation error.
// Any failure of the request is ignored.
void Conexion::cancelarOperacion() noexcept {
    if (!atachado_) return;
    try {
        fb::Estado st;
        atachado_->cancelOperation(&st, fb_cancel_raise);
    } catch (...) {
        // nothing in progress, or the connection is gone: nothing to cut short
    }
}

void Conexion::liberarSentencias() noexcept {
    // porTexto_ holds iterators into recientes_, so the two are always cleared together.
    sinParametros_.clear();
    porTexto_.clear();
    recientes_.clear();
}

Sentencia* Conexion::preparada(const std::string& texto) {
    auto it = porTexto_.find(texto);
    if (it == porTexto_.end()) return nullptr;
    // A hit moves the entry to the front, marking it most recently used. splice keeps the
    // iterators stored in porTexto_ valid.
    recientes_.splice(recientes_.begin(), recientes_, it->second);
    return it->second->second.get();
}

Sentencia& Conexion::preparar(ITransaction* transaccion, const std::string& texto) {
    if (Sentencia* s = preparada(texto)) {
        // A cached statement has its literal values dropped before it is handed out again, since
        // prepararTexto may have bound some to it.
        s->sinLiterales();
        return *s;
    }
    auto s = std::make_unique<Sentencia>(atachado(), transaccion, texto);
    // At 128 statements, the least recently used one (the back of the list) is removed from both
    // the map and the list before the new one is added.
    if (recientes_.size() >= kSentenciasRetenidas) {
        porTexto_.erase(recientes_.back().first);
        recientes_.pop_back();
    }
    recientes_.emplace_front(texto, std::move(s));
    porTexto_[texto] = recientes_.begin();
    return *recientes_.front().second;
}

namespace {

// The server takes a parameter in the type it describes for its place, while a literal keeps
// its own: a text longer than a text column, or a number compared with a text column, would
// behave otherwise as a parameter, so such values stay literals.
bool ComoLiterales(const Mensaje& descritos, const std::vector<Valor>& valores) {
    // True when the values can be bound as parameters. For each text column place, the value must
    // be text and no longer than the column. For example, an 11-byte text for a CHAR(10) place
    // returns false, and the caller prepares the full text with its literals instead. Places that
    // are not text are not checked.
    for (size_t i = 0; i < valores.size(); ++i) {
        const Campo& c = descritos.campos[i];
        if (c.tipoSql != SQL_TEXT && c.tipoSql != SQL_VARYING) continue;
        if (valores[i].clase() != Valor::Clase::Texto) return false;
        if (valores[i].como<std::string>().size() > c.longitud) return false;
    }
    return true;
}

}  // namespace

Sentencia& Conexion::prepararTexto(ITransaction* transaccion, const std::string& texto) {
    // Shares one prepared template among texts that differ only in their literals.
    // SepararLiterales gives the template and the literal values taken out of it.
    if (monitor) monitor(texto);
    std::string plantilla;
    std::vector<Valor> valores;
    // sinParametros_ remembers templates that failed to prepare or whose parameter count differed,
    // so they are never tried again.
    if (SepararLiterales(texto, plantilla, valores) && !sinParametros_.count(plantilla)) {
        Sentencia* s = preparada(plantilla);
        if (!s) {
            try {
                s = &preparar(transaccion, plantilla);
            } catch (const ErrorBaseDatos&) {
                // e.g. a literal in the select list, whose type only its text gives
                s = nullptr;
            }
        }
        // A count mismatch marks the template unusable for good. When only these values keep it
        // from being used (ComoLiterales false), the template stays usable for other texts.
        if (s && s->entrada.cantidad() == valores.size()) {
            if (ComoLiterales(s->entrada, valores)) {
                s->fijarLiterales(valores, atachado(), transaccion);
                return *s;
            }
        } else {
            sinParametros_.insert(plantilla);
        }
    }
    // Fallback: the full text with its literals, cached under that text.
    return preparar(transaccion, texto);
}

ITransaction* Conexion::iniciarTransaccion(const unsigned char* tpb, unsigned largo) {
    fb::Estado st(&vigilada_);
    // A null options buffer of length 0 gives the server's default transaction options.
    return atachado()->startTransaction(&st, largo, tpb);
}

// ---------------------------------------------------------------- origin side

Transaccion::Transaccion(SesionOrigen& sesion, std::string nombre,
                         std::vector<unsigned char> opciones)
    : sesion_(sesion), nombre_(std::move(nombre)), opciones_(std::move(opciones)) {
    // Registered so that SesionOrigen can commit it on disconnect and on destruction. The
    // destructor removes it again.
    sesion_.transacciones_.push_back(this);
}

Transaccion::~Transaccion() {
    // A Transaccion left without confirmar or deshacer is committed, not rolled back, when it goes
    // out of scope, and any failure is swallowed.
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

// Each Consulta::cerrar erases its own entry from flujos_, so the loop ends. Open cursors must be
// closed before their transaction ends.
void Transaccion::cerrarFlujos() noexcept {
    while (!flujos_.empty()) flujos_.back()->cerrar();
}

void Transaccion::confirmar() {
    cerrarFlujos();
    // A transaction that never started has nothing to commit.
    if (!manejador_) return;
    // Over a lost connection the server has ended the transaction already.
    if (sesion_.vigilada().perdida()) {
        // release only drops the client's reference; no commit goes to a server that has already
        // ended the transaction.
        std::exchange(manejador_, nullptr)->release();
        return;
    }
    fb::Ref<ITransaction> t(std::exchange(manejador_, nullptr));
    fb::Estado st(&sesion_.vigilada());
    t.Terminar([&](ITransaction* x) { x->commit(&st); });
}

void Transaccion::deshacer() {
    cerrarFlujos();
    if (!manejador_) return;
    if (sesion_.vigilada().perdida()) {
        std::exchange(manejador_, nullptr)->release();
        return;
    }
    fb::Ref<ITransaction> t(std::exchange(manejador_, nullptr));
    fb::Estado st(&sesion_.vigilada());
    t.Terminar([&](ITransaction* x) { x->rollback(&st); });
}

// Swallows any failure, for use in destructors.
void Transaccion::confirmarAlCerrar() noexcept {
    try {
        confirmar();
    } catch (...) {
    }
}

SesionOrigen::~SesionOrigen() {
    // Each transaction still registered is committed before the base class disconnects.
    for (Transaccion* t : transacciones_) t->confirmarAlCerrar();
}

void SesionOrigen::desconectar() {
    // Unlike the destructor, a failing commit here is raised, and the connection is then left
    // attached.
    for (Transaccion* t : transacciones_) t->confirmar();
    Conexion::desconectar();
}

// A streaming query's own statement, not a cached one, together with its open cursor and the
// handles needed to decode each fetched row.
struct Consulta::Flujo {
    std::unique_ptr<Sentencia> sentencia;
    fb::Ref<IResultSet> cursor;
    IAttachment* atachado = nullptr;
    ITransaction* transaccion = nullptr;
    Vigilada* vigilada = nullptr;

    ~Flujo() { cerrar(); }
    // Called at the end of the data, after a fetch failure and by the destructor. Failures are
    // swallowed.
    void cerrar() noexcept {
        try {
            fb::Estado st(vigilada);
            cursor.Terminar([&](IResultSet* c) { c->close(&st); });
        } catch (...) {
        }
    }
};

Consulta::Consulta(Transaccion& transaccion, std::string nombre)
    : transaccion_(transaccion), nombre_(std::move(nombre)) {}

Consulta::~Consulta() {
    cerrar();
}

void Consulta::abrirFlujo() {
    // Streaming mode: a fresh Sentencia and cursor, with rows fetched one at a time by siguiente.
    // The query is listed in flujos_ so that confirmar and deshacer close its cursor first.
    cerrar();
    Conexion& sesion = transaccion_.sesion();
    if (sesion.monitor) sesion.monitor(texto_);
    auto flujo = std::make_unique<Flujo>();
    flujo->transaccion = transaccion_.manejador();
    flujo->atachado = sesion.atachado();
    flujo->vigilada = &sesion.vigilada();
    flujo->sentencia = std::make_unique<Sentencia>(flujo->atachado, flujo->transaccion, texto_);
    campos_ = flujo->sentencia->salida.campos;
    flujo->cursor = flujo->sentencia->abrirCursor(flujo->transaccion);
    flujo_ = std::move(flujo);
    transaccion_.flujos_.push_back(this);
    abierta_ = true;
    finFlujo_ = false;
    // Fetching the first row here makes valor() usable right after opening.
    siguiente();
}

void Consulta::siguiente() {
    if (!flujo_) {
        // Rows held in memory: siguiente only moves the index, which stops at cantidad_, one past
        // the last row.
        if (actual_ < cantidad_) ++actual_;
        return;
    }
    if (finFlujo_) return;
    Mensaje& salida = flujo_->sentencia->salida;
    try {
        fb::Estado st(flujo_->vigilada);
        // Any result other than RESULT_OK ends the stream and closes the cursor at once, before
        // the transaction ends.
        if (flujo_->cursor->fetchNext(&st, salida.buffer.data()) != IStatus::RESULT_OK) {
            finFlujo_ = true;
            flujo_->cerrar();
            return;
        }
        leida_.resize(campos_.size());
        for (unsigned i = 0; i < campos_.size(); ++i)
            leida_[i] = salida.leer(i, flujo_->atachado, flujo_->transaccion);
    } catch (...) {
        // The cursor goes with the failure, so that nothing later meets it still open.
        finFlujo_ = true;
        flujo_->cerrar();
        throw;
    }
    // actual_ counts the rows fetched so far.
    ++actual_;
}

void Consulta::texto(std::string valor) {
    // A new text closes any open result first.
    cerrar();
    texto_ = std::move(valor);
}

void Consulta::abrir() {
    // Reads the whole result before returning, in one of three ways. A statement without output is
    // only executed. Output with large objects is read as decoded rows. Any other output is copied
    // as raw messages into blocks and decoded only when a row is read.
    cerrar();
    Conexion& sesion = transaccion_.sesion();
    ITransaction* tra = transaccion_.manejador();
    Sentencia& s = sesion.prepararTexto(tra, texto_);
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
        // The layout stays with the rows: the prepared statement may serve other texts later.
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

void Consulta::guardar(const unsigned char* mensaje) {
    // Messages are stored in blocks of about 256 KiB, with the rows per block computed at the
    // first row. With a 200-byte message, porBloque_ = 262144 / 200 = 1310, so row 1310 starts the
    // second block. A message larger than a block still gets one row a block.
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

const std::vector<Valor>& Consulta::filaActual() const {
    if (flujo_) return leida_;
    if (!formato_) return filas_[actual_];
    // Decodes only when actual_ has changed since the last decode. filaLeida_ = SIZE_MAX after
    // cerrar forces the first decode. For example, with 1310 rows per block, row 2620 is block 2
    // at offset 0.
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

void Consulta::cerrar() {
    // Leaves the query reusable. A stream is unlisted from its transaction before its Flujo, and
    // with it the cursor, is destroyed. Every cached row, layout and position is dropped.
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
    filaLeida_ = SIZE_MAX;
    campos_.clear();
    cantidad_ = 0;
    actual_ = 0;
}

void Consulta::ejecutar() {
    // Runs the text without reading rows, through the connection's statement cache.
    ITransaction* tra = transaccion_.manejador();
    transaccion_.sesion().prepararTexto(tra, texto_).ejecutar(tra);
}

const Campo& Consulta::campo(int posicion) const {
    if (posicion < 0 || posicion >= int(campos_.size()))
        throw ErrorBaseDatos(nombre_ + ": no field at position " + std::to_string(posicion));
    return campos_[posicion];
}

const Valor& Consulta::valor(int posicion) const {
    // The position is checked even past the end, so a bad position raises while an exhausted query
    // returns kNulo.
    campo(posicion);
    if (fin()) return kNulo;
    return filaActual()[posicion];
}

// ---------------------------------------------------------------- target side

SesionDestino::~SesionDestino() {
    // An open group is rolled back, never committed, when the session goes away. The read
    // transaction is committed, since it only read.
    if (grupo_) grupo_->deshacer();
    terminarLectura();
}

void SesionDestino::desconectar() {
    if (grupo_) grupo_->deshacer();
    terminarLectura();
    // The cached column orders belong to this connection and are dropped with it.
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
    // {"A", "B"} gives "A, B"; an empty list gives an empty text.
    for (const std::string& n : nombres) r += (r.empty() ? "" : ", ") + n;
    return r;
}

}  // namespace

const SesionDestino::OrdenColumnas& SesionDestino::ordenColumnas(
    const FilaLectura& origen, const std::vector<Campo>& destino) {
    // Keyed by both lists of columns: a table altered while connected, or another source,
    // is compared anew.
    std::string clave;
    for (int i = 0; i < origen.cantidadCampos(); ++i)
        clave += origen.campo(i).tabla + "." + NombreColumna(origen.campo(i)) + ",";
    clave += "|";
    for (const Campo& c : destino) clave += c.tabla + "." + NombreColumna(c) + ",";
    // A key seen before returns its cached entry, so the matching runs once for each pair of
    // layouts.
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

    // A name missing on either side fills diferencia and leaves desde empty; ordenarComo raises
    // it. For example, source A,B,X against target A,B,Y gives "...: falta X en el destino; falta
    // Y en el origen."
    if (!faltanEnDestino.empty() || !faltanEnOrigen.empty()) {
        // The message names the first target field's table.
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
        return orden;
    }
    bool mismoOrden = true;
    // desde equal to 0,1,2,... needs no permutation, so desde stays empty.
    for (size_t i = 0; i < desde.size(); ++i) mismoOrden = mismoOrden && desde[i] == int(i);
    if (!mismoOrden) orden.desde = std::move(desde);
    return orden;
}

ITransaction* SesionDestino::lectura() {
    // Inside a group, reads use the group's transaction and so see its uncommitted writes.
    // Otherwise one read-only transaction is started on demand and kept.
    if (grupo_) return grupo_->transaccion();
    if (!lectura_) lectura_ = iniciarTransaccion(kTpbLectura, sizeof kTpbLectura);
    return lectura_;
}

ITransaction* SesionDestino::escrituraGrupo() {
    // Null outside a group, so callers run in a transaction of their own.
    return grupo_ ? grupo_->escritura() : nullptr;
}

// ---------------------------------------------------------------- groups and their entries

GrupoEntradas::GrupoEntradas(SesionDestino& sesion) : sesion_(sesion) {
    // While registered, the session sends its reads and writes through this group.
    sesion_.grupo_ = this;
}

GrupoEntradas::~GrupoEntradas() {
    deshacer();
    // Unregisters only when it is still the session's group.
    if (sesion_.grupo_ == this) sesion_.grupo_ = nullptr;
}

ITransaction* GrupoEntradas::transaccion() {
    // Started at the first use, with the session's lock wait.
    if (!transaccion_) transaccion_ = sesion_.iniciarEscritura();
    return transaccion_;
}

ITransaction* GrupoEntradas::escritura() {
    ITransaction* t = transaccion();
    // Before the entry's first write, sets savepoint ENTRADA so that the entry alone can be undone
    // later. An entry that only reads never sets one.
    if (entrada_ && !entrada_->punto_) {
        sesion_.preparar(t, kPuntoEntrada).ejecutar(t);
        entrada_->punto_ = true;
    }
    return t;
}

void GrupoEntradas::confirmar() {
    // No commit while an entry is open, or after an entry could not be undone, since a
    // half-written entry would be committed with the group.
    if (entrada_) throw ErrorBaseDatos("A group is committed while an entry stands");
    if (danada_) throw ErrorBaseDatos("A group whose entry could not be undone is not committed");
    if (!transaccion_) return;
    fb::Estado st(&sesion_.vigilada());
    transaccion_->commit(&st);
    // The client releases the transaction after a successful commit, so only the pointer is
    // cleared.
    transaccion_ = nullptr;  // the client has released it
}

void GrupoEntradas::deshacer() noexcept {
    if (entrada_) entrada_->terminar();
    // Rolls the whole group back and clears danada_, so the group can start afresh at its next
    // transaccion().
    TerminarSinFallar(transaccion_, false, &sesion_.vigilada());
    danada_ = false;
}

EntradaDelGrupo::EntradaDelGrupo(GrupoEntradas& grupo) : grupo_(grupo) {
    // The entry becomes the group's current one; escritura() sets its savepoint lazily.
    grupo_.entrada_ = this;
}

EntradaDelGrupo::~EntradaDelGrupo() {
    // An entry that was neither confirmed nor undone is undone here. If the undo fails, danada_
    // blocks the group's commit.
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
    // The entry's writes stay in the group's transaction; only the entry is forgotten, and the
    // next entry's savepoint replaces its own.
    terminar();
}

void EntradaDelGrupo::deshacer() {
    // An entry that wrote nothing has no savepoint, and nothing to undo.
    if (grupo_.entrada_ == this && punto_ && grupo_.transaccion_) {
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
    // Only the current entry unregisters itself from the group.
    if (grupo_.entrada_ == this) grupo_.entrada_ = nullptr;
    punto_ = false;
}

void SesionDestino::terminarLectura() noexcept {
    // Commits the read transaction, since it only read, and ignores any failure.
    TerminarSinFallar(lectura_, true, &vigilada());
}

ITransaction* SesionDestino::iniciarEscritura() {
    // Group writes and standalone writes share the lock wait held in esperaBloqueo_.
    const std::vector<unsigned char> tpb = OpcionesLecturaConfirmada(esperaBloqueo_);
    return iniciarTransaccion(tpb.data(), unsigned(tpb.size()));
}

void SesionDestino::ejecutar(const std::string& texto) {
    // Inside a group the statement joins the current entry's work, with its savepoint set first.
    // Otherwise it runs in a transaction of its own that commits at once and rolls back if the
    // statement throws.
    if (ITransaction* grupo = escrituraGrupo()) {
        prepararTexto(grupo, texto).ejecutar(grupo);
        return;
    }
    TransaccionPropia t(iniciarEscritura(), vigilada());
    prepararTexto(t.get(), texto).ejecutar(t.get());
    t.confirmar();
}

Componente::Componente(Componente* propietario, std::string nombre)
    : propietario_(propietario), nombre_(std::move(nombre)) {
    // Registers with its owner, which keeps a list of its children without owning them.
    if (propietario_) propietario_->componentes_.push_back(this);
}

Componente::~Componente() {
    if (propietario_) {
        auto& lista = propietario_->componentes_;
        lista.erase(std::remove(lista.begin(), lista.end(), this), lista.end());
    }
    // Leaves the owner's list and detaches its children, so that none points back to an owner that
    // is gone.
    for (Componente* hijo : componentes_) hijo->propietario_ = nullptr;
}

// asignados marks fields set since the last apply; only those go into INSERT and UPDATE.
// originales is the row as last read or applied, and identifies it in UPDATE and DELETE.
struct ConjuntoEditable::Fila {
    enum class Cambio { Ninguno, Insertada, Modificada, Borrada };
    std::vector<Valor> valores;
    std::vector<Valor> originales;  // as read from the target
    std::vector<bool> asignados;
    Cambio cambio = Cambio::Ninguno;
};

ConjuntoEditable::ConjuntoEditable(Componente* propietario, std::string nombre,
                                   ProveedorAplicacion& proveedor, SesionDestino& sesion)
    : Componente(propietario, std::move(nombre)), proveedor_(&proveedor), sesion_(&sesion) {}

ConjuntoEditable::ConjuntoEditable(Componente* propietario, std::string nombre,
                                   std::vector<Campo> campos)
    : Componente(propietario, std::move(nombre)), campos_(std::move(campos)) {
    // Without a session, the given fields describe a set held only in memory, loaded and open from
    // the start.
    camposCambiados();
}

ConjuntoEditable::~ConjuntoEditable() = default;

void ConjuntoEditable::abrir() {
    cerrar();
    if (sesion_) {
        // Prepared now so that the fields are known; rows come at the first read.
        campos_ = sesion_->prepararTexto(sesion_->lectura(), texto_).salida.campos;
        cargado_ = false;
    } else {
        cargado_ = true;
    }
    // A fresh open forgets any earlier reorder, so the statement's columns are back in statement
    // order.
    deSentencia_.clear();
    ordenadoPara_ = 0;
    camposCambiados();
    abierto_ = true;
}

void ConjuntoEditable::ordenarComo(const FilaLectura& origen) {
    // Reorders once for each source layout number. ordenadoPara_ of 0 means not yet ordered, and a
    // layout number is never 0.
    if (origen.juegoDeCampos() == ordenadoPara_ && ordenadoPara_ != 0) return;
    // A table held in memory only is filled by position.
    if (!sesion_) return;
    const SesionDestino::OrdenColumnas& orden = sesion_->ordenColumnas(origen, campos_);
    if (!orden.diferencia.empty()) throw ErrorEntrada(orden.diferencia);
    if (!orden.desde.empty()) reordenar(orden.desde);
    ordenadoPara_ = origen.juegoDeCampos();
}

// desde is applied to fields, values, originals and assigned flags alike. deSentencia_ composes
// successive reorders so that rows loaded later from the statement land in the current order. A
// first reorder {1,0,2} is stored as it is; a second {1,0,2} permutes it back to {0,1,2}.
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
        // A row that is both posted and pending is one shared object; the set keeps it from being
        // permuted twice.
        if (!f || !hechas.insert(f.get()).second) return;
        permutar(f->valores);
        // Rows inserted here have no originals yet.
        if (!f->originales.empty()) permutar(f->originales);
        std::vector<bool> asignados = f->asignados;
        for (size_t i = 0; i < desde.size(); ++i) f->asignados[i] = asignados[desde[i]];
    };
    for (const auto& f : filas_) reordenarFila(f);
    for (const auto& f : pendientes_) reordenarFila(f);
    reordenarFila(edicion_);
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
    // A memory-only set keeps the fields it was given at construction; a statement's set gets them
    // again at abrir.
    if (sesion_) campos_.clear();
}

void ConjuntoEditable::exigirAbierto() const {
    if (!abierto_)
        throw ErrorBaseDatos(nombre() + ": Cannot perform this operation on a closed dataset");
}

void ConjuntoEditable::cargarSiHaceFalta() {
    exigirAbierto();
    if (cargado_) return;
    cargado_ = true;
    // Fetches every row in lectura()'s transaction (the group's, inside one) and maps each through
    // deSentencia_ into the current field order. Originals start equal to the values, and nothing
    // is assigned.
    ITransaction* t = sesion_->lectura();
    Sentencia& s = sesion_->prepararTexto(t, texto_);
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
    sesion_->ejecutar(texto_);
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
    // Moving posts any edit or insert in progress first.
    if (modo_ != Modo::Navegar) publicar();
    actual_ = 0;
}

void ConjuntoEditable::siguiente() {
    cargarSiHaceFalta();
    if (modo_ != Modo::Navegar) publicar();
    // actual_ stops one past the last row, where fin() holds.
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
    // In edit or insert mode, reads see the copy being edited, not the stored row.
    if (modo_ != Modo::Navegar) return edicion_.get();
    // Reading the rows is logically const: they are fetched at the first read.
    const_cast<ConjuntoEditable*>(this)->cargarSiHaceFalta();
    return actual_ < filas_.size() ? filas_[actual_].get() : nullptr;
}

const Valor& ConjuntoEditable::valor(int posicion) const {
    campo(posicion);
    const Fila* f = filaActualSiHay();
    return f ? f->valores[posicion] : kNulo;
}

void ConjuntoEditable::asignar(int posicion, const Valor& v) {
    const Campo& c = campo(posicion);
    if (modo_ == Modo::Navegar)
        throw ErrorBaseDatos(nombre() + ": Dataset not in edit or insert mode");
    // The value is passed through AjustarA for the field, and the field is marked assigned so that
    // the apply writes it.
    edicion_->valores[posicion] = AjustarA(c, v);
    edicion_->asignados[posicion] = true;
}

void ConjuntoEditable::fallaFila(const GanchoFila& gancho, const ErrorBaseDatos& error) {
    // Without a hook, the error itself is raised. With one, the hook handles the error and
    // AbortoSilencioso unwinds the caller.
    if (!gancho) throw error;
    gancho(*this, error);
    throw AbortoSilencioso();
}

void ConjuntoEditable::insertar() {
    exigirAbierto();
    if (modo_ != Modo::Navegar) publicar();
    // A set changed before any read keeps only the rows added here.
    cargado_ = true;
    // Posts any edit in progress, then starts a row of default Valor values with nothing assigned.
    edicion_ = std::make_shared<Fila>();
    edicion_->valores.assign(campos_.size(), Valor());
    edicion_->asignados.assign(campos_.size(), false);
    edicion_->cambio = Fila::Cambio::Insertada;
    modo_ = Modo::Insertar;
}

void ConjuntoEditable::editar() {
    cargarSiHaceFalta();
    // A call while editing or inserting does nothing. A copy of the current row is edited and
    // copied back at publicar.
    if (modo_ != Modo::Navegar) return;
    if (actual_ >= filas_.size())
        fallaFila(alFallarEditar,
                  ErrorBaseDatos("Cannot perform this operation on an empty dataset"));
    edicion_ = std::make_shared<Fila>(*filas_[actual_]);
    modo_ = Modo::Editar;
}

void ConjuntoEditable::publicar() {
    if (modo_ == Modo::Navegar) return;
    for (size_t i = 0; i < campos_.size(); ++i) {
        // A required field that is still null fails the post through alFallarPublicar, and the set
        // stays in edit or insert mode.
        if (campos_[i].requerido() && edicion_->valores[i].esNulo())
            fallaFila(alFallarPublicar,
                      ErrorBaseDatos("Field '" + campos_[i].nombre + "' must have a value"));
    }
    // An inserted row is appended, made current and queued once.
    if (modo_ == Modo::Insertar) {
        filas_.push_back(edicion_);
        actual_ = filas_.size() - 1;
        pendientes_.push_back(edicion_);
    } else {
        Fila& f = *filas_[actual_];
        f.valores = edicion_->valores;
        // Assigned flags accumulate across edits until applied. A row already pending, inserted or
        // modified, is not queued twice.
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
    // Deleting a row that is being inserted only drops it. A row inserted and not yet applied
    // leaves the queue entirely. A modified row already queued becomes a delete in place, and an
    // untouched row is queued as a delete.
    if (modo_ == Modo::Insertar) {
        cancelar();
        return;
    }
    cancelar();
    if (actual_ >= filas_.size())
        fallaFila(alFallarBorrar,
                  ErrorBaseDatos("Cannot perform this operation on an empty dataset"));
    std::shared_ptr<Fila> f = filas_[actual_];
    filas_.erase(filas_.begin() + actual_);
    if (f->cambio == Fila::Cambio::Insertada) {
        pendientes_.erase(std::remove(pendientes_.begin(), pendientes_.end(), f),
                          pendientes_.end());
        return;
    }
    if (f->cambio == Fila::Cambio::Ninguno) pendientes_.push_back(f);
    f->cambio = Fila::Cambio::Borrada;
}

std::string ConjuntoEditable::tablaDeActualizacion() const {
    // The table named after the first FROM of the statement text.
    const std::string& t = texto_;
    // Finds the first FROM that is a whole word followed by white space. A quoted name is returned
    // with its quotes as written; an unquoted one is upper-cased and quoted. For example, "select
    // * from tipo_documento t" gives TIPO_DOCUMENTO in double quotes. Without a FROM, the first
    // field's table is used.
    for (size_t i = 0; i + 4 <= t.size(); ++i) {
        bool inicio =
            i == 0 || !(std::isalnum(static_cast<unsigned char>(t[i - 1])) || t[i - 1] == '_');
        if (!inicio || !MismoNombre(std::string_view(t).substr(i, 4), "FROM")) continue;
        size_t j = i + 4;
        if (j < t.size() && !std::isspace(static_cast<unsigned char>(t[j]))) continue;
        while (j < t.size() && std::isspace(static_cast<unsigned char>(t[j]))) ++j;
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

void ConjuntoEditable::aplicarCambio(ITransaction* tra, const std::string& tabla,
                                     const Fila& fila) {
    // Builds one statement for each pending row, with ? parameters in the order they are written:
    // assigned columns first, then the WHERE values.
    std::string texto;
    std::vector<const Valor*> parametros;
    auto condicion = [&]() {
        // Every column as it was read, except large objects and very long columns.
        std::string donde;
        for (size_t i = 0; i < campos_.size(); ++i) {
            const Campo& c = campos_[i];
            // Columns with no table column, blobs and columns of 8192 bytes or more are left out
            // of the match. A null original becomes IS NULL, since = ? never matches null.
            if (c.columna.empty() || c.tipoSql == SQL_BLOB || c.longitud >= 8192) continue;
            donde += donde.empty() ? " WHERE " : " AND ";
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
                // Only assigned columns are inserted; the others are left to the table.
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
            // A modified row with no assigned table column writes nothing.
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
    Sentencia& s = sesion_->preparar(tra, texto);
    // Parameters are written up to the smaller of the statement's count and the collected count.
    for (unsigned i = 0; i < s.entrada.cantidad() && i < parametros.size(); ++i)
        s.entrada.escribir(i, *parametros[i], sesion_->atachado(), tra);
    if (fila.cambio == Fila::Cambio::Insertada) {
        s.ejecutar(tra);  // an insert that does not fail has written its row
        return;
    }
    // Updates and deletes must affect exactly one row. Zero means the row changed or went away
    // since it was read; more than one means the match was not unique.
    uint64_t afectadas = s.ejecutarContando(tra);
    if (afectadas == 0) throw ErrorBaseDatos("Registro no encontrado o cambiado por otro usuario");
    if (afectadas > 1)
        throw ErrorBaseDatos("La actualizaci\xF3n afect\xF3 a m\xE1s de un registro.");
}

std::optional<ConjuntoEditable::Fallo> ConjuntoEditable::aplicarCambios(ITransaction* tra) {
    // Stops at the first failing row and reports its error and kind. Earlier rows' statements stay
    // in tra, for the caller to keep or undo.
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

int ConjuntoEditable::aplicar(int /*maximoErrores: always 0 here*/) {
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
        // A single insert needs no savepoint, since the server undoes a failing statement by
        // itself.
        if (!unaInsercion) sesion_->preparar(grupo, kPuntoAplicar).ejecutar(grupo);
        fallo = aplicarCambios(grupo);
        // After a failure, rolls back to the savepoint so that nothing of this apply stays in the
        // group; after success, releases it.
        if (!unaInsercion)
            sesion_->preparar(grupo, fallo ? kVolverAlPunto : kSoltarPunto).ejecutar(grupo);
    } else {
        // Outside a group, the whole apply commits or rolls back as one.
        TransaccionPropia t(sesion_->iniciarEscritura(), sesion_->vigilada());
        fallo = aplicarCambios(t.get());
        if (fallo)
            t.deshacer();
        else
            t.confirmar();
    }
    // Another user's lock and a stop are the run's to handle, not a refused change.
    if (fallo && (fallo->error.esBloqueo() || fallo->error.esCancelacion())) throw fallo->error;
    if (fallo) {
        // Nothing of this apply stays; the hook shows the error and stops it here.
        if (proveedor_->alFallarActualizacion)
            proveedor_->alFallarActualizacion(*proveedor_, *this, fallo->error, fallo->tipo);
        return 1;
    }
    // After success, each applied row's values become its originals and its assigned flags clear.
    // Deleted rows are already out of filas_ and go with the queue.
    for (const auto& f : pendientes_) {
        f->originales = f->valores;
        f->asignados.assign(f->valores.size(), false);
        f->cambio = Fila::Cambio::Ninguno;
    }
    pendientes_.clear();
    return 0;
}

// ---------------------------------------------------------------- CopiarCampos

void CopiarCampos(const FilaLectura& origen, ConjuntoEditable& destino, int primera) {
    // Reorders the target into the source's column order first, then copies by position from
    // primera on. FMTBcd fields go through comoMoneda and asignarMoneda, the others through
    // asignar. A source with fewer fields than the target raises.
    destino.ordenarComo(origen);
    for (int p = primera; p < destino.cantidadCampos(); ++p) {
        if (p >= origen.cantidadCampos())
            throw ErrorBaseDatos("The source row has no field at position " + std::to_string(p) +
                                 " for " + destino.campo(p).nombre);
        if (destino.tipoDato(p) == TipoDato::FMTBcd)
            destino.asignarMoneda(p, origen.valor(p).comoMoneda());
        else
            destino.asignar(p, origen.valor(p));
    }
}

void CopiarValores(const FilaLectura& origen, ConjuntoEditable& destino) {
    // Like CopiarCampos from position 0, with every field going through asignar whatever its type.
    destino.ordenarComo(origen);
    for (int p = 0; p < destino.cantidadCampos(); ++p) {
        if (p >= origen.cantidadCampos())
            throw ErrorBaseDatos("The source row has no field at position " + std::to_string(p) +
                                 " for " + destino.campo(p).nombre);
        destino.asignar(p, origen.valor(p));
    }
}

}  // namespace velmora
