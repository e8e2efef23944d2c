// An entry's work on the destination as one statement: every destination ends as the
// statement-by-statement copy leaves it, with the same messages, questions and logs, and what
// one statement cannot take goes statement by statement.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/soporte/comparacion_bloques.h"
#include "tests/soporte/diario_mixto.h"
#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_envio.h"
#include "transfer/catalogo.h"

namespace velmora {
namespace {

using prueba::AnticipoCliente;
using prueba::AnticipoProveedor;
using prueba::Auditoria;
using prueba::Comprobante;
using prueba::CorridaComparada;
using prueba::DevolucionCompra;
using prueba::DevolucionVenta;
using prueba::Egreso;
using prueba::Empieza;
using prueba::EnviarComparable;
using prueba::EnviarFueraDeLineaComparable;
using prueba::EsperarIguales;
using prueba::Factura;
using prueba::FacturaCompra;
using prueba::FacturaVenta;
using prueba::FilaConValor;
using prueba::FilaQuePaga;
using prueba::Insertar;
using prueba::RecibirComparable;
using prueba::Recibo;

// The table that a write's text names (INSERT INTO, UPDATE, DELETE FROM), without quotes, in
// upper case.
std::string TablaEscrita(const std::string& texto) {
    std::string t;
    for (char ch : texto) t += char(std::toupper(static_cast<unsigned char>(ch)));
    for (const char* inicio : {"INSERT INTO ", "DELETE FROM ", "UPDATE "}) {
        if (t.rfind(inicio, 0) != 0) continue;
        std::string tabla;
        for (size_t i = std::string(inicio).size(); i < t.size() && t[i] != ' ' && t[i] != '('; ++i)
            if (t[i] != '"') tabla += t[i];
        return tabla;
    }
    return {};
}

// The writes run step by step that a create or modify of a document or voucher makes: an
// INSERT into one of their tables, or any write on a voucher's (a voucher has no annul, and
// its delete goes as one statement too). Annuls and deletes of documents, and master data,
// go step by step.
std::vector<std::string> CopiasPasoAPaso(const CorridaComparada& r) {
    std::vector<std::string> encontradas;
    for (const std::string& texto : r.escritas) {
        const std::string tabla = TablaEscrita(texto);
        for (const DescriptorTipoDoc& t : Catalogo()) {
            if (t.familia == Familia::Maestros) continue;
            bool suya = tabla == t.tablaEncabezado;
            for (const TablaDetalle& d : t.detalles) suya = suya || tabla == d.tabla;
            if (suya && (Empieza(texto, "INSERT") || t.familia == Familia::Comprobante)) {
                encontradas.push_back(texto.substr(0, 60));
                break;
            }
        }
    }
    return encontradas;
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

// A voucher of type CC, prefix CP, dated 2026-03-02, with its journal row.
std::vector<std::string> ComprobanteEnviado(int auditoria, int id, const std::string& numero,
                                            int lineas, const std::string& operacion = "I") {
    return Unir(Comprobante(id, "CC", "CP", numero, "2026-03-02", lineas),
                {Auditoria(auditoria, 1, id, operacion, "CP" + numero, "2026-03-02",
                           "10:0" + std::to_string(auditoria) + ":00", "N", "CC")});
}

struct Caso {
    const char* nombre;
    std::vector<std::string> origen, destino;
    bool reemplazar = true;
    // How the entries went: statements run as one, and whether some rows were written
    // statement by statement.
    int bloques = 0;
    bool escrituras = false;
    // The journal is also received through a transfer file, both ways: the statements run as
    // one then (none: not received), and a type that the receiver leaves out.
    std::optional<int> recibidos{};
    int sinRecibir = 0;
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
    const std::vector<std::string> comprobante = ComprobanteEnviado(1, 5, "000001", 2);
    // Two vouchers of the key and one of another.
    const std::vector<std::string> vouchersDestino =
        Unir(Unir(Comprobante(3, "CC", "CP", "000001", "2026-03-02", 1),
                  Comprobante(4, "CC", "CP", "000001", "2026-03-02", 3)),
             Comprobante(6, "CC", "CP", "000009", "2026-03-02", 1));

    const std::vector<std::string> recibo = Unir(
        Factura(8, "FV", "000008", 1),
        {
            Recibo(7, "000007"),
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 1, 31, 7, "FV", "000007"),  // id 12 there
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 2, 31, 8, "FV", "000008"),  // sent before
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 3, 31, 9, "FV", "000009"),  // nowhere
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 4, 21, 3, "FC", "000001"),  // no look-up
            FilaConValor("RECIBOS_CAJA_PAGO", "RECA_ID", 7, "RCPA_ITEM", 1, "RCPA_VALOR", "25.00"),
            Auditoria(1, 31, 8, "I", "FV000008", "2026-03-02", "10:00:00"),
            Auditoria(2, 61, 7, "I", "RC000007", "2026-03-02", "10:01:00"),
        });
    const std::vector<std::string> devoluciones = {
        DevolucionCompra(21, "DC", "000001", 0, "FC000001"),  // 0: no look-up
        DevolucionVenta(31, "DV", "000001", 7, "FV000007"),   // id 12 there
        DevolucionVenta(32, "DV", "000002", 8, "FV000008"),   // missing there
        Auditoria(1, 24, 21, "I", "DC000001", "2026-03-02", "10:00:00"),
        Auditoria(2, 33, 31, "I", "DV000001", "2026-03-02", "10:01:00"),
        Auditoria(3, 33, 32, "I", "DV000002", "2026-03-02", "10:02:00"),
    };
    const std::vector<std::string> anticipos = {
        Recibo(3, "000003"),
        Recibo(4, "000004"),
        Egreso(5, "000005"),
        AnticipoCliente(41, "AC", "000001", 3),
        AnticipoProveedor(51, "AP", "000001", 5),
        AnticipoCliente(42, "AC", "000002", 4),  // RC000004 is missing there
        Auditoria(1, 45, 41, "M", "AC000001", "2026-03-02", "10:00:00"),
        Auditoria(2, 55, 51, "M", "AP000001", "2026-03-02", "10:01:00"),
        Auditoria(3, 45, 42, "I", "AC000002", "2026-03-02", "10:02:00"),
    };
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

        // Vouchers: found by type, prefix and number; a replace deletes every voucher of the
        // key, each one's lines first, and inserts it anew under a new id.
        {"ComprobanteNuevo", ComprobanteEnviado(1, 5, "000001", 2), {}, true, 1, false, 1},
        {"ComprobanteReemplazado", comprobante, vouchersDestino, true, 1, false, 1},
        {"ComprobanteConservado", comprobante, vouchersDestino, false, 1, false, 1},
        {"ComprobanteBorrado", ComprobanteEnviado(1, 5, "000001", 2, "D"), vouchersDestino, true, 1,
         false, 1},
        // The second line of the first voucher is refused: the entry fails whole and is done
        // again step by step for the server's message; the next one goes as one statement.
        {"ComprobanteLineaRechazada",
         Unir(comprobante, ComprobanteEnviado(2, 6, "000002", 1)),
         {"ALTER TABLE COMPROBANTE_DETALLE ADD CONSTRAINT SIN_ITEM_2 CHECK (CODE_ITEM <> 2)",
          "COMMIT"},
         true,
         2,
         true,
         2},
        // Once the replace has deleted the key's voucher, the new id is 1, under which a line
        // of no header stands: the statement undoes its deletions and the copy step by step
        // decides.
        {"ComprobanteSobreFilasSinEncabezado", comprobante,
         Unir(Comprobante(2, "CC", "CP", "000001", "2026-03-02", 1),
              {Insertar("COMPROBANTE_DETALLE", {{"ENCO_CONSEC", "1"}, {"CODE_ITEM", "9"}})}),
         true, 1, true},

        // A cash receipt's rows point at the destination's invoice, found there before or sent
        // beside the receipt, and at nothing where the invoice is missing. The receiver, here
        // without the invoices, keeps the transfer file's id where it finds none. A purchase
        // invoice, which a receipt does not look up, keeps the copied id.
        {"ReciboDeFacturas",
         recibo,
         {FacturaVenta(12, "000007"), FacturaCompra(9, "000001")},
         true,
         2,
         false,
         1,
         31},
        // Returns: the invoice by its code, 0 where it is missing or named by 0; a replace keeps
        // the destination's reference.
        {"DevolucionesNuevas",
         devoluciones,
         {FacturaCompra(9, "000001"), FacturaVenta(12, "000007")},
         true,
         3,
         false,
         3},
        {"DevolucionReemplazada",
         {DevolucionCompra(21, "DC", "000001", 3, "FC000003"),
          "UPDATE DEVOLUCIONES_COMPRAS SET DVCO_TOTAL = 75 WHERE DVCO_ID = 21",
          Auditoria(1, 24, 21, "M", "DC000001")},
         {FacturaCompra(9, "000003"), FacturaCompra(10, "000004"),
          DevolucionCompra(4, "DC", "000001", 10, "FC000004")},
         true,
         1,
         false,
         1},
        // Advances name their receipt or disbursement through the origin, and a replace looks
        // it up again; a receipt missing in the destination leaves the copied id.
        {"AnticiposReemplazados",
         anticipos,
         {Recibo(20, "000003"), Egreso(30, "000005"), AnticipoCliente(6, "AC", "000001", 3),
          AnticipoProveedor(7, "AP", "000001", 99)},
         true,
         3,
         false,
         3},
    };
}

