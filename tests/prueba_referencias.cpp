// Documents that point at other documents by id, sent end to end: the references are
// re-pointed to the destination's ids of the documents they name.
#include <gtest/gtest.h>

#include "tests/soporte/documentos.h"
#include "tests/soporte/ejecucion.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::AnticipoCliente;
using prueba::AnticipoProveedor;
using prueba::Auditoria;
using prueba::DevolucionCompra;
using prueba::DevolucionVenta;
using prueba::Egreso;
using prueba::EjecutarSql;
using prueba::Encabezado;
using prueba::EscenarioEnvio;
using prueba::Factura;
using prueba::FacturaCompra;
using prueba::FacturaVenta;
using prueba::FilaConValor;
using prueba::FilaQuePaga;
using prueba::Marcas;
using prueba::Recibo;
using prueba::SinFechas;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;

// Online send of three returns, each checking one path of the invoice look-up. A reference of 0 is
// copied as 0 without a search. Otherwise the invoice is found in the destination by the code the
// return names and its id is taken. When no invoice carries that code, the reference is written as
// 0 rather than as the origin's id.
TEST(DevolucionesEnLinea, LaFacturaSeBuscaPorSuCodigoYSinEllaLaReferenciaQuedaEnCero) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {
                    // Reference 0: no look-up, although FC000001 stands in the destination.
                    DevolucionCompra(21, "DC", "000001", 0, "FC000001"),
                    // The invoice is in the destination under id 12.
                    DevolucionVenta(31, "DV", "000001", 7, "FV000007"),
                    // The invoice is missing in the destination.
                    DevolucionVenta(32, "DV", "000002", 8, "FV000008"),
                    Auditoria(1, 24, 21, "I", "DC000001", "2026-03-02", "10:00:00"),
                    Auditoria(2, 33, 31, "I", "DV000001", "2026-03-02", "10:01:00"),
                    Auditoria(3, 33, 32, "I", "DV000002", "2026-03-02", "10:02:00"),
                });
    // The destination holds FC000001 under id 9 and FV000007 under id 12. It has no FV000008, so
    // DV000002 finds nothing. DC000001 would find id 9 if it were searched, and the expected 0
    // shows it is not.
    EjecutarSql(e.destino(), {FacturaCompra(9, "000001"), FacturaVenta(12, "000007")});
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    // All three returns count as copied, including the one whose invoice is missing: a failed
    // look-up does not fail the entry.
    EXPECT_EQ(r.conteo.copiadas, 3);
    // The written rows take the destination's own ids, starting from 1, not the origin's 21, 31
    // and 32.
    EXPECT_EQ(Textos(e.destino(), "SELECT DVCO_ID, DVCO_NUMERO, FACO_ID FROM DEVOLUCIONES_COMPRAS"),
              (Filas{{"1", "000001", "0"}}));
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT DEVT_ID, DEVT_NUMERO, FACT_ID FROM DEVOLUCIONES_VENTAS "
                     "ORDER BY DEVT_ID"),
              (Filas{{"1", "000001", "12"}, {"2", "000002", "0"}}));
}

// Offline send: the transfer file keeps the origin's ids on both sides, DEVT_ID 32 and FACT_ID 8.
// No look-up is made, even though no destination is involved in this run.
TEST(DevolucionesFueraDeLinea, LaReferenciaViajaConElIdDelOrigen) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(), {DevolucionVenta(32, "DV", "000002", 8, "FV000008"),
                             Auditoria(1, 33, 32, "I", "DV000002")});

    e.enviar();

    EXPECT_EQ(Textos(e.archivoEnvio(), "SELECT DEVT_ID, FACT_ID FROM DEVOLUCIONES_VENTAS"),
              (Filas{{"32", "8"}}));
}

