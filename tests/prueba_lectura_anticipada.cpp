// The origin read ahead: the documents of the next journal entries read a group at a time,
// each served as the result of its family's own select. What is served is what that select
// returns (fields, rows in their order, values of their kind, large objects byte for byte,
// inline or not); the runs read a group's documents with a few statements, none per entry;
// a group read that fails leaves each entry to read its own document, which fails, when it
// does, as it fails without the read-ahead.
#include <gtest/gtest.h>

#include "foundation/diario.h"
#include "tests/soporte/documentos.h"
#include "tests/soporte/ejecucion.h"
#include "transfer/catalogo.h"
#include "transfer/lectura_anticipada.h"
#include "transfer/pasos.h"

namespace velmora {
namespace {

using namespace prueba;
using Filas = std::vector<std::vector<std::string>>;

// Observations of the invoices, by id: none, empty, every byte but 0, the largest that goes
// inline, one byte more, and one far larger.
std::string TodosLosBytes() {
    std::string b;
    for (int c = 1; c < 256; ++c) b.push_back(char(c));
    return b;
}
const std::vector<std::pair<int, std::optional<std::string>>> kObservaciones = {
    {1, TodosLosBytes()},        {2, std::nullopt},           {3, std::string()},
    {4, std::string(8000, 'a')}, {5, std::string(8001, 'b')}, {6, std::string(20000, '\xF1')},
};

// Writes a value of a large object as itself, as a program would.
void Observar(const std::string& ubicacion, const std::string& tabla, const std::string& columna,
              const std::string& columnaId, int id, const std::optional<std::string>& texto) {
    SesionDestino sesion("Preparacion");
    sesion.ubicacion(ubicacion);
    sesion.usuario(kAdministrador);
    sesion.clave(kClaveAdministrador);
    sesion.conectar();
    sesion.ejecutar({"UPDATE " + tabla + " SET " + columna + " = ? WHERE " + columnaId + " = ?",
                     {texto ? Valor(Blob{*texto}) : Valor(), Valor(id)}});
    sesion.desconectar();
}

std::string Linea(int id, int item) {
    return Insertar("FACTURAS_DETALLE", {{"FACT_ID", std::to_string(id)},
                                         {"FADE_ITEM", std::to_string(item)},
                                         {"ARTI_COD", "'A" + std::to_string(item) + "'"},
                                         {"FADE_CANTIDAD", std::to_string(item)},
                                         {"FADE_FACTOR", "1.123456"},
                                         {"FADE_PESO", "0.1"},
                                         {"FADE_FECHAVENCE", "'2026-05-01'"}});
}

// The origin of the cases: six invoices whose lines are stored out of their items' order and
// between each other's (3, 1 of the first, 2 of the second, 2 of the first ...), a voucher, a
// deposit, a cash receipt with two detail tables, an invoice the journal names but the origin
// lacks, and an annulment, which reads nothing.
std::vector<std::string> Origen() {
    std::vector<std::string> sql;
    for (const auto& [id, texto] : kObservaciones) {
        const std::string numero = "00000" + std::to_string(id);
        sql.push_back(Factura(id, "FV", numero, 0).front());
        sql.push_back(Auditoria(id, 31, id, "I", "FV" + numero, "2026-03-02",
                                "10:0" + std::to_string(id) + ":00"));
    }
    for (const auto& [id, item] : std::vector<std::pair<int, int>>{
             {1, 3}, {1, 1}, {2, 2}, {1, 2}, {2, 1}, {4, 2}, {4, 1}, {6, 1}})
        sql.push_back(Linea(id, item));
    for (const auto& s : Comprobante(10, "CGE", "CC", "000001", "2026-03-02", 3)) sql.push_back(s);
    sql.push_back(Auditoria(7, 1, 10, "I", "CC000001", "2026-03-02", "11:00:00", "N", "CGE"));
    sql.push_back(DocumentoBanco("CONSIGNA", "CONS_ID", 20, 5, "CB", "CONS_NUMERO", "000001",
                                 "CONS_VALOR", "30"));
    sql.push_back(
        FilaConValor("CONSIGNA_DETALLE", "CONS_ID", 20, "CNDE_ITEM", 2, "CNDE_VALOR", "20"));
    sql.push_back(
        FilaConValor("CONSIGNA_DETALLE", "CONS_ID", 20, "CNDE_ITEM", 1, "CNDE_VALOR", "10"));
    sql.push_back(Auditoria(8, 71, 20, "I", "CB000001", "2026-03-02", "11:01:00", "N", "5"));
    sql.push_back(Encabezado("RECIBOS_CAJA", "RECA_ID", 30, "RECA_NUMERO", "RC", "000001"));
    sql.push_back(FilaQuePaga("RECIBOS_CAJA_DETALLE", 30, 1, 31, 1, "FV", "000001"));
    sql.push_back(
        FilaConValor("RECIBOS_CAJA_PAGO", "RECA_ID", 30, "RCPA_ITEM", 1, "RCPA_VALOR", "10"));
    sql.push_back(Auditoria(9, 61, 30, "I", "RC000001", "2026-03-02", "11:02:00"));
    sql.push_back(Auditoria(10, 31, 99, "M", "FV000099", "2026-03-02", "11:03:00"));
    sql.push_back(Auditoria(11, 31, 1, "A", "FV000001", "2026-03-02", "11:04:00"));
    return sql;
}

void PrepararOrigen(const std::string& ubicacion) {
    EjecutarSql(ubicacion, Origen());
    for (const auto& [id, texto] : kObservaciones)
        Observar(ubicacion, "FACTURAS", "FACT_OBSERVACION", "FACT_ID", id, texto);
    Observar(ubicacion, "COMPROBANTE_ENCABEZADO", "ENCO_OBSERVACION", "ENCO_CONSEC", 10,
             std::string(9000, 'c'));
}

// A query as its select left it: its fields and its rows.
struct Resultado {
    std::vector<Campo> campos;
    std::vector<std::vector<Valor>> filas;
};

Resultado Tomar(Consulta& q) {
    Resultado r;
    for (int i = 0; i < q.cantidadCampos(); ++i) r.campos.push_back(q.campo(i));
    for (q.primero(); !q.fin(); q.siguiente()) {
        std::vector<Valor> fila;
        for (int i = 0; i < q.cantidadCampos(); ++i) fila.push_back(q.valor(i));
        r.filas.push_back(std::move(fila));
    }
    q.cerrar();
    return r;
}

void EsperarIguales(const Resultado& servido, const Resultado& propio, const std::string& que) {
    ASSERT_EQ(servido.campos.size(), propio.campos.size()) << que;
    for (size_t i = 0; i < propio.campos.size(); ++i) {
        const Campo& a = servido.campos[i];
        const Campo& b = propio.campos[i];
        EXPECT_TRUE(a.nombre == b.nombre && a.columna == b.columna && a.tabla == b.tabla &&
                    a.tipoSql == b.tipoSql && a.subtipo == b.subtipo && a.escala == b.escala &&
                    a.longitud == b.longitud && a.admiteNulo == b.admiteNulo)
            << que << ": field " << b.nombre;
    }
    ASSERT_EQ(servido.filas.size(), propio.filas.size()) << que;
    for (size_t f = 0; f < propio.filas.size(); ++f)
        for (size_t i = 0; i < propio.campos.size(); ++i)
            EXPECT_TRUE(servido.filas[f][i] == propio.filas[f][i])
                << que << ": row " << f << ", " << propio.campos[i].nombre;
}

class LecturaServida : public ::testing::TestWithParam<Acceso> {};

// Every select that the entries' families ask for by id, served from the rows read ahead, and
// then read by itself: the same fields, rows and values. The per-document selects never went
// to the server while served.
TEST_P(LecturaServida, CadaSelectDelDocumentoDaLoQueDariaPorSiMisma) {
    EscenarioEnvio e(GetParam());
    PrepararOrigen(e.origen());
    ComponentesEnvio& c = e.componentes;
    c.dbCia.ubicacion(e.origen());
    c.dbCia.usuario(kUsuario);
    c.dbCia.clave(kClave);
    c.dbCia.conectar();
    const Sql seleccion = diario::SeleccionEnvio(true, "", "");
    c.qAuditor.texto(seleccion);
    c.qAuditor.abrirFlujo();
    LecturaAnticipada anticipada(c.trcia, c.trdet, seleccion);
    std::vector<Sql> vistas;
    int servidas = 0;
    for (; !c.qAuditor.fin(); c.qAuditor.siguiente()) {
        const EntradaAuditoria entrada = EntradaAuditoria::Leer(c.qAuditor);
        anticipada.entrada(entrada);
        if (entrada.operacion == "A") continue;
        const DescriptorTipoDoc& t = *BuscarTipoDoc(entrada.tipo);
        std::vector<std::pair<Consulta*, Sql>> lecturas = {
            {&c.qCopia, LecturaPorId(t.tablaEncabezado, t.columnaId, entrada.idDocumento)}};
        for (const TablaDetalle& d : t.detalles)
            lecturas.push_back(
                {&c.qCopiadet, LecturaPorId(d.tabla, d.columnaId, entrada.idDocumento)});
        for (const auto& [consulta, sentencia] : lecturas) {
            c.dbCia.monitor = [&](const Sql& s) { vistas.push_back(s); };
            Abrir(*consulta, sentencia, &anticipada);
            c.dbCia.monitor = nullptr;
            const Resultado servido = Tomar(*consulta);
            Abrir(*consulta, sentencia);
            const Resultado propio = Tomar(*consulta);
            EsperarIguales(servido, propio, sentencia.texto + " " + entrada.idDocumento);
            ++servidas;
        }
    }
    EXPECT_EQ(servidas, 21);
    for (const Sql& s : vistas) EXPECT_EQ(s.texto.find(" = ?"), std::string::npos) << s.texto;
    c.qAuditor.cerrar();
    c.dbCia.desconectar();
}

INSTANTIATE_TEST_SUITE_P(Accesos, LecturaServida,
                         ::testing::Values(Acceso::Embebido, Acceso::Servidor),
                         [](const auto& info) { return std::string(NombreAcceso(info.param)); });

// Runs over the journal of Origen(), through the server.
class CorridaAnticipada : public ::testing::TestWithParam<TipoCorrida> {};

std::string NombreCorrida(TipoCorrida t) {
    switch (t) {
        case TipoCorrida::EnLinea:
            return "EnLinea";
        case TipoCorrida::FueraDeLinea:
            return "FueraDeLinea";
        case TipoCorrida::Recepcion:
            return "Recepcion";
    }
    return "";
}

SesionOrigen& SesionLeida(Ejecucion& x) {
    return x.corrida == TipoCorrida::Recepcion ? x.e.componentes.dbCia
                                               : x.e.envio.componentes.dbCia;
}

// The invoices' observations, large and small, arrive byte for byte, their lines in the
// destination as in the origin.
TEST_P(CorridaAnticipada, LasObservacionesLleganByteAByte) {
    Ejecucion x(GetParam(), Acceso::Servidor);
    PrepararOrigen(x.e.origen());
    x.prepararArchivo();

    EXPECT_EQ(x.correr(), 0);

    const Sql observaciones(
        "SELECT FACT_NUMERO, FACT_OBSERVACION FROM FACTURAS ORDER BY FACT_NUMERO");
    const auto llegadas = Consultar(x.escrita(), observaciones);
    ASSERT_EQ(llegadas.size(), kObservaciones.size());
    for (size_t i = 0; i < kObservaciones.size(); ++i) {
        const std::optional<std::string>& texto = kObservaciones[i].second;
        EXPECT_TRUE(llegadas[i][1] == (texto ? Valor(Blob{*texto}) : Valor()))
            << "invoice " << kObservaciones[i].first;
    }
    const Sql voucher("SELECT ENCO_OBSERVACION FROM COMPROBANTE_ENCABEZADO");
    EXPECT_TRUE(Consultar(x.escrita(), voucher) == Consultar(x.e.origen(), voucher));
    const std::string lineas =
        "SELECT F.FACT_NUMERO, D.FADE_ITEM, D.ARTI_COD, D.FADE_CANTIDAD, D.FADE_PESO, "
        "D.FADE_FECHAVENCE FROM FACTURAS F JOIN FACTURAS_DETALLE D ON D.FACT_ID = "
        "F.FACT_ID ORDER BY 1, 2";
    EXPECT_EQ(Textos(x.escrita(), lineas), Textos(x.e.origen(), lineas));
}

// Seventy invoices of two lines: their headers and lines are read with one select per table
// for each group of 64 entries, none for an entry alone (the receiver's look at each entry
// against the file's seal is its own, and named in upper case).
TEST_P(CorridaAnticipada, LasFacturasSeLeenPorGrupoNoPorEntrada) {
    Ejecucion x(GetParam(), Acceso::Servidor);
    std::vector<std::string> origen;
    for (int i = 1; i <= 70; ++i) {
        char numero[8];
        std::snprintf(numero, sizeof numero, "%06d", i);
        for (const auto& s : Factura(i, "FV", numero, 2)) origen.push_back(s);
        origen.push_back(Auditoria(i, 31, i, "I", std::string("FV") + numero));
    }
    EjecutarSql(x.e.origen(), origen);
    x.prepararArchivo();
    std::vector<std::string> vistas;
    SesionLeida(x).monitor = [&](const Sql& s) { vistas.push_back(s.texto); };

    EXPECT_EQ(x.correr(), 0);

    int porDocumento = 0, porGrupo = 0, campos = 0;
    for (const std::string& v : vistas) {
        if (v.find(" from facturas") == std::string::npos) continue;
        if (v.find(" = ?") != std::string::npos) ++porDocumento;
        if (v.find(" in (") != std::string::npos) ++porGrupo;
        if (v == "select * from facturas" || v == "select * from facturas_detalle") ++campos;
    }
    EXPECT_EQ(porDocumento, 0);
    EXPECT_EQ(porGrupo, 4) << "two tables, two groups";
    EXPECT_EQ(campos, 2) << "each table's fields, once";
    if (x.corrida != TipoCorrida::Recepcion) {
        EXPECT_LT(vistas.size(), 20u) << "every statement on the origin, for 70 entries";
    }
    EXPECT_EQ(Textos(x.escrita(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"140"}}));
}

// The invoices' lines cannot be read by the run's user: their group read fails, each
// invoice then reads its own lines and fails with the server's reason, as without the
// read-ahead; the deposit and the voucher between them, read ahead, go.
TEST_P(CorridaAnticipada, UnaLecturaDeGrupoQueFallaDejaCadaEntradaLeerSola) {
    Ejecucion x(GetParam(), Acceso::Servidor);
    std::vector<std::string> origen;
    for (const auto& s : Factura(1, "FV", "000001", 2)) origen.push_back(s);
    origen.push_back(Auditoria(1, 31, 1, "I", "FV000001", "2026-03-02", "09:00:00"));
    for (const auto& s : Comprobante(10, "CGE", "CC", "000001", "2026-03-02", 2))
        origen.push_back(s);
    origen.push_back(Auditoria(2, 1, 10, "I", "CC000001", "2026-03-02", "09:01:00", "N", "CGE"));
    for (const auto& s : Factura(2, "FV", "000002", 2)) origen.push_back(s);
    origen.push_back(Auditoria(3, 31, 2, "I", "FV000002", "2026-03-02", "09:02:00"));
    origen.push_back(DocumentoBanco("CONSIGNA", "CONS_ID", 20, 5, "CB", "CONS_NUMERO", "000001",
                                    "CONS_VALOR", "30"));
    origen.push_back(
        FilaConValor("CONSIGNA_DETALLE", "CONS_ID", 20, "CNDE_ITEM", 1, "CNDE_VALOR", "30"));
    origen.push_back(Auditoria(4, 71, 20, "I", "CB000001", "2026-03-02", "09:03:00", "N", "5"));
    EjecutarSql(x.e.origen(), origen);
    x.prepararArchivo();
    EjecutarSql(x.leida(), {"REVOKE SELECT ON FACTURAS_DETALLE FROM PUBLIC"});
    x.dialogos().responder({true, true});
    std::vector<Sql> vistas;
    SesionLeida(x).monitor = [&](const Sql& s) { vistas.push_back(s); };

    EXPECT_EQ(x.correr(), 2);

    auto visto = [&](const Sql& s) {
        return std::find(vistas.begin(), vistas.end(), s) != vistas.end();
    };
    EXPECT_TRUE(visto(Sql("select * from facturas_detalle"))) << "the group read, tried";
    EXPECT_TRUE(visto(LecturaPorId("FACTURAS_DETALLE", "FACT_ID", "1")));
    EXPECT_TRUE(visto(LecturaPorId("FACTURAS_DETALLE", "FACT_ID", "2")));
    EXPECT_FALSE(visto(LecturaPorId("CONSIGNA", "CONS_ID", "20"))) << "read ahead";
    EXPECT_FALSE(visto(LecturaPorId("COMPROBANTE_DETALLE", "ENCO_CONSEC", "10"))) << "read ahead";
    const auto& ll = x.dialogos().llamadas();
    for (const char* codigo : {"FV000001", "FV000002"}) {
        const std::string inicio = std::string("Error transmitiendo FACTURAS DE VENTA ") + codigo +
                                   ": no se pudo leer del origen. Se presento el siguiente error: ";
        EXPECT_NE(std::find_if(ll.begin(), ll.end(),
                               [&](const Llamada& l) {
                                   return l.texto.starts_with(inicio) &&
                                          l.texto.find(
                                              "no permission for SELECT access to TABLE "
                                              "FACTURAS_DETALLE") != std::string::npos;
                               }),
                  ll.end())
            << codigo;
    }
    EXPECT_EQ(x.errores(),
              "F,H,PRUEBA,Error transmitiendo FACTURAS DE VENTA FV000001\r\n"
              "F,H,PRUEBA,Error transmitiendo FACTURAS DE VENTA FV000002\r\n");
    EXPECT_TRUE(Textos(x.escrita(), "SELECT FACT_ID FROM FACTURAS").empty());
    EXPECT_EQ(Textos(x.escrita(), "SELECT CONS_NUMERO FROM CONSIGNA"), (Filas{{"000001"}}));
    EXPECT_EQ(Textos(x.escrita(), "SELECT COUNT(*) FROM COMPROBANTE_DETALLE"), (Filas{{"2"}}));
}

INSTANTIATE_TEST_SUITE_P(Corridas, CorridaAnticipada,
                         ::testing::Values(TipoCorrida::EnLinea, TipoCorrida::FueraDeLinea,
                                           TipoCorrida::Recepcion),
                         [](const auto& info) { return NombreCorrida(info.param); });

}  // namespace
}  // namespace velmora