class PorBloques : public ::testing::TestWithParam<Caso> {};

TEST_P(PorBloques, ElDestinoQuedaComoPasoAPaso) {
    const Caso& c = GetParam();
    const CorridaComparada paso = EnviarComparable(c.origen, c.destino, false, c.reemplazar);
    const CorridaComparada bloques = EnviarComparable(c.origen, c.destino, true, c.reemplazar);
    EsperarIguales(bloques, paso);
    EXPECT_EQ(paso.fin, "");  // every run here goes to its end
    EXPECT_EQ(paso.bloques, 0);
    EXPECT_EQ(bloques.bloques, c.bloques);
    EXPECT_EQ(bloques.escrituras > 0, c.escrituras) << bloques.escrituras;
    // Entries of one form in batches: the same again.
    EsperarIguales(EnviarComparable(c.origen, c.destino, true, c.reemplazar, prueba::kEnLotes),
                   paso);
    // The transfer file of an offline send, both ways: its documents go as one statement each,
    // behind the entry's savepoint since the journal row follows.
    const CorridaComparada archivoPaso =
        EnviarFueraDeLineaComparable(c.origen, false, c.reemplazar);
    EXPECT_EQ(archivoPaso.bloques, 0);
    EsperarIguales(EnviarFueraDeLineaComparable(c.origen, true, c.reemplazar), archivoPaso);
    if (!c.recibidos) return;
    const CorridaComparada recibidoPaso =
        RecibirComparable(c.origen, c.destino, false, c.reemplazar, c.sinRecibir);
    const CorridaComparada recibidoBloques =
        RecibirComparable(c.origen, c.destino, true, c.reemplazar, c.sinRecibir);
    EsperarIguales(recibidoBloques, recibidoPaso);
    EXPECT_EQ(recibidoPaso.fin, "");
    EXPECT_EQ(recibidoPaso.bloques, 0);
    EXPECT_EQ(recibidoBloques.bloques, *c.recibidos);
    EXPECT_EQ(recibidoBloques.escrituras > 0, c.escrituras) << recibidoBloques.escrituras;
    EsperarIguales(
        RecibirComparable(c.origen, c.destino, true, c.reemplazar, c.sinRecibir, prueba::kEnLotes),
        recibidoPaso);
}