// A modification entry for a return that already stands in the destination under id 4. It points
// at id 10 (FC000004), while the origin names FC000003, which is id 9 there. After replacing, the
// total becomes 75 and the text column DVCO_FACTURA takes the origin's code. FACO_ID stays 10, so
// a replace keeps the destination's reference for this document.
TEST(DevolucionesEnLinea, ReemplazarActualizaLaDevolucionPeroConservaSuReferencia) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(), {DevolucionCompra(21, "DC", "000001", 3, "FC000003"),
                             "UPDATE DEVOLUCIONES_COMPRAS SET DVCO_TOTAL = 75 WHERE DVCO_ID = 21",
                             Auditoria(1, 24, 21, "M", "DC000001")});
    EjecutarSql(e.destino(), {FacturaCompra(9, "000003"), FacturaCompra(10, "000004"),
                              DevolucionCompra(4, "DC", "000001", 10, "FC000004")});
    e.parametros.enLinea = true;

    e.enviar();

    EXPECT_EQ(Textos(e.destino(),
                     "SELECT DVCO_ID, DVCO_TOTAL, FACO_ID, DVCO_FACTURA "
                     "FROM DEVOLUCIONES_COMPRAS"),
              (Filas{{"4", "75.00", "10", "FC000003"}}));
}

// A customer advance names its receipt by origin id. That id is turned into the receipt's code,
// which is then searched in the destination. Origin id 3 is RC000003, found as id 20. Id 4
// (RC000004) is missing there and keeps 4, unlike returns, where a miss gives 0. A NULL reference
// stays NULL.
TEST(AnticiposEnLinea, ElReciboSeNombraEnElOrigenYSeBuscaEnElDestino) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(),
                {
                    Recibo(3, "000003"),
                    Recibo(4, "000004"),
                    AnticipoCliente(41, "AC", "000001", 3),  // RC000003 is id 20 in the destination
                    AnticipoCliente(42, "AC", "000002", 4),  // RC000004 is missing there
                    AnticipoCliente(43, "AC", "000003", 0),
                    "UPDATE ANTICIPOS_CLIENTE SET RECA_ID = NULL WHERE ANCL_ID = 43",  // no receipt
                    Auditoria(1, 45, 41, "I", "AC000001", "2026-03-02", "10:00:00"),
                    Auditoria(2, 45, 42, "I", "AC000002", "2026-03-02", "10:01:00"),
                    Auditoria(3, 45, 43, "I", "AC000003", "2026-03-02", "10:02:00"),
                });
    EjecutarSql(e.destino(), {Recibo(20, "000003")});
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    EXPECT_EQ(r.conteo.copiadas, 3);
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT ANCL_ID, ANCL_NUMERO, RECA_ID FROM ANTICIPOS_CLIENTE "
                     "ORDER BY ANCL_ID"),
              (Filas{{"1", "000001", "20"}, {"2", "000002", "4"}, {"3", "000003", "<null>"}}));
}

