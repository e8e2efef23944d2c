#include "foundation/diario.h"

#include "basedatos/sql.h"

namespace velmora::diario {

namespace {

const char kNoEnviadas[] =
    "select * from auditoria where audi_envio = 'N' order by audi_fecha, audi_hora";
const char kTodoElEnvio[] = "select * from auditoria order by audi_fecha, audi_hora";

// The range goes in as ISO text, which the server reads whatever the workstation's date
// format.
Sql Rango(const std::string& desde, const std::string& hasta) {
    return {
        "select * from auditoria where audi_fecha >= ? and audi_fecha <= ? "
        "order by audi_fecha, audi_hora",
        {desde, hasta}};
}

}  // namespace

Sql SeleccionEnvio(bool noEnviadas, const std::string& desde, const std::string& hasta) {
    return noEnviadas ? Sql(kNoEnviadas) : Rango(desde, hasta);
}

Sql SeleccionRecepcion(bool todo, const std::string& desde, const std::string& hasta) {
    return todo ? Sql(kTodoElEnvio) : Rango(desde, hasta);
}

Sql Conteo(const Sql& seleccion) {
    // "select * from auditoria ... order by ..." counted without its order; the values are the
    // selection's, whose marks all stand before its order.
    const std::string& t = seleccion.texto;
    std::string texto = "select count(*) " + t.substr(t.find("from"));
    const size_t orden = texto.find(" order by");
    if (orden != std::string::npos) texto.resize(orden);
    return {std::move(texto), seleccion.valores};
}

namespace {

// A statement is prepared once per length of its list: a list goes as long as the next power
// of two, its last id repeated (the same row again changes nothing), so that the lists of any
// sizes take a few statements.
Sql MarcarComo(const char* envio, const std::vector<int64_t>& ids) {
    std::string texto =
        std::string("UPDATE AUDITORIA SET AUDI_ENVIO = '") + envio + "' where AUDI_ID ";
    if (ids.size() == 1) return {texto + "= ?", {ids.front()}};
    size_t largo = 2;
    while (largo < ids.size()) largo *= 2;
    std::vector<Valor> valores(ids.begin(), ids.end());
    valores.resize(largo, valores.empty() ? Valor() : valores.back());
    texto += "in (";
    for (size_t i = 0; i < largo; ++i) texto += i ? ", ?" : "?";
    return {texto + ")", std::move(valores)};
}

}  // namespace

Sql Marcar(const std::vector<int64_t>& ids) {
    return MarcarComo("S", ids);
}

Sql Desmarcar(const std::vector<int64_t>& ids) {
    return MarcarComo("N", ids);
}

Sql Entrada(int64_t id) {
    return {"SELECT * FROM AUDITORIA WHERE AUDI_ID = ?", {id}};
}

}  // namespace velmora::diario
