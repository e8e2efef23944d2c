// The history of the runs, HISTORIAL.FDB in the installation folder: what a run records of
// itself and of every entry it visited, held against what the destination holds; the
// command line that reads it (`envio --historial`) as a scheduler or a person starts it; a run
// whose history cannot be written; runs and a reader at the same time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <tuple>

#include <stdlib.h>

#include "basedatos/sql.h"
#include "foundation/detencion.h"
#include "foundation/historial.h"
#include "tests/soporte/ejecucion.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/proceso.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using prueba::Acceso;
using prueba::Auditoria;
using prueba::Ejecucion;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Factura;
using prueba::Proceso;
using prueba::Textos;
using prueba::TipoCorrida;
using Filas = std::vector<std::vector<std::string>>;
using Entorno = std::map<std::string, std::string>;

std::string Numero(int n) {
    char numero[7];
    std::snprintf(numero, sizeof numero, "%06d", n);
    return numero;
}

// Invoices `desde`..`hasta` of prefix FV, each with its journal row, in a company database.
void Facturas(const std::string& compania, int desde, int hasta, int detalles = 1) {
    std::vector<std::string> sql;
    for (int i = desde; i <= hasta; ++i) {
        for (auto& s : Factura(i, "FV", Numero(i), detalles)) sql.push_back(s);
        sql.push_back(Auditoria(i, 31, i, "I", "FV" + Numero(i)));
    }
    EjecutarSql(compania, sql);
}

// The header of the invoice that holds that id in a database, as prefix and number; none when
// no invoice holds it.
Filas FacturaConId(const std::string& base, int64_t id) {
    return Textos(
        base, "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS WHERE FACT_ID = " + std::to_string(id));
}

Filas Codigo(const std::string& codigo) {
    const CodigoDocumento c = PartirCodigo(codigo);
    return {{c.prefijo, c.numero}};
}

// ---------------------------------------------------------------- a run against its destination

struct CasoCorrida {
    const char* nombre;
    TipoCorrida corrida;
    Acceso acceso;
};

void PrintTo(const CasoCorrida& c, std::ostream* salida) {
    *salida << c.nombre;
}

class LaCorridaCoincideConElDestino : public ::testing::TestWithParam<CasoCorrida> {};