// Both advances already exist in the destination (ids 6 and 7) with references 3 and 99. The
// modification entries search the receipt and the disbursement again and overwrite those
// references with 20 and 30.
TEST(AnticiposEnLinea, ReemplazarVuelveABuscarElReciboYElEgreso) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(), {
                                Recibo(3, "000003"),
                                Egreso(5, "000005"),
                                AnticipoCliente(41, "AC", "000001", 3),
                                AnticipoProveedor(51, "AP", "000001", 5),
                                Auditoria(1, 45, 41, "M", "AC000001", "2026-03-02", "10:00:00"),
                                Auditoria(2, 55, 51, "M", "AP000001", "2026-03-02", "10:01:00"),
                            });
    // Both advances already stand in the destination with a stale reference.
    EjecutarSql(e.destino(),
                {Recibo(20, "000003"), Egreso(30, "000005"), AnticipoCliente(6, "AC", "000001", 3),
                 AnticipoProveedor(7, "AP", "000001", 99)});
    e.parametros.enLinea = true;

    e.enviar();

    EXPECT_EQ(Textos(e.destino(), "SELECT ANCL_ID, RECA_ID FROM ANTICIPOS_CLIENTE"),
              (Filas{{"6", "20"}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT ANPR_ID, EGRE_ID FROM ANTICIPOS_PROVEEDOR"),
              (Filas{{"7", "30"}}));
}

// Each paid row of a cash receipt is re-pointed by its document type. Type 31 (FV000007) becomes
// 12 and type 33 (DV000001) becomes 15. A type 31 row whose invoice is missing becomes 0. Type 21
// has no look-up here, so it keeps 3 even though FC000001 exists as id 9.
TEST(RecibosEnLinea, CadaFilaPagadaApuntaAlDocumentoDelDestinoYElPagoSeCopia) {
    EscenarioEnvio e;
    EjecutarSql(
        e.origen(),
        {
            Recibo(7, "000007"),
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 1, 31, 7, "FV",
                        "000007"),  // invoice: id 12 there
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 2, 33, 31, "DV", "000001"),  // return: id 15
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 3, 31, 8, "FV", "000008"),   // missing there
            // A purchase invoice has no look-up in a cash receipt: the row keeps its id.
            FilaQuePaga("RECIBOS_CAJA_DETALLE", 7, 4, 21, 3, "FC", "000001"),
            FilaConValor("RECIBOS_CAJA_PAGO", "RECA_ID", 7, "RCPA_ITEM", 1, "RCPA_VALOR", "25.00"),
            FilaConValor("RECIBOS_CAJA_PAGO", "RECA_ID", 7, "RCPA_ITEM", 2, "RCPA_VALOR", "15.00"),
            Auditoria(1, 61, 7, "I", "RC000007"),
        });
    EjecutarSql(e.destino(),
                {
                    FacturaVenta(12, "000007"),
                    FacturaCompra(9, "000001"),
                    Encabezado("DEVOLUCIONES_VENTAS", "DEVT_ID", 15, "DEVT_NUMERO", "DV", "000001"),
                });
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    // Only the receipt header's entry is counted. Its detail and payment rows travel with it under
    // the new header id 1.
    EXPECT_EQ(r.conteo.copiadas, 1);
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT RECA_ID, RCDE_ITEM, TIDO_COD, RCDE_IDDOC "
                     "FROM RECIBOS_CAJA_DETALLE ORDER BY RCDE_ITEM"),
              (Filas{{"1", "1", "31", "12"},
                     {"1", "2", "33", "15"},
                     {"1", "3", "31", "0"},
                     {"1", "4", "21", "3"}}));
    // Payment rows carry no references; they are copied with their values under the receipt's new
    // id.
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT RECA_ID, RCPA_ITEM, RCPA_VALOR FROM RECIBOS_CAJA_PAGO "
                     "ORDER BY RCPA_ITEM"),
              (Filas{{"1", "1", "25.00"}, {"1", "2", "15.00"}}));
}

// Application detail rows differ from cash receipts on a miss. The missing FV000008 leaves the
// copied id 8 rather than 0. A found document gives its destination id: NC000006 gives 16 and
// FC000001 gives 9.
TEST(AplicacionesEnLinea, UnDocumentoQueFaltaDejaElIdCopiadoYUnoQueEstaDaElSuyo) {
    EscenarioEnvio e;
    EjecutarSql(
        e.origen(),
        {
            Encabezado("APLICACION_CLIENTE", "APCL_ID", 4, "APCL_NUMERO", "AL", "000001"),
            FilaQuePaga("APLICACION_CLIENTE_DETALLE", 4, 1, 31, 8, "FV",
                        "000008"),  // missing there
            FilaQuePaga("APLICACION_CLIENTE_DETALLE", 4, 2, 42, 6, "NC", "000006"),  // id 16 there
            Encabezado("APLICACION_PROVEDOR", "APPR_ID", 5, "APPR_NUMERO", "AR", "000001"),
            FilaQuePaga("APLICACION_PROVEEDOR_DETALLE", 5, 1, 21, 3, "FC", "000001"),  // id 9 there
            Auditoria(1, 43, 4, "I", "AL000001", "2026-03-02", "10:00:00"),
            Auditoria(2, 53, 5, "I", "AR000001", "2026-03-02", "10:01:00"),
        });
    EjecutarSql(e.destino(), {
                                 FacturaCompra(9, "000001"),
                                 Encabezado("NOTAS_CREDITO_CLIENTES", "NCCL_ID", 16, "NCCL_NUMERO",
                                            "NC", "000006"),
                             });
    e.parametros.enLinea = true;

    e.enviar();

    EXPECT_EQ(Textos(e.destino(),
                     "SELECT APCL_ID, APCD_ITEM, APCD_IDDOC "
                     "FROM APLICACION_CLIENTE_DETALLE ORDER BY APCD_ITEM"),
              (Filas{{"1", "1", "8"}, {"1", "2", "16"}}));
    EXPECT_EQ(Textos(e.destino(),
                     "SELECT APPR_ID, APPD_ITEM, APPD_IDDOC "
                     "FROM APLICACION_PROVEEDOR_DETALLE"),
              (Filas{{"1", "1", "9"}}));
}

