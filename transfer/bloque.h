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
    std::vector<Valor> tomarValores() { return std::move(valores_); }
    // Each parameter's declaration, in order, without its name.
    const std::vector<std::string>& tipos() const { return tipos_; }
    size_t largo() const { return largo_; }
    bool cabe() const { return largo_ <= kLargoParametros; }

  private:
    std::string declaraciones_;
    std::vector<std::string> tipos_;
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
// Offline, the entry's journal row `fila` inserted whole into the transfer file's journal after
// the entry's document, each value a parameter of its column's type by the currency path; empty
// when the block cannot take it (the entry then goes statement by statement).
std::string InsercionDiario(ParametrosBloque& p, SesionDestino& sesion, ConjuntoEditable& campos,
                            const FilaLectura& fila);
// Offline, after a block that did its entry: the block wrote the journal row where it wrote the
// document (one kept by "Omitir" ends the block before the row, which the loop then copies).
void AnotarDiario(const OpcionesCopia& opciones);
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
    // In a batch: the entry failed, and what it wrote was undone; the entries after it did not
    // run.
    kBloqueFallido = 6,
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

// One entry's block, to run alone or in a batch with entries of its form. Alone its text is
// `forma` and its values `valores`; in a batch each entry's parameters are copied into the
// variables that bear their names, and `cuerpo` runs as it runs alone.
struct PiezaBloque {
    std::string forma;               // the block's text alone: one form, one batch
    std::vector<std::string> tipos;  // its parameters' declarations, P1, P2, ...
    std::string variables;           // its own DECLARE VARIABLE lines
    std::string declaracionId;       // the type of the document's id it hands back
    std::string cuerpo;              // its work, up to its row's SUSPEND
    std::vector<Valor> valores;
    size_t largo = 0;   // of its parameters' message
    int contextos = 0;  // the table contexts it takes
};

// Up to this many entries go in one batch, in one of these sizes: each form is prepared in a
// few sizes only.
inline constexpr int kTamanosLote[] = {16, 8, 4};

// The size of a batch that `disponibles` entries of the form of `pieza` fill best (0: none
// that fits, the entries go one by one).
int TamanoLote(const PiezaBloque& pieza, int disponibles);

// The statement of a batch of entries of one form: each entry in a block of its own, whose
// failure the statement catches and undoes alone, and stops there. It hands back one row: how
// many entries ran, then each one's id and action as its block alone hands them back
// (kBloqueFallido for the one that failed).
Sql SentenciaLote(const std::vector<PiezaBloque>& piezas);

// Runs a batch in the entries' group: the row of each entry that ran, in order, as its block
// alone hands it back, up to the first that failed (kBloqueFallido), stopped before writing,
// or kept an existing document. Nothing when the server refused the statement: nothing of it
// stands. A stop and a lost connection leave as they would from an apply, and nothing of the
// statement stands then either.
std::optional<std::vector<std::vector<Valor>>> EjecutarLote(SesionDestino& sesion, const Sql& lote);

}  // namespace velmora
