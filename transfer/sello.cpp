#include "transfer/sello.h"

#include <QSysInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>

#include "basedatos/sql.h"
#include "basedatos/texto.h"
#include "foundation/diario.h"
#include "foundation/ubicaciones.h"
#include "transfer/catalogo.h"
#include "transfer/lectura_anticipada.h"
#include "transfer/pasos.h"

namespace velmora::sello {

namespace {

const char kEnCurso[] = "EN CURSO";
const char kSello[] = "SELLO";
const char kTabla[] = "TABLA";
const char kDocumento[] = "DOCUMENTO";

// The statements of the seal, on the transfer file's own CONFIGURACION and its tables.
namespace sentencias {

Sql Escribir(const std::string& categoria, const std::string& propiedad,
             const std::string& valor) {
    return {"UPDATE OR INSERT INTO CONFIGURACION (CONF_MODULO, CONF_CATEGORIA, CONF_PROPIEDAD, "
            "CONF_VALOR) VALUES ('ENVIO', ?, ?, ?) MATCHING (CONF_MODULO, CONF_CATEGORIA, "
            "CONF_PROPIEDAD)",
            {Valor(categoria), Valor(propiedad), Valor(valor)}};
}

// Many rows in one statement (one context each, so at most a couple of hundred): after the
// seal's earlier rows are deleted, its rows are new.
Sql Insertar(const std::vector<std::array<std::string, 3>>& filas) {
    Sql s("INSERT INTO CONFIGURACION (CONF_MODULO, CONF_CATEGORIA, CONF_PROPIEDAD, CONF_VALOR) ");
    for (size_t i = 0; i < filas.size(); ++i) {
        s.texto += std::string(i ? " UNION ALL " : "") +
                   "SELECT 'ENVIO', CAST(? AS VARCHAR(30)), CAST(? AS VARCHAR(60)), CAST(? AS "
                   "VARCHAR(255)) FROM RDB$DATABASE";
        for (const std::string& v : filas[i]) s.valores.push_back(Valor(v));
    }
    return s;
}

const char kBorrarSello[] =
    "DELETE FROM CONFIGURACION WHERE CONF_MODULO = 'ENVIO' AND CONF_CATEGORIA IN ('SELLO', "
    "'TABLA', 'DOCUMENTO')";
const char kLeer[] =
    "SELECT CONF_CATEGORIA, CONF_PROPIEDAD, CONF_VALOR FROM CONFIGURACION WHERE CONF_MODULO = "
    "'ENVIO'";
// Every column of every table of the file, in the order of a "SELECT *"; the seal's own
// table is left out by the caller.
const char kColumnas[] =
    "SELECT TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$FIELD_NAME), D.RDB$FIELD_TYPE "
    "FROM RDB$RELATION_FIELDS C JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
    "C.RDB$RELATION_NAME JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = C.RDB$FIELD_SOURCE "
    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
    "ORDER BY 1, C.RDB$FIELD_POSITION";
constexpr int kTipoBlob = 261;

std::string Nombre(const std::string& nombre) {
    return "\"" + nombre + "\"";
}

// The rows of many tables, in one statement (at most 255 tables: one context each).
std::string Conteos(const std::vector<std::string>& tablas) {
    std::string texto = "SELECT ";
    for (size_t i = 0; i < tablas.size(); ++i)
        texto += std::string(i ? ", " : "") + "(SELECT COUNT(*) FROM " + Nombre(tablas[i]) + ")";
    return texto + " FROM RDB$DATABASE";
}

// A table's rows, each large object as two columns: its bytes as text where they fit in
// `enLinea` bytes, or the object itself; a large object read by itself costs a request to a
// server or two, a text in the row none.
std::string Filas(const std::string& tabla,
                  const std::vector<std::pair<std::string, bool>>& columnas, int enLinea) {
    std::string texto = "SELECT ";
    for (size_t i = 0; i < columnas.size(); ++i) {
        const std::string c = Nombre(columnas[i].first);
        texto += i ? ", " : "";
        if (!columnas[i].second) {
            texto += c;
            continue;
        }
        const std::string largo = std::to_string(enLinea);
        texto += "CASE WHEN OCTET_LENGTH(" + c + ") <= " + largo + " THEN CAST(" + c +
                 " AS VARCHAR(" + largo + ")) END, CASE WHEN OCTET_LENGTH(" + c + ") > " + largo +
                 " THEN " + c + " END";
    }
    return texto + " FROM " + Nombre(tabla);
}
std::string PorDocumento(const std::string& tabla, const std::string& columna) {
    return "SELECT " + columna + ", COUNT(*) FROM " + tabla + " WHERE " + columna +
           " IS NOT NULL GROUP BY " + columna;
}
// One count per table of a document, in one statement: its shape is the same for every
// document of a type, so it is prepared once. `marca`: how the key's value goes in.
Sql ConteosDocumento(const std::vector<std::string>& tablas, const std::string& columna,
                     const std::string& marca, const Valor& clave) {
    Sql s("SELECT ");
    for (size_t i = 0; i < tablas.size(); ++i) {
        s.texto += std::string(i ? ", " : "") + "(SELECT COUNT(*) FROM " + tablas[i] + " WHERE " +
                   columna + " = " + marca + ")";
        s.valores.push_back(clave);
    }
    s.texto += " FROM RDB$DATABASE";
    return s;
}

}  // namespace sentencias

std::string Ahora() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &local);
    return texto;
}

