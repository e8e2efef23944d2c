/*
 * Turns a run's report into fixed-width text: an optional line per entry, then a table counting
 * each outcome per type, closed by a totals row. kAcciones fixes the column order, and the length
 * of each kTitulos title sets that column's width. Types appear in the type list's order, then any
 * types the list lacks, by ascending code.
 */
#include "transfer/informe.h"

#include <algorithm>
#include <array>
#include <map>

namespace velmora {

namespace {

constexpr std::array kAcciones = {AccionEntrada::Creado,     AccionEntrada::Reemplazado,
                                  AccionEntrada::Conservado, AccionEntrada::Anulado,
                                  AccionEntrada::Borrado,    AccionEntrada::NadaQueHacer,
                                  AccionEntrada::Fallido};
// The table's column titles, in the order of kAcciones.
constexpr std::array kTitulos = {"Creados",  "Reemplazados", "Omitidos", "Anulados",
                                 "Borrados", "Sin cambio",   "Fallidos"};

std::string Ajustado(const std::string& texto, size_t ancho, bool derecha) {
    // Longer text is not cut, so that row's columns shift instead. Example: "Tipo" at width 9
    // becomes "Tipo" plus five spaces.
    if (texto.size() >= ancho) return texto;
    const std::string relleno(ancho - texto.size(), ' ');
    return derecha ? relleno + texto : texto + relleno;
}

}  // namespace

std::string TextoAccion(AccionEntrada accion) {
    switch (accion) {
        case AccionEntrada::NadaQueHacer:
            return "nada que hacer";
        case AccionEntrada::Creado:
            return "creado";
        case AccionEntrada::Reemplazado:
            return "reemplazado";
        case AccionEntrada::Conservado:
            return "conservado (Omitir)";
        case AccionEntrada::Anulado:
            return "anulado";
        case AccionEntrada::Borrado:
            return "borrado";
        case AccionEntrada::Fallido:
            return "fallido";
    }
    // Reached only by a value outside the listed enumerators; gives empty text.
    return {};
}

std::string TextoInforme(const InformeCorrida& informe, const std::vector<TipoDocumento>& tipos,
                         bool porEntrada) {
    auto nombre = [&](int codigo) {
        const auto it = std::find_if(tipos.begin(), tipos.end(),
                                     [&](const TipoDocumento& t) { return t.codigo == codigo; });
        // The type's number stands for its name when the list lacks it or its name is empty.
        return it == tipos.end() || it->nombre.empty() ? std::to_string(codigo) : it->nombre;
    };
    std::string texto;
    if (porEntrada) {
        for (const EntradaInforme& e : informe) {
            texto += std::to_string(e.idDiario) + " " + nombre(e.tipo) + " " + e.codigo + " " +
                     e.operacion + ": " + TextoAccion(e.accion);
            if (!e.motivo.empty()) texto += ": " + e.motivo;
            texto += "\n";
        }
        // The blank line separating the entries from the table is added only when there were
        // entries.
        if (!informe.empty()) texto += "\n";
    }
    // By type, in the order of the type list.
    std::map<int, std::array<int, kAcciones.size()>> porTipo;
    std::array<int, kAcciones.size()> total{};
    for (const EntradaInforme& e : informe) {
        const size_t columna =
            size_t(std::find(kAcciones.begin(), kAcciones.end(), e.accion) - kAcciones.begin());
        ++porTipo[e.tipo][columna];
        ++total[columna];
    }
    // The width fits "Total" and the longest type name, e.g. 7 when the longest name has 7
    // characters.
    size_t ancho = 5;  // "Total"
    for (const auto& [tipo, cuentas] : porTipo) ancho = std::max(ancho, nombre(tipo).size());
    texto += Ajustado("Tipo", ancho, false);
    for (const char* t : kTitulos) texto += "  " + std::string(t);
    texto += "\n";
    auto fila = [&](const std::string& titulo, const std::array<int, kAcciones.size()>& c) {
        texto += Ajustado(titulo, ancho, false);
        for (size_t i = 0; i < c.size(); ++i)
            texto += "  " + Ajustado(std::to_string(c[i]), std::string(kTitulos[i]).size(), true);
        texto += "\n";
    };
    for (const TipoDocumento& t : tipos)
        if (const auto it = porTipo.find(t.codigo); it != porTipo.end()) {
            fila(nombre(t.codigo), it->second);
            // Erasing leaves only types missing from the list for the loop after this one, and a
            // code listed twice prints once.
            porTipo.erase(it);
        }
    for (const auto& [tipo, cuentas] : porTipo) fila(nombre(tipo), cuentas);
    // The totals row is always written, all zeros for an empty report.
    fila("Total", total);
    return texto;
}

}  // namespace velmora