// FV000001, the refused FX000001, FV000002: the newest run of the history holds the run's
// counts, and each entry its outcome: every sent or received one names by its destination id
// the very document in the destination (offline the document is in the transfer file and has
// no id there yet); the refused one carries the server's reason.
TEST_P(LaCorridaCoincideConElDestino, CadaEntradaConSuIdYLaFallidaConElMensajeDelServidor) {
    const CasoCorrida& c = GetParam();
    Ejecucion x(c.corrida, c.acceso);
    std::vector<std::string> sql = Factura(1, "FV", "000001", 2);
    for (auto& s : Factura(2, "FX", "000001", 1)) sql.push_back(s);
    for (auto& s : Factura(3, "FV", "000002", 3)) sql.push_back(s);
    sql.push_back(Auditoria(1, 31, 1, "I", "FV000001", "2026-03-02", "10:00:00"));
    sql.push_back(Auditoria(2, 31, 2, "I", "FX000001", "2026-03-02", "10:01:00"));
    sql.push_back(Auditoria(3, 31, 3, "I", "FV000002", "2026-03-02", "10:02:00"));
    EjecutarSql(x.e.origen(), sql);
    // The receiver's file carries the refused invoice too: the destination refuses it.
    x.prepararArchivo();
    EjecutarSql(x.aAlterar(), {prueba::kRechazarFx});

    EXPECT_EQ(x.correr(), 1);

    const std::string raiz = x.e.instalacion().raiz();
    const std::vector<CorridaHistorial> corridas = LeerCorridas(raiz);
    ASSERT_FALSE(corridas.empty());
    const CorridaHistorial& r = corridas.front();
    const bool recepcion = c.corrida == TipoCorrida::Recepcion;
    EXPECT_EQ(r.programa, recepcion ? "recepcion" : "envio");
    EXPECT_EQ(r.modo, "ventana");
    EXPECT_EQ(r.estado, FinCorrida::Terminada);
    EXPECT_EQ(r.companiaOrigen, recepcion ? "003" : "001");
    EXPECT_EQ(r.companiaDestino, recepcion ? "003" : "002");
    EXPECT_EQ(r.servidorDestino, x.e.instalacion().servidor(c.acceso));
    EXPECT_EQ(r.usuario, prueba::kUsuario);
    EXPECT_FALSE(r.inicio.empty());
    EXPECT_GE(r.fin, r.inicio);
    EXPECT_EQ(std::tuple(r.visitadas, r.copiadas, r.fallidas, r.noSeleccionadas),
              std::tuple(3, 2, 1, 0));
    EXPECT_FALSE(r.estadoSalida) << "no exit status in the window";
    EXPECT_EQ(r.opciones.find("clave"), std::string::npos);

    const std::vector<EntradaHistorial> entradas = LeerEntradas(raiz, r.id);
    ASSERT_EQ(entradas.size(), 3u);
    const std::string copiada = recepcion ? "recibida" : "enviada";
    for (const EntradaHistorial& e : entradas) {
        SCOPED_TRACE(e.codigo);
        EXPECT_EQ(e.tipo, 31);
        EXPECT_EQ(e.operacion, "I");
        if (e.codigo == "FX000001") {
            EXPECT_EQ(e.resultado, "fallida");
            EXPECT_FALSE(e.idDestino);
            EXPECT_NE(e.motivo.find("Operation violates CHECK constraint CHK_SIN_FX"),
                      std::string::npos)
                << e.motivo;
            continue;
        }
        EXPECT_EQ(e.resultado, copiada);
        EXPECT_EQ(e.motivo, "");
        if (c.corrida == TipoCorrida::FueraDeLinea) {
            EXPECT_FALSE(e.idDestino);
            EXPECT_EQ(Textos(x.escrita(),
                             "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS WHERE "
                             "PREF_PRE || FACT_NUMERO = '" +
                                 e.codigo + "'"),
                      Codigo(e.codigo));
        } else {
            ASSERT_TRUE(e.idDestino);
            EXPECT_EQ(FacturaConId(x.escrita(), *e.idDestino), Codigo(e.codigo));
        }
    }
    EXPECT_EQ(entradas[0].codigo, "FV000001");
    EXPECT_EQ(entradas[2].codigo, "FV000002");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LaCorridaCoincideConElDestino,
    ::testing::Values(CasoCorrida{"EnLineaServidor", TipoCorrida::EnLinea, Acceso::Servidor},
                      CasoCorrida{"EnLineaEmbebido", TipoCorrida::EnLinea, Acceso::Embebido},
                      CasoCorrida{"FueraDeLinea", TipoCorrida::FueraDeLinea, Acceso::Servidor},
                      CasoCorrida{"Recepcion", TipoCorrida::Recepcion, Acceso::Servidor}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A send stopped at its second entry of five: the run is "detenida", and what the history
// says of each entry is what the destination holds: an entry "enviada" names its document by
// its id there, and no other document reached it.
TEST(HistorialDeUnaCorrida, UnaCorridaDetenidaQuedaDetenidaConLoQueLlego) {
    EscenarioEnvio e(Acceso::Servidor);
    Facturas(e.origen(), 1, 5);
    SolicitudDetencion detencion;
    e.parametros.detencion = &detencion;
    e.parametros.enLinea = true;
    e.alAvanzar = [&](int visitadas) {
        if (visitadas == 2) detencion.solicitar();
    };

    const ResultadoEnvio resultado = e.enviar();

    ASSERT_TRUE(resultado.conteo.interrumpido);
    const std::vector<CorridaHistorial> corridas = LeerCorridas(e.instalacion.raiz());
    ASSERT_EQ(corridas.size(), 1u);
    EXPECT_EQ(corridas[0].estado, FinCorrida::Detenida);
    EXPECT_EQ(corridas[0].copiadas, resultado.conteo.copiadas);
    EXPECT_EQ(corridas[0].visitadas, resultado.conteo.visitadas);
    int enviadas = 0;
    for (const EntradaHistorial& h : LeerEntradas(e.instalacion.raiz(), corridas[0].id)) {
        SCOPED_TRACE(h.codigo);
        if (h.resultado != "enviada") continue;
        ++enviadas;
        ASSERT_TRUE(h.idDestino);
        EXPECT_EQ(FacturaConId(e.destino(), *h.idDestino), Codigo(h.codigo));
    }
    EXPECT_EQ(enviadas, resultado.conteo.copiadas);
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"),
              (Filas{{std::to_string(enviadas)}}));
    EXPECT_LT(enviadas, 5);
}

// "Omitir (no recibir)": FV000001 is in the destination already and stays as it was; the
// history records its entry as "omitida" (without an id: the document got none), FV000002 as
// "enviada" with the id it got.
TEST(HistorialDeUnaCorrida, UnDocumentoExistenteConOmitirQuedaOmitido) {
    EscenarioEnvio e(Acceso::Servidor);
    Facturas(e.origen(), 1, 2);
    EjecutarSql(e.destino(), Factura(50, "FV", "000001", 1));
    e.parametros.enLinea = true;
    e.parametros.reemplazar = false;

    const ResultadoEnvio resultado = e.enviar();

    EXPECT_EQ(resultado.conteo.copiadas, 2);
    const std::vector<CorridaHistorial> corridas = LeerCorridas(e.instalacion.raiz());
    ASSERT_EQ(corridas.size(), 1u);
    EXPECT_EQ(corridas[0].omitidas, 1);
    const std::vector<EntradaHistorial> entradas =
        LeerEntradas(e.instalacion.raiz(), corridas[0].id);
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0].codigo, "FV000001");
    EXPECT_EQ(entradas[0].resultado, "omitida");
    EXPECT_FALSE(entradas[0].idDestino);
    EXPECT_EQ(entradas[1].codigo, "FV000002");
    EXPECT_EQ(entradas[1].resultado, "enviada");
    ASSERT_TRUE(entradas[1].idDestino);
    EXPECT_EQ(FacturaConId(e.destino(), *entradas[1].idDestino), Codigo("FV000002"));
    EXPECT_EQ(FacturaConId(e.destino(), 50), Codigo("FV000001"));
}

