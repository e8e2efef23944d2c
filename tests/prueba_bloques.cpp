// An entry's work on the destination as one statement: every destination ends as the
// statement-by-statement copy leaves it, with the same messages, questions and logs, and what
// one statement cannot take goes statement by statement.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/soporte/concluido.h"
#include "tests/soporte/diario_mixto.h"
#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/escenario_recepcion.h"
#include "tests/soporte/volcado.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::EscenarioRecepcion;
using prueba::Factura;
using prueba::Insertar;

// What a run left, and how its entries went to the destination.
struct Resultado {
    ConteoRecorrido conteo;
    prueba::Contenido destino;
    std::vector<std::string> marcas;
    std::string traza, errores;
    std::vector<Llamada> llamadas;
    int bloques = 0;     // EXECUTE BLOCK statements run on the destination
    int escrituras = 0;  // INSERT, UPDATE and DELETE statements run on the destination
};

// The dialogs with the run's own folder, which differs between two runs, named alike.
std::vector<Llamada> SinCarpeta(std::vector<Llamada> llamadas, const prueba::Instalacion& i) {
    const std::string carpeta = prueba::ErroresMostrado(i);
    for (Llamada& l : llamadas)
        for (size_t p; (p = l.texto.find(carpeta)) != std::string::npos;)
            l.texto.replace(p, carpeta.size(), "ERRORES.TXT");
    return llamadas;
}

bool Empieza(const std::string& texto, const char* palabra) {
    for (size_t i = 0; palabra[i]; ++i)
        if (i >= texto.size() || std::toupper(static_cast<unsigned char>(texto[i])) != palabra[i])
            return false;
    return true;
}

// Counts the destination's statements by kind as the session runs them.
std::function<void(const Sql&)> Contar(Resultado& r) {
    return [&r](const Sql& s) {
        if (Empieza(s.texto, "EXECUTE BLOCK"))
            ++r.bloques;
        else if (Empieza(s.texto, "INSERT") || Empieza(s.texto, "UPDATE") ||
                 Empieza(s.texto, "DELETE"))
            ++r.escrituras;
    };
}

// The online send of the origin's journal to a destination that holds `destino`.
Resultado Enviar(const std::vector<std::string>& origen, const std::vector<std::string>& destino,
                 bool porBloques, bool reemplazar = true) {
    EscenarioEnvio e(Acceso::Embebido);
    EjecutarSql(e.origen(), origen);
    if (!destino.empty()) EjecutarSql(e.destino(), destino);
    e.parametros.enLinea = true;
    e.parametros.porBloques = porBloques;
    e.parametros.reemplazar = reemplazar;
    Resultado r;
    e.componentes.dbEnvio.monitor = Contar(r);
    r.conteo = e.enviar().conteo;
    r.destino = prueba::Volcar(e.destino());
    r.marcas = prueba::Marcas(e);
    r.traza = prueba::SinFechas(e.traza());
    r.errores = prueba::SinFechas(e.errores());
    r.llamadas = SinCarpeta(e.dialogos.llamadas(), e.instalacion);
    return r;
}

void EsperarIguales(const Resultado& porBloques, const Resultado& paso) {
    EXPECT_EQ(prueba::Diferencias(paso.destino, porBloques.destino), "");
    EXPECT_EQ(porBloques.conteo.copiadas, paso.conteo.copiadas);
    EXPECT_EQ(porBloques.conteo.fallidas, paso.conteo.fallidas);
    EXPECT_EQ(porBloques.conteo.omitidas, paso.conteo.omitidas);
    EXPECT_EQ(porBloques.marcas, paso.marcas);
    EXPECT_EQ(porBloques.traza, paso.traza);
    EXPECT_EQ(porBloques.errores, paso.errores);
    EXPECT_EQ(porBloques.llamadas, paso.llamadas);
}

