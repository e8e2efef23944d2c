// A connection: attach and detach, cancellation, and the statements it keeps prepared.
#include "basedatos/sesion.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <atomic>
#include <list>
#include <optional>
#include <string>

#include "basedatos/fb_api.h"
#include "basedatos/motor.h"
#include "basedatos/pausa_prueba.h"
#include "basedatos/sentencia.h"
#include "basedatos/sesion_interna.h"
#include "basedatos/texto.h"
#include "basedatos/vigilancia.h"

namespace velmora {

using namespace Firebird;

namespace {

std::atomic<void (*)()> retomarSenales{nullptr};

// The client's shutdown on SIGINT and SIGTERM asks this first: refused, the signal is the
// program's alone.
int RechazarCierrePorSenal(const int motivo, const int, void*) {
    return motivo == fb_shutrsn_signal ? 1 : 0;
}

// Statements prepared per connection. A run's statements are a few shapes per type of
// document, each prepared once; a small recently-used set holds them all.
constexpr size_t kSentenciasRetenidas = 128;

}  // namespace

using namespace interna;

void EncargarseDeLasSenales(void (*retomar)()) {
    ISC_STATUS_ARRAY estado{};
    fb_shutdown_callback(estado, RechazarCierrePorSenal, fb_shut_confirmation, nullptr);
    retomarSenales = retomar;
}

void RetomarSenales() noexcept {
    if (auto retomar = retomarSenales.load()) retomar();
}

Conexion::Conexion(std::string nombre) : nombre_(std::move(nombre)), vigilada_(nombre_) {}

Conexion::~Conexion() {
    try {
        desconectarConexion();
    } catch (...) {
    }
}

IAttachment* Conexion::atachado() const {
    if (!atachado_) throw ErrorBaseDatos("Database " + nombre_ + " is not connected");
    return atachado_;
}

void Conexion::conectar() {
    abrir(0);
}

void Conexion::crear(unsigned tamanoPagina) {
    abrir(tamanoPagina);
}

void Conexion::abrir(unsigned tamanoPaginaNueva) {
    if (atachado_) return;
    fb::Estado st;
    IXpbBuilder* dpb = fb::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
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
    dpb->insertString(&st, isc_dpb_lc_ctype, "NONE");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (!configuracion_.empty()) dpb->insertString(&st, isc_dpb_config, configuracion_.c_str());
    if (tamanoPaginaNueva > 0) {
        dpb->insertInt(&st, isc_dpb_page_size, int(tamanoPaginaNueva));
        dpb->insertString(&st, isc_dpb_set_db_charset, "NONE");
    }
    // The handshake with a server that does not answer is bounded; once connected, the
    // watch bounds every call (basedatos/vigilancia.h).
    if (const int espera = EsperaConexion(); espera > 0 && EsRemota(ubicacion_))
        dpb->insertInt(&st, isc_dpb_connect_timeout, espera);
    fb::Ref<IProvider> proveedor(fb::Maestro()->getDispatcher());
    // The client takes SIGINT and SIGTERM at its first connection attempt; a program that
    // handles them itself takes them back.
    struct Retomar {
        ~Retomar() {
            if (retomarSenales) retomarSenales();
        }
    } retomar;
    PausaDePrueba(pausaConexion_);
    std::optional<MotorEnUso> motor;
    if (!EsRemota(ubicacion_)) motor.emplace();
    try {
        atachado_ =
            tamanoPaginaNueva > 0
                ? proveedor->createDatabase(&st, ubicacion.c_str(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st))
                : proveedor->attachDatabase(&st, ubicacion.c_str(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    } catch (const ErrorBaseDatos& error) {
        throw ErrorConexion(error, nombre_, ubicacion_);
    }
    vigilada_.vigilar(atachado_, ubicacion_);
}

void Conexion::desconectar() {
    desconectarConexion();
}

void Conexion::desconectarConexion() {
    liberarSentencias();
    if (!atachado_) return;
    PausaDePrueba(pausaLiberacion_);
    fb::Ref<IAttachment> a(std::exchange(atachado_, nullptr));
    struct Dejar {  // out of the watch whatever the detach does
        Vigilada& v;
        ~Dejar() { v.dejar(); }
    } dejar{vigilada_};
    // A connection that the watch cut, or that the server lost, has nothing to detach.
    if (vigilada_.perdida()) return;
    std::optional<MotorEnUso> motor;
    if (!EsRemota(ubicacion_)) motor.emplace();
    fb::Estado st(&vigilada_);
    a.Terminar([&](IAttachment* x) { x->detach(&st); });
}

void Conexion::cancelarOperacion() noexcept {
    if (!atachado_) return;
    try {
        fb::Estado st;
        atachado_->cancelOperation(&st, fb_cancel_raise);
    } catch (...) {
        // nothing in progress, or the connection is gone: nothing to cut short
    }
}

void Conexion::comprobar() {
    fb::Estado st(&vigilada_);
    atachado()->ping(&st);
}

void Conexion::liberarSentencias() noexcept {
    porTexto_.clear();
    recientes_.clear();
}

Sentencia* Conexion::preparada(const std::string& texto) {
    auto it = porTexto_.find(texto);
    if (it == porTexto_.end()) return nullptr;
    recientes_.splice(recientes_.begin(), recientes_, it->second);
    return it->second->second.get();
}

Sentencia& Conexion::preparar(ITransaction* transaccion, const std::string& texto) {
    if (Sentencia* s = preparada(texto)) {
        s->desligar();
        return *s;
    }
    auto s = std::make_unique<Sentencia>(atachado(), transaccion, texto);
    if (recientes_.size() >= kSentenciasRetenidas) {
        porTexto_.erase(recientes_.back().first);
        recientes_.pop_back();
    }
    recientes_.emplace_front(texto, std::move(s));
    porTexto_[texto] = recientes_.begin();
    return *recientes_.front().second;
}

Sentencia& Conexion::prepararLigada(ITransaction* transaccion, const Sql& sentencia) {
    if (monitor) monitor(sentencia);
    Sentencia& s = preparar(transaccion, sentencia.texto);
    s.ligar(sentencia.valores, atachado(), transaccion);
    return s;
}

ITransaction* Conexion::iniciarTransaccion(const unsigned char* tpb, unsigned largo) {
    fb::Estado st(&vigilada_);
    return atachado()->startTransaction(&st, largo, tpb);
}

}  // namespace velmora