// Offline, paid rows are checked against the transfer file itself. Invoice 7 travels in the same
// file, so row 1 keeps 7. Invoice 8 is not in it, so row 2 becomes 0.
TEST(RecibosFueraDeLinea, LasFilasSeBuscanEnElArchivoDeEnvio) {
    EscenarioEnvio e;
    auto sql = Factura(7, "FV", "000007", 0);
    sql.insert(sql.end(),
               {
                   Recibo(3, "000003"),
                   FilaQuePaga("RECIBOS_CAJA_DETALLE", 3, 1, 31, 7, "FV", "000007"),  // in the file
                   FilaQuePaga("RECIBOS_CAJA_DETALLE", 3, 2, 31, 8, "FV", "000008"),  // not in it
                   Auditoria(1, 31, 7, "I", "FV000007", "2026-03-02", "10:00:00"),
                   Auditoria(2, 61, 3, "I", "RC000003", "2026-03-02", "10:01:00"),
               });
    EjecutarSql(e.origen(), sql);

    e.enviar();

    EXPECT_EQ(Textos(e.archivoEnvio(),
                     "SELECT RECA_ID, RCDE_ITEM, RCDE_IDDOC "
                     "FROM RECIBOS_CAJA_DETALLE ORDER BY RCDE_ITEM"),
              (Filas{{"3", "1", "7"}, {"3", "2", "0"}}));
}

// ---------------------------------------------------------------- references to failed entries

using prueba::DocumentoBanco;
using prueba::Ejecucion;
using prueba::TipoCorrida;

