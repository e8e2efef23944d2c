// Rows read by field name, and the record copy into an editable result set, by position.
#include "basedatos/sesion.h"

#include <firebird/Interface.h>

#include <atomic>
#include <string>
#include <string_view>

#include "basedatos/sesion_interna.h"

namespace velmora {

using namespace Firebird;

using namespace interna;

// Linear search that returns the first field whose name MismoNombre accepts. Throws when none
// does.
int FilaLectura::posicion(std::string_view nombre) const {
    for (int i = 0; i < cantidadCampos(); ++i)
        if (MismoNombre(campo(i).nombre, nombre)) return i;
    throw ErrorBaseDatos("Field '" + std::string(nombre) + "' not found");
}

// One counter for all row sets, so every call gets a distinct stamp. Stamps start at 1, which
// leaves 0 free for not ordered.
void FilaLectura::camposCambiados() {
    static std::atomic<uint64_t> ultimo{0};
    juego_ = ++ultimo;
}

// The destination is first put in the source's column order, so the copy can go by position.
// Fields before primera are left as they are. Copying needs the destination in edit or insert
// mode, since asignar refuses otherwise.
void CopiarCampos(const FilaLectura& origen, ConjuntoEditable& destino, int primera) {
    destino.ordenarComo(origen);
    for (int p = primera; p < destino.cantidadCampos(); ++p) {
        if (p >= origen.cantidadCampos())
            throw ErrorBaseDatos("The source row has no field at position " + std::to_string(p) +
                                 " for " + destino.campo(p).nombre);
        // FMTBcd fields take the source value as money.
        if (destino.tipoDato(p) == TipoDato::FMTBcd)
            destino.asignarMoneda(p, origen.valor(p).comoMoneda());
        else
            destino.asignar(p, origen.valor(p));
    }
}

// Same copy over every field, with no money handling for FMTBcd.
void CopiarValores(const FilaLectura& origen, ConjuntoEditable& destino) {
    destino.ordenarComo(origen);
    for (int p = 0; p < destino.cantidadCampos(); ++p) {
        if (p >= origen.cantidadCampos())
            throw ErrorBaseDatos("The source row has no field at position " + std::to_string(p) +
                                 " for " + destino.campo(p).nombre);
        destino.asignar(p, origen.valor(p));
    }
}

}  // namespace velmora