// What the history's writer was handed comes out in the order handed: entries of a group
// already handed over, then one of them corrected (an offline send whose file was left
// without its seal fails its entries after the groups that sent them), then the run's end.
// FV000002 is corrected once written, FV000004 while it may still be on its way.
TEST(HistorialDeUnaCorrida, UnaEntradaCorregidaTrasEntregarseQuedaCorregida) {
    char plantilla[] = "/tmp/velmora-historial-XXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    const std::string raiz = plantilla;
    std::vector<std::string> avisos;
    {
        Historial h(
            raiz, [&](const std::string& aviso) { avisos.push_back(aviso); }, 365);
        CorridaHistorial corrida;
        corrida.programa = "envio";
        corrida.modo = "desatendido";
        h.empezar(corrida);
        h.esperarEscritura();
        for (int i = 1; i <= 3; ++i)
            h.anotar({0, i, 31, "I", "FV" + Numero(i), "enviada", int64_t(100 + i), ""});
        h.grupoHecho();
        h.esperarEscritura();  // FV000002 is written: its correction is an update
        h.anotar({0, 4, 31, "I", "FV" + Numero(4), "enviada", int64_t(104), ""});
        h.grupoHecho();
        h.corregir({0, 2, 0, {}, {}, kEntradaFallida, std::nullopt, "sin sellar"});
        h.corregir({0, 4, 0, {}, {}, kEntradaFallida, std::nullopt, "sin sellar"});
        h.terminar(FinCorrida::Terminada, "", 4, 2, 2, 0, 0);
        ASSERT_FALSE(h.fallido());
    }
    EXPECT_TRUE(avisos.empty());

    const std::vector<CorridaHistorial> corridas = LeerCorridas(raiz);
    ASSERT_EQ(corridas.size(), 1u);
    EXPECT_EQ(corridas[0].estado, FinCorrida::Terminada);
    std::vector<std::tuple<std::string, std::string, std::optional<int64_t>, std::string>> leidas;
    for (const EntradaHistorial& h : LeerEntradas(raiz, corridas[0].id))
        leidas.emplace_back(h.codigo, h.resultado, h.idDestino, h.motivo);
    using Fila = std::tuple<std::string, std::string, std::optional<int64_t>, std::string>;
    EXPECT_EQ(leidas, (std::vector<Fila>{{"FV000001", "enviada", 101, ""},
                                         {"FV000002", "fallida", std::nullopt, "sin sellar"},
                                         {"FV000003", "enviada", 103, ""},
                                         {"FV000004", "fallida", std::nullopt, "sin sellar"}}));
    fs::remove_all(raiz);
}

