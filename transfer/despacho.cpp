/*
 * Routes one journal entry to the copy routine of its type's family, decides which entries can
 * instead become a batch piece, and wraps a single entry's copy so that most database errors
 * become a message instead of ending the run. A true result from the wrapper means the entry was
 * handled, reported failures included. Cancellations and errors that are neither data nor input
 * errors are rethrown after the copy's queries are closed.
 */
#include "foundation/errores.h"
#include "transfer/bloque.h"
#include "transfer/familias.h"
#include "transfer/lectura_anticipada.h"
#include "transfer/pasos.h"

namespace velmora {

bool Despachar(const EntradaAuditoria& entrada, const OpcionesCopia& opciones,
               ComponentesCopia& c) {
    const DescriptorTipoDoc* tipo = BuscarTipoDoc(entrada.tipo);
    // An unknown type code copies nothing and gives false.
    if (!tipo) return false;
    switch (tipo->familia) {
        case Familia::Comprobante:
            return CopiarComprobante(*tipo, entrada, opciones, c);
        case Familia::Maestros:
            return CopiarMaestro(*tipo, entrada, opciones, c);
        case Familia::Referencias:
            return CopiarConReferencias(*tipo, entrada, opciones, c);
        case Familia::VariosDetalles:
            // Only this family splits: references in its first detail table mean the reference
            // rewrite, otherwise the plain document copy.
            if (tipo->referenciasEnPrimerDetalle)
                return CopiarConReferencias(*tipo, entrada, opciones, c);
            return CopiarDocumento(*tipo, entrada, opciones, c);
        case Familia::Documento:
        case Familia::Bancos:
            return CopiarDocumento(*tipo, entrada, opciones, c);
    }
    return false;
}

bool VaEnLotes(const EntradaAuditoria& entrada) {
    // "D" and "A" operations never batch, so they always go through Despachar one at a time.
    if (entrada.operacion == "D" || entrada.operacion == "A") return false;
    const DescriptorTipoDoc* tipo = BuscarTipoDoc(entrada.tipo);
    if (!tipo) return false;
    switch (tipo->familia) {
        case Familia::VariosDetalles:
            // Mirrors Despachar: the entries that batch are those Despachar would hand to
            // CopiarDocumento.
            return !tipo->referenciasEnPrimerDetalle;
        case Familia::Documento:
        case Familia::Bancos:
            return true;
        default:
            return false;
    }
}

std::optional<PiezaBloque> PiezaDeLote(const EntradaAuditoria& entrada,
                                       const OpcionesCopia& opciones, ComponentesCopia& c) {
    if (!VaEnLotes(entrada)) return std::nullopt;
    // VaEnLotes is true only when BuscarTipoDoc found the type, so this lookup is not null.
    return PiezaDocumento(*BuscarTipoDoc(entrada.tipo), entrada, opciones, c);
}

bool DespacharEntrada(const EntradaAuditoria& entrada, const OpcionesCopia& opciones,
                      ComponentesCopia& c, Dialogos& dialogos, const std::string& descripcion) {
    try {
        // The read-ahead learns of each entry before its copy, so the family's reads for it can be
        // served from the window.
        if (c.anticipada) c.anticipada->entrada(entrada);
        return Despachar(entrada, opciones, c);
    } catch (const ErrorBaseDatos& error) {
        // The procedure stopped halfway: nothing it left open or pending belongs to the next.
        c.qCopia.cerrar();
        c.qCopiadet.cerrar();
        c.cDestino.cerrar();
        c.cIdfact.cerrar();
        if (error.esCancelacion()) throw;
        if (dynamic_cast<const ErrorDependencia*>(&error)) {
            dialogos.mensaje("Error transmitiendo " + descripcion + ": " + error.mensaje());
            // The failure is reported and true returned, as for a copied entry.
            return true;
        }
        if (dynamic_cast<const ErrorLecturaOrigen*>(&error)) {
            dialogos.mensaje("Error transmitiendo " + descripcion +
                             ": no se pudo leer del origen. " +
                             TextoErrorNoManejado(error.mensaje()));
            return true;
        }
        if (error.esBloqueo()) {
            dialogos.mensaje("El documento " + descripcion +
                             " est\xE1 siendo modificado por otro usuario.");
            return true;
        }
        // Only data errors and input errors fall through to the general message; anything else
        // leaves this function.
        if (!error.esErrorDeDatos() && !dynamic_cast<const ErrorEntrada*>(&error)) throw;
        dialogos.mensaje(TextoErrorNoManejado(error.mensaje()));
        return true;
    }
}

}  // namespace velmora
