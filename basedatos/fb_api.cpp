/*
 * Gives the process one master and one util interface, each created on first use and kept for the
 * process's life, and turns failed Firebird calls into C++ exceptions. An Estado enters its
 * connection's watch when it is built and leaves when it is destroyed, so the watch knows a call
 * is in progress. When the client flags errors, Lanzar reads the status vector into an
 * ErrorBaseDatos and throws it. It throws ErrorConexionPerdida instead when the watch has cut the
 * call or the codes say the link is gone.
 */
#include "basedatos/fb_api.h"

#include <string>
#include <vector>

#include "basedatos/error.h"
#include "basedatos/vigilancia.h"

namespace velmora::fb {

Firebird::IMaster* Maestro() {
    static Firebird::IMaster* maestro = Firebird::fb_get_master_interface();
    return maestro;
}

Firebird::IUtil* Util() {
    static Firebird::IUtil* util = Maestro()->getUtilInterface();
    return util;
}

Estado::Estado(Vigilada* vigilada)
    : BaseStatusWrapper(Maestro()->getStatus()), vigilada_(vigilada) {
    if (vigilada_) vigilada_->entrar();
}

Estado::~Estado() {
    if (vigilada_) vigilada_->salir();
    dispose();
}

void Estado::Lanzar() {
    const intptr_t* errores = status->getErrors();
    // The first code counts only when the vector opens with an ISC code; otherwise it is 0.
    long codigo = (errores[0] == isc_arg_gds) ? long(errores[1]) : 0;
    std::vector<long> codigos;
    long errorSistema = 0;
    // Walks the tagged vector once, gathering every ISC code in order and keeping only the first
    // system error number.
    for (const intptr_t* e = errores; *e != isc_arg_end;) {
        const intptr_t clase = *e++;
        if (clase == isc_arg_gds) codigos.push_back(long(*e));
        if ((clase == isc_arg_unix || clase == isc_arg_win32) && !errorSistema)
            errorSistema = long(*e);
        // Every argument takes one slot but counted strings, which take two.
        e += clase == isc_arg_cstring ? 2 : 1;
    }
    int sqlcode =
        isc_sqlcode(const_cast<ISC_STATUS*>(reinterpret_cast<const ISC_STATUS*>(errores)));
    char texto[4096];
    unsigned largo = Util()->formatStatus(texto, sizeof texto, status);
    std::string mensaje(texto, largo);
    clearException();
    ErrorBaseDatos error(mensaje, codigo, sqlcode, std::move(codigos), errorSistema);
    // The watch is marked lost before the throw, so later work on that session, such as
    // Transaccion::terminar, skips the server.
    if (vigilada_ && (vigilada_->corte() != Corte::Ninguno || error.esConexionPerdida())) {
        vigilada_->marcarPerdida();
        throw ErrorConexionPerdida(error, vigilada_->sesion(), vigilada_->ubicacion(),
                                   vigilada_->corte() == Corte::SinRespuesta,
                                   vigilada_->corte() == Corte::Detencion);
    }
    throw error;
}

}  // namespace velmora::fb