// Runs older than the retention are gone, with their entries, once a run starts; newer ones
// stay.
TEST(HistorialDeUnaCorrida, LasCorridasViejasSeBorranAlEmpezarUnaCorrida) {
    EscenarioEnvio e(Acceso::Embebido);
    e.parametros.enLinea = true;
    Facturas(e.origen(), 1, 1);
    e.enviar();
    const std::string raiz = e.instalacion.raiz();
    const std::string base = raiz + "/HISTORIAL.FDB";
    // The first run as if it had been 400 days ago, a second as of 300 days ago.
    const int64_t vieja = LeerCorridas(raiz).at(0).id;
    EjecutarSql(base, {"UPDATE CORRIDAS SET CORR_INICIO = DATEADD(-400 DAY TO CORR_INICIO)",
                       "INSERT INTO CORRIDAS (CORR_ID, CORR_PROGRAMA, CORR_MODO, CORR_INICIO, "
                       "CORR_ESTADO) VALUES (999, 'envio', 'ventana', "
                       "DATEADD(-300 DAY TO CURRENT_TIMESTAMP), 'terminada')"});
    Facturas(e.origen(), 2, 2);

    e.enviar();

    std::vector<int64_t> ids;
    for (const CorridaHistorial& c : LeerCorridas(raiz)) ids.push_back(c.id);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], 999);
    EXPECT_NE(ids[0], vieja);
    EXPECT_EQ(
        Textos(base, "SELECT COUNT(*) FROM ENTRADAS WHERE ENTR_CORRIDA = " + std::to_string(vieja)),
        (Filas{{"0"}}));
}

// ---------------------------------------------------------------- as a scheduler starts them

// Companies 001 to 004 in the general database; the programs run as processes of their own
// with nothing in their environment but what a case gives them.
class Programas : public ::testing::Test {
  public:
    Programas() : e(Acceso::Servidor, {"001", "002", "003", "004"}) {
        EjecutarSql(e.instalacion.ubicacion(e.acceso, "datos/general.fdb"),
                    {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('001', 'Origen')",
                     "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('002', 'Destino')",
                     "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('003', 'Otra')",
                     "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('004', 'Cuarta')",
                     "INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('PRUEBA', 'Prueba')"});
        fs::create_directories(salidas());
    }

    std::string raiz() const { return e.instalacion.raiz(); }
    std::string servidor() const { return e.instalacion.servidor(e.acceso); }
    std::string salidas(const std::string& nombre = "salidas") const {
        return e.instalacion.ruta(nombre);
    }

    Entorno credenciales() const {
        return {
            {"PATH", "/usr/bin:/bin"}, {"ISC_USER", "PRUEBA"}, {"ISC_PASSWORD", prueba::kClave}};
    }

    // An online send, unattended, started as a scheduler starts it.
    std::unique_ptr<Proceso> enviar(const std::string& origen, const std::string& destino,
                                    const std::string& salida) const {
        fs::create_directories(salidas(salida));
        return std::make_unique<Proceso>(
            VELMORA_ENVIO_PROGRAMA,
            std::vector<std::string>{"--desatendido", "--instalacion", raiz(), "--en-linea",
                                     servidor(), origen, servidor(), destino},
            credenciales(), salidas(salida));
    }

    struct Salida {
        int estado = -1;
        std::string salida, errores;
    };
    // `envio --historial ...` with an empty environment.
    Salida historial(std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), "--historial");
        Proceso p(VELMORA_ENVIO_PROGRAMA, argumentos, {}, salidas());
        Salida s;
        s.estado = p.esperar();
        s.salida = p.salida();
        s.errores = p.errores();
        return s;
    }

    EscenarioEnvio e;
};

