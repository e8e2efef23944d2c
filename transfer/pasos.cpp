/*
 * Wraps the open, run and look-up calls that copy procedures make on result sets, statements and
 * queries. Each open or run first closes the set, where it has a close, and sets its statement.
 * Reads of the origin turn most database failures into ErrorLecturaOrigen. Look-ups read column 0
 * and close the set again.
 */
#include "transfer/pasos.h"

#include <cctype>

#include "basedatos/sql.h"
#include "transfer/lectura_anticipada.h"

namespace velmora {

std::string Minusculas(std::string texto) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; for example,
    // "IdDoc" becomes "iddoc".
    for (char& c : texto) c = char(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

void Abrir(ConjuntoEditable& conjunto, const Sql& sentencia) {
    conjunto.cerrar();
    conjunto.texto(sentencia);
    conjunto.abrir();
}

void Abrir(Consulta& consulta, const Sql& sentencia) {
    consulta.cerrar();
    consulta.texto(sentencia);
    try {
        consulta.abrir();
    } catch (const ErrorBaseDatos& error) {
        // A journal value that cannot stand in the select is a data error of the entry, which
        // fails it as such.
        if (error.esCancelacion() || error.esConexionPerdida() || error.esErrorDeDatos()) throw;
        throw ErrorLecturaOrigen(error);
    }
}

void Abrir(Consulta& consulta, const Sql& sentencia, LecturaAnticipada* anticipada) {
    // When servir returns false, the query is opened from the server as usual.
    if (anticipada && anticipada->servir(consulta, sentencia)) return;
    Abrir(consulta, sentencia);
}

Sql LecturaPorId(const std::string& tabla, const std::string& columnaId, const std::string& id) {
    // The id is bound as a parameter value, not written into the text.
    return {"select * from " + Minusculas(tabla) + " where " + Minusculas(columnaId) + " = ?",
            {ValorLlano(id)}};
}

void Ejecutar(ConjuntoEditable& conjunto, const Sql& sentencia) {
    conjunto.cerrar();
    conjunto.texto(sentencia);
    conjunto.ejecutar();
}

void Ejecutar(SentenciaDestino& destino, const Sql& sentencia) {
    destino.texto(sentencia);
    destino.ejecutar();
}

bool Buscar(ConjuntoEditable& conjunto, const Sql& sentencia, Valor& resultado) {
    Abrir(conjunto, sentencia);
    const bool hay = !conjunto.vacio();
    // On an empty result, `resultado` keeps whatever value it had before.
    if (hay) resultado = conjunto.valor(0);
    conjunto.cerrar();
    return hay;
}

std::vector<int64_t> BuscarIds(ConjuntoEditable& conjunto, const Sql& sentencia) {
    Abrir(conjunto, sentencia);
    std::vector<int64_t> ids;
    // Zero rows give an empty vector.
    for (conjunto.primero(); !conjunto.fin(); conjunto.siguiente())
        ids.push_back(conjunto.valor(0).comoEntero());
    conjunto.cerrar();
    return ids;
}

}  // namespace velmora
