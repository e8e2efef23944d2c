// Statements and the values they carry. A statement is a text with a `?` where each value goes,
// and the values beside it: the session layer prepares each text once and binds the values at
// every execution, so that no value is ever read back out of a text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basedatos/valor.h"

namespace velmora {

// A statement text with a `?` for each value, and the values in the order of their marks. A
// text alone (no marks, no values) is a statement as it is.
struct Sql {
    std::string texto;
    std::vector<Valor> valores;

    Sql() = default;
    Sql(std::string t) : texto(std::move(t)) {}
    Sql(const char* t) : texto(t) {}
    Sql(std::string t, std::vector<Valor> v) : texto(std::move(t)), valores(std::move(v)) {}
    bool operator==(const Sql&) const = default;
};

// The mark of a text value compared with a text column ("PREF_PRE = " + kTextoComparado): a
// bare `?` takes the column's type, so a value longer than the column would fail ("string
// right truncation") where it is merely unequal to every row. Typed by its own cast, the value
// compares as a literal of it would.
inline constexpr char kTextoComparado[] = "CAST(? AS VARCHAR(1024))";

// A value that the journal holds as text and that names an integer key (bank accounts,
// collector and salesperson codes, ids, item numbers): a plain integer goes as an integer,
// anything else as its text, which the server then refuses to take as a number
// ("conversion error from string ...").
Valor ValorLlano(std::string_view valor);

// A name as a quoted identifier of a statement ("FACT_ID" with its quotes): a column name
// read from a table's description goes into a text this way, whatever it holds.
std::string Identificador(std::string_view nombre);

// A document code: its prefix followed by its six-character number.
struct CodigoDocumento {
    std::string prefijo;
    std::string numero;
};
CodigoDocumento PartirCodigo(std::string_view codigo);

}  // namespace velmora