std::string Hex(uint64_t v) {
    static const char kDigitos[] = "0123456789abcdef";
    std::string r(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) r[size_t(i)] = kDigitos[v & 0xF];
    return r;
}

// FNV-1a over the bytes of each value, with its kind and length, so that ("ab", "c") and
// ("a", "bc") or 0 and '' differ.
class Digestor {
  public:
    void bytes(const void* datos, size_t largo) {
        const auto* b = static_cast<const unsigned char*>(datos);
        for (size_t i = 0; i < largo; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ULL;
    }
    template <class T>
    void entero(T v) {
        const int64_t n = int64_t(v);
        bytes(&n, sizeof n);
    }
    void texto(const std::string& t) {
        entero(t.size());
        bytes(t.data(), t.size());
    }
    void valor(const Valor& v) {
        entero(int(v.clase()));
        switch (v.clase()) {
            case Valor::Clase::Nulo:
                return;
            case Valor::Clase::Entero:
                return entero(v.como<int64_t>());
            case Valor::Clase::Decimal:
                entero(v.como<Decimal>().mantisa);
                return entero(v.como<Decimal>().escala);
            case Valor::Clase::Real: {
                uint64_t bits;
                const double d = v.como<double>();
                std::memcpy(&bits, &d, sizeof bits);
                return entero(bits);
            }
            case Valor::Clase::Texto:
                return texto(v.como<std::string>());
            case Valor::Clase::Blob:
                return texto(v.como<Blob>().bytes);
            case Valor::Clase::Booleano:
                return entero(v.como<bool>() ? 1 : 0);
            case Valor::Clase::Fecha:
                return fecha(v.como<Fecha>());
            case Valor::Clase::Hora:
                return hora(v.como<Hora>());
            case Valor::Clase::FechaHora:
                fecha(v.como<FechaHora>().fecha);
                return hora(v.como<FechaHora>().hora);
        }
    }
    void fecha(const Fecha& f) {
        entero(f.anio);
        entero(f.mes);
        entero(f.dia);
    }
    void hora(const Hora& h) {
        entero(h.hora);
        entero(h.minuto);
        entero(h.segundo);
        entero(h.fraccion);
    }
    // The row's digest, its bits spread (splitmix64's finish) so that rows that differ
    // little do not sum to the same total.
    uint64_t fin() const {
        uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

  private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

using Columnas = std::vector<std::pair<std::string, bool>>;  // name, large object

// A table's rows and digest. The digest of the table is the sum of its rows' digests: it does
// not depend on the order in which the rows are read, so neither side has to sort them (a
// table without a key could not be sorted alike anyway), and the row count beside it keeps
// a row read twice or missing from passing unseen. A large object read as text counts as the
// object it is.
Tabla LeerTabla(Transaccion& archivo, const std::string& tabla, const Columnas& columnas) {
    const int objetos = int(
        std::count_if(columnas.begin(), columnas.end(), [](const auto& c) { return c.second; }));
    // A row's message holds 64 KB at most.
    const int enLinea = objetos == 0 ? 0 : std::min(8000, 48000 / objetos);
    Consulta q(archivo, "QSello");
    q.texto(sentencias::Filas(tabla, columnas, enLinea));
    q.abrirFlujo();
    Tabla t;
    for (; !q.fin(); q.siguiente()) {
        Digestor d;
        int i = 0;
        for (const auto& [nombre, objeto] : columnas) {
            if (!objeto) {
                d.valor(q.valor(i++));
                continue;
            }
            const Valor& texto = q.valor(i++);
            const Valor& grande = q.valor(i++);
            d.valor(texto.esNulo() ? grande : Valor(Blob{texto.comoTexto()}));
        }
        ++t.filas;
        t.hash += d.fin();
    }
    q.cerrar();
    return t;
}

constexpr long kSinPermiso = 335544352;  // isc_no_priv

bool SinPermiso(const ErrorBaseDatos& error) {
    const auto& c = error.codigos();
    return std::find(c.begin(), c.end(), kSinPermiso) != c.end();
}

// The rows of each table, counted on the server; a table that the user may not read is left
// out (in `sinPermiso`).
std::map<std::string, int64_t> ContarFilas(Transaccion& archivo,
                                           const std::vector<std::string>& tablas,
                                           std::set<std::string>& sinPermiso) {
    constexpr size_t kPorSentencia = 200;
    std::map<std::string, int64_t> filas;
    Consulta q(archivo, "QSello");
    auto contar = [&](const std::vector<std::string>& parte) {
        q.texto(sentencias::Conteos(parte));
        q.abrir();
        for (size_t i = 0; i < parte.size(); ++i) filas[parte[i]] = q.valor(int(i)).comoEntero();
        q.cerrar();
    };
    for (size_t inicio = 0; inicio < tablas.size(); inicio += kPorSentencia) {
        const std::vector<std::string> parte(
            tablas.begin() + long(inicio),
            tablas.begin() + long(std::min(tablas.size(), inicio + kPorSentencia)));
        try {
            contar(parte);
        } catch (const ErrorBaseDatos& error) {
            if (!SinPermiso(error)) throw;
            // One by one, to know which.
            for (const std::string& t : parte) {
                try {
                    contar({t});
                } catch (const ErrorBaseDatos& e) {
                    if (!SinPermiso(e)) throw;
                    sinPermiso.insert(t);
                }
            }
        }
    }
    return filas;
}

// Every table of the file but the seal's own. A table that the user may not read is left out
// (in `sinPermiso` when given): nothing of it can reach a destination through this user, whose
// copy of a document in it fails by itself, saying why. Empty tables are known from their
// count: only those with rows are read.
std::map<std::string, Tabla> LeerTablas(Transaccion& archivo,
                                        std::set<std::string>* sinPermiso = nullptr) {
    std::map<std::string, Columnas> columnas;
    {
        Consulta q(archivo, "QSello");
        q.texto(sentencias::kColumnas);
        q.abrir();
        for (; !q.fin(); q.siguiente())
            if (q.valor(0).comoTexto() != "CONFIGURACION")
                columnas[q.valor(0).comoTexto()].emplace_back(
                    q.valor(1).comoTexto(), q.valor(2).comoEntero() == sentencias::kTipoBlob);
        q.cerrar();
    }
    std::vector<std::string> nombres;
    for (const auto& [n, c] : columnas) nombres.push_back(n);
    std::set<std::string> prohibidas;
    const std::map<std::string, int64_t> filas = ContarFilas(archivo, nombres, prohibidas);
    std::map<std::string, Tabla> tablas;
    for (const std::string& n : nombres) {
        if (prohibidas.count(n)) continue;
        if (filas.at(n) == 0) {
            tablas[n] = Tabla{};
            continue;
        }
        try {
            tablas[n] = LeerTabla(archivo, n, columnas[n]);
        } catch (const ErrorBaseDatos& error) {
            if (!SinPermiso(error)) throw;
            prohibidas.insert(n);
        }
    }
    if (sinPermiso) *sinPermiso = std::move(prohibidas);
    return tablas;
}

std::string SinBlancosFinales(std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// What finds one document in the file, for a journal type of the catalog.
struct LlaveDocumento {
    std::vector<std::string> tablas;  // header or master table first
    std::string columna;              // the id or key column, the same in all of them
    bool numerica = false;            // the key is an id or a bare code

    explicit LlaveDocumento(const DescriptorTipoDoc& t) : columna(t.columnaId) {
        tablas.push_back(t.tablaEncabezado);
        for (const TablaDetalle& d : t.detalles) tablas.push_back(d.tabla);
        if (t.familia == Familia::Maestros && t.forma == Forma::EncabezadoConItems)
            tablas.push_back(t.filas.tablaItems);
        numerica =
            t.familia != Familia::Maestros || t.llave == Llave::Id || t.llave == Llave::CodigoSolo;
    }

    // The key's text as the seal keeps it: blanks of a fixed-length column dropped, and a
    // number written plainly, so that the journal's text and the column's value meet.
    std::string normal(const std::string& valor) const {
        const std::string t = SinBlancosFinales(valor);
        if (numerica) {
            const Valor llano = ValorLlano(t);
            if (llano.clase() == Valor::Clase::Entero) return std::to_string(llano.comoEntero());
        }
        return t;
    }
    std::string documento(const std::string& valor) const {
        return tablas.front() + " " + normal(valor);
    }
};

// The entry's key value, as the journal row gives it: the document's id in the file, or the
// master record's code.
std::string ValorDeEntrada(const DescriptorTipoDoc& t, const EntradaAuditoria& e) {
    if (t.familia != Familia::Maestros || t.llave == Llave::Id) return e.idDocumento;
    return e.codigo;
}

// The rows of each document per table, for the tables that have rows (`tablas`, as the
// seal's digest read them: one that the user may not read is not there).
std::map<std::string, std::map<std::string, int64_t>> ContarDocumentos(
    Transaccion& archivo, const std::map<std::string, Tabla>& tablas) {
    std::map<std::string, std::map<std::string, int64_t>> documentos;
    Consulta q(archivo, "QSello");
    for (const DescriptorTipoDoc& t : Catalogo()) {
        const LlaveDocumento llave(t);
        std::map<std::string, std::map<std::string, int64_t>> deEsteTipo;
        for (const std::string& tabla : llave.tablas) {
            const auto leida = tablas.find(tabla);
            if (leida == tablas.end() || leida->second.filas == 0) continue;
            q.texto(sentencias::PorDocumento(tabla, llave.columna));
            try {
                q.abrir();
            } catch (const ErrorBaseDatos& error) {
                // Left out of the seal as its digest is (LeerTablas).
                if (!SinPermiso(error)) throw;
                continue;
            }
            for (; !q.fin(); q.siguiente())
                deEsteTipo[llave.documento(q.valor(0).comoTexto())][tabla] =
                    q.valor(1).comoEntero();
            q.cerrar();
        }
        // Every table of the document named, those without rows too.
        for (auto& [documento, filas] : deEsteTipo) {
            for (const std::string& tabla : llave.tablas) filas.emplace(tabla, 0);
            documentos[documento] = std::move(filas);
        }
    }
    return documentos;
}

std::string TextoFilas(const std::map<std::string, int64_t>& filas) {
    std::string texto;
    for (const auto& [tabla, n] : filas)
        texto += (texto.empty() ? "" : ";") + tabla + "=" + std::to_string(n);
    return texto;
}

// A number of the seal's text; 0 for one that is not (a seal changed by hand), which then
// agrees with nothing.
int64_t Numero(const std::string& texto) {
    try {
        return std::stoll(texto);
    } catch (...) {
        return 0;
    }
}

std::map<std::string, int64_t> LeerFilas(const std::string& texto) {
    std::map<std::string, int64_t> filas;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        const size_t fin = std::min(texto.find(';', inicio), texto.size());
        const std::string parte = texto.substr(inicio, fin - inicio);
        const size_t igual = parte.find('=');
        if (igual != std::string::npos)
            filas[parte.substr(0, igual)] = Numero(parte.substr(igual + 1));
        inicio = fin + 1;
    }
    return filas;
}

// Runs `trabajo` in the file's transaction and commits it, or leaves nothing of it.
template <class F>
void Confirmado(Transaccion& archivo, F&& trabajo) {
    try {
        trabajo();
        archivo.confirmar();
    } catch (...) {
        try {
            archivo.deshacer();
        } catch (...) {
        }
        throw;
    }
}

// Runs the writes of a mark and commits them, or leaves nothing of them.
template <class F>
void Escribir(Transaccion& archivo, F&& escrituras) {
    Confirmado(archivo, [&] {
        Consulta q(archivo, "QSello");
        escrituras([&](const std::string& categoria, const std::string& propiedad,
                       const std::string& valor) {
            q.texto(sentencias::Escribir(categoria, propiedad, valor));
            q.ejecutar();
        });
    });
}

}  // namespace

SelloHistorial ParaHistorial(const EnCurso& marca, const std::string& estado) {
    const std::string numero = marca.secuencia ? std::to_string(*marca.secuencia) : "";
    return {marca.id, numero,
            "env\xEDo" + (numero.empty() ? "" : " n.\xBA " + numero) + " de " +
                marca.companiaOrigen + " para " + marca.companiaDestino + ", " + estado};
}

const char* TextoTermino(Termino termino) {
    switch (termino) {
        case Termino::Terminado:
            return "terminado";
        case Termino::Detenido:
            return "detenido";
        case Termino::Error:
            return "error";
    }
    return "";
}

EnCurso NuevoEnvio(const std::string& usuario, const std::string& companiaOrigen,
                   const std::string& baseOrigen, const std::string& companiaDestino,
                   std::optional<int64_t> secuencia) {
    std::random_device azar;
    auto mitad = [&] { return (uint64_t(azar()) << 32) | uint64_t(azar()); };
    EnCurso m;
    m.id = Hex(mitad()) + Hex(mitad());
    m.usuario = usuario;
    m.estacion = Windows1252DeUtf8(QSysInfo::machineHostName().toStdString());
    m.companiaOrigen = companiaOrigen;
    // CONF_VALOR holds 255 characters; what is compared later is cut the same way.
    m.baseOrigen = baseOrigen.substr(0, 255);
    m.companiaDestino = companiaDestino;
    m.inicio = Ahora();
    m.secuencia = secuencia;
    return m;
}

void EscribirEnCurso(Transaccion& archivo, const EnCurso& m) {
    Escribir(archivo, [&](auto&& fila) {
        fila(kEnCurso, "ID", m.id);
        fila(kEnCurso, "USUARIO", m.usuario);
        fila(kEnCurso, "ESTACION", m.estacion);
        fila(kEnCurso, "COMPANIA ORIGEN", m.companiaOrigen);
        fila(kEnCurso, "BASE ORIGEN", m.baseOrigen);
        fila(kEnCurso, "COMPANIA DESTINO", m.companiaDestino);
        fila(kEnCurso, "INICIO", m.inicio);
        if (m.secuencia) fila(kEnCurso, "SECUENCIA", std::to_string(*m.secuencia));
    });
}

void Sellar(Transaccion& archivo, Termino termino) {
    Sello s;
    try {
        s.tablas = LeerTablas(archivo);
        s.documentos = ContarDocumentos(archivo, s.tablas);
        Consulta q(archivo, "QSello");
        q.texto(diario::kRangoArchivo);
        q.abrir();
        s.primera = q.valor(0).comoEntero();
        s.ultima = q.valor(1).comoEntero();
        s.entradas = q.valor(2).comoEntero();
        q.cerrar();
    } catch (...) {
        try {
            archivo.deshacer();
        } catch (...) {
        }
        throw;
    }
    std::vector<std::array<std::string, 3>> filas;
    for (const auto& [tabla, t] : s.tablas)
        filas.push_back({kTabla, tabla, std::to_string(t.filas) + " " + Hex(t.hash)});
    for (const auto& [documento, conteo] : s.documentos)
        filas.push_back({kDocumento, documento, TextoFilas(conteo)});
    // Last, though all goes in one commit: the seal's own rows say it is whole.
    filas.push_back({kSello, "PRIMERA ENTRADA", std::to_string(s.primera)});
    filas.push_back({kSello, "ULTIMA ENTRADA", std::to_string(s.ultima)});
    filas.push_back({kSello, "ENTRADAS", std::to_string(s.entradas)});
    filas.push_back({kSello, "TERMINO", TextoTermino(termino)});
    filas.push_back({kSello, "FIN", Ahora()});
    Confirmado(archivo, [&] {
        Consulta q(archivo, "QSello");
        q.texto(sentencias::kBorrarSello);
        q.ejecutar();
        constexpr size_t kPorSentencia = 100;
        for (size_t i = 0; i < filas.size(); i += kPorSentencia) {
            q.texto(sentencias::Insertar(
                {filas.begin() + long(i),
                 filas.begin() + long(std::min(filas.size(), i + kPorSentencia))}));
            q.ejecutar();
        }
    });
}

Lectura Leer(Transaccion& archivo) {
    Lectura l;
    bool enCurso = false, sellado = false;
    Consulta q(archivo, "QSello");
    q.texto(sentencias::kLeer);
    q.abrir();
    for (; !q.fin(); q.siguiente()) {
        const std::string categoria = q.valor(0).comoTexto();
        const std::string propiedad = q.valor(1).comoTexto();
        const std::string valor = q.valor(2).comoTexto();
        if (categoria == kEnCurso) {
            enCurso = true;
            EnCurso& m = l.enCurso;
            if (propiedad == "ID") m.id = valor;
            if (propiedad == "USUARIO") m.usuario = valor;
            if (propiedad == "ESTACION") m.estacion = valor;
            if (propiedad == "COMPANIA ORIGEN") m.companiaOrigen = valor;
            if (propiedad == "BASE ORIGEN") m.baseOrigen = valor;
            if (propiedad == "COMPANIA DESTINO") m.companiaDestino = valor;
            if (propiedad == "INICIO") m.inicio = valor;
            if (propiedad == "SECUENCIA") m.secuencia = Numero(valor);
        } else if (categoria == kSello) {
            Sello& s = l.sello;
            if (propiedad == "FIN") {
                sellado = true;
                s.fin = valor;
            }
            if (propiedad == "TERMINO")
                s.termino = valor == "detenido" ? Termino::Detenido
                            : valor == "error"  ? Termino::Error
                                                : Termino::Terminado;
            if (propiedad == "PRIMERA ENTRADA") s.primera = Numero(valor);
            if (propiedad == "ULTIMA ENTRADA") s.ultima = Numero(valor);
            if (propiedad == "ENTRADAS") s.entradas = Numero(valor);
        } else if (categoria == kTabla) {
            const size_t blanco = valor.find(' ');
            Tabla& t = l.sello.tablas[propiedad];
            t.filas = Numero(valor.substr(0, blanco));
            try {
                if (blanco != std::string::npos)
                    t.hash = std::stoull(valor.substr(blanco + 1), nullptr, 16);
            } catch (...) {
                t.hash = 0;
            }
        } else if (categoria == kDocumento) {
            l.sello.documentos[propiedad] = LeerFilas(valor);
        }
    }
    q.cerrar();
    l.estado = sellado ? Estado::Sellado : enCurso ? Estado::Inconcluso : Estado::SinMarcas;
    return l;
}

std::vector<Diferencia> Verificar(Transaccion& archivo, const Sello& sello) {
    std::set<std::string> sinPermiso;
    const std::map<std::string, Tabla> halladas = LeerTablas(archivo, &sinPermiso);
    std::vector<Diferencia> diferencias;
    for (const auto& [tabla, sellada] : sello.tablas) {
        if (sinPermiso.count(tabla)) continue;
        const auto h = halladas.find(tabla);
        const Tabla hallada = h == halladas.end() ? Tabla{} : h->second;
        if (!(hallada == sellada)) diferencias.push_back({tabla, sellada, hallada});
    }
    for (const auto& [tabla, hallada] : halladas)
        if (!sello.tablas.count(tabla) && hallada.filas > 0)
            diferencias.push_back({tabla, Tabla{}, hallada});
    return diferencias;
}

Ilegible Clasificar(const ErrorBaseDatos& error, const std::string& ubicacion) {
    constexpr long kLogin = 335544472, kSinPermiso = 335544352, kErrorRed = 335544721;
    constexpr long kNoEsBase = 335544323, kErrorES = 335544344, kAbrir = 335544734;
    if (error.esConexionRechazada() || error.esConexionPerdida() || error.esCancelacion())
        return Ilegible::Otra;
    const auto& codigos = error.codigos();
    auto tiene = [&](long codigo) {
        return std::find(codigos.begin(), codigos.end(), codigo) != codigos.end();
    };
    if (tiene(kLogin) || tiene(kSinPermiso) || tiene(kErrorRed)) return Ilegible::Otra;
    if (tiene(kNoEsBase)) return Ilegible::NoEsBaseDeDatos;
    if (tiene(kErrorES) && tiene(kAbrir)) return Ilegible::Ausente;
    // Any other failure of the file's input: a read that found fewer bytes than the database
    // has pages.
    if (tiene(kErrorES)) {
        // The file's path on this machine: the location without its server, when it has one.
        std::string ruta = ubicacion;
        const size_t dosPuntos = ruta.find(':');
        if (!ruta.starts_with("/") && dosPuntos != std::string::npos && dosPuntos > 1)
            ruta = ruta.substr(dosPuntos + 1);
        std::error_code e;
        const std::filesystem::path archivo(RutaLocal(ruta).toStdU16String());
        if (std::filesystem::is_regular_file(archivo, e) &&
            std::filesystem::file_size(archivo, e) == 0 && !e)
            return Ilegible::Vacio;
        return Ilegible::Incompleto;
    }
    return Ilegible::Danado;
}

namespace {

// The document's rows in each of its tables as the read-ahead holds them for the copy, which
// reads them by id (documents, not master data); empty when it does not hold them all.
std::vector<int64_t> FilasAnticipadas(const DescriptorTipoDoc& t, const std::string& valor,
                                      const EntradaAuditoria& e, Consulta& consulta,
                                      LecturaAnticipada& anticipada) {
    if (t.familia == Familia::Maestros) return {};
    std::vector<std::pair<std::string, std::string>> tablas{{t.tablaEncabezado, t.columnaId}};
    for (const TablaDetalle& d : t.detalles) tablas.push_back({d.tabla, d.columnaId});
    anticipada.entrada(e);
    std::vector<int64_t> filas;
    for (const auto& [tabla, columna] : tablas) {
        if (!anticipada.servir(consulta, LecturaPorId(tabla, columna, valor))) return {};
        filas.push_back(consulta.cantidadRegistros());
        consulta.cerrar();
    }
    return filas;
}

}  // namespace

std::string ComprobarDocumento(Consulta& consulta, const Sello& sello, const EntradaAuditoria& e,
                               LecturaAnticipada* anticipada) {
    const DescriptorTipoDoc* t = BuscarTipoDoc(e.tipo);
    if (!t) return {};
    const LlaveDocumento llave(*t);
    const std::string valor = ValorDeEntrada(*t, e);
    // The rows that the copy is about to read, counted as they stand, where the read-ahead
    // holds them; otherwise counted in the file.
    std::vector<int64_t> halladas;
    if (anticipada) halladas = FilasAnticipadas(*t, valor, e, consulta, *anticipada);
    if (halladas.size() != llave.tablas.size()) {
        consulta.texto(
            llave.numerica
                ? sentencias::ConteosDocumento(llave.tablas, llave.columna, "?", ValorLlano(valor))
                : sentencias::ConteosDocumento(llave.tablas, llave.columna, kTextoComparado,
                                               Valor(valor)));
        consulta.abrir();
        halladas.clear();
        for (size_t i = 0; i < llave.tablas.size(); ++i)
            halladas.push_back(consulta.valor(int(i)).comoEntero());
        consulta.cerrar();
    }

    const auto documento = sello.documentos.find(llave.documento(valor));
    std::string diferencias;
    for (size_t i = 0; i < llave.tablas.size(); ++i) {
        int64_t sellada = 0;
        if (documento != sello.documentos.end()) {
            const auto f = documento->second.find(llave.tablas[i]);
            if (f != documento->second.end()) sellada = f->second;
        }
        if (sellada == halladas[i]) continue;
        diferencias += std::string(diferencias.empty() ? "" : "; ") + "la tabla " +
                       llave.tablas[i] + " tiene " + std::to_string(halladas[i]) +
                       (halladas[i] == 1 ? " fila" : " filas") + " del documento y el sello dice " +
                       std::to_string(sellada);
    }
    if (diferencias.empty()) return {};
    return "el archivo de env\xEDo no tiene el documento como se sell\xF3: " + diferencias + ".";
}

}  // namespace velmora::sello