// Two nightly sends; then, as a person would ask, "where did FV000001 go, and when?": only
// its entry of the first run, with that run's date, origin and destination, "enviada" and the
// id it has in 002; then the same as CSV. The runs themselves, newest first, carry their exit
// status.
TEST_F(Programas, HistorialDocumentoEncuentraUnDocumentoEnviadoDosCorridasAtras) {
    Facturas(e.origen(), 1, 1);
    ASSERT_EQ(enviar("001", "002", "primera")->esperar(), 0);
    Facturas(e.origen(), 2, 2);
    ASSERT_EQ(enviar("001", "002", "segunda")->esperar(), 0);
    const std::vector<CorridaHistorial> corridas = LeerCorridas(raiz());
    ASSERT_EQ(corridas.size(), 2u);
    const CorridaHistorial& primera = corridas[1];
    const std::string id = Textos(e.destino(),
                                  "SELECT FACT_ID FROM FACTURAS WHERE FACT_NUMERO = "
                                  "'000001'")
                               .at(0)
                               .at(0);

    const Salida texto = historial({"--instalacion", raiz(), "--documento", "FV000001"});
    const Salida csv =
        historial({"--instalacion", raiz(), "--documento", "FV000001", "--formato", "csv"});
    const Salida todas = historial({"--instalacion", raiz(), "--formato", "csv"});

    EXPECT_EQ(texto.estado, 0) << texto.errores;
    EXPECT_EQ(texto.errores, "");
    const std::string lugar = servidor() + " 001";
    const std::regex fila("(^|\n)" + primera.inicio + " +" + std::to_string(primera.id) +
                          " +envio +" + servidor() + " 001 +" + servidor() +
                          " 002 +1 +31 +I +FV000001 +enviada +" + id + "\n");
    EXPECT_TRUE(std::regex_search(texto.salida, fila)) << texto.salida;
    EXPECT_EQ(texto.salida.find("FV000002"), std::string::npos) << texto.salida;

    EXPECT_EQ(csv.estado, 0);
    EXPECT_EQ(csv.salida,
              "Fecha,Corrida,Programa,Origen,Destino,Diario,Tipo,Operación,"
              "Documento,Resultado,Id destino,Motivo\r\n" +
                  primera.inicio + "," + std::to_string(primera.id) + ",envio," + servidor() +
                  " 001," + servidor() + " 002,1,31,I,FV000001,enviada," + id + ",\r\n");

    EXPECT_EQ(todas.estado, 0);
    const std::regex corrida(
        "\r\n([0-9]+),[^,]*,[^,]*,envio,desatendido,[^,]*,[^,]*,terminada,1,1,0,0,0,0,");
    std::vector<std::string> ids;
    for (std::sregex_iterator i(todas.salida.begin(), todas.salida.end(), corrida), fin; i != fin;
         ++i)
        ids.push_back((*i)[1]);
    EXPECT_EQ(
        ids, (std::vector<std::string>{std::to_string(corridas[0].id), std::to_string(primera.id)}))
        << todas.salida;
}

// Without a history yet, the command says so and ends well; a history that cannot be read
// (a file that is not a database) ends with 2 and the reason.
TEST_F(Programas, SinHistorialLoDiceYUnHistorialIlegibleTerminaCon2) {
    const Salida vacia = historial({"--instalacion", raiz()});
    EXPECT_EQ(vacia.estado, 0);
    EXPECT_EQ(vacia.salida, "No hay historial todavía: " + raiz() + "/HISTORIAL.FDB no existe.\n");

    std::ofstream(raiz() + "/HISTORIAL.FDB") << "no es una base de datos";
    const Salida ilegible = historial({"--instalacion", raiz()});
    EXPECT_EQ(ilegible.estado, 2);
    EXPECT_EQ(ilegible.salida, "");
    EXPECT_TRUE(ilegible.errores.starts_with("envio: no se pudo leer el historial " + raiz() +
                                             "/HISTORIAL.FDB: "))
        << ilegible.errores;
}