// Concatenates the statement lists in order, so a case can join a document's statements with its
// audit entries. An empty part adds nothing.
std::vector<std::string> Unir(std::vector<std::vector<std::string>> partes) {
    std::vector<std::string> r;
    for (auto& p : partes) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// A document whose entry fails (the written database refuses its number), then, later in the
// run, a document that points at it.
struct CasoDependencia {
    // Used both by PrintTo and by the instantiation's name generator, so it must be a valid
    // test-name suffix.
    const char* nombre;
    // Receive cases skip the checks on origin marks, since a reception only reads its file.
    TipoCorrida corrida;
    std::vector<std::string> origen;           // both documents and their entries 1 and 2
    std::string tabla, columnaNumero, numero;  // what the written database refuses
    std::string referido;                      // the failing entry, as ERRORES.TXT names it
    std::string dependiente;                   // the entry that points at it
    std::string codigoReferido;                // prefix + number of the failing document
    // After the rerun: the reference of the dependent document and the id of the document it
    // names, in the written database.
    std::string referencia;
};

// Sales invoice id 7, FV000201, with two rows, inserted by audit entry 1 at 10:00. It is the
// referred document in most cases.
std::vector<std::string> FacturaDeVenta() {
    return Unir({prueba::Factura(7, "FV", "000201", 2),
                 {Auditoria(1, 31, 7, "I", "FV000201", "2026-03-02", "10:00:00")}});
}

// Receipt id 8 whose single row pays type 31, id 7 (FV000201). The entry number defaults to 2, and
// the last test moves it to 3 to leave room for two invoice entries.
std::vector<std::string> ReciboQuePagaFactura(int entrada = 2) {
    return {Recibo(8, "000005"), FilaQuePaga("RECIBOS_CAJA_DETALLE", 8, 1, 31, 7, "FV", "000201"),
            Auditoria(entrada, 61, 8, "I", "RC000005", "2026-03-02", "11:00:00")};
}

// A cross join. It is empty when either table is empty and gives one row when each holds one.
// Comparing the two columns then shows whether the reference matches the invoice's id in the
// written database.
const char kReciboApuntaALaFactura[] =
    "SELECT D.RCDE_IDDOC, F.FACT_ID FROM RECIBOS_CAJA_DETALLE D, FACTURAS F";

// Built once on the first call; the instantiation below reads it. Each case pairs a run type with
// a failing document and a dependent one. The dependent is a receipt, application, return or
// advance, so every look-up path meets a failed entry.
const std::vector<CasoDependencia>& CasosDependencia() {
    static const std::vector<CasoDependencia> casos = {
        {"EnLineaReciboDeFactura", TipoCorrida::EnLinea,
         Unir({FacturaDeVenta(), ReciboQuePagaFactura()}), "FACTURAS", "FACT_NUMERO", "000201",
         "FACTURAS DE VENTA FV000201", "RECIBOS DE CAJA RC000005", "FV000201",
         kReciboApuntaALaFactura},
        {"RecepcionReciboDeFactura", TipoCorrida::Recepcion,
         Unir({FacturaDeVenta(), ReciboQuePagaFactura()}), "FACTURAS", "FACT_NUMERO", "000201",
         "FACTURAS DE VENTA FV000201", "RECIBOS DE CAJA RC000005", "FV000201",
         kReciboApuntaALaFactura},
        {"FueraDeLineaAplicacionDeFactura", TipoCorrida::FueraDeLinea,
         Unir({FacturaDeVenta(),
               {Encabezado("APLICACION_CLIENTE", "APCL_ID", 4, "APCL_NUMERO", "AL", "000001"),
                FilaQuePaga("APLICACION_CLIENTE_DETALLE", 4, 1, 31, 7, "FV", "000201"),
                Auditoria(2, 43, 4, "I", "AL000001", "2026-03-02", "11:00:00")}}),
         "FACTURAS", "FACT_NUMERO", "000201", "FACTURAS DE VENTA FV000201",
         "APLICACIONES DE CLIENTES AL000001", "FV000201",
         "SELECT D.APCD_IDDOC, F.FACT_ID FROM APLICACION_CLIENTE_DETALLE D, FACTURAS F"},
        {"FueraDeLineaDevolucionDeFactura", TipoCorrida::FueraDeLinea,
         Unir({FacturaDeVenta(),
               {DevolucionVenta(9, "DV", "000001", 7, "FV000201"),
                Auditoria(2, 33, 9, "I", "DV000001", "2026-03-02", "11:00:00")}}),
         "FACTURAS", "FACT_NUMERO", "000201", "FACTURAS DE VENTA FV000201",
         "DEVOLUCIONES EN VENTAS DV000001", "FV000201",
         "SELECT D.FACT_ID, F.FACT_ID FROM DEVOLUCIONES_VENTAS D, FACTURAS F"},
        {"RecepcionDevolucionDeCompra",
         TipoCorrida::Recepcion,
         {FacturaCompra(6, "000001"),
          Auditoria(1, 21, 6, "I", "FC000001", "2026-03-02", "10:00:00"),
          DevolucionCompra(21, "DC", "000001", 6, "FC000001"),
          Auditoria(2, 24, 21, "I", "DC000001", "2026-03-02", "11:00:00")},
         "FACTURAS_COMPRA",
         "FACO_NUMERO",
         "000001",
         "FACTURAS DE COMPRA FC000001",
         "DEVOLUCIONES EN COMPRAS DC000001",
         "FC000001",
         "SELECT D.FACO_ID, F.FACO_ID FROM DEVOLUCIONES_COMPRAS D, FACTURAS_COMPRA F"},
        {"EnLineaAnticipoDeRecibo",
         TipoCorrida::EnLinea,
         {Recibo(3, "000003"), Auditoria(1, 61, 3, "I", "RC000003", "2026-03-02", "10:00:00"),
          AnticipoCliente(41, "AC", "000001", 3),
          Auditoria(2, 45, 41, "I", "AC000001", "2026-03-02", "11:00:00")},
         "RECIBOS_CAJA",
         "RECA_NUMERO",
         "000003",
         "RECIBOS DE CAJA RC000003",
         "ANTICIPOS DE CLIENTES AC000001",
         "RC000003",
         "SELECT A.RECA_ID, R.RECA_ID FROM ANTICIPOS_CLIENTE A, RECIBOS_CAJA R"},
        {"FueraDeLineaAnticipoDeEgreso",
         TipoCorrida::FueraDeLinea,
         {Egreso(5, "000005"), Auditoria(1, 62, 5, "I", "CE000005", "2026-03-02", "10:00:00"),
          AnticipoProveedor(51, "AP", "000001", 5),
          Auditoria(2, 55, 51, "I", "AP000001", "2026-03-02", "11:00:00")},
         "EGRESOS",
         "EGRE_NUMERO",
         "000005",
         "COMPROBANTES DE EGRESO CE000005",
         "ANTICIPOS A PROVEEDORES AP000001",
         "CE000005",
         "SELECT A.EGRE_ID, E.EGRE_ID FROM ANTICIPOS_PROVEEDOR A, EGRESOS E"},
    };
    return casos;
}

// Lets gtest show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoDependencia& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class DependeDeUnaEntradaFallida : public ::testing::TestWithParam<CasoDependencia> {};

// The dependent document is not written with a reference to nothing (or to the origin's id)
// and marked as sent: it fails with a message that names the document it waits for, and both
// go again next time, when the reference finds its document.
TEST_P(DependeDeUnaEntradaFallida, FallaTambienYLaCorridaSiguienteEnviaAmbos) {
    const CasoDependencia& caso = GetParam();
    // Bundles a scenario for the chosen run type, with server access, and exposes which database
    // is written, which one takes the constraint, and the origin's marks.
    Ejecucion x(caso.corrida, Acceso::Servidor);
    // Entry 3, a cheque, points at nothing and goes.
    EjecutarSql(x.e.origen(),
                Unir({caso.origen,
                      {DocumentoBanco("CHEQUES", "CHEQ_ID", 3, 5, "CH", "CHEQ_NUMERO", "000001",
                                      "CHEQ_VALOR", "10"),
                       Auditoria(3, 72, 3, "I", "CH000001", "2026-03-02", "12:00:00", "N", "5")}}));
    // The file is prepared before the constraint exists. In a receive case the file therefore
    // holds both documents, and only applying them fails.
    x.prepararArchivo();
    // A check constraint that refuses the referred document's number, so its entry fails wherever
    // the run writes.
    EjecutarSql(x.aAlterar(), {"ALTER TABLE " + caso.tabla + " ADD CONSTRAINT RECHAZADO CHECK (" +
                               caso.columnaNumero + " <> '" + caso.numero + "')"});

    // Two failures: the referred entry and the dependent entry. The cheque at entry 3 does not
    // fail.
    EXPECT_EQ(x.correr(), 2);

    const std::string mensaje = "Error transmitiendo " + caso.dependiente + ": depende de " +
                                caso.codigoReferido + ", que no se envi\xF3.";
    const auto& ll = x.dialogos().llamadas();
    // The dependent's message names the code of the document it waits for, not a database error.
    EXPECT_NE(std::find(ll.begin(), ll.end(), Mensaje(mensaje)), ll.end()) << mensaje;
    EXPECT_NE(std::find(ll.begin(), ll.end(),
                        Confirmacion("Error transmitiendo " + caso.dependiente + ". Continuar?")),
              ll.end());
    // One log line per failed entry, in entry order: the referred first, then the dependent.
    EXPECT_EQ(SinFechas(x.e.errores()), "F,H,PRUEBA,Error transmitiendo " + caso.referido +
                                            "\r\nF,H,PRUEBA,Error transmitiendo " +
                                            caso.dependiente + "\r\n");
    // Neither document was written, so the cross join is empty.
    EXPECT_TRUE(Textos(x.escrita(), caso.referencia).empty()) << "neither document";
    // The cheque, entry 3, was written, so the run went on past both failures.
    EXPECT_EQ(Textos(x.escrita(), "SELECT CHEQ_NUMERO FROM CHEQUES"), (Filas{{"000001"}}));
    if (caso.corrida != TipoCorrida::Recepcion) {
        // For sends, entries 1 and 2 stay unmarked so that the next run picks them up again; entry
        // 3 is marked as sent.
        EXPECT_EQ(x.marcas(), (std::vector<std::string>{"N", "N", "S"}));
    }

    // The cause removed, the next run sends both (the receiver receives its file again).
    EjecutarSql(x.aAlterar(), {"ALTER TABLE " + caso.tabla + " DROP CONSTRAINT RECHAZADO"});
    // Clears the recorded dialogs so the second run's calls can be checked on their own.
    x.dialogos().olvidar();

    // No failures this time, since both documents now go.
    EXPECT_EQ(x.correr(), 0);

    const Filas referencia = Textos(x.escrita(), caso.referencia);
    ASSERT_EQ(referencia.size(), 1u);
    // The reference equals the id of the invoice, receipt or disbursement it names, and is neither
    // 0 nor left at the origin's id.
    EXPECT_EQ(referencia[0][0], referencia[0][1]) << "points at the document it names";
    EXPECT_NE(referencia[0][0], "0");
    if (caso.corrida != TipoCorrida::Recepcion) {
        EXPECT_EQ(x.marcas(), (std::vector<std::string>{"S", "S", "S"}));
    }
}

// Each instantiated test is named after the case, for example
// Casos/DependeDeUnaEntradaFallida.EnLineaReciboDeFactura.
INSTANTIATE_TEST_SUITE_P(Casos, DependeDeUnaEntradaFallida, ::testing::ValuesIn(CasosDependencia()),
                         [](const auto& info) { return std::string(info.param.nombre); });

// An annul refused by the destination fails the invoice's entry; the change of the same invoice
// that follows goes, and with it the invoice counts as sent again: the receipt that pays it
// takes its id.
TEST(DependeDeUnaEntradaFallida, UnaEntradaPosteriorDelMismoDocumentoQueLograLaLibera) {
    // Three entries for one invoice: annul (1), modify (2), then the receipt that pays it (3). The
    // destination refuses only the annulment.
    EscenarioEnvio e;
    EjecutarSql(e.origen(), Unir({prueba::Factura(7, "FV", "000201", 1),
                                  {Auditoria(1, 31, 7, "A", "FV000201", "2026-03-02", "09:00:00"),
                                   Auditoria(2, 31, 7, "M", "FV000201", "2026-03-02", "10:00:00")},
                                  ReciboQuePagaFactura(3)}));
    // The destination already holds FV000201 as id 12. The constraint refuses any row with
    // FACT_ANULADO = 'S', so only the annul entry fails.
    EjecutarSql(e.destino(), {FacturaVenta(12, "000201"), "COMMIT",
                              "ALTER TABLE FACTURAS ADD CONSTRAINT SIN_ANULAR CHECK "
                              "(FACT_ANULADO <> 'S')"});
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    // Only the annulment fails. The modification and the receipt go.
    EXPECT_EQ(r.conteo.fallidas, 1);
    // Entry 1 stays unmarked and the two later entries are marked. The success of entry 2 clears
    // the invoice's failed state for the receipt that follows.
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"N", "S", "S"}));
    // The receipt's row points at 12, the invoice's id in the destination, rather than failing as
    // dependent on the annul entry.
    EXPECT_EQ(Textos(e.destino(), kReciboApuntaALaFactura), (Filas{{"12", "12"}}));
}

}  // namespace
}  // namespace velmora
