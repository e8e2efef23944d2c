// An origin that cannot be read whole: the select of an invoice's lines refused to the run's
// user (as a damaged page refuses it). The invoice fails alone, with the server's reason:
// nothing of it, its header included, in the destination, its journal entry left unmarked;
// the run goes on or stops as the person answers. In the sender online and offline and in
// the receiver, whose origin is the transfer file; through the tests' server, which checks
// the user's rights.
#include <gtest/gtest.h>

#include <ibase.h>

#include "tests/soporte/documentos.h"
#include "tests/soporte/ejecucion.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::DocumentoBanco;
using prueba::Ejecucion;
using prueba::EjecutarSql;
using prueba::Factura;
using prueba::Insertar;
using prueba::Textos;
using prueba::TipoCorrida;
using Filas = std::vector<std::vector<std::string>>;

std::vector<std::string> Cheque(int id, const std::string& numero, int entrada,
                                const std::string& hora) {
    return {DocumentoBanco("CHEQUES", "CHEQ_ID", id, 5, "CH", "CHEQ_NUMERO", numero, "CHEQ_VALOR",
                           "10"),
            Auditoria(entrada, 72, id, "I", "CH" + numero, "2026-03-02", hora, "N", "5")};
}

struct CasoLectura {
    const char* nombre;
    TipoCorrida corrida;
    bool continuar;  // the answer to "... Continuar?"
};

// clang-format off
const CasoLectura kCasos[] = {
    {"EnLinea",            TipoCorrida::EnLinea,      true},
    {"EnLineaSeDetiene",   TipoCorrida::EnLinea,      false},
    {"FueraDeLinea",       TipoCorrida::FueraDeLinea, true},
    {"Recepcion",          TipoCorrida::Recepcion,    true},
    {"RecepcionSeDetiene", TipoCorrida::Recepcion,    false},
};
// clang-format on

