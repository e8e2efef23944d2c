#include "basedatos/sql.h"

namespace velmora {

namespace {

// Fixed-length columns bring trailing blanks along; they do not make a number less plain.
// Empty when the value is not a plain integer of at most 18 digits.
std::string_view EnteroLlano(std::string_view valor) {
    std::string_view t = valor;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    std::string_view digitos = t;
    if (!digitos.empty() && digitos.front() == '-') digitos.remove_prefix(1);
    bool entero = !digitos.empty() && digitos.size() <= 18;
    for (char c : digitos) entero = entero && c >= '0' && c <= '9';
    return entero ? t : std::string_view();
}

}  // namespace

Valor ValorLlano(std::string_view valor) {
    const std::string_view entero = EnteroLlano(valor);
    if (entero.empty()) return Valor(std::string(valor));
    int64_t n = 0;
    const bool negativo = entero.front() == '-';
    for (char c : entero.substr(negativo ? 1 : 0)) n = n * 10 + (c - '0');
    return Valor(negativo ? -n : n);
}

CodigoDocumento PartirCodigo(std::string_view codigo) {
    if (codigo.size() <= 6) return {"", std::string(codigo)};
    return {std::string(codigo.substr(0, codigo.size() - 6)),
            std::string(codigo.substr(codigo.size() - 6))};
}

std::string Identificador(std::string_view nombre) {
    std::string r = "\"";
    for (char c : nombre) {
        r += c;
        if (c == '"') r += '"';
    }
    return r + "\"";
}

}  // namespace velmora
