/*
 * Reads every user table of a database as administrator in one transaction and renders each row as
 * one '|'-joined line, the rows of each table sorted. VolcarPorLlave also replaces a header's id
 * and the references to it with the header's business key, so two databases that handed out
 * different ids still compare equal. Diferencias takes two sorted dumps and lists the rows on each
 * side that the other lacks. SinSello drops the transfer rows of CONFIGURACION before comparing.
 */
#include "tests/soporte/volcado.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

#include "basedatos/sesion.h"
#include "basedatos/texto.h"
#include "tests/soporte/instalacion.h"

namespace velmora::prueba {

namespace {

struct TablaLeida {
    std::vector<std::string> columnas;
    std::vector<std::vector<Valor>> filas;

    // Throws on an unknown column, so a misspelt name in documentos or referencias stops the dump
    // instead of reading the wrong field.
    size_t posicion(const std::string& columna) const {
        auto it = std::find(columnas.begin(), columnas.end(), columna);
        if (it == columnas.end()) throw std::invalid_argument("no column " + columna);
        return size_t(it - columnas.begin());
    }
};

// Every user table of the database, read by its owner in one transaction.
std::map<std::string, TablaLeida> Leer(const std::string& ubicacion) {
    SesionOrigen sesion("volcado");
    sesion.ubicacion(ubicacion);
    sesion.usuario(kAdministrador);
    sesion.clave(kClaveAdministrador);
    sesion.conectar();
    Transaccion tr(sesion, "tr");
    Consulta q(tr, "q");
    q.texto(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
        "RDB$VIEW_BLR IS NULL ORDER BY 1");
    q.abrir();
    std::vector<std::string> nombres;
    // Names are collected and the query closed first, because the same Consulta is reused for
    // every table.
    for (q.primero(); !q.fin(); q.siguiente()) nombres.push_back(q.valor(0).comoTexto());
    q.cerrar();

    std::map<std::string, TablaLeida> tablas;
    for (const auto& nombre : nombres) {
        // Inserts the entry even for an empty table, so the table still shows up in the dump.
        TablaLeida& t = tablas[nombre];
        q.texto("SELECT * FROM " + nombre);
        q.abrir();
        for (int i = 0; i < q.cantidadCampos(); ++i) t.columnas.push_back(q.campo(i).nombre);
        for (q.primero(); !q.fin(); q.siguiente()) {
            std::vector<Valor> fila;
            for (int i = 0; i < q.cantidadCampos(); ++i) fila.push_back(q.valor(i));
            t.filas.push_back(std::move(fila));
        }
        q.cerrar();
    }
    sesion.desconectar();
    return tablas;
}

std::string Texto(const Valor& v) {
    // A null is written <null>, so it differs from empty text.
    return v.esNulo() ? "<null>" : v.comoTexto();
}

std::string Unir(const std::vector<std::string>& campos) {
    std::string r;
    // {"1", "A", "<null>"} gives "1|A|<null>".
    for (size_t i = 0; i < campos.size(); ++i) r += (i ? "|" : "") + campos[i];
    return r;
}

}  // namespace

Contenido Volcar(const std::string& ubicacion) {
    Contenido c;
    for (const auto& [nombre, t] : Leer(ubicacion)) {
        auto& filas = c.tablas[nombre];
        for (const auto& fila : t.filas) {
            std::vector<std::string> campos;
            for (const Valor& v : fila) campos.push_back(Texto(v));
            filas.push_back(Unir(campos));
        }
        // Sorted so the database's row order does not matter, and so Diferencias can use
        // set_difference.
        std::sort(filas.begin(), filas.end());
    }
    return c;
}

Contenido VolcarPorLlave(const std::string& ubicacion,
                         const std::vector<TablaDocumento>& documentos,
                         const std::vector<ColumnaReferencia>& referencias) {
    const std::map<std::string, TablaLeida> tablas = Leer(ubicacion);
    Contenido c;

    // Header table -> the business key of each header by id; detail table -> its header table.
    std::map<std::string, std::map<std::string, std::string>> llaves;
    std::map<std::string, std::string> encabezadoDe;
    for (const TablaDocumento& d : documentos) {
        // at() throws when a named header table does not exist.
        const TablaLeida& t = tablas.at(d.encabezado);
        std::vector<size_t> posiciones;
        for (const auto& columna : d.llave) posiciones.push_back(t.posicion(columna));
        std::map<std::string, int> vistas;
        for (const auto& fila : t.filas) {
            std::vector<std::string> partes;
            for (size_t p : posiciones) partes.push_back(Texto(fila[p]));
            const std::string llave = "[" + Unir(partes) + "]";
            // Keyed by the text of the header's first column, the id, as details and references
            // hold it.
            llaves[d.encabezado][Texto(fila[0])] = llave;
            // Reported on the second sighting only, so three headers sharing [FV|000012] give one
            // entry.
            if (++vistas[llave] == 2) c.llavesRepetidas.push_back(d.encabezado + " " + llave);
        }
        for (const auto& detalle : d.detalles) encabezadoDe[detalle] = d.encabezado;
    }
    // An unknown id yields "?" plus the id, "?57"; an encabezado that is no document header throws
    // from at().
    auto llaveDe = [&](const std::string& encabezado, const std::string& id) {
        const auto& porId = llaves.at(encabezado);
        auto it = porId.find(id);
        return it == porId.end() ? "?" + id : it->second;
    };

    for (const auto& [nombre, t] : tablas) {
        const bool esEncabezado = llaves.count(nombre) > 0;
        auto detalle = encabezadoDe.find(nombre);
        std::vector<std::pair<size_t, const ColumnaReferencia*>> refs;
        for (const ColumnaReferencia& r : referencias)
            if (r.tabla == nombre) refs.push_back({t.posicion(r.columna), &r});

        auto& filas = c.tablas[nombre];
        for (const auto& fila : t.filas) {
            std::vector<std::string> campos;
            for (const Valor& v : fila) campos.push_back(Texto(v));
            if (detalle != encabezadoDe.end()) {
                campos[0] = llaveDe(detalle->second, campos[0]);
                // llaveDe returns either "[...]" or "?..." text, so the first character tells an
                // orphan apart.
                if (campos[0][0] == '?')
                    c.detallesSinEncabezado.push_back(nombre + " " + Unir(campos));
            }
            for (const auto& [posicion, r] : refs) {
                // No type column means type 0. A type absent from encabezados leaves the id as it
                // is.
                const int tipo =
                    r->columnaTipo.empty() ? 0 : int(fila[t.posicion(r->columnaTipo)].comoEntero());
                auto encabezado = r->encabezados.find(tipo);
                if (encabezado != r->encabezados.end())
                    campos[posicion] = llaveDe(encabezado->second, campos[posicion]);
            }
            // The header's id goes last, after the references, because the positions from posicion
            // count that column.
            if (esEncabezado) campos.erase(campos.begin());
            filas.push_back(Unir(campos));
        }
        std::sort(filas.begin(), filas.end());
    }
    return c;
}

std::string Diferencias(const Contenido& esperado, const Contenido& obtenido, size_t maximo) {
    static const std::vector<std::string> kNinguna;
    std::set<std::string> nombres;
    for (const auto& [nombre, filas] : esperado.tablas) nombres.insert(nombre);
    for (const auto& [nombre, filas] : obtenido.tablas) nombres.insert(nombre);

    std::string r;
    for (const auto& nombre : nombres) {
        auto a = esperado.tablas.find(nombre), b = obtenido.tablas.find(nombre);
        // A table only one side has is compared with no rows.
        const auto& filasA = a == esperado.tablas.end() ? kNinguna : a->second;
        const auto& filasB = b == obtenido.tablas.end() ? kNinguna : b->second;
        std::vector<std::string> soloA, soloB;
        // Needs sorted input; duplicates count by multiplicity, so a row twice in one and once in
        // the other shows once.
        std::set_difference(filasA.begin(), filasA.end(), filasB.begin(), filasB.end(),
                            std::back_inserter(soloA));
        std::set_difference(filasB.begin(), filasB.end(), filasA.begin(), filasA.end(),
                            std::back_inserter(soloB));
        if (soloA.empty() && soloB.empty()) continue;
        // The counts are the tables' totals, not the differences.
        r += nombre + ": " + std::to_string(filasA.size()) + " rows expected, " +
             std::to_string(filasB.size()) + " found\n";
        auto listar = [&](const std::vector<std::string>& filas, const char* signo) {
            // Eleven rows with maximo 8 give 8 lines and then "- ... 3 more".
            for (size_t i = 0; i < filas.size() && i < maximo; ++i)
                r += std::string("  ") + signo + " " + Utf8DeWindows1252(filas[i]) + "\n";
            if (filas.size() > maximo)
                r += "  " + std::string(signo) + " ... " + std::to_string(filas.size() - maximo) +
                     " more\n";
        };
        listar(soloA, "-");
        listar(soloB, "+");
    }
    return r;
}

// Takes c by value and returns the filtered copy.
Contenido SinSello(Contenido c, bool digestos) {
    auto it = c.tablas.find("CONFIGURACION");
    if (it == c.tablas.end()) return c;
    auto& filas = it->second;
    filas.erase(std::remove_if(filas.begin(), filas.end(),
                               [&](const std::string& f) {
                                   // Matches rows whose first field is ENVIO.
                                   if (!f.starts_with("ENVIO|")) return false;
                                   // With digestos, the ENVIO rows whose second field is TABLA or
                                   // DOCUMENTO stay; every other ENVIO row goes.
                                   return !digestos || !(f.starts_with("ENVIO|TABLA|") ||
                                                         f.starts_with("ENVIO|DOCUMENTO|"));
                               }),
                filas.end());
    return c;
}

}  // namespace velmora::prueba
