/*
 * Converts between the program's Valor values and the raw message buffers of Firebird statements.
 * A Sentencia prepares its text and describes input and output as Mensaje layouts: field
 * descriptions, value offsets and null offsets. ligar builds an input layout from the shapes of
 * the given values and writes them into it. ejecutar and abrirCursor then send the input message
 * in use, and Mensaje::leer decodes output rows back into values. On writing, AjustarA first
 * converts a value to its column's kind. Length and range checks raise ErrorBaseDatos with the
 * server's codes and wording, so callers classify them like the server's own data errors. Blobs
 * are read and written whole through the attachment and transaction each call is given.
 */
#include "basedatos/sentencia.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>

namespace velmora {

using namespace Firebird;

namespace {

constexpr long kErrorAritmetico = 335544321;  // isc_arith_except
constexpr long kErrorConversion = 335544334;  // isc_convert_error
constexpr unsigned kJuegoNone = 0;            // character set NONE: bytes as they are

// Uses the server's truncation wording and arithmetic code, so esErrorDeDatos treats it as a data
// error.
[[noreturn]] void FallaTruncado(size_t esperado, size_t real) {
    throw ErrorBaseDatos(
        "arithmetic exception, numeric overflow, or string truncation\n-string right "
        "truncation\n-expected length " +
            std::to_string(esperado) + ", actual " + std::to_string(real),
        kErrorAritmetico);
}

// Raised before anything out of range is stored in the buffer.
[[noreturn]] void FallaDesborde() {
    throw ErrorBaseDatos(
        "arithmetic exception, numeric overflow, or string truncation\n-numeric value is out "
        "of range",
        kErrorAritmetico);
}

// Quotes the value as text in the message, following the server's wording for a conversion error.
[[noreturn]] void FallaConversion(const Valor& v) {
    throw ErrorBaseDatos("conversion error from string \"" + v.comoTexto() + "\"",
                         kErrorConversion);
}

// Text that is longer than the column may still fit when the excess is blanks.
size_t LargoAjustado(const std::string& t, size_t maximo) {
    // With a maximum of 3, "abc  " gives 3 because only blanks are cut, while "abcd" throws with
    // expected length 3, actual 4.
    if (t.size() <= maximo) return t.size();
    for (size_t i = maximo; i < t.size(); ++i)
        if (t[i] != ' ') FallaTruncado(maximo, t.size());
    return maximo;
}

// Reads the whole blob in 32 KiB segments until the client reports no data. A partial segment
// still appends what it returned. The close goes through Terminar, which releases the blob itself
// only if the close fails.
std::string LeerBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    fb::Estado st(Vigilada::De(att));
    fb::Ref<IBlob> blob(att->openBlob(&st, tra, &id, 0, nullptr));
    std::string bytes;
    char trozo[32768];
    for (;;) {
        unsigned leido = 0;
        int r = blob->getSegment(&st, sizeof trozo, trozo, &leido);
        if (r == IStatus::RESULT_NO_DATA) break;
        bytes.append(trozo, leido);
    }
    blob.Terminar([&](IBlob* b) { b->close(&st); });
    return bytes;
}

// Creates a new blob and writes it in pieces of at most 32767 bytes: 70000 bytes go as 32767,
// 32767 and 4466. An empty string writes no segment and still returns the new blob's id.
ISC_QUAD EscribirBlob(IAttachment* att, ITransaction* tra, const std::string& bytes) {
    fb::Estado st(Vigilada::De(att));
    ISC_QUAD id{};
    fb::Ref<IBlob> blob(att->createBlob(&st, tra, &id, 0, nullptr));
    for (size_t hecho = 0; hecho < bytes.size();) {
        unsigned trozo = unsigned(std::min<size_t>(bytes.size() - hecho, 32767));
        blob->putSegment(&st, trozo, bytes.data() + hecho);
        hecho += trozo;
    }
    blob.Terminar([&](IBlob* b) { b->close(&st); });
    return id;
}

// The first ten characters are the date. Anything from position 11 is the time, which skips the
// one separator. A bare date gets a zero time.
bool LeerFechaHora(const std::string& t, FechaHora& fh) {
    Fecha f;
    if (!LeerFecha(t.substr(0, 10), f)) return false;
    fh = FechaHora{f, Hora{}};
    if (t.size() > 10) return LeerHora(t.substr(11), fh.hora);
    return true;
}

// memcpy writes at any offset of the byte buffer without alignment or aliasing concerns.
template <class T>
void Poner(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Same as Poner for reading a value out of a message buffer.
template <class T>
T Tomar(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// An integer with a negative scale or sub-type 1 or 2 becomes FMTBcd, so an INTEGER with scale -2
// reads as a decimal with two places. A blob of sub-type 1 is a memo; any other sub-type is a
// plain blob.
TipoDato Campo::tipoDato() const {
    switch (tipoSql) {
        case SQL_VARYING:
            return TipoDato::Texto;
        case SQL_TEXT:
            return TipoDato::TextoFijo;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // NUMERIC and DECIMAL are stored as integers with a scale or a sub-type.
            if (escala < 0 || subtipo == 1 || subtipo == 2) return TipoDato::FMTBcd;
            return tipoSql == SQL_SHORT  ? TipoDato::Smallint
                   : tipoSql == SQL_LONG ? TipoDato::Entero
                                         : TipoDato::Largeint;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return TipoDato::Real;
        case SQL_TYPE_DATE:
            return TipoDato::Fecha;
        case SQL_TYPE_TIME:
            return TipoDato::Hora;
        case SQL_TIMESTAMP:
            return TipoDato::FechaHora;
        case SQL_BLOB:
            return subtipo == 1 ? TipoDato::Memo : TipoDato::Blob;
        case SQL_BOOLEAN:
            return TipoDato::Booleano;
        default:
            return TipoDato::Desconocido;
    }
}

// An unknown set gives an empty name, which leaves a text column without a declaration.
std::string Campo::nombreJuego() const {
    // The character sets of one byte a character that a column of these databases may hold.
    switch (juego) {
        case 0:
            return "NONE";
        case 1:
            return "OCTETS";
        case 2:
            return "ASCII";
        case 21:
            return "ISO8859_1";
        case 51:
            return "WIN1250";
        case 52:
            return "WIN1251";
        case 53:
            return "WIN1252";
        case 54:
            return "WIN1253";
        case 55:
            return "WIN1254";
        default:
            return {};
    }
}

// The key holds every field that componerDeclaracion reads, so fields of the same type share one
// string. Map entries never move, so the returned reference stays valid for the thread's life.
const std::string& Campo::declaracion() const {
    // Asked for every value that a block writes: composed once per type on each thread.
    thread_local std::map<std::tuple<unsigned, int, int, unsigned, unsigned>, std::string> porTipo;
    auto [it, nueva] = porTipo.try_emplace({tipoSql, subtipo, escala, longitud, juego});
    if (nueva) it->second = componerDeclaracion();
    return it->second;
}

std::string Campo::componerDeclaracion() const {
    auto juegoDeTexto = [&]() -> std::string {
        const std::string nombre = nombreJuego();
        return nombre.empty() ? nombre : " CHARACTER SET " + nombre;
    };
    switch (tipoSql) {
        case SQL_VARYING:
        case SQL_TEXT: {
            const std::string juegoTexto = juegoDeTexto();
            // Text in an unnamed set, or of zero length, gets an empty declaration.
            if (juegoTexto.empty() || longitud == 0) return {};
            return (tipoSql == SQL_VARYING ? "VARCHAR(" : "CHAR(") + std::to_string(longitud) +
                   ")" + juegoTexto;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (tipoDato() == TipoDato::FMTBcd) {
                // The precision that the server stores in this width.
                const int precision = tipoSql == SQL_SHORT ? 4 : tipoSql == SQL_LONG ? 9 : 18;
                // An INT64 with sub-type 2 and scale -2 gives DECIMAL(18,2).
                return std::string(subtipo == 2 ? "DECIMAL(" : "NUMERIC(") +
                       std::to_string(precision) + "," + std::to_string(-escala) + ")";
            }
            return tipoSql == SQL_SHORT ? "SMALLINT" : tipoSql == SQL_LONG ? "INTEGER" : "BIGINT";
        case SQL_FLOAT:
            return "FLOAT";
        case SQL_DOUBLE:
            return "DOUBLE PRECISION";
        case SQL_TYPE_DATE:
            return "DATE";
        case SQL_TYPE_TIME:
            return "TIME";
        case SQL_TIMESTAMP:
            return "TIMESTAMP";
        case SQL_BOOLEAN:
            return "BOOLEAN";
        default:
            return {};
    }
}

// Converts a value to the kind its column holds before it is written; nulls and unknown types pass
// unchanged. Date and time columns take their own kind, a timestamp's part, or text in the
// LeerFechaHora form, and anything else raises a conversion error. Text, numbers and blobs are
// converted through Valor's own conversions.
Valor AjustarA(const Campo& campo, const Valor& v) {
    if (v.esNulo()) return v;
    using C = Valor::Clase;
    switch (campo.tipoDato()) {
        case TipoDato::Texto:
        case TipoDato::TextoFijo:
            return Valor(v.comoTexto());
        case TipoDato::Smallint:
        case TipoDato::Entero:
        case TipoDato::Largeint:
            return Valor(v.comoEntero());
        case TipoDato::FMTBcd:
            return Valor(v.comoDecimal(campo.escala));
        case TipoDato::Real:
            return Valor(v.comoReal());
        case TipoDato::Fecha:
            // A timestamp gives its date; the time is dropped.
            if (v.clase() == C::Fecha) return v;
            if (v.clase() == C::FechaHora) return Valor(v.como<FechaHora>().fecha);
            if (v.clase() == C::Texto) {
                FechaHora fh;
                if (LeerFechaHora(v.como<std::string>(), fh)) return Valor(fh.fecha);
            }
            FallaConversion(v);
        case TipoDato::Hora:
            if (v.clase() == C::Hora) return v;
            if (v.clase() == C::FechaHora) return Valor(v.como<FechaHora>().hora);
            if (v.clase() == C::Texto) {
                Hora h;
                if (LeerHora(v.como<std::string>(), h)) return Valor(h);
            }
            FallaConversion(v);
        case TipoDato::FechaHora:
            if (v.clase() == C::FechaHora) return v;
            // A bare date becomes midnight of that day.
            if (v.clase() == C::Fecha) return Valor(FechaHora{v.como<Fecha>(), Hora{}});
            if (v.clase() == C::Texto) {
                FechaHora fh;
                if (LeerFechaHora(v.como<std::string>(), fh)) return Valor(fh);
            }
            FallaConversion(v);
        case TipoDato::Blob:
        case TipoDato::Memo:
            if (v.clase() == C::Blob) return v;
            return Valor(Blob{v.comoTexto()});
        // Text must be one of six spellings, otherwise it is a conversion error. Any other
        // non-boolean value is true when its integer is non-zero.
        case TipoDato::Booleano:
            if (v.clase() == C::Booleano) return v;
            if (v.clase() == C::Texto) {
                const std::string& t = v.como<std::string>();
                if (t == "True" || t == "true" || t == "1") return Valor(true);
                if (t == "False" || t == "false" || t == "0") return Valor(false);
                FallaConversion(v);
            }
            return Valor(v.comoEntero() != 0);
        case TipoDato::Desconocido:
            return v;
    }
    return v;
}

// Takes ownership of the metadata and records, for each field, its description and where its value
// and null flag sit in the message. The buffer is then zero-filled to the message length, which
// also makes every null flag read as not null.
void Mensaje::describir(IMessageMetadata* m) {
    metadatos = fb::Ref<IMessageMetadata>(m);
    campos.clear();
    desplazamiento.clear();
    desplazamientoNulo.clear();
    fb::Estado st;
    unsigned n = m->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        Campo c;
        c.nombre = m->getAlias(&st, i);
        c.columna = m->getField(&st, i);
        c.tabla = m->getRelation(&st, i);
        // The low bit only marks the type as nullable, so it is cleared: SQL_VARYING + 1 reads as
        // SQL_VARYING.
        c.tipoSql = m->getType(&st, i) & ~1u;
        c.subtipo = m->getSubType(&st, i);
        c.escala = m->getScale(&st, i);
        c.longitud = m->getLength(&st, i);
        c.juego = m->getCharSet(&st, i);
        c.admiteNulo = m->isNullable(&st, i);
        campos.push_back(std::move(c));
        desplazamiento.push_back(m->getOffset(&st, i));
        desplazamientoNulo.push_back(m->getNullOffset(&st, i));
    }
    buffer.assign(m->getMessageLength(&st), 0);
}

// Rows carrying blob ids need the attachment and transaction to be read, so they cannot be kept as
// raw messages.
bool Mensaje::conObjetosGrandes() const {
    return std::any_of(campos.begin(), campos.end(),
                       [](const Campo& c) { return c.tipoSql == SQL_BLOB; });
}

// Reads field i from any buffer with this layout; a non-zero null flag gives a null value. The
// attachment and transaction are used only by blob fields, so callers holding no blobs pass null.
Valor Mensaje::leer(unsigned i, const unsigned char* datos, IAttachment* att,
                    ITransaction* tra) const {
    if (Tomar<short>(datos + desplazamientoNulo[i])) return Valor();
    const Campo& c = campos[i];
    const unsigned char* p = datos + desplazamiento[i];
    // A stored 12345 with scale -2 becomes Decimal{12345, -2}, that is 123.45.
    auto numero = [&](int64_t m) -> Valor {
        if (c.tipoDato() == TipoDato::FMTBcd) return Valor(Decimal{m, c.escala});
        return Valor(m);
    };
    switch (c.tipoSql) {
        case SQL_TEXT:
            // Fixed text keeps its trailing blanks to the full column length.
            return Valor(std::string(reinterpret_cast<const char*>(p), c.longitud));
        case SQL_VARYING:
            // Varying text reads its two-byte length first; the bytes follow it.
            return Valor(std::string(reinterpret_cast<const char*>(p + 2), Tomar<uint16_t>(p)));
        case SQL_SHORT:
            return numero(Tomar<int16_t>(p));
        case SQL_LONG:
            return numero(Tomar<int32_t>(p));
        case SQL_INT64:
            return numero(Tomar<int64_t>(p));
        case SQL_FLOAT:
            return Valor(double(Tomar<float>(p)));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Valor(Tomar<double>(p));
        case SQL_TYPE_DATE: {
            unsigned a, m, d;
            fb::Util()->decodeDate(Tomar<ISC_DATE>(p), &a, &m, &d);
            return Valor(Fecha{int(a), int(m), int(d)});
        }
        case SQL_TYPE_TIME: {
            unsigned h, mi, s, f;
            fb::Util()->decodeTime(Tomar<ISC_TIME>(p), &h, &mi, &s, &f);
            return Valor(Hora{int(h), int(mi), int(s), int(f)});
        }
        case SQL_TIMESTAMP: {
            auto ts = Tomar<ISC_TIMESTAMP>(p);
            unsigned a, m, d, h, mi, s, f;
            fb::Util()->decodeDate(ts.timestamp_date, &a, &m, &d);
            fb::Util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
            return Valor(
                FechaHora{Fecha{int(a), int(m), int(d)}, Hora{int(h), int(mi), int(s), int(f)}});
        }
        case SQL_BLOB:
            return Valor(Blob{LeerBlob(att, tra, Tomar<ISC_QUAD>(p))});
        case SQL_BOOLEAN:
            return Valor(Tomar<FB_BOOLEAN>(p) != 0);
        default:
            return Valor();
    }
}

// The null flag is written first. For a non-null value, the value is converted by AjustarA and
// then placed in its slot. Range and length checks throw before the slot is written, leaving the
// flag at not null.
void Mensaje::escribir(unsigned i, const Valor& bruto, IAttachment* att, ITransaction* tra) {
    const Campo& c = campos[i];
    unsigned char* p = &buffer[desplazamiento[i]];
    Poner<short>(&buffer[desplazamientoNulo[i]], bruto.esNulo() ? -1 : 0);
    if (bruto.esNulo()) return;
    Valor v = AjustarA(c, bruto);
    // For FMTBcd the scaled mantissa is checked: 327.68 into a SMALLINT with scale -2 has mantissa
    // 32768, above 32767, so it overflows.
    auto entero = [&](int64_t minimo, int64_t maximo) {
        int64_t m =
            c.tipoDato() == TipoDato::FMTBcd ? v.comoDecimal(c.escala).mantisa : v.comoEntero();
        if (m < minimo || m > maximo) FallaDesborde();
        return m;
    };
    switch (c.tipoSql) {
        // Blanks first, then the text, so fixed text is padded to the whole column.
        case SQL_TEXT: {
            const std::string t = v.comoTexto();
            size_t n = LargoAjustado(t, c.longitud);
            std::memset(p, ' ', c.longitud);
            std::memcpy(p, t.data(), n);
            break;
        }
        case SQL_VARYING: {
            const std::string t = v.comoTexto();
            size_t n = LargoAjustado(t, c.longitud);
            // The length fits two bytes because LargoAjustado caps it at the column length.
            Poner<uint16_t>(p, uint16_t(n));
            std::memcpy(p + 2, t.data(), n);
            break;
        }
        case SQL_SHORT:
            Poner<int16_t>(p, int16_t(entero(INT16_MIN, INT16_MAX)));
            break;
        case SQL_LONG:
            Poner<int32_t>(p, int32_t(entero(INT32_MIN, INT32_MAX)));
            break;
        case SQL_INT64:
            Poner<int64_t>(p, entero(INT64_MIN, INT64_MAX));
            break;
        case SQL_FLOAT:
            Poner<float>(p, float(v.comoReal()));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            Poner<double>(p, v.comoReal());
            break;
        case SQL_TYPE_DATE: {
            const Fecha& f = v.como<Fecha>();
            Poner<ISC_DATE>(p, fb::Util()->encodeDate(f.anio, f.mes, f.dia));
            break;
        }
        case SQL_TYPE_TIME: {
            const Hora& h = v.como<Hora>();
            Poner<ISC_TIME>(p, fb::Util()->encodeTime(h.hora, h.minuto, h.segundo, h.fraccion));
            break;
        }
        case SQL_TIMESTAMP: {
            const FechaHora& fh = v.como<FechaHora>();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = fb::Util()->encodeDate(fh.fecha.anio, fh.fecha.mes, fh.fecha.dia);
            ts.timestamp_time = fb::Util()->encodeTime(fh.hora.hora, fh.hora.minuto,
                                                       fh.hora.segundo, fh.hora.fraccion);
            Poner<ISC_TIMESTAMP>(p, ts);
            break;
        }
        case SQL_BLOB:
            // A new blob is created in the transaction for every write, and its id goes into the
            // slot.
            Poner<ISC_QUAD>(p, EscribirBlob(att, tra, v.como<Blob>().bytes));
            break;
        case SQL_BOOLEAN:
            Poner<FB_BOOLEAN>(p, v.como<bool>() ? FB_TRUE : FB_FALSE);
            break;
        default:
            FallaConversion(v);
    }
}

// Prepares in SQL dialect 3, prefetching metadata, so that both layouts come from the same
// statement.
Sentencia::Sentencia(IAttachment* att, ITransaction* tra, const std::string& texto)
    : texto_(texto), vigilada_(Vigilada::De(att)) {
    fb::Estado st(vigilada_);
    sentencia_ = fb::Ref<IStatement>(att->prepare(&st, tra, unsigned(texto.size()), texto.c_str(),
                                                  3, IStatement::PREPARE_PREFETCH_METADATA));
    entrada.describir(sentencia_->getInputMetadata(&st));
    salida.describir(sentencia_->getOutputMetadata(&st));
}

Sentencia::~Sentencia() {
    liberar();
}

// The metadata references are dropped before the statement is freed. A failed free is ignored and
// the reference is released anyway.
void Sentencia::liberar() noexcept {
    entrada.metadatos.Soltar();
    salida.metadatos.Soltar();
    fb::TerminarSinFallar(sentencia_, vigilada_,
                          [](IStatement* s, fb::Estado& st) { s->free(&st); });
}

// A side without fields is sent no message or metadata.
void Sentencia::ejecutar(ITransaction* tra) {
    fb::Estado st(vigilada_);
    const Mensaje& in = entradaEnUso();
    bool conEntrada = in.cantidad() > 0, conSalida = salida.cantidad() > 0;
    sentencia_->execute(&st, tra, conEntrada ? in.metadatos.get() : nullptr,
                        conEntrada ? const_cast<unsigned char*>(in.buffer.data()) : nullptr,
                        conSalida ? salida.metadatos.get() : nullptr,
                        conSalida ? salida.buffer.data() : nullptr);
}

// Asks for the affected row count after the execution has returned.
uint64_t Sentencia::ejecutarContando(ITransaction* tra) {
    ejecutar(tra);
    fb::Estado st(vigilada_);
    return sentencia_->getAffectedRecords(&st);
}

// Builds a nullable input layout from each value's own kind instead of the statement's declared
// types, leaving conversion to the server. A text "abc" becomes a VARCHAR(3) in set NONE, and an
// empty text becomes a VARCHAR(1). A count that differs from the parameters throws before anything
// is written.
void Sentencia::ligar(const std::vector<Valor>& valores, IAttachment* att, ITransaction* tra) {
    if (valores.size() != entrada.cantidad()) {
        auto cuenta = [](size_t n, const char* nombre) {
            return std::to_string(n) + " " + nombre + (n == 1 ? "" : "s");
        };
        throw std::invalid_argument("The statement has " + cuenta(entrada.cantidad(), "parameter") +
                                    " and was given " + cuenta(valores.size(), "value") + ": " +
                                    texto_);
    }
    // With no values there is nothing to describe or write.
    ligada_ = !valores.empty();
    if (!ligada_) return;
    // Each value in its own type; a null in its parameter's, which it takes as it is. The
    // description is kept while the values keep their shape, which they mostly do from one
    // execution to the next.
    std::vector<std::array<int, 4>> forma;
    forma.reserve(valores.size());
    for (size_t i = 0; i < valores.size(); ++i) {
        const Valor& v = valores[i];
        using C = Valor::Clase;
        switch (v.clase()) {
            case C::Texto:
                forma.push_back(
                    {SQL_VARYING, 0, int(std::max<size_t>(1, v.como<std::string>().size())), 0});
                break;
            case C::Entero:
                forma.push_back({SQL_INT64, 0, int(sizeof(int64_t)), 0});
                break;
            case C::Decimal:
                forma.push_back({SQL_INT64, v.como<Decimal>().escala, int(sizeof(int64_t)), 0});
                break;
            case C::Real:
                forma.push_back({SQL_DOUBLE, 0, int(sizeof(double)), 0});
                break;
            case C::Fecha:
                forma.push_back({SQL_TYPE_DATE, 0, int(sizeof(ISC_DATE)), 0});
                break;
            case C::Hora:
                forma.push_back({SQL_TYPE_TIME, 0, int(sizeof(ISC_TIME)), 0});
                break;
            case C::FechaHora:
                forma.push_back({SQL_TIMESTAMP, 0, int(sizeof(ISC_TIMESTAMP)), 0});
                break;
            case C::Blob:
                forma.push_back({SQL_BLOB, 0, int(sizeof(ISC_QUAD)), 0});
                break;
            case C::Booleano:
                forma.push_back({SQL_BOOLEAN, 0, int(sizeof(FB_BOOLEAN)), 0});
                break;
            // A null copies its parameter's own type, scale, length and sub-type, so the layout
            // still matches what the statement expects.
            case C::Nulo: {
                const Campo& c = entrada.campos[i];
                forma.push_back({int(c.tipoSql), c.escala, int(c.longitud), c.subtipo});
                break;
            }
        }
    }
    // When the shapes match the last call, the existing layout is reused and only the values are
    // rewritten.
    if (forma != formaLigados_) {
        fb::Estado st;
        fb::Ref<IMetadataBuilder> constructor(
            fb::Maestro()->getMetadataBuilder(&st, unsigned(valores.size())));
        for (unsigned i = 0; i < valores.size(); ++i) {
            const auto& [tipo, escala, largo, subtipo] = forma[i];
            // The nullable bit lets any of these slots carry a null flag.
            constructor->setType(&st, i, unsigned(tipo) | 1u);  // nullable
            if (tipo == SQL_VARYING || tipo == SQL_TEXT)
                constructor->setCharSet(&st, i, kJuegoNone);
            // The sub-type is set for blobs, and for nulls whose parameter has one.
            if (tipo == SQL_BLOB || subtipo != 0) constructor->setSubType(&st, i, subtipo);
            constructor->setLength(&st, i, unsigned(largo));
            if (escala != 0) constructor->setScale(&st, i, escala);
        }
        ligados_.describir(constructor->getMetadata(&st));
        formaLigados_ = std::move(forma);
    }
    for (unsigned i = 0; i < valores.size(); ++i) ligados_.escribir(i, valores[i], att, tra);
    ligada_ = true;
}

// Opens the cursor with the input message in use. The output uses the prepared statement's own
// layout, which the caller's fetches decode.
fb::Ref<Firebird::IResultSet> Sentencia::abrirCursor(Firebird::ITransaction* tra) {
    fb::Estado st(vigilada_);
    const Mensaje& in = entradaEnUso();
    return fb::Ref<Firebird::IResultSet>(sentencia_->openCursor(
        &st, tra, in.cantidad() ? in.metadatos.get() : nullptr,
        in.cantidad() ? const_cast<unsigned char*>(in.buffer.data()) : nullptr,
        salida.metadatos.get(), 0));
}

}  // namespace velmora