void PrintTo(const CasoLectura& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class OrigenIlegible : public ::testing::TestWithParam<CasoLectura> {};

TEST_P(OrigenIlegible, LaFacturaFallaEnteraYLaCorridaSigueComoSeResponda) {
    const CasoLectura& caso = GetParam();
    Ejecucion x(caso.corrida, Acceso::Servidor);
    std::vector<std::string> origen = Cheque(3, "000001", 1, "09:00:00");
    for (auto& s : Factura(7, "FV", "000123", 5)) origen.push_back(s);
    origen.push_back(Auditoria(2, 31, 7, "I", "FV000123", "2026-03-02", "10:00:00"));
    for (auto& s : Cheque(4, "000002", 3, "11:00:00")) origen.push_back(s);
    EjecutarSql(x.e.origen(), origen);
    x.prepararArchivo();
    // The run's user (PRUEBA) may read the header, not the lines.
    EjecutarSql(x.leida(), {"REVOKE SELECT ON FACTURAS_DETALLE FROM PUBLIC"});
    x.dialogos().responder({caso.continuar});

    EXPECT_EQ(x.correr(), 1);

    const std::string escrita = x.escrita();
    EXPECT_TRUE(Textos(escrita, "SELECT FACT_ID FROM FACTURAS").empty()) << "no header";
    EXPECT_TRUE(Textos(escrita, "SELECT FACT_ID FROM FACTURAS_DETALLE").empty()) << "no line";
    EXPECT_EQ(Textos(escrita, "SELECT CHEQ_NUMERO FROM CHEQUES ORDER BY 1"),
              caso.continuar ? (Filas{{"000001"}, {"000002"}}) : (Filas{{"000001"}}));

    const auto& ll = x.dialogos().llamadas();
    ASSERT_FALSE(ll.empty());
    EXPECT_EQ(ll[0].tipo, Llamada::Tipo::kMensaje);
    const std::string inicio =
        "Error transmitiendo FACTURAS DE VENTA FV000123: no se pudo leer del origen. Se "
        "presento el siguiente error: ";
    EXPECT_EQ(ll[0].texto.substr(0, inicio.size()), inicio) << ll[0].texto;
    EXPECT_NE(ll[0].texto.find("no permission for SELECT access to TABLE FACTURAS_DETALLE"),
              std::string::npos)
        << "the server's reason: " << ll[0].texto;
    EXPECT_NE(std::find(ll.begin(), ll.end(),
                        Confirmacion("Error transmitiendo FACTURAS DE VENTA FV000123. Continuar?")),
              ll.end());
    EXPECT_EQ(x.errores(), "F,H,PRUEBA,Error transmitiendo FACTURAS DE VENTA FV000123\r\n");
    if (caso.corrida != TipoCorrida::Recepcion) {
        EXPECT_EQ(x.marcas(), (std::vector<std::string>{"S", "N", caso.continuar ? "S" : "N"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, OrigenIlegible, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A connection to the origin that the server has cut is no entry's failure: the run ends there
// (or stops in its own way), and the next entry that reads the origin (master data, read entry
// by entry, not ahead with the documents) is not reported as unreadable.
TEST(OrigenPerdido, LaConexionCortadaNoFallaLaEntradaSinoLaCorrida) {
    Ejecucion x(TipoCorrida::EnLinea, Acceso::Servidor);
    std::vector<std::string> origen = Factura(6, "FV", "000001", 1);
    origen.push_back(Auditoria(1, 31, 6, "I", "FV000001", "2026-03-02", "09:00:00"));
    origen.push_back(Insertar("INTERFAZ_BANCOS", {{"INBA_ID", "4"}, {"INBA_NOMBRE", "'bancos'"}}));
    origen.push_back(Auditoria(2, 111, 4, "M", "", "2026-03-02", "10:00:00"));
    EjecutarSql(x.e.origen(), origen);
    // The first invoice is refused; while its message is read, the origin's server cuts the
    // run's connections.
    EjecutarSql(x.aAlterar(),
                {"ALTER TABLE FACTURAS ADD CONSTRAINT RECHAZADA CHECK (FACT_NUMERO <> '000001')"});
    bool cortada = false;
    x.dialogos().alLlamar = [&](const Llamada& llamada) {
        if (cortada || llamada.tipo != Llamada::Tipo::kMensaje) return;
        cortada = true;
        EjecutarSql(x.e.origen(), {"DELETE FROM MON$ATTACHMENTS WHERE MON$USER = 'PRUEBA'"});
    };

    try {
        x.correr();
    } catch (const ErrorBaseDatos& error) {
        EXPECT_TRUE(error.esConexionPerdida()) << error.mensaje();
    }

    EXPECT_TRUE(cortada);
    for (const Llamada& llamada : x.dialogos().llamadas())
        EXPECT_EQ(llamada.texto.find("no se pudo leer del origen"), std::string::npos)
            << llamada.texto;
    // The entry it was on has its line, naming the side that was lost.
    EXPECT_TRUE(x.errores().starts_with(
        "F,H,PRUEBA,Error transmitiendo FACTURAS DE VENTA FV000001\r\n"
        "F,H,PRUEBA,Error transmitiendo INTERFAZ DE BANCOS : Se perdi\xF3 la conexi\xF3n "
        "con el origen ("))
        << x.errores();
    EXPECT_TRUE(Textos(x.escrita(), "SELECT INBA_ID FROM INTERFAZ_BANCOS").empty());
}

// What ends the run rather than one entry: the connection to the server gone.
TEST(ConexionPerdida, SeReconocePorCualquieraDeSusCodigos) {
    for (long codigo : {long(isc_network_error), long(isc_net_read_err), long(isc_net_write_err),
                        long(isc_net_connect_err), long(isc_shutdown), long(isc_att_shutdown),
                        long(isc_conn_lost), long(isc_lost_db_connection)}) {
        // As the status vector gives it: after another code.
        const ErrorBaseDatos error("perdida", isc_io_error, -902, {isc_io_error, codigo});
        EXPECT_TRUE(error.esConexionPerdida()) << codigo;
    }
    for (long codigo : {long(isc_no_priv), long(isc_io_error), long(isc_lock_conflict),
                        long(isc_cancelled), long(0)})
        EXPECT_FALSE(ErrorBaseDatos("otra", codigo).esConexionPerdida()) << codigo;
}

}  // namespace
}  // namespace velmora
