// An entry's target work as one EXECUTE BLOCK: every value a parameter declared with its
// column's type and bound beside the text, so that the conversions are the row-by-row copy's.
// A family composes the block's body; what it cannot take it leaves to its step-by-step copy,
// which then gives today's message and question.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "basedatos/sesion.h"
#include "basedatos/sql.h"
#include "transfer/copia.h"

namespace velmora {

// Limits of one statement: the server takes at most 256 table contexts in a request and a
// message of limited length; an entry beyond them goes step by step.
constexpr int kContextosPorBloque = 200;
constexpr size_t kLargoParametros = 48000;

// The value the copy gives a target column (CopiarCampos): exact numerics through the
// four-decimal currency value. CopiarValores gives the source's value as it is.
Valor ValorCopiado(const Campo& destino, const Valor& fuente);

// The fields of a target set as its prepared statement describes them (no row is read),
// learned once per statement text while connected.
const std::vector<Campo>& CamposDe(SesionDestino& sesion, ConjuntoEditable& conjunto,
                                   const Sql& seleccion);

// The target's columns in the source's order, paired by name as the copy pairs them: kept
// with the session (or `destino` itself where the orders agree); null when the two tables do
// not hold the same columns (the step-by-step copy says so).
const std::vector<Campo>* Emparejados(SesionDestino& sesion, const FilaLectura& fuente,
                                      const std::vector<Campo>& destino);

// The columns of an insert into the target, in the given order, each as an identifier; empty
// when one of them has no column name (an expression), which the block cannot write.
std::string ColumnasInsercion(const std::vector<Campo>& destino);

// The parameters of a block, in the order of their declarations, with their values.
class ParametrosBloque {
  public:
    // A parameter of the given declaration ("BIGINT", "VARCHAR(1024) CHARACTER SET NONE").
    std::string agregar(const std::string& declaracion, Valor valor, size_t largo = 8);
    // A parameter for `valor` going into `columna`, declared with the column's type; a large
    // object goes as a text, which the server writes into a new object of the column. Its
    // mark, or empty when the block cannot take it.
    std::string columna(const Campo& columna, const Valor& valor);

    // A select of the step-by-step copy (a look-up) as the block runs it: each `?` of its
    // text the mark of a parameter of its value, a text as the comparison's VARCHAR, an
    // integer as a BIGINT. Empty when a value is of another kind. The text holds no `?`
    // other than its marks.
    std::string consulta(const Sql& seleccion);

    // The declarations, each ", Pn TYPE = ?", for after the block's opening parenthesis.
    const std::string& declaraciones() const { return declaraciones_; }
    const std::vector<Valor>& valores() const { return valores_; }
    bool cabe() const { return largo_ <= kLargoParametros; }

  private:
    std::string declaraciones_;
    std::vector<Valor> valores_;
    size_t largo_ = 0;
};

// A detail row as the copy inserts it under its header's id (:ID): the marks of its values
// for the target's columns after the first, each a parameter of its column's type by the
// currency path, the position `enCero` (none: -1) written as 0. None when the block cannot
// take a value.
std::optional<std::vector<std::string>> MarcasDetalle(ParametrosBloque& p, const FilaLectura& fila,
                                                      const std::vector<Campo>& destino,
                                                      int enCero = -1);
// Its insert into the table of `destino`, whose columns `columnas` lists (ColumnasInsercion).
std::string InsercionDetalle(const std::vector<Campo>& destino, const std::string& columnas,
                             const std::vector<std::string>& marcas);

// What a block did, as the ACCION of its one row says (its last column; a block that writes a
// document hands back the document's id before it).
enum AccionBloque {
    // It stopped before its first write: the step-by-step copy decides.
    kBloquePasoAPaso = 0,
    kBloqueCreado = 1,
    kBloqueReemplazado = 2,
    kBloqueConservado = 3,  // an existing document kept ("Omitir")
    kBloqueBorrado = 4,
    kBloqueAusente = 5,  // nothing of the key to delete
};
// The PSQL that ends the block where it stopped, with its one row.
inline constexpr const char* kPararBloque = "BEGIN SUSPEND; EXIT; END\n";
// The PSQL of an action code.
inline std::string Accion(AccionBloque accion) {
    return std::to_string(int(accion));
}

// The block wrote: what it did cannot be undone alone once it stands.
bool BloqueEscribio(const std::vector<Valor>& fila);

// What the block did, told to the entry as the step-by-step copy tells it (`hecho`, none
// outside a run); false when the step-by-step copy is to do the entry's work: the server
// refused the block (nothing of it stands) or it stopped before writing.
bool AnotarBloque(const std::optional<std::vector<Valor>>& fila, HechoEntrada* hecho);

// Runs the block in the entry's group; its one row. Nothing when the server refused it: the
// statement left nothing, and the step-by-step copy gives today's message. Another user's
// lock, a stop and a lost connection leave as they would from an apply. `escribio` tells
// from the row whether the block wrote, which then cannot be undone alone.
std::optional<std::vector<Valor>> EjecutarBloque(SesionDestino& sesion, const Sql& bloque,
                                                 bool (*escribio)(const std::vector<Valor>&));

}  // namespace velmora
