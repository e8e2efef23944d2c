/*
 * Builds Firebird EXECUTE BLOCK statements that do an entry's target writes in one request, runs
 * them, and reads back what they did. ParametrosBloque collects each value as a typed parameter
 * and hands back its ":Pn" mark, which the insert builders splice into statement text. CamposDe
 * and Emparejados supply the target's fields in the source's order, both kept with the session.
 * SentenciaLote joins several entries of one form into one statement. EjecutarBloque and
 * EjecutarLote run the statements, and AnotarBloque turns a block's returned ACCION into the
 * entry's HechoEntrada.
 */
#include "transfer/bloque.h"

#include <algorithm>

#include "foundation/diario.h"
#include "transfer/pasos.h"

namespace velmora {

namespace {

// A large object goes as a text parameter up to this length, declared a power of two long so
// that few shapes of the statement are prepared.
constexpr size_t kObjetoEnTexto = 32765;  // the longest VARCHAR

// Kept in the session under the statement text; `leidos` separates "not yet read" from a set that
// has no fields.
struct CamposLeidos {
    bool leidos = false;
    std::vector<Campo> campos;
};

}  // namespace

// Only FMTBcd columns go through the currency value; every other type gets the source value
// unchanged.
Valor ValorCopiado(const Campo& destino, const Valor& fuente) {
    if (destino.tipoDato() == TipoDato::FMTBcd) return Valor::moneda(fuente.comoMoneda());
    return fuente;
}

const std::vector<Campo>& CamposDe(SesionDestino& sesion, ConjuntoEditable& conjunto,
                                   const Sql& seleccion) {
    // The first call for a given text opens and closes the set to learn its fields; later calls
    // return the stored vector without touching `conjunto`.
    auto& r = sesion.recuerdo<CamposLeidos>("campos " + seleccion.texto);
    if (!r.leidos) {
        Abrir(conjunto, seleccion);
        for (int i = 0; i < conjunto.cantidadCampos(); ++i) r.campos.push_back(conjunto.campo(i));
        conjunto.cerrar();
        r.leidos = true;
    }
    return r.campos;
}

const std::vector<Campo>* Emparejados(SesionDestino& sesion, const FilaLectura& fuente,
                                      const std::vector<Campo>& destino) {
    const SesionDestino::OrdenColumnas& orden = sesion.ordenColumnas(fuente, destino);
    // Gives up when the session reports unmatched columns or the counts differ, e.g. 5 target
    // fields against 6 source fields.
    if (!orden.diferencia.empty() || int(destino.size()) != fuente.cantidadCampos()) return nullptr;
    // An empty `desde` means no reordering was needed, so the caller's own vector is returned.
    return orden.desde.empty() ? &destino : &orden.enOrdenDelOrigen;
}

std::string ColumnasInsercion(const std::vector<Campo>& destino) {
    std::string columnas;
    for (const Campo& c : destino) {
        // A single unnamed column empties the whole list, so callers need only check for an empty
        // string.
        if (c.columna.empty()) return {};
        columnas += (columnas.empty() ? "" : ", ") + Identificador(c.columna);
    }
    return columnas;
}

std::string ParametrosBloque::agregar(const std::string& declaracion, Valor valor, size_t largo) {
    valores_.push_back(std::move(valor));
    tipos_.push_back(declaracion);
    // Each parameter adds its length plus 4 toward the total that cabe() compares with
    // kLargoParametros.
    largo_ += largo + 4;
    // Appended in place: a document's block takes a parameter for every value it writes.
    const std::string numero = std::to_string(valores_.size());
    // The third parameter, declared BIGINT, appends ", P3 BIGINT = ?" and returns ":P3". Every
    // declaration begins with a comma, so the first one needs it removed.
    declaraciones_.append(", P").append(numero).append(1, ' ').append(declaracion).append(" = ?");
    std::string marca = ":P";
    return marca.append(numero);
}

std::string ParametrosBloque::columna(const Campo& columna, const Valor& v) {
    if (columna.tipoDato() == TipoDato::Blob || columna.tipoDato() == TipoDato::Memo) {
        const std::string juego =
            columna.tipoDato() == TipoDato::Memo ? columna.nombreJuego() : "OCTETS";
        // A Memo column with no character set name cannot be declared as text.
        if (juego.empty()) return {};
        const size_t bytes = v.esNulo() ? 0 : v.comoTexto().size();
        if (bytes > kObjetoEnTexto) return {};
        // The declared length doubles from 256 until it holds the value, then is capped. 1000
        // bytes gives 256, 512, 1024, so VARCHAR(1024); 20000 bytes reaches 32768 and is capped to
        // 32765. A null value gets 256.
        size_t largo = 256;
        while (largo < bytes) largo *= 2;
        largo = std::min(largo, kObjetoEnTexto);
        return agregar("VARCHAR(" + std::to_string(largo) + ") CHARACTER SET " + juego,
                       v.esNulo() ? Valor() : Valor(v.comoTexto()), largo);
    }
    const std::string declaracion = columna.declaracion();
    if (declaracion.empty()) return {};
    // Other columns take the column's own declaration and its `longitud` as the length counted
    // toward the limit.
    return agregar(declaracion, v, columna.longitud);
}

std::string ParametrosBloque::consulta(const Sql& seleccion) {
    std::string texto;
    size_t n = 0;
    for (char ch : seleccion.texto) {
        if (ch != '?') {
            texto += ch;
            continue;
        }
        // More '?' in the text than values: the select is refused.
        if (n >= seleccion.valores.size()) return {};
        const Valor& v = seleccion.valores[n++];
        if (v.clase() == Valor::Clase::Texto)
            texto += agregar("VARCHAR(1024) CHARACTER SET NONE", v, v.comoTexto().size());
        else if (v.clase() == Valor::Clase::Entero)
            texto += agregar("BIGINT", v);
        else
            return {};
    }
    // Fewer '?' than values also refuses it, so each value maps to exactly one mark.
    return n == seleccion.valores.size() ? texto : std::string();
}

std::optional<std::vector<std::string>> MarcasDetalle(ParametrosBloque& p, const FilaLectura& fila,
                                                      const std::vector<Campo>& destino,
                                                      int enCero) {
    std::vector<std::string> marcas;
    // Position 0 is skipped because InsercionDetalle writes the header id there as :ID.
    for (size_t n = 1; n < destino.size(); ++n) {
        // The default `enCero` of -1 matches no position, so every value comes from the row.
        const Valor v = int(n) == enCero ? Valor(int64_t(0)) : fila.valor(int(n));
        std::string marca = p.columna(destino[n], ValorCopiado(destino[n], v));
        if (marca.empty()) return std::nullopt;
        marcas.push_back(std::move(marca));
    }
    return marcas;
}

std::string InsercionDiario(ParametrosBloque& p, SesionDestino& sesion, ConjuntoEditable& campos,
                            const FilaLectura& fila) {
    const std::vector<Campo>* emparejados =
        Emparejados(sesion, fila, CamposDe(sesion, campos, diario::kTabla));
    if (!emparejados) return {};
    const std::vector<Campo>& destino = *emparejados;
    const std::string columnas = ColumnasInsercion(destino);
    if (columnas.empty()) return {};
    std::string valores;
    // Unlike a detail row, the journal row binds every column, including the first.
    for (size_t n = 0; n < destino.size(); ++n) {
        const std::string marca =
            p.columna(destino[n], ValorCopiado(destino[n], fila.valor(int(n))));
        if (marca.empty()) return {};
        valores += (n == 0 ? "" : ", ") + marca;
    }
    // A non-empty `columnas` means `destino` has at least one field, so destino[0] exists.
    return "  INSERT INTO " + destino[0].tabla + " (" + columnas + ") VALUES (" + valores + ");\n";
}

void AnotarDiario(const OpcionesCopia& opciones) {
    HechoEntrada* hecho = opciones.hecho;
    // Only a create or replace marks the journal as written; a kept or deleted entry leaves
    // `diarioEscrito` as it was.
    if (opciones.filaDiario && hecho &&
        (hecho->accion == AccionEntrada::Creado || hecho->accion == AccionEntrada::Reemplazado))
        hecho->diarioEscrito = true;
}

std::string InsercionDetalle(const std::vector<Campo>& destino, const std::string& columnas,
                             const std::vector<std::string>& marcas) {
    // Expects `destino` to be non-empty; the first column always takes the header id :ID.
    std::string texto = "  INSERT INTO " + destino[0].tabla + " (" + columnas + ") VALUES (:ID";
    for (const std::string& marca : marcas) texto.append(", ").append(marca);
    return texto + ");\n";
}

namespace {

AccionBloque AccionDe(const std::vector<Valor>& fila) {
    // An empty row or a null last column reads as step-by-step; otherwise the last column's
    // integer is the action.
    return fila.empty() || fila.back().esNulo() ? kBloquePasoAPaso
                                                : AccionBloque(fila.back().comoEntero());
}

}  // namespace

bool BloqueEscribio(const std::vector<Valor>& fila) {
    const AccionBloque accion = AccionDe(fila);
    // Kept, absent, failed and step-by-step rows count as no write.
    return accion == kBloqueCreado || accion == kBloqueReemplazado || accion == kBloqueBorrado;
}

bool AnotarBloque(const std::optional<std::vector<Valor>>& fila, HechoEntrada* hecho) {
    // A refused block (no row) and one that stopped before writing both leave the work to the
    // step-by-step copy.
    if (!fila) return false;
    const AccionBloque accion = AccionDe(*fila);
    if (accion == kBloquePasoAPaso) return false;
    // Without a `hecho` there is nothing to record, but the block's result still stands.
    if (!hecho) return true;
    // A block that writes a document hands back its id before the action.
    if ((accion == kBloqueCreado || accion == kBloqueReemplazado) && fila->size() > 1 &&
        !fila->front().esNulo())
        hecho->idDestino = fila->front().comoEntero();
    // kBloqueAusente and kBloqueFallido fall to default and leave `hecho` unchanged.
    switch (accion) {
        case kBloqueCreado:
            // An entry of master data may take two blocks: rows inserted after rows updated
            // still make a replace.
            if (hecho->accion != AccionEntrada::Reemplazado) hecho->accion = AccionEntrada::Creado;
            break;
        case kBloqueReemplazado:
            hecho->accion = AccionEntrada::Reemplazado;
            break;
        case kBloqueConservado:
            hecho->omitida = true;
            hecho->accion = AccionEntrada::Conservado;
            break;
        case kBloqueBorrado:
            hecho->accion = AccionEntrada::Borrado;
            break;
        default:
            break;
    }
    return true;
}

int TamanoLote(const PiezaBloque& pieza, int disponibles) {
    // Sizes are tried largest first. With 10 entries, 20 contexts and a length of 3000, 16 is too
    // many; 8 gives 160 contexts and 24000 bytes, so 8 is chosen.
    for (int tamano : kTamanosLote)
        if (tamano <= disponibles && tamano * pieza.contextos <= kContextosPorBloque &&
            size_t(tamano) * pieza.largo <= kLargoParametros)
            return tamano;
    return 0;
}

Sql SentenciaLote(const std::vector<PiezaBloque>& piezas) {
    // `piezas` must be non-empty. Types, variables, id declaration and body come from the first
    // piece only; each piece contributes just its values.
    const PiezaBloque& forma = piezas.front();
    const size_t n = forma.tipos.size();
    std::string texto = "EXECUTE BLOCK (";
    std::vector<Valor> valores;
    valores.reserve(n * piezas.size());
    for (size_t e = 0; e < piezas.size(); ++e) {
        for (size_t j = 0; j < n; ++j)
            texto.append(e + j ? ", Q" : "Q")
                .append(std::to_string(e * n + j + 1))
                .append(" ")
                .append(forma.tipos[j])
                .append(" = ?");
        valores.insert(valores.end(), piezas[e].valores.begin(), piezas[e].valores.end());
    }
    texto += ")\nRETURNS (HECHAS INTEGER";
    // The returned row is HECHAS followed by an ID and ACCION pair per entry, so its width is 1 +
    // 2 × entries.
    for (size_t e = 1; e <= piezas.size(); ++e)
        texto += ", ID" + std::to_string(e) + " " + forma.declaracionId + ", ACCION" +
                 std::to_string(e) + " SMALLINT";
    texto +=
        ")\nAS\nDECLARE VARIABLE N INTEGER = 0;\nDECLARE VARIABLE K CHAR(8) CHARACTER SET "
        "OCTETS;\nDECLARE VARIABLE ID " +
        forma.declaracionId + ";\nDECLARE VARIABLE ACCION SMALLINT;\n";
    // Declaring P1..Pn as variables lets a body written for a lone block, which reads :Pj, run
    // unchanged.
    for (size_t j = 0; j < n; ++j)
        texto.append("DECLARE VARIABLE P")
            .append(std::to_string(j + 1))
            .append(" ")
            .append(forma.tipos[j])
            .append(";\n");
    texto += forma.variables + "BEGIN\n  HECHAS = 0;\n";
    // An error that leaves a block undoes what that block wrote; caught around it, it leaves
    // the entries before as they stand (a handler inside the entry's own block would keep
    // what the entry wrote before the error). The statement hands back its one row as it
    // ends, and nothing before: an error that ends it undoes all of it (a row handed back
    // earlier would keep what was written before it).
    for (size_t e = 1; e <= piezas.size(); ++e) {
        const std::string i = std::to_string(e);
        const std::string anotar =
            "HECHAS = " + i + "; ID" + i + " = ID; ACCION" + i + " = ACCION;";
        std::string cuerpo = forma.cuerpo;
        const std::string parar = kPararBloque;
        // Each stop in the body is widened to record this entry's index, id and action before it
        // suspends. Moving `p` past the inserted text keeps the search from revisiting it.
        for (size_t p = 0; (p = cuerpo.find(parar, p)) != std::string::npos;) {
            const std::string aqui = "BEGIN " + anotar + " SUSPEND; EXIT; END\n";
            cuerpo.replace(p, parar.size(), aqui);
            p += aqui.size();
        }
        // N and ID are shared by every entry, so they are reset before each body runs.
        texto += "  N = 0;\n  ID = NULL;\n";
        for (size_t j = 0; j < n; ++j)
            texto.append("  P")
                .append(std::to_string(j + 1))
                .append(" = :Q")
                .append(std::to_string((e - 1) * n + j + 1))
                .append(";\n");
        // A failure inside the inner block is caught and recorded as kBloqueFallido. The entry's
        // results are still recorded, and the batch then stops with its row.
        texto += "  BEGIN\n  BEGIN\n" + cuerpo +
                 "  END\n  WHEN ANY DO ACCION = " + Accion(kBloqueFallido) + ";\n  END\n  " +
                 anotar + "\n  IF (ACCION = " + Accion(kBloqueFallido) + ") THEN " + kPararBloque;
    }
    // Reached only when no entry stopped early; HECHAS then equals the last entry's index.
    return {texto + "  SUSPEND;\nEND", std::move(valores)};
}

namespace {

// A batch wrote when one of its entries did.
bool LoteEscribio(const std::vector<Valor>& fila) {
    // Index 0 is HECHAS and the IDs sit at odd indices, so the actions are at 2, 4, …; each is
    // wrapped as a one-value row for BloqueEscribio.
    for (size_t i = 2; i < fila.size(); i += 2)
        if (!fila[i].esNulo() && BloqueEscribio({fila[i]})) return true;
    return false;
}

}  // namespace

std::optional<std::vector<std::vector<Valor>>> EjecutarLote(SesionDestino& sesion,
                                                            const Sql& lote) {
    std::vector<Valor> fila;
    try {
        fila = sesion.ejecutarIndivisible(lote, LoteEscribio);
    } catch (const ErrorBaseDatos& error) {
        // Cancellation and a lost connection propagate; any other database error, including a
        // lock, becomes "refused".
        if (error.esCancelacion() || error.esConexionPerdida()) throw;
        return std::nullopt;
    }
    // HECHAS, then each entry's ID and ACCION: those of the entries that ran.
    std::vector<std::vector<Valor>> filas;
    // The row [2, 17, 1, 18, 6, null, null] yields two entries, (17, 1) and (18, 6). The size
    // check stops a HECHAS larger than the row.
    const int64_t hechas = fila.empty() || fila[0].esNulo() ? 0 : fila[0].comoEntero();
    for (int64_t e = 0; e < hechas && size_t(2 * e + 2) < fila.size(); ++e)
        filas.push_back({fila[size_t(2 * e + 1)], fila[size_t(2 * e + 2)]});
    return filas;
}

std::optional<std::vector<Valor>> EjecutarBloque(SesionDestino& sesion, const Sql& bloque,
                                                 bool (*escribio)(const std::vector<Valor>&)) {
    try {
        return sesion.ejecutarIndivisible(bloque, escribio);
    } catch (const ErrorBaseDatos& error) {
        // Unlike a batch, a single block also lets a lock error propagate to the caller.
        if (error.esCancelacion() || error.esConexionPerdida() || error.esBloqueo()) throw;
        return std::nullopt;
    }
}

}  // namespace velmora
