// Small steps that every copy procedure takes on the sessions: a result set is always closed
// and given its statement (text and values) before it is opened again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basedatos/sesion.h"

namespace velmora {

// Table and column names as the lower-case statement texts write them.
std::string Minusculas(std::string texto);

// An origin read of the entry's document that failed: a damaged page, a table that the
// run's user may not read. The entry cannot be copied whole, so it fails alone.
class ErrorLecturaOrigen : public ErrorBaseDatos {
  public:
    explicit ErrorLecturaOrigen(const ErrorBaseDatos& error) : ErrorBaseDatos(error) {}
};

class LecturaAnticipada;

void Abrir(ConjuntoEditable& conjunto, const Sql& sentencia);
// Reads the origin's rows; a failure raises ErrorLecturaOrigen, except a stop request's
// cancellation and a lost connection, which end the run, and a data error, which stay as they
// are.
void Abrir(Consulta& consulta, const Sql& sentencia);
// The same, served from the rows read ahead when `anticipada` holds them (may be null).
void Abrir(Consulta& consulta, const Sql& sentencia, LecturaAnticipada* anticipada);

// The origin's select of one document's rows of a table, by its id as the journal writes it.
Sql LecturaPorId(const std::string& tabla, const std::string& columnaId, const std::string& id);
// Runs a statement on the target, committed on completion.
void Ejecutar(ConjuntoEditable& conjunto, const Sql& sentencia);
void Ejecutar(SentenciaDestino& destino, const Sql& sentencia);

// The first column of the first row of a look-up on the target, when there is a row.
bool Buscar(ConjuntoEditable& conjunto, const Sql& sentencia, Valor& resultado);

// The ids, first column, of every row of a look-up on the target.
std::vector<int64_t> BuscarIds(ConjuntoEditable& conjunto, const Sql& sentencia);

}  // namespace velmora
