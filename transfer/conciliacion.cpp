/*
 * Compares, document by document, what a copy from the origin database would have written with
 * what the destination database holds, for the audit journal's entries in a range. Conciliar reads
 * the entries through a read-only snapshot transaction, groups them by type, and passes each type
 * to ConciliarDocumentos (headers with details) or ConciliarMaestro (master data), then to
 * ConciliarSobrantes when destination-only records are wanted. These read both sides in batched IN
 * lists through Lecturas into Filas buffers, fill an expected row with the copy's own routines and
 * record differences and exact-numeric sums in a Comparacion. Each document ends with one
 * ResultadoDocumento, counted per type in a TotalTipo, and the Tabla functions turn the whole into
 * text tables.
 */
#include "transfer/conciliacion.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "basedatos/sql.h"
#include "foundation/diario.h"
#include "foundation/inicio_sesion.h"
#include "foundation/ubicaciones.h"
#include "transfer/catalogo.h"
#include "transfer/copia.h"
#include "transfer/familias.h"
#include "transfer/pasos.h"

namespace velmora {

namespace {

// Values per read: a group of documents goes in one statement.
constexpr size_t kPorLectura = 128;
// A voucher's printed count, which a copy sets to 0.
constexpr int kPosicionImpreso = 8;

// Marker texts put in a difference's origin or destination cell where no value can be shown: a
// null, something absent on one side, or a whole row or column that is present.
const char kNulo[] = "(nulo)";
const char kNoEsta[] = "(no est\xE1)";
const char kFila[] = "(fila)";
const char kColumna[] = "(columna)";

// Strips only spaces, so a text of blanks alone becomes empty and other trailing characters stay.
std::string SinBlancosFinales(std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// The text a difference shows: a null becomes kNulo, so it is told apart from an empty text, and
// "AB  " shows as "AB".
std::string Texto(const Valor& v) {
    return v.esNulo() ? std::string(kNulo) : SinBlancosFinales(v.comoTexto());
}

// Equal as the database would compare them: texts without their trailing blanks, exact
// numerics whatever their scales.
bool Iguales(const Valor& a, const Valor& b) {
    // Values that already compare equal need no further work; the cases below only widen equality.
    if (a == b) return true;
    using C = Valor::Clase;
    // Two texts equal once trailing blanks go: "AB  " and "AB" match, "AB" and " AB" do not.
    if (a.clase() == C::Texto && b.clase() == C::Texto)
        return SinBlancosFinales(a.comoTexto()) == SinBlancosFinales(b.comoTexto());
    if (a.clase() == C::Decimal && b.clase() == C::Decimal) {
        // Both decimals are read at the smaller of their two scales, so 1.50 at scale 2 and 1.5 at
        // scale 1 are both read at scale 1 and match.
        const int escala = std::min(a.como<Decimal>().escala, b.como<Decimal>().escala);
        return a.comoDecimal(escala) == b.comoDecimal(escala);
    }
    // An integer and a decimal, in either order, are both converted with the same scale argument,
    // so 3 and 3.00 match.
    if ((a.clase() == C::Entero || a.clase() == C::Decimal) &&
        (b.clase() == C::Entero || b.clase() == C::Decimal))
        return a.comoDecimal(-9) == b.comoDecimal(-9);
    // Any other pair that differs, such as a text against an integer, counts as different.
    return false;
}

// The rows that the reads of one table gave, with the fields of the first read; a row is
// made current to be read as a FilaLectura (the copy's CopiarCampos reads it so).
class Filas : public FilaLectura {
  public:
    // The FilaLectura interface answers from the first read's fields and from the row last chosen
    // with en().
    int cantidadCampos() const override { return int(campos_.size()); }
    const Campo& campo(int p) const override { return campos_[size_t(p)]; }
    // Reads the row chosen by the last en() call, so a caller selects the row before reading any
    // value.
    const Valor& valor(int p) const override { return filas_[actual_][size_t(p)]; }
    using FilaLectura::valor;

    // True once any read, even one that returned no rows, has given the table's fields.
    bool conCampos() const { return conCampos_; }
    const std::vector<Campo>& campos() const { return campos_; }
    // The destination's table whose columns the copy could not pair with the origin's: why,
    // and its rows keep the destination's own order, to be looked up by name only.
    const std::optional<ErrorColumnas>& sinParear() const { return sinParear_; }
    // Only the first pairing error is kept; later reads of the same table cannot replace it.
    void noPareada(const ErrorColumnas& e) {
        if (!sinParear_) sinParear_ = e;
    }
    size_t cantidad() const { return filas_.size(); }
    // Selects a row through the mutable cursor and returns this same object, so two results of
    // en() on one Filas always point at the most recently chosen row.
    const Filas& en(size_t fila) const {
        actual_ = fila;
        return *this;
    }

    template <class Conjunto>
    void tomar(Conjunto& c) {
        // The fields are taken from the first read only; later reads are assumed to have the same
        // layout, and their values are appended by position without a check.
        if (!conCampos_) {
            for (int i = 0; i < c.cantidadCampos(); ++i) campos_.push_back(c.campo(i));
            conCampos_ = true;
            // Run once, right after the field list is complete.
            camposCambiados();
        }
        // Walks the open set from its first row; closing it is left to the caller.
        for (c.primero(); !c.fin(); c.siguiente()) {
            std::vector<Valor> fila;
            for (int i = 0; i < c.cantidadCampos(); ++i) fila.push_back(c.valor(i));
            filas_.push_back(std::move(fila));
        }
    }

  private:
    // The fields shared by every row; positions in each row follow this order.
    std::vector<Campo> campos_;
    std::vector<std::vector<Valor>> filas_;
    // Mutable so that the const en() can move the cursor.
    mutable size_t actual_ = 0;
    bool conCampos_ = false;
    std::optional<ErrorColumnas> sinParear_;
};

// `inicio` + " IN (...)" for `cantidad` values from `desde`: the list as long as the next
// power of two, its last value repeated, so that groups of any size take a few statements.
Sql EnLista(const std::string& inicio, const std::vector<Valor>& valores, size_t desde,
            size_t cantidad, const char* marca) {
    // Rounds the list length up to a power of two: 5 values give 8 placeholders, the 5th value
    // filling the last 3, so each batch size uses one of only a few statement texts. Callers pass
    // a cantidad of at least 1.
    size_t largo = 1;
    while (largo < cantidad) largo *= 2;
    Sql s{inicio + " IN (", {}};
    for (size_t i = 0; i < largo; ++i) {
        // `marca` is the placeholder text written for each value, such as "?".
        s.texto += std::string(i ? ", " : "") + marca;
        // Repeating the last value adds no rows, since an IN list matches a value once however
        // often it appears.
        s.valores.push_back(valores[desde + std::min(i, cantidad - 1)]);
    }
    s.texto += ")";
    return s;
}

// The reads of both sides: the origin through its snapshot, the destination through its
// read-only transaction, its fields put in the origin's order as the copy puts them.
struct Lecturas {
    // One query reused for every origin read: each read opens it, takes its rows and closes it
    // before the next.
    Consulta& origen;
    ConjuntoEditable& destino;
    // The copy's message of each table that could not be paired, once.
    std::vector<std::string> avisos;

    // Reads in batches of kPorLectura values: 300 values give three statements of 128, 128 and 44
    // values, padded to lists of 128, 128 and 64. With no values nothing is read and `filas` gets
    // no fields, which callers make up with a WHERE 1 = 0 read.
    void leerOrigen(const std::string& inicio, const std::vector<Valor>& valores, const char* marca,
                    Filas& filas) {
        for (size_t i = 0; i < valores.size(); i += kPorLectura) {
            Abrir(origen,
                  EnLista(inicio, valores, i, std::min(kPorLectura, valores.size() - i), marca));
            filas.tomar(origen);
            origen.cerrar();
        }
    }
    // Same batching for the destination; `como` gives the field order the rows should take.
    void leerDestino(const std::string& inicio, const std::vector<Valor>& valores,
                     const char* marca, Filas& filas, const Filas* como) {
        for (size_t i = 0; i < valores.size(); i += kPorLectura) {
            Abrir(destino,
                  EnLista(inicio, valores, i, std::min(kPorLectura, valores.size() - i), marca));
            tomarDestino(filas, como);
            destino.cerrar();
        }
    }
    // The fields of a destination table that no read has given (no document to read): whether
    // it pairs with the origin's is known whatever rows there are.
    void camposDestino(const std::string& tabla, Filas& filas, const Filas& como) {
        // A table that some read has already described needs no extra statement.
        if (filas.conCampos()) return;
        // A condition that is never true returns the fields with no rows.
        Abrir(destino, Sql("SELECT * FROM " + tabla + " WHERE 1 = 0"));
        tomarDestino(filas, &como);
        destino.cerrar();
    }
    // With no `como`, or a `como` without fields, the destination keeps its own field order;
    // Referidos relies on this and reads its rows by position in its own select list.
    void tomarDestino(Filas& filas, const Filas* como) {
        if (como && como->conCampos()) {
            try {
                // Puts the destination's fields in the origin's order so that positions match
                // across the two Filas; when the columns cannot be paired it throws, and the rows
                // are then taken in the destination's own order.
                destino.ordenarComo(*como);
            } catch (const ErrorColumnas& e) {
                // What a copy of these rows would stop at: said for each document it concerns,
                // and the rest compared.
                filas.noPareada(e);
                // A message already noted for an earlier batch or table is not added again.
                if (std::find(avisos.begin(), avisos.end(), e.mensaje()) == avisos.end())
                    avisos.push_back(e.mensaje());
            }
        }
        filas.tomar(destino);
    }
    // Reads a whole statement with no value list, for field-only reads and the distinct keys of
    // ConciliarSobrantes.
    void todoOrigen(const std::string& texto, Filas& filas) {
        Abrir(origen, Sql(texto));
        filas.tomar(origen);
        origen.cerrar();
    }
    void todoDestino(const std::string& texto, Filas& filas) {
        Abrir(destino, Sql(texto));
        filas.tomar(destino);
        destino.cerrar();
    }
};

// A document's business key: the voucher type or the bank account (empty for the others),
// the prefix and the number, each without trailing blanks.
struct LlaveDoc {
    // The defaulted ordering compares the key's parts in turn, so the same key read from either
    // side lands in one map or set entry.
    std::string primera, prefijo, numero;
    auto operator<=>(const LlaveDoc&) const = default;
    // For instance a first part "3", prefix "F" and number "100" give "3 F100"; with no first part
    // just "F100".
    std::string texto() const { return (primera.empty() ? "" : primera + " ") + prefijo + numero; }
};

// Digit-only texts shorter than 18 characters lose their leading zeros, so "0042  " and "42" give
// the same key part; texts with any other character, or with 18 or more digits, are kept as they
// are without trailing blanks.
std::string Cuenta(const std::string& texto) {
    const std::string t = SinBlancosFinales(texto);
    if (!t.empty() && t.size() < 18 &&
        std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::to_string(std::stoll(t));
    return t;
}

// The columns of the key, in the order LlaveDoc holds them; the first empty for prefix keys.
std::vector<std::string> ColumnasLlave(const DescriptorTipoDoc& t) {
    // Vouchers are keyed by TICO_COD and bank documents by CUBA_COD; other types use only prefix
    // and number.
    const std::string primera = t.llave == Llave::Comprobante ? "TICO_COD"
                                : t.llave == Llave::Banco     ? "CUBA_COD"
                                                              : "";
    // The list always has three entries, the first empty where the key has no first part.
    return {primera, t.columnaPrefijo, t.columnaNumero};
}

// Reads the key columns by name from any row shaped like the type's header, from either side.
LlaveDoc LlaveDeFila(const DescriptorTipoDoc& t, const FilaLectura& f) {
    const auto c = ColumnasLlave(t);
    LlaveDoc k;
    // The first part goes through Cuenta so that "007" in one database and "7" in the other make
    // the same key.
    if (!c[0].empty()) k.primera = Cuenta(f.valor(c[0]).comoTexto());
    k.prefijo = SinBlancosFinales(f.valor(c[1]).comoTexto());
    k.numero = SinBlancosFinales(f.valor(c[2]).comoTexto());
    return k;
}

LlaveDoc LlaveDeEntrada(const DescriptorTipoDoc& t, const EntradaAuditoria& e) {
    // The journal holds the code as one text; PartirCodigo gives its prefix and number.
    const CodigoDocumento cod = PartirCodigo(e.codigo);
    LlaveDoc k{"", SinBlancosFinales(cod.prefijo), SinBlancosFinales(cod.numero)};
    // Both voucher and bank keys take their first part from the entry's tico field.
    if (t.llave == Llave::Comprobante || t.llave == Llave::Banco) k.primera = Cuenta(e.tico);
    return k;
}

// What a copy of the document would have written, compared with what the destination holds,
// row by row; the differences and the sums of the exact numeric columns.
struct Comparacion {
    // Differences in the order they were found; they become the document's list unchanged.
    std::vector<DiferenciaColumna> diferencias;
    // Keyed by "table.column"; the first of each pair holds the origin's total and the second the
    // destination's.
    std::map<std::string, std::pair<Moneda, Moneda>> sumas;

    void diferencia(const std::string& tabla, const std::string& fila, const std::string& columna,
                    std::string origen, std::string destino) {
        diferencias.push_back({tabla, fila, columna, std::move(origen), std::move(destino)});
    }
    // The columns of a table that one side lacks, as the copy names them.
    void sinParear(const std::string& tabla, const ErrorColumnas& e) {
        for (const std::string& columna : e.faltanEnDestino())
            diferencia(tabla, "", columna, kColumna, kNoEsta);
        for (const std::string& columna : e.faltanEnOrigen())
            diferencia(tabla, "", columna, kNoEsta, kColumna);
    }
    void sumar(const std::string& tabla, const FilaLectura* o, const FilaLectura* d,
               const std::vector<Campo>& campos) {
        // Only FMTBcd fields are summed; the rest are skipped.
        for (size_t p = 0; p < campos.size(); ++p) {
            if (campos[p].tipoDato() != TipoDato::FMTBcd) continue;
            // The entry is created even when a null side pointer leaves it without any added
            // value.
            auto& s = sumas[tabla + "." + campos[p].nombre];
            // The field list is the destination's, so the origin row is read only at positions it
            // has.
            if (o && int(p) < o->cantidadCampos()) s.first += o->valor(int(p)).comoMoneda();
            if (d) s.second += d->valor(int(p)).comoMoneda();
        }
    }
};

// How the copy fills a row: `llenar` puts into the expected row what it writes; the positions
// from `primera` on are compared, those in `aparte` by `comparar` instead.
struct ReglaFila {
    // Receives the origin row and the expected row, which is open in insert mode on the
    // destination's fields.
    std::function<void(const FilaLectura& origen, ConjuntoEditable& esperado)> llenar;
    // Position 0, which this code reads as a document's id, is left out by default because each
    // database has its own; master data sets 0 so the key is compared too.
    int primera = 1;
    // Positions whose values the copy rewrites and which `llenar` alone cannot predict.
    std::set<int> aparte;
    // A reference column: whether the destination's value is what the copy writes; the text
    // that names what the origin's row points at.
    std::function<bool(const FilaLectura& origen, const Valor& destino, std::string& origenTexto)>
        comparar;
    // Master data of ARTICULO: an update copies plain values, an insert currency values.
    bool tambienValores = false;
};

// Builds a one-row expected set on the destination's fields, fills it as the copy would, and
// compares it position by position with the destination row `d`.
void CompararFila(const std::string& tabla, const std::string& fila, const FilaLectura& o,
                  const FilaLectura& d, const std::vector<Campo>& campos, const ReglaFila& regla,
                  Comparacion& c) {
    // A local owner for the temporary sets, gone when the function returns.
    Componente dueno(nullptr, "Esperado");
    ConjuntoEditable esperado(&dueno, "Esperado", campos);
    ConjuntoEditable valores(&dueno, "Valores", campos);
    // Open and insert, so that `llenar` has a current row to write into.
    esperado.abrir();
    esperado.insertar();
    regla.llenar(o, esperado);
    // A second candidate row, written with the plain values, only for rules that accept both.
    if (regla.tambienValores) {
        valores.abrir();
        valores.insertar();
        CopiarValores(o, valores);
    }
    for (int p = regla.primera; p < int(campos.size()); ++p) {
        // A position in `aparte` skips plain comparison; with no `comparar` it never yields a
        // difference.
        if (regla.aparte.count(p)) {
            std::string origenTexto;
            // `comparar` also sets the text shown on the origin's side, such as the referenced
            // document's key instead of its id.
            if (regla.comparar && !regla.comparar(o, d.valor(p), origenTexto))
                c.diferencia(tabla, fila, campos[size_t(p)].nombre, origenTexto, Texto(d.valor(p)));
            continue;
        }
        if (Iguales(esperado.valor(p), d.valor(p))) continue;
        // With two candidates, matching either one is enough.
        if (regla.tambienValores && Iguales(valores.valor(p), d.valor(p))) continue;
        c.diferencia(tabla, fila, campos[size_t(p)].nombre, Texto(esperado.valor(p)),
                     Texto(d.valor(p)));
    }
    // Cancelling the inserts drops the temporary rows; nothing is posted.
    esperado.cancelar();
    if (regla.tambienValores) valores.cancelar();
}

// Rows of one document in one table, paired by `posicionPar` (the item) when it tells the rows
// apart on both sides, else in the order read. Rows on one side only are differences unless
// `soloDestinoIgual` (master data: a copy leaves the destination's other rows in place).
void CompararFilas(const std::string& tabla, const Filas& o, const std::vector<size_t>& filasO,
                   const Filas& d, const std::vector<size_t>& filasD, int posicionPar,
                   const ReglaFila& regla, bool soloDestinoIgual, Comparacion& c) {
    // Collects each row's pairing text; it returns false as soon as a text repeats, such as items
    // "1", "2", "2", or when there is no pairing position. A position beyond the fields gives
    // empty texts, which repeat as soon as there are two rows.
    auto llaves = [posicionPar](const Filas& f, const std::vector<size_t>& filas,
                                std::vector<std::string>& salida) {
        std::set<std::string> vistas;
        for (size_t i : filas) {
            salida.push_back(posicionPar >= 0 && posicionPar < f.cantidadCampos()
                                 ? Texto(f.en(i).valor(posicionPar))
                                 : std::string());
            if (!vistas.insert(salida.back()).second) return false;
        }
        return posicionPar >= 0;
    };
    std::vector<std::string> llavesO, llavesD;
    // Both sides' items are wanted, whatever the first says: no short circuit.
    const bool porLlaveO = llaves(o, filasO, llavesO);
    const bool porLlave = llaves(d, filasD, llavesD) && porLlaveO;
    // Without unique items on both sides, rows are paired by their order instead: with three
    // origin rows and two destination rows, origin row "3" is reported as absent from the
    // destination.
    if (!porLlave) {
        llavesO.clear();
        llavesD.clear();
        for (size_t i = 0; i < filasO.size(); ++i) llavesO.push_back(std::to_string(i + 1));
        for (size_t i = 0; i < filasD.size(); ++i) llavesD.push_back(std::to_string(i + 1));
    }
    std::vector<bool> pareada(filasD.size(), false);
    for (size_t i = 0; i < filasO.size(); ++i) {
        // The texts are unique in either mode, so the first match is the only one.
        const auto it = std::find(llavesD.begin(), llavesD.end(), llavesO[i]);
        if (it == llavesD.end()) {
            c.diferencia(tabla, llavesO[i], "", "(fila)", kNoEsta);
            continue;
        }
        const size_t j = size_t(it - llavesD.begin());
        // Marks the destination row so it is not reported later as destination-only.
        pareada[j] = true;
        const Filas& fo = o.en(filasO[i]);
        // Both are read at their rows: `o` and `d` are distinct objects.
        CompararFila(tabla, llavesO[i], fo, d.en(filasD[j]), d.campos(), regla, c);
    }
    // For master data the destination's unmatched rows are left as they are and not reported.
    if (soloDestinoIgual) return;
    for (size_t j = 0; j < filasD.size(); ++j)
        if (!pareada[j]) c.diferencia(tabla, llavesD[j], "", kNoEsta, "(fila)");
}

// Rows grouped by the value of a column: the rows of each document.
std::map<std::string, std::vector<size_t>> PorColumna(const Filas& f, const std::string& columna) {
    // Without fields the table had no reads, so there is nothing to group.
    std::map<std::string, std::vector<size_t>> grupos;
    if (!f.conCampos()) return grupos;
    const int p = f.posicion(columna);
    // Grouped by display text, so trailing blanks do not split a group and nulls share the kNulo
    // group.
    for (size_t i = 0; i < f.cantidad(); ++i) grupos[Texto(f.en(i).valor(p))].push_back(i);
    return grupos;
}

// The sums of a document's rows, added once its outcome is known.
void SumarFilas(const std::string& tabla, const Filas& o, const std::vector<size_t>& filasO,
                const Filas& d, const std::vector<size_t>& filasD, Comparacion& c) {
    // Origin rows add only to the first sum of each pair, destination rows only to the second.
    for (size_t i : filasO) c.sumar(tabla, &o.en(i), nullptr, o.campos());
    for (size_t j : filasD) c.sumar(tabla, nullptr, &d.en(j), d.campos());
}

// The origin's statements go through this before they are run; the destination's are used as
// built.
std::string Minusc(const std::string& t) {
    return Minusculas(t);
}

// The ids of the referenced documents in the destination, by key, and the keys of the
// origin's documents by id, read by group for one type's documents.
struct Referidos {
    // Destination ids by referenced type and key, filled by resolver.
    std::map<std::pair<int, LlaveDoc>, Valor> idDestino;
    // Keys of origin documents by referenced type and origin id text, filled by resolver.
    std::map<std::pair<int, std::string>, LlaveDoc> llaveOrigen;
    // Pending lookups filled before resolver runs; the origin's are turned into keys and added to
    // the destination's.
    std::set<std::pair<int, LlaveDoc>> buscarDestino;
    std::set<std::pair<int, std::string>> buscarOrigen;

    // Runs in two phases: origin ids become keys, and then every sought key is looked up in the
    // destination by its number. Lookups added after it runs are not resolved.
    void resolver(Lecturas& l) {
        std::map<int, std::vector<Valor>> origenPorTipo;
        for (const auto& [tipo, id] : buscarOrigen) origenPorTipo[tipo].push_back(ValorLlano(id));
        for (auto& [tipo, ids] : origenPorTipo) {
            const DescriptorTipoDoc& t = *BuscarTipoDoc(tipo);
            Filas f;
            // The selected columns fix the positions read below: 0 the id, 1 the prefix, 2 the
            // number.
            l.leerOrigen("select " + Minusc(t.columnaId) + ", pref_pre, " +
                             Minusc(t.columnaNumero) + " from " + Minusc(t.tablaEncabezado) +
                             " where " + Minusc(t.columnaId),
                         ids, "?", f);
            for (size_t i = 0; i < f.cantidad(); ++i) {
                const Filas& r = f.en(i);
                // References carry no first part, so their keys hold only prefix and number.
                const LlaveDoc k{"", SinBlancosFinales(r.valor(1).comoTexto()),
                                 SinBlancosFinales(r.valor(2).comoTexto())};
                llaveOrigen[{tipo, r.valor(0).comoTexto()}] = k;
                buscarDestino.insert({tipo, k});
            }
        }
        // A set per type, so a number sought under several prefixes is read once.
        std::map<int, std::set<std::string>> numeros;
        for (const auto& [tipo, k] : buscarDestino) numeros[tipo].insert(k.numero);
        for (auto& [tipo, lista] : numeros) {
            const DescriptorTipoDoc& t = *BuscarTipoDoc(tipo);
            const std::vector<Valor> valores(lista.begin(), lista.end());
            Filas f;
            // Reads by number alone, which may bring rows of other prefixes; each is stored under
            // its full key, and lookups by exact key pass the others by.
            l.leerDestino("SELECT " + t.columnaId + ", PREF_PRE, " + t.columnaNumero + " FROM " +
                              t.tablaEncabezado + " WHERE " + t.columnaNumero,
                          valores, kTextoComparado, f, nullptr);
            for (size_t i = 0; i < f.cantidad(); ++i) {
                const Filas& r = f.en(i);
                const LlaveDoc k{"", SinBlancosFinales(r.valor(1).comoTexto()),
                                 SinBlancosFinales(r.valor(2).comoTexto())};
                // For a key found more than once, the first row read keeps its id.
                idDestino.try_emplace({tipo, k}, r.valor(0));
            }
        }
    }
    // Null when the destination holds no document under that key.
    const Valor* destino(int tipo, const LlaveDoc& k) const {
        const auto it = idDestino.find({tipo, k});
        return it == idDestino.end() ? nullptr : &it->second;
    }
};

bool Listado(const std::vector<int>& tipos, int tipo) {
    return std::find(tipos.begin(), tipos.end(), tipo) != tipos.end();
}

// What the copy writes where the referenced document is not found: 0, or the copied id.
bool EsperadoSinReferido(const Valor& origen, const Valor& destino) {
    // With an origin id of 57, a destination holding 0 or 57 is what the copy writes and 60 is a
    // difference.
    return destino.comoEntero() == 0 || Iguales(origen, destino);
}

struct DocumentoLeido {
    LlaveDoc llave;
    int filaOrigen = -1, filaDestino = -1;
};

// Documents made of a header and details, vouchers and bank documents included.
// `fechaBloqueo`: the destination's lock date, empty where no voucher is left out.
void ConciliarDocumentos(const DescriptorTipoDoc& t, const std::vector<EntradaAuditoria>& entradas,
                         const std::string& fechaBloqueo, Lecturas& l, Conciliacion& r,
                         TotalTipo& total) {
    // Vouchers differ throughout: an annul is read by id, the header is filled with plain values,
    // no detail position is zeroed, and the lock date applies.
    const bool comprobante = t.familia == Familia::Comprobante;
    // The documents the entries name: a create or modify by the origin's id (the copy reads
    // it so), an annul or delete by the journal's key.
    std::set<std::string> ids;
    std::map<std::string, LlaveDoc> llavePorId;
    std::set<LlaveDoc> llaves;
    for (const EntradaAuditoria& e : entradas) {
        // Deletes are always found by key and annuls by key except for vouchers; creates, modifies
        // and voucher annuls go by the origin's id.
        const bool porLlave = e.operacion == "D" || (e.operacion == "A" && !comprobante);
        if (!porLlave) {
            ids.insert(e.idDocumento);
            // For an id named by several entries, the first entry's key is kept.
            llavePorId.emplace(e.idDocumento, LlaveDeEntrada(t, e));
        } else {
            llaves.insert(LlaveDeEntrada(t, e));
        }
    }

    Filas origen;
    std::map<LlaveDoc, int> filaOrigen;
    {
        std::vector<Valor> valores;
        for (const std::string& id : ids) valores.push_back(ValorLlano(id));
        // Headers are read by id; all their columns, the id at position 0.
        l.leerOrigen("select * from " + Minusc(t.tablaEncabezado) + " where " + Minusc(t.columnaId),
                     valores, "?", origen);
        std::set<std::string> hallados;
        for (size_t i = 0; i < origen.cantidad(); ++i) {
            const LlaveDoc k = LlaveDeFila(t, origen.en(i));
            // For a key held by several rows, the first keeps its place.
            filaOrigen.try_emplace(k, int(i));
            llaves.insert(k);
            // Position 0 is the id, kept as display text to find ids with no row.
            hallados.insert(Texto(origen.en(i).valor(0)));
        }
        // A document gone from the origin since its entry: still named, by the entry's key.
        for (const auto& [id, k] : llavePorId)
            if (!hallados.count(id)) llaves.insert(k);
    }
    // The keys without an origin row by id: read by key (an annulled or deleted document, or
    // one that took another id).
    auto leerPorLlave = [&](const std::set<LlaveDoc>& buscadas, Filas& filas, bool enDestino,
                            std::map<LlaveDoc, int>& porLlave) {
        // Only numbers go into the IN list; rows whose full key was not sought are read but not
        // indexed.
        std::set<std::string> numeros;
        for (const LlaveDoc& k : buscadas) numeros.insert(k.numero);
        if (numeros.empty()) return;
        const std::vector<Valor> valores(numeros.begin(), numeros.end());
        // Rows are appended after any already read, and only the new ones are indexed.
        const size_t antes = filas.cantidad();
        if (enDestino)
            l.leerDestino("SELECT * FROM " + t.tablaEncabezado + " WHERE " + t.columnaNumero,
                          valores, kTextoComparado, filas, &origen);
        else
            l.leerOrigen(
                "select * from " + Minusc(t.tablaEncabezado) + " where " + Minusc(t.columnaNumero),
                valores, kTextoComparado, filas);
        for (size_t i = antes; i < filas.cantidad(); ++i) {
            const LlaveDoc k = LlaveDeFila(t, filas.en(i));
            // A key already indexed keeps its earlier row.
            if (buscadas.count(k)) porLlave.try_emplace(k, int(i));
        }
    };
    {
        std::set<LlaveDoc> sinFila;
        for (const LlaveDoc& k : llaves)
            if (!filaOrigen.count(k)) sinFila.insert(k);
        // The origin's fields come from its first read, which may have had no id to read.
        if (!origen.conCampos())
            l.todoOrigen("select * from " + Minusc(t.tablaEncabezado) + " where 1 = 0", origen);
        leerPorLlave(sinFila, origen, false, filaOrigen);
    }
    Filas destino;
    std::map<LlaveDoc, int> filaDestino;
    // The destination has no shared ids, so all its headers are found by key, their fields ordered
    // like the origin's.
    leerPorLlave(llaves, destino, true, filaDestino);
    l.camposDestino(t.tablaEncabezado, destino, origen);

    // The details of the documents, by header id on each side.
    std::vector<Filas> detallesO(t.detalles.size()), detallesD(t.detalles.size());
    std::vector<std::map<std::string, std::vector<size_t>>> gruposO(t.detalles.size()),
        gruposD(t.detalles.size());
    {
        std::vector<Valor> idsO, idsD;
        // Each side's details are read by that side's own header ids.
        for (const auto& [k, f] : filaOrigen) idsO.push_back(origen.en(size_t(f)).valor(0));
        for (const auto& [k, f] : filaDestino) idsD.push_back(destino.en(size_t(f)).valor(0));
        for (size_t n = 0; n < t.detalles.size(); ++n) {
            const TablaDetalle& d = t.detalles[n];
            l.leerOrigen("select * from " + Minusc(d.tabla) + " where " + Minusc(d.columnaId), idsO,
                         "?", detallesO[n]);
            // A detail table with no origin ids still needs its fields, both to order the
            // destination's and to compare.
            if (!detallesO[n].conCampos())
                l.todoOrigen("select * from " + Minusc(d.tabla) + " where 1 = 0", detallesO[n]);
            l.leerDestino("SELECT * FROM " + d.tabla + " WHERE " + d.columnaId, idsD, "?",
                          detallesD[n], &detallesO[n]);
            l.camposDestino(d.tabla, detallesD[n], detallesO[n]);
            // Grouped by header id text, so each document's detail rows are found by its id.
            gruposO[n] = PorColumna(detallesO[n], d.columnaId);
            gruposD[n] = PorColumna(detallesD[n], d.columnaId);
        }
    }

    // The references the copy rewrites, looked up by group.
    const ReferenciasTipo ref = ReferenciasDe(t.codigo);
    Referidos referidos;
    for (const auto& [k, f] : filaOrigen) {
        const Filas& o = origen.en(size_t(f));
        // A header reference either carries its key in a code column, sought directly in the
        // destination, or is an origin id that must first be turned into a key.
        if (ref.posicion >= 0 && !o.valor(ref.posicion).esNulo()) {
            if (ref.posicionCodigo >= 0) {
                const CodigoDocumento cod = PartirCodigo(o.valor(ref.posicionCodigo).comoTexto());
                referidos.buscarDestino.insert(
                    {ref.referido,
                     {"", SinBlancosFinales(cod.prefijo), SinBlancosFinales(cod.numero)}});
            } else {
                referidos.buscarOrigen.insert({ref.referido, o.valor(ref.posicion).comoTexto()});
            }
        }
        // References in details are read from the first detail table only, at its fixed kPos
        // positions.
        if (!ref.referidosDetalle.empty() && !t.detalles.empty()) {
            // A document with no detail rows in the origin adds no detail references.
            const auto g = gruposO[0].find(Texto(o.valor(0)));
            if (g == gruposO[0].end()) continue;
            for (size_t i : g->second) {
                const Filas& fila = detallesO[0].en(i);
                const int tipo = int(fila.valor(kPosTipoReferido).comoEntero());
                if (Listado(ref.referidosDetalle, tipo))
                    referidos.buscarDestino.insert(
                        {tipo,
                         {"", SinBlancosFinales(fila.valor(kPosPrefijoReferido).comoTexto()),
                          SinBlancosFinales(fila.valor(kPosNumeroReferido).comoTexto())}});
            }
        }
    }
    // All lookups are collected first, so each type's documents are read by group and not one by
    // one.
    referidos.resolver(l);

    ReglaFila encabezado;
    // Vouchers get plain values with the printed count at 0; other documents get the copied fields
    // from position 0 on.
    encabezado.llenar = [comprobante](const FilaLectura& o, ConjuntoEditable& e) {
        if (comprobante) {
            // Plain values, and never printed.
            CopiarValores(o, e);
            e.asignar(kPosicionImpreso, Valor(0));
        } else {
            CopiarCampos(o, e, 0);
        }
    };
    if (ref.posicion >= 0) {
        encabezado.aparte.insert(ref.posicion);
        // Captures `ref` and `referidos` by reference; the rule is only used while this function
        // runs.
        encabezado.comparar = [&](const FilaLectura& o, const Valor& d, std::string& texto) {
            const Valor& copiado = o.valor(ref.posicion);
            texto = Texto(copiado);
            // A null reference is expected to stay null.
            if (copiado.esNulo()) return d.esNulo();
            LlaveDoc k;
            if (ref.posicionCodigo >= 0) {
                // A return that names no invoice keeps its 0.
                if (copiado.comoEntero() == 0) return d.comoEntero() == 0;
                const CodigoDocumento cod = PartirCodigo(o.valor(ref.posicionCodigo).comoTexto());
                k = {"", SinBlancosFinales(cod.prefijo), SinBlancosFinales(cod.numero)};
            } else {
                const auto it = referidos.llaveOrigen.find({ref.referido, copiado.comoTexto()});
                // An origin id with no origin document behind it is expected to be copied
                // unchanged.
                if (it == referidos.llaveOrigen.end()) return Iguales(copiado, d);
                k = it->second;
            }
            // The difference then shows the referenced key rather than the origin's id.
            texto = k.texto();
            const Valor* id = referidos.destino(ref.referido, k);
            return id ? Iguales(*id, d) : EsperadoSinReferido(copiado, d);
        };
    }
    std::vector<ReglaFila> reglasDetalle(t.detalles.size());
    for (size_t n = 0; n < t.detalles.size(); ++n) {
        ReglaFila& rd = reglasDetalle[n];
        // Non-voucher details have a position set to 0 in the expected row; vouchers leave every
        // copied field as it is.
        const int enCero = comprobante ? -1 : t.posicionEnCero;
        rd.llenar = [enCero](const FilaLectura& o, ConjuntoEditable& e) {
            CopiarCampos(o, e, 0);
            if (enCero >= 0) e.asignar(enCero, Valor(0));
        };
        // Only the first detail table holds references, as in the lookups collected above.
        if (n == 0 && !ref.referidosDetalle.empty()) {
            rd.aparte.insert(kPosIdReferido);
            rd.comparar = [&](const FilaLectura& o, const Valor& d, std::string& texto) {
                const Valor& copiado = o.valor(kPosIdReferido);
                texto = Texto(copiado);
                const int tipo = int(o.valor(kPosTipoReferido).comoEntero());
                // Rows that point at types outside the list are compared as copied.
                if (!Listado(ref.referidosDetalle, tipo)) return Iguales(copiado, d);
                const LlaveDoc k{"", SinBlancosFinales(o.valor(kPosPrefijoReferido).comoTexto()),
                                 SinBlancosFinales(o.valor(kPosNumeroReferido).comoTexto())};
                texto = k.texto();
                const Valor* id = referidos.destino(tipo, k);
                return id ? Iguales(*id, d) : EsperadoSinReferido(copiado, d);
            };
        }
    }

    // A static empty list lets `filas` return a reference for ids with no group.
    static const std::vector<size_t> kNinguna;
    auto filas = [](const std::map<std::string, std::vector<size_t>>& g,
                    const std::string& clave) -> const std::vector<size_t>& {
        const auto it = g.find(clave);
        return it == g.end() ? kNinguna : it->second;
    };
    // Keys are visited in LlaveDoc order, which sets the order of the documents in the result.
    for (const LlaveDoc& k : llaves) {
        DocumentoConciliado doc;
        doc.tipo = t.codigo;
        doc.codigo = k.texto();
        const auto io = filaOrigen.find(k);
        const auto id = filaDestino.find(k);
        Comparacion c;
        // With no origin row, a document absent from the destination too is equal and one still
        // there was deleted only in the origin; neither gets any differences.
        if (io == filaOrigen.end()) {
            // Gone from the origin: a send deletes it in the destination too.
            doc.resultado = id == filaDestino.end() ? ResultadoDocumento::Igual
                                                    : ResultadoDocumento::BorradoSoloOrigen;
            r.documentos.push_back(std::move(doc));
            continue;
        }
        const bool enDestino = id != filaDestino.end();
        const std::string idO = Texto(origen.en(size_t(io->second)).valor(0));
        const std::string idD = enDestino ? Texto(destino.en(size_t(id->second)).valor(0)) : "";
        // The tables that a copy of this document, or its comparison, would have to pair: the
        // header, and each detail table that holds rows of it on either side.
        bool sinParear = false;
        // An unpaired header table concerns every document of the type.
        if (destino.sinParear()) {
            c.sinParear(t.tablaEncabezado, *destino.sinParear());
            sinParear = true;
        }
        // An unpaired detail table concerns the document only when it holds rows of it on one side
        // or the other.
        for (size_t n = 0; n < t.detalles.size(); ++n) {
            if (!detallesD[n].sinParear()) continue;
            if (filas(gruposO[n], idO).empty() && filas(gruposD[n], idD).empty()) continue;
            c.sinParear(t.detalles[n].tabla, *detallesD[n].sinParear());
            sinParear = true;
        }
        // For a document missing from the destination, a voucher before the lock date is reported
        // with no differences, an unpaired table as a missing row ahead of the column differences,
        // and any other as simply missing.
        if (!enDestino) {
            if (comprobante && AnteriorAlBloqueo(origen.en(size_t(io->second)), fechaBloqueo)) {
                // A send skips it, whatever the destination's tables.
                c.diferencias.clear();
                doc.resultado = ResultadoDocumento::Bloqueado;
            } else if (sinParear) {
                c.diferencias.insert(c.diferencias.begin(),
                                     {t.tablaEncabezado, "", "", kFila, kNoEsta});
                doc.resultado = ResultadoDocumento::TablasNoCoinciden;
            } else {
                doc.resultado = ResultadoDocumento::Falta;
            }
            doc.diferencias = std::move(c.diferencias);
            r.documentos.push_back(std::move(doc));
            continue;
        }
        // In both: a voucher before the lock date too, which a send leaves as it is. What the
        // destination holds of it is still what the books say.
        if (!destino.sinParear())
            CompararFila(t.tablaEncabezado, "", origen.en(size_t(io->second)),
                         destino.en(size_t(id->second)), destino.campos(), encabezado, c);
        // Details are paired by position 1, the item, and rows on either side only are
        // differences.
        for (size_t n = 0; n < t.detalles.size(); ++n)
            if (!detallesD[n].sinParear())
                CompararFilas(t.detalles[n].tabla, detallesO[n], filas(gruposO[n], idO),
                              detallesD[n], filas(gruposD[n], idD), 1, reglasDetalle[n], false, c);
        if (sinParear) {
            doc.resultado = ResultadoDocumento::TablasNoCoinciden;
        } else {
            // A document is annulled where its annul column holds "S"; a type without such a
            // column is never annulled.
            const bool anuladoO =
                !t.columnaAnulado.empty() &&
                Texto(origen.en(size_t(io->second)).valor(t.columnaAnulado)) == "S";
            const bool anuladoD =
                !t.columnaAnulado.empty() &&
                Texto(destino.en(size_t(id->second)).valor(t.columnaAnulado)) == "S";
            // An annul on one side only outranks any column differences, which are still listed.
            doc.resultado = anuladoO && !anuladoD   ? ResultadoDocumento::AnuladoSoloOrigen
                            : anuladoD && !anuladoO ? ResultadoDocumento::AnuladoSoloDestino
                            : c.diferencias.empty() ? ResultadoDocumento::Igual
                                                    : ResultadoDocumento::Diferente;
        }
        // Sums are added only for documents that are not equal, and only over paired tables; a
        // missing document has none added.
        if (doc.resultado != ResultadoDocumento::Igual) {
            // The tables that pair only.
            Comparacion sumas;
            if (!destino.sinParear())
                sumas.sumar(t.tablaEncabezado, &origen.en(size_t(io->second)),
                            &destino.en(size_t(id->second)), destino.campos());
            for (size_t n = 0; n < t.detalles.size(); ++n)
                if (!detallesD[n].sinParear())
                    SumarFilas(t.detalles[n].tabla, detallesO[n], filas(gruposO[n], idO),
                               detallesD[n], filas(gruposD[n], idD), sumas);
            for (const auto& [columna, s] : sumas.sumas) {
                total.sumas[columna].first += s.first;
                total.sumas[columna].second += s.second;
            }
        }
        doc.diferencias = std::move(c.diferencias);
        r.documentos.push_back(std::move(doc));
    }
}

// The key value of a master-data entry, as the copy puts it into its statements.
Valor ClaveMaestro(const DescriptorTipoDoc& t, const EntradaAuditoria& e) {
    // The key value is built from the entry's code or id according to the key kind, as the copy's
    // statements use it.
    switch (t.llave) {
        case Llave::CodigoSolo:
            return ValorLlano(e.codigo);
        case Llave::Id:
            return ValorLlano(e.idDocumento);
        default:
            return Valor(e.codigo);
    }
}

// Master data: the record (or the article's rows) under the same key in both databases, every
// column compared, the key included. A record gone from the origin is no difference: a send
// leaves the destination's.
void ConciliarMaestro(const DescriptorTipoDoc& t, const std::vector<EntradaAuditoria>& entradas,
                      Lecturas& l, Conciliacion& r, TotalTipo& total) {
    // Entries naming the same key text are compared once, in text order.
    std::map<std::string, Valor> claves;  // by the key's text
    for (const EntradaAuditoria& e : entradas) {
        const Valor v = ClaveMaestro(t, e);
        claves.emplace(Texto(v), v);
    }
    std::vector<Valor> valores;
    for (const auto& [texto, v] : claves) valores.push_back(v);
    // CodigoCitado keys use kTextoComparado as placeholder; the other kinds use "?".
    const char* marca = t.llave == Llave::CodigoCitado ? kTextoComparado : "?";
    // For master data the prefix column holds the record's key.
    const std::string& columna = t.columnaPrefijo;

    Filas origen, destino;
    l.leerOrigen("select * from " + Minusc(t.tablaEncabezado) + " where " + Minusc(columna),
                 valores, marca, origen);
    l.leerDestino("SELECT * FROM " + t.tablaEncabezado + " WHERE " + columna, valores, marca,
                  destino, &origen);
    l.camposDestino(t.tablaEncabezado, destino, origen);
    const auto gruposO = PorColumna(origen, columna), gruposD = PorColumna(destino, columna);

    Filas itemsO, itemsD;
    std::map<std::string, std::vector<size_t>> itemsGruposO, itemsGruposD;
    // Records with items read the items table by the same key column, both sides.
    if (t.forma == Forma::EncabezadoConItems) {
        const std::string& items = t.filas.tablaItems;
        l.leerOrigen("select * from " + Minusc(items) + " where " + Minusc(columna), valores, marca,
                     itemsO);
        l.leerDestino("SELECT * FROM " + items + " WHERE " + columna, valores, marca, itemsD,
                      &itemsO);
        l.camposDestino(items, itemsD, itemsO);
        itemsGruposO = PorColumna(itemsO, columna);
        itemsGruposD = PorColumna(itemsD, columna);
    }

    ReglaFila regla;
    // From position 0, so the key itself is compared too.
    regla.primera = 0;
    regla.llenar = [](const FilaLectura& o, ConjuntoEditable& e) { CopiarCampos(o, e, 0); };
    regla.tambienValores = t.actualizaSinMoneda;
    ReglaFila reglaItems = regla;
    // Items compare only the copied fields.
    reglaItems.tambienValores = false;
    static const std::vector<size_t> kNinguna;
    auto filas = [](const std::map<std::string, std::vector<size_t>>& g,
                    const std::string& clave) -> const std::vector<size_t>& {
        const auto it = g.find(clave);
        return it == g.end() ? kNinguna : it->second;
    };

    for (const auto& [texto, v] : claves) {
        DocumentoConciliado doc;
        doc.tipo = t.codigo;
        doc.codigo = texto;
        const auto& filasO = filas(gruposO, texto);
        const auto& filasD = filas(gruposD, texto);
        Comparacion c;
        // No origin record: a send leaves the destination's as it is, so it counts as equal.
        if (filasO.empty()) {
            doc.resultado = ResultadoDocumento::Igual;
            r.documentos.push_back(std::move(doc));
            continue;
        }
        // The tables an upsert of the record, or its comparison, would have to pair.
        bool sinParear = false;
        if (destino.sinParear()) {
            c.sinParear(t.tablaEncabezado, *destino.sinParear());
            sinParear = true;
        }
        // The items table counts only when the record has items on one side or the other.
        if (itemsD.sinParear() &&
            !(filas(itemsGruposO, texto).empty() && filas(itemsGruposD, texto).empty())) {
            c.sinParear(t.filas.tablaItems, *itemsD.sinParear());
            sinParear = true;
        }
        // Absent from the destination: missing, or a table mismatch when a table is unpaired.
        if (filasD.empty()) {
            if (sinParear)
                c.diferencias.insert(c.diferencias.begin(),
                                     {t.tablaEncabezado, "", "", kFila, kNoEsta});
            doc.resultado =
                sinParear ? ResultadoDocumento::TablasNoCoinciden : ResultadoDocumento::Falta;
        } else {
            // Article rows pair by their row position; other forms compare a single row.
            const int par = t.forma == Forma::FilasArticulo ? t.filas.posicionFila : -1;
            // With the header unpaired, only the items can be compared.
            if (destino.sinParear()) {
                // Compared no further than its items.
            } else if (t.forma == Forma::FilasArticulo) {
                CompararFilas(t.tablaEncabezado, origen, filasO, destino, filasD, par, regla, true,
                              c);
            } else {
                // Only the first row under the key is compared on each side.
                CompararFila(t.tablaEncabezado, "", origen.en(filasO.front()),
                             destino.en(filasD.front()), destino.campos(), regla, c);
            }
            if (t.forma == Forma::EncabezadoConItems && !itemsD.sinParear())
                CompararFilas(t.filas.tablaItems, itemsO, filas(itemsGruposO, texto), itemsD,
                              filas(itemsGruposD, texto), t.filas.posicionFila, reglaItems, true,
                              c);
            doc.resultado = sinParear               ? ResultadoDocumento::TablasNoCoinciden
                            : c.diferencias.empty() ? ResultadoDocumento::Igual
                                                    : ResultadoDocumento::Diferente;
            // Sums cover the header rows only, and only when the header pairs.
            if (doc.resultado != ResultadoDocumento::Igual && !destino.sinParear()) {
                Comparacion sumas;
                SumarFilas(t.tablaEncabezado, origen, filasO, destino, filasD, sumas);
                for (const auto& [col, s] : sumas.sumas) {
                    total.sumas[col].first += s.first;
                    total.sumas[col].second += s.second;
                }
            }
        }
        doc.diferencias = std::move(c.diferencias);
        r.documentos.push_back(std::move(doc));
    }
}

// --extra: the destination's records of the type whose keys no origin record has.
void ConciliarSobrantes(const DescriptorTipoDoc& t, Lecturas& l, Conciliacion& r) {
    // Master data is keyed by its one key column; documents by their two or three key columns.
    std::vector<std::string> columnas;
    if (t.familia == Familia::Maestros) {
        columnas = {t.columnaPrefijo};
    } else {
        for (const std::string& c : ColumnasLlave(t))
            if (!c.empty()) columnas.push_back(c);
    }
    std::string lista;
    for (const std::string& c : columnas) lista += (lista.empty() ? "" : ", ") + c;
    Filas origen, destino;
    // Both whole tables are read as distinct keys, without a value list.
    l.todoOrigen("select distinct " + Minusc(lista) + " from " + Minusc(t.tablaEncabezado), origen);
    l.todoDestino("SELECT DISTINCT " + lista + " FROM " + t.tablaEncabezado, destino);
    // Three columns give an account-first key, two a prefix and number; for master data the key
    // text goes into the number part.
    auto llave = [&](const Filas& f) {
        if (t.familia == Familia::Maestros) return LlaveDoc{"", "", Texto(f.valor(0))};
        if (columnas.size() == 3)
            return LlaveDoc{Cuenta(f.valor(0).comoTexto()),
                            SinBlancosFinales(f.valor(1).comoTexto()),
                            SinBlancosFinales(f.valor(2).comoTexto())};
        return LlaveDoc{"", SinBlancosFinales(f.valor(0).comoTexto()),
                        SinBlancosFinales(f.valor(1).comoTexto())};
    };
    std::set<LlaveDoc> enOrigen;
    for (size_t i = 0; i < origen.cantidad(); ++i) enOrigen.insert(llave(origen.en(i)));
    // Keys already reported for this type are not repeated as extra.
    std::set<std::string> nombrados;
    for (const DocumentoConciliado& d : r.documentos)
        if (d.tipo == t.codigo) nombrados.insert(d.codigo);
    std::set<LlaveDoc> sobran;
    for (size_t i = 0; i < destino.cantidad(); ++i) {
        const LlaveDoc k = llave(destino.en(i));
        // A destination key is extra when no origin row has it and no earlier result named it.
        if (!enOrigen.count(k) && !nombrados.count(k.texto())) sobran.insert(k);
    }
    // Extra records carry no differences.
    for (const LlaveDoc& k : sobran)
        r.documentos.push_back({t.codigo, k.texto(), ResultadoDocumento::Sobra, {}});
}

}  // namespace

const char* TextoResultado(ResultadoDocumento r) {
    switch (r) {
        case ResultadoDocumento::Igual:
            return "igual";
        case ResultadoDocumento::Diferente:
            return "diferente";
        case ResultadoDocumento::Falta:
            return "falta en el destino";
        case ResultadoDocumento::AnuladoSoloOrigen:
            return "anulado s\xF3lo en el origen";
        case ResultadoDocumento::AnuladoSoloDestino:
            return "anulado s\xF3lo en el destino";
        case ResultadoDocumento::BorradoSoloOrigen:
            return "borrado s\xF3lo en el origen";
        case ResultadoDocumento::Sobra:
            return "s\xF3lo en el destino";
        case ResultadoDocumento::Bloqueado:
            return "anterior a la fecha de bloqueo";
        case ResultadoDocumento::TablasNoCoinciden:
            return "las tablas no coinciden";
    }
    // Returned only for a value outside the cases listed.
    return "";
}

// True for an empty result as well.
bool Conciliacion::todoIgual() const {
    return std::all_of(documentos.begin(), documentos.end(), [](const DocumentoConciliado& d) {
        return d.resultado == ResultadoDocumento::Igual;
    });
}

bool Conciliacion::sinDiferencias() const {
    return std::all_of(documentos.begin(), documentos.end(), [](const DocumentoConciliado& d) {
        return d.resultado == ResultadoDocumento::Igual ||
               d.resultado == ResultadoDocumento::Bloqueado;
    });
}

std::string Conclusion(const Conciliacion& c) {
    // Checked before sinDiferencias, which is also true whenever this is.
    if (c.todoIgual()) return "Todos los documentos son iguales.";
    if (c.sinDiferencias())
        return "Todos los documentos son iguales, salvo los comprobantes anteriores a la fecha "
               "de bloqueo del destino, que un env\xEDo no copia.";
    return "Hay documentos que no son iguales.";
}

Conciliacion Conciliar(SesionOrigen& sesionOrigen, SesionDestino& sesionDestino,
                       const OpcionesConciliacion& o) {
    // Every origin read, the journal included, goes through this snapshot transaction, so both
    // sides see the origin at one moment.
    Transaccion tr(sesionOrigen, "Trconciliacion", OpcionesInstantaneaSoloLectura());
    Consulta qOrigen(tr, "QConciliacion");
    Componente dueno(nullptr, "Conciliacion");
    ProveedorAplicacion proveedor(&dueno, "PConciliacion");
    // The destination's reads go through this one editable set and its provider.
    ConjuntoEditable cDestino(&dueno, "CConciliacion", proveedor, sesionDestino);
    Lecturas l{qOrigen, cDestino, {}};

    // The entries of the range, by type, in journal order.
    std::map<int, std::vector<EntradaAuditoria>> porTipo;
    // With no range, the journal is read with SeleccionRecepcion; with either bound given, with
    // SeleccionEnvio over desde and hasta.
    const Sql diario = o.desde.empty() && o.hasta.empty()
                           ? diario::SeleccionRecepcion(true, "", "")
                           : diario::SeleccionEnvio(false, o.desde, o.hasta);
    Abrir(qOrigen, diario);
    for (qOrigen.primero(); !qOrigen.fin(); qOrigen.siguiente()) {
        EntradaAuditoria e = EntradaAuditoria::Leer(qOrigen);
        // Entries of unknown types, or of types outside a non-empty filter, are dropped.
        if (!BuscarTipoDoc(e.tipo) || (!o.tipos.empty() && !Listado(o.tipos, e.tipo))) continue;
        porTipo[e.tipo].push_back(std::move(e));
    }
    qOrigen.cerrar();
    // Read as the sender reads it, where vouchers are among the entries.
    std::string fechaBloqueo;
    // The lock date is read only when asked for and some voucher type has entries; otherwise it
    // stays empty.
    if (o.fechaBloqueo && std::any_of(porTipo.begin(), porTipo.end(), [](const auto& p) {
            return BuscarTipoDoc(p.first)->familia == Familia::Comprobante;
        }))
        fechaBloqueo = LeerFechaBloqueo(cDestino);

    Conciliacion r;
    std::vector<int> tipos;
    // With --extra every catalogue type in the filter is visited, so types without entries can
    // still report extra records.
    if (o.extra) {
        for (const DescriptorTipoDoc& t : Catalogo())
            if (o.tipos.empty() || Listado(o.tipos, t.codigo)) tipos.push_back(t.codigo);
    } else {
        for (const auto& [tipo, e] : porTipo) tipos.push_back(tipo);
    }
    for (int tipo : tipos) {
        const DescriptorTipoDoc& t = *BuscarTipoDoc(tipo);
        TotalTipo total;
        total.tipo = tipo;
        const size_t antes = r.documentos.size();
        const auto it = porTipo.find(tipo);
        if (it != porTipo.end()) {
            if (t.familia == Familia::Maestros)
                ConciliarMaestro(t, it->second, l, r, total);
            else
                ConciliarDocumentos(t, it->second, fechaBloqueo, l, r, total);
        }
        if (o.extra) ConciliarSobrantes(t, l, r);
        // A type that added no documents gets no totals row.
        if (r.documentos.size() == antes) continue;
        for (size_t i = antes; i < r.documentos.size(); ++i)
            ++total.cuentas[size_t(r.documentos[i].resultado)];
        r.totales.push_back(std::move(total));
    }
    r.avisos = std::move(l.avisos);
    // The snapshot is only read; confirming ends the transaction.
    tr.confirmar();
    return r;
}

// Connects both databases, compares and disconnects.
Conciliacion Conciliar(const ParametrosConciliacion& p) {
    const DatosAcceso& a = p.acceso;
    SesionOrigen origen("DbCia");
    SesionDestino destino("DBEnvio");
    // The origin is either a send file or the company's database itself.
    ConectarConClave(origen,
                     p.archivoEnvio ? UbicacionEnvio(a.servidorOrigen, p.companiaOrigen)
                                    : UbicacionCompania(a.servidorOrigen, p.companiaOrigen),
                     a.usuarioOrigen, a.claveOrigen);
    ConectarConClave(destino, UbicacionCompania(a.servidorDestino, p.companiaDestino),
                     a.usuarioDestino, a.claveDestino);
    OpcionesConciliacion opciones = p.opciones;
    // The lock date is applied only when the origin is not a send file.
    opciones.fechaBloqueo = opciones.fechaBloqueo && !p.archivoEnvio;
    Conciliacion r = Conciliar(origen, destino, opciones);
    origen.desconectar();
    destino.desconectar();
    return r;
}

TablaHistorial TablaDocumentos(const Conciliacion& c, bool todos) {
    TablaHistorial t;
    t.columnas = {"Tipo", "Documento", "Resultado", "Tabla",
                  "Fila", "Columna",   "Origen",    "Destino"};
    for (const DocumentoConciliado& d : c.documentos) {
        if (!todos && d.resultado == ResultadoDocumento::Igual) continue;
        const std::string tipo = std::to_string(d.tipo);
        if (d.diferencias.empty()) {
            t.filas.push_back({tipo, d.codigo, TextoResultado(d.resultado), "", "", "", "", ""});
            continue;
        }
        for (const DiferenciaColumna& f : d.diferencias)
            t.filas.push_back({tipo, d.codigo, TextoResultado(d.resultado), f.tabla, f.fila,
                               f.columna, f.origen, f.destino});
    }
    return t;
}

TablaHistorial TablaTotales(const Conciliacion& c) {
    TablaHistorial t;
    t.columnas = {"Tipo",     "Documentos", "Iguales", "Diferentes", "Faltan",
                  "Anulados", "Borrados",   "Sobran",  "Bloqueados", "No coinciden"};
    auto n = [](int v) { return std::to_string(v); };
    for (const TotalTipo& tt : c.totales) {
        int documentos = 0;
        // The document count is the sum over all results.
        for (int v : tt.cuentas) documentos += v;
        using R = ResultadoDocumento;
        // Annulled only in the origin and annulled only in the destination share one column.
        t.filas.push_back({n(tt.tipo), n(documentos), n(tt.cuenta(R::Igual)),
                           n(tt.cuenta(R::Diferente)), n(tt.cuenta(R::Falta)),
                           n(tt.cuenta(R::AnuladoSoloOrigen) + tt.cuenta(R::AnuladoSoloDestino)),
                           n(tt.cuenta(R::BorradoSoloOrigen)), n(tt.cuenta(R::Sobra)),
                           n(tt.cuenta(R::Bloqueado)), n(tt.cuenta(R::TablasNoCoinciden))});
    }
    return t;
}

// Only columns whose origin and destination sums differ are listed.
TablaHistorial TablaSumas(const Conciliacion& c) {
    TablaHistorial t;
    t.columnas = {"Tipo", "Columna", "Origen", "Destino"};
    for (const TotalTipo& tt : c.totales)
        for (const auto& [columna, s] : tt.sumas)
            if (s.first != s.second)
                t.filas.push_back({std::to_string(tt.tipo), columna,
                                   Valor::moneda(s.first).comoTexto(),
                                   Valor::moneda(s.second).comoTexto()});
    return t;
}

}  // namespace velmora
