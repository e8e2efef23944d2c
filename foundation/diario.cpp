#include "foundation/diario.h"

#include "basedatos/sql.h"

namespace velmora::diario {

namespace {

const char kNoEnviadas[] =
    "select * from auditoria where audi_envio = 'N' order by audi_fecha, audi_hora";
const char kTodoElEnvio[] = "select * from auditoria order by audi_fecha, audi_hora";

// The range goes in as ISO text, which the server reads whatever the workstation's date
// format.
std::string Rango(const std::string& desde, const std::string& hasta) {
    return "select * from auditoria where audi_fecha >= " + Citar(desde) +
           " and audi_fecha <= " + Citar(hasta) + " order by audi_fecha, audi_hora";
}

}  // namespace

std::string SeleccionEnvio(bool noEnviadas, const std::string& desde, const std::string& hasta) {
    return noEnviadas ? kNoEnviadas : Rango(desde, hasta);
}

std::string SeleccionRecepcion(bool todo, const std::string& desde, const std::string& hasta) {
    return todo ? kTodoElEnvio : Rango(desde, hasta);
}

std::string Conteo(const std::string& seleccion) {
    // "select * from auditoria ... order by ..." counted without its order.
    std::string texto = "select count(*) " + seleccion.substr(seleccion.find("from"));
    const size_t orden = texto.find(" order by");
    if (orden != std::string::npos) texto.resize(orden);
    return texto;
}

namespace {

std::string MarcarComo(const char* envio, const std::vector<int64_t>& ids) {
    std::string texto =
        std::string("UPDATE AUDITORIA SET AUDI_ENVIO = '") + envio + "' where AUDI_ID ";
    if (ids.size() == 1) return texto + "= " + std::to_string(ids.front());
    texto += "in (";
    for (size_t i = 0; i < ids.size(); ++i) texto += (i ? ", " : "") + std::to_string(ids[i]);
    return texto + ")";
}

}  // namespace

std::string Marcar(const std::vector<int64_t>& ids) {
    return MarcarComo("S", ids);
}

std::string Desmarcar(const std::vector<int64_t>& ids) {
    return MarcarComo("N", ids);
}

std::string Entrada(int64_t id) {
    return "SELECT * FROM AUDITORIA WHERE AUDI_ID = " + std::to_string(id);
}

}  // namespace velmora::diario