INSTANTIATE_TEST_SUITE_P(Casos, PorBloques, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Every family, every operation, documents created and changed again within one group:
// sent with its entries as one statement each where their family can, the destination ends
// row for row as sent statement by statement, and so does a reception of the same journal.
TEST(PorBloquesDiarioMixto, ElEnvioYLaRecepcionQuedanComoPasoAPaso) {
    const prueba::DiarioMixto diario = prueba::GenerarDiarioMixto(20261213);
    const CorridaComparada paso = EnviarComparable(diario.origen, diario.destino, false);
    const CorridaComparada bloques = EnviarComparable(diario.origen, diario.destino, true);
    EsperarIguales(bloques, paso);
    EXPECT_EQ(paso.fin, "");
    // Every create and modify of a document or voucher, and every delete of a voucher, goes as
    // one statement: what is left step by step is master data, and documents' annuls and
    // deletes.
    EXPECT_GT(bloques.bloques, 0);
    EXPECT_EQ(CopiasPasoAPaso(bloques), std::vector<std::string>());
    EXPECT_LT(bloques.escrituras * 4, paso.escrituras);

    const CorridaComparada recibidoPaso = RecibirComparable(diario.origen, diario.destino, false);
    const CorridaComparada recibidoBloques = RecibirComparable(diario.origen, diario.destino, true);
    EsperarIguales(recibidoBloques, recibidoPaso);
    EXPECT_EQ(recibidoPaso.fin, "");
    EXPECT_GT(recibidoBloques.bloques, 0);
    EXPECT_EQ(CopiasPasoAPaso(recibidoBloques), std::vector<std::string>());
    EXPECT_LT(recibidoBloques.escrituras * 4, recibidoPaso.escrituras);
}

// Invoices 101 to 100 + n of three lines each, all of one form, with their journal rows in
// order; the second line of invoice `rechazada` holds a quantity of 500.
std::vector<std::string> FacturasDeUnaForma(int n, int rechazada = 0) {
    std::vector<std::string> sql;
    for (int i = 1; i <= n; ++i) {
        const int id = 100 + i;
        const std::string numero = "000" + std::to_string(id);
        sql = Unir(sql, Factura(id, "FV", numero, 3));
        if (i == rechazada)
            sql.push_back("UPDATE FACTURAS_DETALLE SET FADE_CANTIDAD = 500 WHERE FACT_ID = " +
                          std::to_string(id) + " AND FADE_ITEM = 2");
        sql.push_back(
            Auditoria(i, 31, id, "I", "FV" + numero, "2026-03-02",
                      "10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00"));
    }
    return sql;
}

const std::vector<std::string> kMenosDeCien = {
    "ALTER TABLE FACTURAS_DETALLE ADD CONSTRAINT MENOS_DE_100 CHECK (FADE_CANTIDAD < 100)",
    "COMMIT"};

// Offline an invoice's journal row goes into the transfer file in the invoice's statement, and
// the file refuses the second invoice's row: nothing of that invoice stays, and it fails in the
// words and order of statement by statement; the file holds the other two.
TEST(FueraDeLinea, UnaFacturaCuyaFilaDelDiarioNoEntraSeDeshaceEntera) {
    const std::vector<std::string> origen = FacturasDeUnaForma(3);
    const std::vector<std::string> sinLaSegunda = {
        "ALTER TABLE AUDITORIA ADD CONSTRAINT SIN_LA_2 CHECK (AUDI_ID <> 2)", "COMMIT"};
    const CorridaComparada paso = EnviarFueraDeLineaComparable(origen, false, true, sinLaSegunda);
    const CorridaComparada bloques = EnviarFueraDeLineaComparable(origen, true, true, sinLaSegunda);
    EsperarIguales(bloques, paso);
    EXPECT_EQ(bloques.bloques, 3);
    EXPECT_EQ(bloques.conteo.copiadas, 2);
    EXPECT_EQ(bloques.conteo.fallidas, 1);
    const std::vector<std::string>& facturas = bloques.destino.tablas.at("FACTURAS");
    ASSERT_EQ(facturas.size(), 2u);
    EXPECT_TRUE(facturas[0].starts_with("101|")) << facturas[0];
    EXPECT_TRUE(facturas[1].starts_with("103|")) << facturas[1];
}

// An invoice and a voucher come twice in one offline send, created and then modified: the
// second entry of each finds its document in the transfer file and replaces it ("Reemplazar")
// or keeps it ("Omitir", when the journal row follows the statement on its own). The file, its
// seal's digests and the rest as statement by statement.
TEST(FueraDeLinea, UnDocumentoQueVuelveEnElMismoEnvio) {
    const std::vector<std::string> origen =
        Unir(Unir(Factura(101, "FV", "000101", 3),
                  Comprobante(5, "CC", "CP", "000001", "2026-03-02", 2)),
             {Auditoria(1, 31, 101, "I", "FV000101", "2026-03-02", "10:01:00"),
              Auditoria(2, 1, 5, "I", "CP000001", "2026-03-02", "10:02:00", "N", "CC"),
              Auditoria(3, 31, 101, "M", "FV000101", "2026-03-02", "10:03:00"),
              Auditoria(4, 1, 5, "M", "CP000001", "2026-03-02", "10:04:00", "N", "CC")});
    for (const bool reemplazar : {true, false}) {
        SCOPED_TRACE(reemplazar ? "reemplazar" : "omitir");
        const CorridaComparada paso = EnviarFueraDeLineaComparable(origen, false, reemplazar);
        const CorridaComparada bloques = EnviarFueraDeLineaComparable(origen, true, reemplazar);
        EsperarIguales(bloques, paso);
        EXPECT_EQ(bloques.bloques, 4);
        EXPECT_EQ(bloques.conteo.fallidas, 0);
        EXPECT_EQ(bloques.destino.tablas.at("AUDITORIA").size(), 4u);
        EXPECT_EQ(bloques.destino.tablas.at("FACTURAS_DETALLE").size(), 3u);
    }
}

// Twenty invoices of one form go in batches of 16 and 4: the destination, the counts, the
// marks, the trail and the report as statement by statement, sent and received; kept ones
// ("Omitir") and replaced ones as well.
TEST(PorLotes, FacturasDeUnaFormaQuedanComoPasoAPaso) {
    const std::vector<std::string> origen = FacturasDeUnaForma(20);
    for (const bool reemplazar : {true, false}) {
        SCOPED_TRACE(reemplazar ? "reemplazar" : "omitir");
        // Invoices 105 and 112 are there already.
        const std::vector<std::string> destino =
            Unir(Factura(40, "FV", "000105", 1), Factura(41, "FV", "000112", 5));
        const CorridaComparada paso = EnviarComparable(origen, destino, false, reemplazar);
        const CorridaComparada lotes =
            EnviarComparable(origen, destino, true, reemplazar, prueba::kEnLotes);
        EsperarIguales(lotes, paso);
        EXPECT_EQ(paso.conteo.copiadas, 20);
        EXPECT_GT(lotes.lotes, 0);
        EXPECT_EQ(CopiasPasoAPaso(lotes), std::vector<std::string>());
        const CorridaComparada recibidoPaso = RecibirComparable(origen, destino, false, reemplazar);
        const CorridaComparada recibidoLotes =
            RecibirComparable(origen, destino, true, reemplazar, 0, prueba::kEnLotes);
        EsperarIguales(recibidoLotes, recibidoPaso);
        EXPECT_GT(recibidoLotes.lotes, 0);
    }
    // All new: one batch of 16 and one of 4.
    const CorridaComparada nuevas = EnviarComparable(origen, {}, true, true, prueba::kEnLotes);
    EXPECT_EQ(nuevas.lotes, 2);
    EXPECT_EQ(nuevas.bloques, 2);
}

// The seventh of twenty invoices has a line that the destination refuses. Its batch stops at
// it: the six before it are committed and marked before the person reads the server's message
// and is asked, in the words, ERRORES.TXT line and order of statement by statement; after
// "Si" the invoices after it go, after "No" none of them does.
TEST(PorLotes, UnaEntradaQueFallaEnMedioDelLote) {
    const std::vector<std::string> origen = FacturasDeUnaForma(20, 7);
    for (const bool seguir : {true, false}) {
        SCOPED_TRACE(seguir ? "Si" : "No");
        const prueba::Lotes respuesta{ParametrosCorrida::Lotes::Nunca, seguir};
        const prueba::Lotes enLotes{ParametrosCorrida::Lotes::Siempre, seguir};
        const CorridaComparada paso =
            EnviarComparable(origen, kMenosDeCien, false, true, respuesta);
        const CorridaComparada lotes = EnviarComparable(origen, kMenosDeCien, true, true, enLotes);
        EsperarIguales(lotes, paso);
        EXPECT_EQ(paso.conteo.fallidas, 1);
        EXPECT_EQ(paso.conteo.copiadas, seguir ? 19 : 6);
        EXPECT_GT(lotes.lotes, 0);
        // Nothing of invoice 107 stands: its header went with its refused line.
        for (const std::string& fila : lotes.destino.tablas.at("FACTURAS"))
            EXPECT_EQ(fila.find("000107"), std::string::npos) << fila;
        const CorridaComparada recibidoPaso =
            RecibirComparable(origen, kMenosDeCien, false, true, 0, respuesta);
        const CorridaComparada recibidoLotes =
            RecibirComparable(origen, kMenosDeCien, true, true, 0, enLotes);
        EsperarIguales(recibidoLotes, recibidoPaso);
        EXPECT_EQ(recibidoPaso.conteo.fallidas, 1);
    }
}

// Five documents of one form of each family that goes in batches: a batch of 4 and one alone,
// sent and received, as statement by statement.
TEST(PorLotes, CadaFamiliaEnLotes) {
    std::vector<std::string> consignaciones, cambios;
    for (int i = 1; i <= 5; ++i) {
        const std::string id = std::to_string(90 + i), numero = "00000" + std::to_string(i);
        consignaciones = Unir(
            consignaciones, {Insertar("CONSIGNA", {{"CONS_ID", id},
                                                   {"CUBA_COD", "4"},
                                                   {"PRBA_PREF", "'CG'"},
                                                   {"CONS_NUMERO", "'" + numero + "'"}}),
                             Insertar("CONSIGNA_DETALLE",
                                      {{"CONS_ID", id}, {"CNDE_ITEM", "1"}, {"CNDE_VALOR", "10"}}),
                             Auditoria(i, 71, 90 + i, "I", "CG" + numero, "2026-03-02",
                                       "10:0" + std::to_string(i) + ":00", "N", "4")});
        cambios = Unir(Unir(cambios, CambioDeDocumentos(90 + i, numero)),
                       {Auditoria(i, 63, 90 + i, "I", "CD" + numero, "2026-03-02",
                                  "10:0" + std::to_string(i) + ":00")});
    }
    const std::vector<std::pair<const char*, std::vector<std::string>>> familias = {
        {"facturas", FacturasDeUnaForma(5)},
        {"consignaciones", consignaciones},
        {"cambios de documentos", cambios},
    };
    for (const auto& [nombre, origen] : familias) {
        SCOPED_TRACE(nombre);
        const CorridaComparada paso = EnviarComparable(origen, {}, false);
        const CorridaComparada lotes = EnviarComparable(origen, {}, true, true, prueba::kEnLotes);
        EsperarIguales(lotes, paso);
        EXPECT_EQ(paso.conteo.copiadas, 5);
        EXPECT_EQ(lotes.lotes, 1);
        EXPECT_EQ(lotes.bloques, 2);
        const CorridaComparada recibido =
            RecibirComparable(origen, {}, true, true, 0, prueba::kEnLotes);
        EsperarIguales(recibido, RecibirComparable(origen, {}, false));
        EXPECT_EQ(recibido.lotes, 1);
    }
}

// Every family, every operation, documents created and changed again within one group, in
// batches where consecutive entries have one form: as statement by statement.
TEST(PorLotesDiarioMixto, ElEnvioYLaRecepcionQuedanComoPasoAPaso) {
    const prueba::DiarioMixto diario = prueba::GenerarDiarioMixto(20261214);
    const CorridaComparada paso = EnviarComparable(diario.origen, diario.destino, false);
    EsperarIguales(EnviarComparable(diario.origen, diario.destino, true, true, prueba::kEnLotes),
                   paso);
    const CorridaComparada recibidoPaso = RecibirComparable(diario.origen, diario.destino, false);
    EsperarIguales(
        RecibirComparable(diario.origen, diario.destino, true, true, 0, prueba::kEnLotes),
        recibidoPaso);
}

}  // namespace
}  // namespace velmora
