/*
 * Reads the unsent journal entries of an origin company, grouped by type, in a read-only snapshot,
 * and turns the counts into one summary line. The second LeerPendientes opens a session of its own
 * on the company's location, hands it to the first and disconnects afterwards.
 */
#include "foundation/pendientes.h"

#include "foundation/diario.h"
#include "foundation/inicio_sesion.h"
#include "foundation/ubicaciones.h"

namespace velmora {

std::vector<PendientesTipo> LeerPendientes(SesionOrigen& origen) {
    std::vector<PendientesTipo> r;
    Transaccion tr(origen, "Trpendientes", OpcionesInstantaneaSoloLectura());
    Consulta q(tr, "QPendientes");
    q.texto(Sql(diario::kPendientesPorTipo));
    q.abrir();
    for (q.primero(); !q.fin(); q.siguiente())
        r.push_back({int(q.valor(0).comoEntero()), q.valor(1).comoEntero(), q.valor(2).comoTexto(),
                     q.valor(3).comoTexto()});
    q.cerrar();
    tr.confirmar();
    return r;
}

std::vector<PendientesTipo> LeerPendientes(const DatosAcceso& acceso, const std::string& compania) {
    SesionOrigen origen("DbCia");
    ConectarConClave(origen, UbicacionCompania(acceso.servidorOrigen, compania),
                     acceso.usuarioOrigen, acceso.claveOrigen);
    std::vector<PendientesTipo> r = LeerPendientes(origen);
    origen.desconectar();
    return r;
}

std::string TextoPendientes(const std::vector<PendientesTipo>& pendientes) {
    int64_t total = 0;
    std::string tipos;
    for (const PendientesTipo& p : pendientes) {
        total += p.entradas;
        // Example: type 31 with 2 entries and type 33 with 1 give "31: 2, 33: 1" and a total of 3.
        // An empty list gives "0 entradas sin enviar" with no parentheses.
        tipos += (tipos.empty() ? "" : ", ") + std::to_string(p.tipo) + ": " +
                 std::to_string(p.entradas);
    }
    std::string texto =
        std::to_string(total) + (total == 1 ? " entrada sin enviar" : " entradas sin enviar");
    if (!tipos.empty()) texto += " (" + tipos + ")";
    return texto;
}

}  // namespace velmora