std::vector<std::string> Unir(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A document of two detail tables: a cash exchange with what came in and what went out.
std::vector<std::string> CambioDeDocumentos(int id, const std::string& numero) {
    const std::string i = std::to_string(id);
    return {Insertar("CAMBIO_DOCUMENTOS", {{"CADO_ID", i},
                                           {"PREF_PRE", "'CD'"},
                                           {"CADO_NUMERO", "'" + numero + "'"},
                                           {"CADO_FECHA", "'2026-03-02'"},
                                           {"CADO_VALORENTRA", "150.25"},
                                           {"CADO_VALORSALE", "150.25"}}),
            Insertar("CAMBIODOC_ENTRADAS", {{"CADO_ID", i},
                                            {"CDEN_ITEM", "1"},
                                            {"CDEN_DOCUMENTO", "'CH-1'"},
                                            {"CDEN_VALOR", "100.25"}}),
            Insertar("CAMBIODOC_ENTRADAS", {{"CADO_ID", i},
                                            {"CDEN_ITEM", "2"},
                                            {"CDEN_DOCUMENTO", "'CH-2'"},
                                            {"CDEN_VALOR", "50"}}),
            Insertar("CAMBIODOC_SALIDAS", {{"CADO_ID", i},
                                           {"CDSA_ITEM", "1"},
                                           {"CDSA_DOCUMENTO", "'EF'"},
                                           {"CDSA_VALOR", "150.25"}})};
}

struct Caso {
    const char* nombre;
    std::vector<std::string> origen, destino;
    bool reemplazar = true;
    // How the entries went: statements run as one, and whether some rows were written
    // statement by statement.
    int bloques = 0;
    bool escrituras = false;
};

std::vector<Caso> Casos() {
    // An invoice of 250 lines: more table contexts than one statement takes.
    std::vector<std::string> larga = Factura(9, "FV", "000300", 250);
    larga.push_back(Auditoria(1, 31, 9, "I", "FV000300"));
    // An invoice whose text is longer than a parameter takes, and one whose text fits.
    std::vector<std::string> textos =
        Unir(Factura(7, "FV", "000123", 2), Factura(8, "FV", "000124", 2));
    textos.push_back(
        "UPDATE FACTURAS SET FACT_OBSERVACION = CAST(RPAD('', 30000, 'x') AS BLOB "
        "SUB_TYPE TEXT) || RPAD('', 30000, 'y') WHERE FACT_ID = 7");
    textos.push_back(
        "UPDATE FACTURAS SET FACT_OBSERVACION = RPAD('', 20000, 'z') WHERE "
        "FACT_ID = 8");
    textos.push_back(Auditoria(1, 31, 7, "I", "FV000123", "2026-03-02", "10:00:00"));
    textos.push_back(Auditoria(2, 31, 8, "I", "FV000124", "2026-03-02", "11:00:00"));

    const std::vector<std::string> dosFacturas =
        Unir(Unir(Factura(7, "FV", "000123", 3), Factura(8, "FV", "000124", 1)),
             {Auditoria(1, 31, 7, "I", "FV000123", "2026-03-02", "10:00:00"),
              Auditoria(2, 31, 8, "I", "FV000124", "2026-03-02", "11:00:00")});
    return {
        {"FacturasNuevas", dosFacturas, {}, true, 2, false},
        {"FacturaReemplazada", dosFacturas, Factura(40, "FV", "000123", 1), true, 2, false},
        {"FacturaConservada", dosFacturas, Factura(40, "FV", "000123", 1), false, 2, false},
        // Two headers of the destination hold the key: the copy decides which, step by step.
        {"LlaveRepetida", dosFacturas,
         Unir(Factura(40, "FV", "000123", 1), Factura(41, "FV", "000123", 2)), true, 2, true},
        // The second line of the first invoice is refused: the entry fails whole and is done
        // again step by step for the server's message; the next one goes as one statement.
        {"FilaRechazada",
         dosFacturas,
         {"ALTER TABLE FACTURAS_DETALLE ADD CONSTRAINT SIN_ITEM_2 CHECK (FADE_ITEM <> 2)",
          "COMMIT"},
         true,
         2,
         true},
        // Rows of no header stand under the id the new document would take: the copy step by
        // step refuses it before it writes anything.
        {"FilasSinEncabezado",
         dosFacturas,
         {Insertar("FACTURAS_DETALLE", {{"FACT_ID", "1"}, {"FADE_ITEM", "9"}})},
         true,
         2,
         false},
        {"DosTablasDeDetalle",
         Unir(CambioDeDocumentos(5, "000010"), {Auditoria(1, 63, 5, "I", "CD000010")}),
         {},
         true,
         1,
         false},
        {"SinDetalles",
         {Insertar("NOTAS_DEBITO_CLIENTES", {{"NDCL_ID", "3"},
                                             {"PREF_PRE", "'ND'"},
                                             {"NDCL_NUMERO", "'000004'"},
                                             {"NDCL_VALOR", "10.555"},
                                             {"NDCL_CONCEPTO", "'intereses'"}}),
          Auditoria(1, 41, 3, "I", "ND000004")},
         {},
         true,
         1,
         false},
        // A bank document, found by its account as well.
        {"Consignacion",
         {Insertar("CONSIGNA", {{"CONS_ID", "90"},
                                {"CUBA_COD", "4"},
                                {"PRBA_PREF", "'CG'"},
                                {"CONS_NUMERO", "'000001'"}}),
          Insertar("CONSIGNA_DETALLE",
                   {{"CONS_ID", "90"}, {"CNDE_ITEM", "1"}, {"CNDE_VALOR", "10"}}),
          Auditoria(1, 71, 90, "I", "CG000001", "2026-03-02", "10:00:00", "N", "4")},
         {Insertar("CONSIGNA", {{"CONS_ID", "3"},
                                {"CUBA_COD", "5"},
                                {"PRBA_PREF", "'CG'"},
                                {"CONS_NUMERO", "'000001'"}})},
         true,
         1,
         false},
        {"DemasiadasFilas", larga, {}, true, 0, true},
        {"TextoLargo", textos, {}, true, 1, true},
    };
}

class PorBloques : public ::testing::TestWithParam<Caso> {};

TEST_P(PorBloques, ElDestinoQuedaComoPasoAPaso) {
    const Caso& c = GetParam();
    const Resultado paso = Enviar(c.origen, c.destino, false, c.reemplazar);
    const Resultado bloques = Enviar(c.origen, c.destino, true, c.reemplazar);
    EsperarIguales(bloques, paso);
    EXPECT_EQ(paso.bloques, 0);
    EXPECT_EQ(bloques.bloques, c.bloques);
    EXPECT_EQ(bloques.escrituras > 0, c.escrituras) << bloques.escrituras;
}

INSTANTIATE_TEST_SUITE_P(Casos, PorBloques, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Every family, every operation, documents created and changed again within one group:
// sent with its entries as one statement each where their family can, the destination ends
// row for row as sent statement by statement, and so does a reception of the same journal.
TEST(PorBloquesDiarioMixto, ElEnvioYLaRecepcionQuedanComoPasoAPaso) {
    const prueba::DiarioMixto diario = prueba::GenerarDiarioMixto(20261213);
    const Resultado paso = Enviar(diario.origen, diario.destino, false);
    const Resultado bloques = Enviar(diario.origen, diario.destino, true);
    EsperarIguales(bloques, paso);
    EXPECT_GT(bloques.bloques, 0);

    auto recibir = [&](bool porBloques) {
        EscenarioRecepcion e(Acceso::Embebido);
        EjecutarSql(e.origen(), diario.origen);
        EjecutarSql(e.destino(), diario.destino);
        e.prepararArchivo();
        e.parametros.porBloques = porBloques;
        e.parametros.reemplazar = true;
        Resultado r;
        e.componentes.dbEnvio.monitor = Contar(r);
        r.conteo = e.recibir().conteo;
        r.destino = prueba::Volcar(e.destino());
        r.errores = prueba::SinFechas(e.errores());
        r.llamadas = SinCarpeta(e.dialogos.llamadas(), e.instalacion());
        return r;
    };
    const Resultado recibidoPaso = recibir(false);
    const Resultado recibidoBloques = recibir(true);
    EsperarIguales(recibidoBloques, recibidoPaso);
    EXPECT_GT(recibidoBloques.bloques, 0);
}

}  // namespace
}  // namespace velmora