// The unattended output begins with the line that tells this run from any other in the same
// file: date and time, program and mode, origin and destination.
TEST_F(Programas, LaSalidaDesatendidaEmpiezaConFechaProgramaModoOrigenYDestino) {
    Facturas(e.origen(), 1, 1);
    auto p = enviar("001", "002", "encabezado");
    ASSERT_EQ(p->esperar(), 0);

    const std::string primera = p->errores().substr(0, p->errores().find('\n'));
    const std::regex encabezado(
        "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
        "envio \\(desatendido, en línea\\): origen " +
        servidor() + " 001, destino " + servidor() + " 002");
    EXPECT_TRUE(std::regex_match(primera, encabezado)) << p->errores();
}

// A history that cannot be written (a file that is not a database, a folder in its place):
// the send goes on and delivers, says so once, and ends with status 1 as a log line not
// written does.
struct CasoSinHistorial {
    const char* nombre;
    std::function<void(const std::string& ruta)> estorbar;
};

void PrintTo(const CasoSinHistorial& c, std::ostream* salida) {
    *salida << c.nombre;
}

class SinPoderEscribirElHistorial : public Programas,
                                    public ::testing::WithParamInterface<CasoSinHistorial> {};

TEST_P(SinPoderEscribirElHistorial, LaCorridaSigueYLoDiceUnaVez) {
    GetParam().estorbar(raiz() + "/HISTORIAL.FDB");
    Facturas(e.origen(), 1, 70);

    auto p = enviar("001", "002", "sin_historial");
    const int estado = p->esperar();

    EXPECT_EQ(estado, 1);
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"70"}}));
    const std::string errores = p->errores();
    const std::string aviso = "No se pudo escribir el historial " + raiz() + "/HISTORIAL.FDB";
    const size_t primero = errores.find(aviso);
    EXPECT_NE(primero, std::string::npos) << errores;
    EXPECT_EQ(errores.find(aviso, primero + 1), std::string::npos) << errores;
    EXPECT_NE(errores.find("70 entradas: 70 enviadas, 0 fallidas"), std::string::npos) << errores;
}

INSTANTIATE_TEST_SUITE_P(Casos, SinPoderEscribirElHistorial,
                         ::testing::Values(CasoSinHistorial{"ArchivoQueNoEsUnaBase",
                                                            [](const std::string& ruta) {
                                                                std::ofstream(ruta)
                                                                    << "no es una base de datos";
                                                            }},
                                           CasoSinHistorial{"CarpetaEnSuLugar",
                                                            [](const std::string& ruta) {
                                                                fs::create_directory(ruta);
                                                            }}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Two scheduled sends at once (001 to 002, 003 to 004) while this process reads the history
// over and over: no read fails, neither run waits on the other or on the reader, and both
// histories end whole.
TEST_F(Programas, DosCorridasYUnLectorNoSeEstorban) {
    constexpr int kFacturas = 400;
    Facturas(e.origen(), 1, kFacturas);
    Facturas(e.instalacion.compania(e.acceso, "003"), 1, kFacturas);
    // The history laid out first, so that the reader has something to read from the start.
    ASSERT_TRUE(CrearHistorial(raiz()));

    auto una = enviar("001", "002", "una");
    auto otra = enviar("003", "004", "otra");
    int lecturas = 0;
    std::string fallo;
    while (!una->terminado() || !otra->terminado()) {
        try {
            for (const CorridaHistorial& c : LeerCorridas(raiz())) LeerEntradas(raiz(), c.id);
            ++lecturas;
        } catch (const std::exception& error) {
            fallo = error.what();
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(fallo, "");
    EXPECT_EQ(una->esperar(), 0) << una->errores();
    EXPECT_EQ(otra->esperar(), 0) << otra->errores();
    EXPECT_GT(lecturas, 0);

    const std::vector<CorridaHistorial> corridas = LeerCorridas(raiz());
    ASSERT_EQ(corridas.size(), 2u);
    for (const CorridaHistorial& c : corridas) {
        SCOPED_TRACE(c.companiaOrigen);
        EXPECT_EQ(c.estado, FinCorrida::Terminada);
        EXPECT_EQ(c.copiadas, kFacturas);
        EXPECT_EQ(c.estadoSalida, 0);
        EXPECT_EQ(LeerEntradas(raiz(), c.id).size(), size_t(kFacturas));
    }
}

}  // namespace
}  // namespace velmora
