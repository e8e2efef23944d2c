// "Simular": a dry run of the send (online, and offline beside a transfer file that waits to
// be received) and of the receive, over the mixed journal, leaves the origin, the destination,
// the waiting transfer file and the logs as they were, records itself in the history as a
// dry run, and says of each entry what the real run that follows then does with it. A dry run
// stopped midway leaves nothing either.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/historial.h"
#include "foundation/reclamo.h"
#include "foundation/ubicaciones.h"
#include "tests/soporte/diario_mixto.h"
#include "tests/soporte/escenario_recepcion.h"
#include "tests/soporte/proceso.h"
#include "tests/soporte/volcado.h"
#include "transfer/recorrido.h"

namespace velmora {
namespace {

using namespace prueba;

constexpr uint32_t kSemilla = 20260302;

// Everything that a dry run may not change: databases row for row, logs byte for byte, and
// the files of the destination's folder (the scratch copy of an offline dry run goes).
struct Huella {
    std::map<std::string, Contenido> bases;
    std::map<std::string, std::string> archivos;
    std::set<std::string> carpeta;

    static Huella Tomar(const Instalacion& instalacion, const std::vector<std::string>& bases,
                        const std::string& carpeta) {
        Huella h;
        for (const std::string& b : bases) h.bases[b] = Volcar(b);
        for (const char* log : {"ENVIO.TXT", "ERRORES.TXT"}) {
            std::error_code error;
            if (std::filesystem::exists(instalacion.ruta(log), error))
                h.archivos[log] = LeerArchivo(instalacion.ruta(log));
        }
        for (const auto& f : std::filesystem::directory_iterator(instalacion.ruta(carpeta)))
            h.carpeta.insert(f.path().filename().string());
        return h;
    }
};

void EsperarIgual(const Huella& antes, const Huella& despues) {
    for (const auto& [base, contenido] : antes.bases)
        EXPECT_EQ(Diferencias(contenido, despues.bases.at(base)), "") << base;
    EXPECT_EQ(antes.archivos, despues.archivos);
    EXPECT_EQ(antes.carpeta, despues.carpeta);
}

// The newest run of the history.
CorridaHistorial UltimaCorrida(const Instalacion& instalacion) {
    const auto corridas = LeerCorridas(instalacion.raiz());
    return corridas.empty() ? CorridaHistorial{} : corridas.front();
}

std::string Informe(const InformeCorrida& informe) {
    std::string texto;
    for (const EntradaInforme& e : informe)
        texto += std::to_string(e.idDiario) + " " + e.operacion + " " + e.codigo + ": " +
                 TextoAccion(e.accion) + (e.motivo.empty() ? "" : ": " + e.motivo) + "\n";
    return texto;
}

struct CasoEnvio {
    const char* nombre;
    bool enLinea;
    bool reemplazar;
};

void PrintTo(const CasoEnvio& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class SimulacionEnvio : public ::testing::TestWithParam<CasoEnvio> {};

TEST_P(SimulacionEnvio, NoCambiaNadaEInformaLoQueHaceElEnvioQueLaSigue) {
    const CasoEnvio& caso = GetParam();
    const DiarioMixto diario = GenerarDiarioMixto(kSemilla);
    EscenarioEnvio e;
    EjecutarSql(e.origen(), diario.origen);
    EjecutarSql(e.destino(), diario.destino);
    e.parametros.enLinea = caso.enLinea;
    e.parametros.reemplazar = caso.reemplazar;
    std::vector<std::string> bases = {e.origen(), e.destino()};
    if (!caso.enLinea) {
        // A transfer file that waits to be received: the template with a journal row.
        ASSERT_TRUE(CopiarArchivo(e.instalacion.ruta("sop/envio.fdb"),
                                  e.instalacion.ruta("datos/002/envio.fdb")));
        EjecutarSql(e.archivoEnvio(), {Auditoria(900001, 31, 7, "M", "FV000007")});
        bases.push_back(e.archivoEnvio());
    }
    const Huella antes = Huella::Tomar(e.instalacion, bases, "datos/002");

    InformeCorrida simulado;
    e.parametros.simular = true;
    e.parametros.informe = &simulado;
    const ResultadoEnvio r = e.enviar();
    ASSERT_TRUE(r.iniciado);
    EXPECT_EQ(r.conteo.visitadas, diario.entradas);
    EsperarIgual(antes, Huella::Tomar(e.instalacion, bases, "datos/002"));
    // The history tells the dry run apart, and keeps no destination id that went with it.
    const CorridaHistorial corrida = UltimaCorrida(e.instalacion);
    EXPECT_TRUE(corrida.simulacro);
    EXPECT_EQ(TablaCorridas({corrida}).filas.at(0).at(4), "ventana, simulaci\xF3n");
    const auto entradas = LeerEntradas(e.instalacion.raiz(), corrida.id);
    EXPECT_EQ(int(entradas.size()), diario.entradas);
    for (const EntradaHistorial& entrada : entradas)
        EXPECT_FALSE(entrada.idDestino) << entrada.codigo;
    ASSERT_FALSE(e.dialogos.mensajes().empty());
    EXPECT_NE(e.dialogos.mensajes().back().find(kSimulacionDeshecha), std::string::npos);

    // The real send of the same journal does with each entry what the dry run said.
    InformeCorrida real;
    e.parametros.simular = false;
    e.parametros.informe = &real;
    e.dialogos.olvidar();
    ASSERT_TRUE(e.enviar().iniciado);
    EXPECT_FALSE(UltimaCorrida(e.instalacion).simulacro);
    EXPECT_EQ(Informe(simulado), Informe(real));
    EXPECT_FALSE(real.empty());
    // and it did change the destination: the dry run had work to undo.
    EXPECT_NE(Diferencias(antes.bases.at(bases.back()), Volcar(bases.back())), "");
}

INSTANTIATE_TEST_SUITE_P(Envio, SimulacionEnvio,
                         ::testing::Values(CasoEnvio{"EnLineaReemplazar", true, true},
                                           CasoEnvio{"EnLineaOmitir", true, false},
                                           CasoEnvio{"FueraDeLinea", false, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// An entry that the destination refuses fails in the dry run with the server's reason, as in
// the real run, and its question is put with the dry run's rows still held; ERRORES.TXT gets
// no line.
TEST(Simulacion, UnaEntradaRechazadaFallaConLaRazonDelServidorSinLineaEnErrores) {
    EscenarioEnvio e;
    EjecutarSql(e.origen(), prueba::FacturaRechazadaYBuena());
    EjecutarSql(e.destino(), {prueba::kRechazarFx});
    e.parametros.enLinea = true;
    const std::vector<std::string> bases = {e.origen(), e.destino()};
    const Huella antes = Huella::Tomar(e.instalacion, bases, "datos/002");

    InformeCorrida simulado;
    e.parametros.simular = true;
    e.parametros.informe = &simulado;
    const ResultadoEnvio r = e.enviar();
    EXPECT_EQ(r.conteo.fallidas, 1);
    EsperarIgual(antes, Huella::Tomar(e.instalacion, bases, "datos/002"));
    ASSERT_EQ(simulado.size(), 2u);
    EXPECT_EQ(simulado[0].accion, AccionEntrada::Fallido);
    EXPECT_NE(simulado[0].motivo.find("CHK_SIN_FX"), std::string::npos) << simulado[0].motivo;
    EXPECT_EQ(simulado[1].accion, AccionEntrada::Creado);
    int preguntas = 0;
    for (const auto& llamada : e.dialogos.llamadas())
        preguntas += llamada.tipo == Llamada::Tipo::kConfirmar ? 1 : 0;
    EXPECT_EQ(preguntas, 1);

    InformeCorrida real;
    e.parametros.simular = false;
    e.parametros.informe = &real;
    e.enviar();
    EXPECT_EQ(Informe(simulado), Informe(real));
    EXPECT_NE(e.errores(), "");
}

class SimulacionDetenida : public ::testing::TestWithParam<CasoEnvio> {};

TEST_P(SimulacionDetenida, ALaMitadNoDejaNada) {
    const DiarioMixto diario = GenerarDiarioMixto(kSemilla);
    EscenarioEnvio e;
    EjecutarSql(e.origen(), diario.origen);
    EjecutarSql(e.destino(), diario.destino);
    e.parametros.enLinea = GetParam().enLinea;
    const std::vector<std::string> bases = {e.origen(), e.destino()};
    const Huella antes = Huella::Tomar(e.instalacion, bases, "datos/002");

    SolicitudDetencion detencion;
    e.parametros.detencion = &detencion;
    e.parametros.simular = true;
    e.alAvanzar = [&](int visitadas) {
        if (visitadas == diario.entradas / 2) detencion.solicitar();
    };
    const ResultadoEnvio r = e.enviar();
    ASSERT_TRUE(r.iniciado);
    EXPECT_TRUE(r.conteo.interrumpido);
    EXPECT_LT(r.conteo.visitadas, diario.entradas);
    EXPECT_GT(r.conteo.copiadas, 0);
    EsperarIgual(antes, Huella::Tomar(e.instalacion, bases, "datos/002"));
}

INSTANTIATE_TEST_SUITE_P(Envio, SimulacionDetenida,
                         ::testing::Values(CasoEnvio{"EnLinea", true, true},
                                           CasoEnvio{"FueraDeLinea", false, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The receiver's dry run reads the file as the real receive does, and leaves it, the
// destination and the history's knowledge of receptions as they were: the real receive that
// follows is not asked whether to receive the file again.
TEST(Simulacion, RecepcionNoCambiaNadaNiDaElArchivoPorRecibido) {
    const DiarioMixto diario = GenerarDiarioMixto(kSemilla);
    EscenarioRecepcion e;
    EjecutarSql(e.origen(), diario.origen);
    EjecutarSql(e.destino(), diario.destino);
    ASSERT_TRUE(e.prepararArchivo().iniciado);
    e.parametros.reemplazar = true;
    const std::vector<std::string> bases = {e.archivo(), e.destino()};
    const Huella antes = Huella::Tomar(e.instalacion(), bases, "datos/003");

    InformeCorrida simulado;
    e.parametros.simular = true;
    e.parametros.informe = &simulado;
    ASSERT_TRUE(e.recibir().iniciado);
    EsperarIgual(antes, Huella::Tomar(e.instalacion(), bases, "datos/003"));
    EXPECT_TRUE(UltimaCorrida(e.instalacion()).simulacro);

    InformeCorrida real;
    e.parametros.simular = false;
    e.parametros.informe = &real;
    e.dialogos.olvidar();
    ASSERT_TRUE(e.recibir().iniciado);
    for (const auto& llamada : e.dialogos.llamadas())
        EXPECT_EQ(llamada.texto.find("ya se recibi"), std::string::npos) << llamada.texto;
    EXPECT_EQ(Informe(simulado), Informe(real));
    EXPECT_FALSE(real.empty());
    EXPECT_NE(Diferencias(antes.bases.at(e.destino()), Volcar(e.destino())), "");
}

// `envio --desatendido --simular` and `recepcion --desatendido --simular`, started as a
// scheduler starts them: the report on standard output, the run's end on standard error, the
// exit status of a run, and nothing written.
TEST(Simulacion, DesatendidaDejaLaTablaEnLaSalidaEstandarYNoEscribeNada) {
    EscenarioEnvio e;
    EjecutarSql(e.instalacion.ubicacion(Acceso::Servidor, "datos/general.fdb"),
                {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('001', 'Origen')",
                 "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('002', 'Destino')",
                 "INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('PRUEBA', 'Prueba')"});
    auto sql = Factura(7, "FV", "000123", 2);
    sql.push_back(Auditoria(1, 31, 7, "I", "FV000123"));
    EjecutarSql(e.origen(), sql);
    const std::map<std::string, std::string> entorno{{"XDG_CONFIG_DIRS", e.instalacion.ruta("xdg")},
                                                     {"ISC_USER", "PRUEBA"},
                                                     {"ISC_PASSWORD", kClave}};
    const std::string servidor = e.instalacion.servidor(Acceso::Servidor);
    auto correr = [&](const std::string& programa, std::vector<std::string> argumentos,
                      const std::string& origen) {
        for (const auto& a : {servidor, origen, servidor, std::string("002")})
            argumentos.push_back(a);
        auto proceso =
            std::make_unique<Proceso>(programa, argumentos, entorno, e.instalacion.raiz());
        proceso->esperar();
        return proceso;
    };
    const std::vector<std::string> bases = {e.origen(), e.destino()};
    const Huella antes = Huella::Tomar(e.instalacion, bases, "datos/002");
    // The totals' row of the table: the counts by outcome, created first.
    auto totales = [](const std::string& salida) {
        const size_t inicio = salida.find("\nTotal ");
        if (inicio == std::string::npos) return std::string();
        std::string fila = salida.substr(inicio + 1, salida.find('\n', inicio + 1) - inicio - 1);
        std::string compacta;
        for (char c : fila)
            if (c != ' ' || (!compacta.empty() && compacta.back() != ' ')) compacta += c;
        return compacta;
    };

    auto envio =
        correr(VELMORA_ENVIO_PROGRAMA, {"--desatendido", "--simular", "--en-linea"}, "001");
    EXPECT_EQ(envio->esperar(), 0) << envio->errores();
    EXPECT_NE(envio->salida().find("Creados  Reemplazados  Omitidos  Anulados  Borrados  "
                                   "Sin cambio  Fallidos\n"),
              std::string::npos)
        << envio->salida();
    EXPECT_NE(envio->salida().find("FV000123 I: creado\n"), std::string::npos) << envio->salida();
    EXPECT_EQ(totales(envio->salida()), "Total 1 0 0 0 0 0 0") << envio->salida();
    EXPECT_NE(envio->errores().find("(desatendido, en línea, simulación)"), std::string::npos)
        << envio->errores();
    EXPECT_NE(envio->errores().find("no se guardó nada en el destino"), std::string::npos)
        << envio->errores();
    EsperarIgual(antes, Huella::Tomar(e.instalacion, bases, "datos/002"));

    // The receiver's, over the file that a real offline send prepared for 002.
    auto preparado = correr(VELMORA_ENVIO_PROGRAMA, {"--desatendido"}, "001");
    ASSERT_EQ(preparado->esperar(), 0) << preparado->errores();
    const std::vector<std::string> recibidas = {e.archivoEnvio(), e.destino()};
    const Huella listo = Huella::Tomar(e.instalacion, recibidas, "datos/002");
    auto recepcion =
        correr(VELMORA_RECEPCION_PROGRAMA, {"--desatendido", "--simular", "--reemplazar"}, "002");
    EXPECT_EQ(recepcion->esperar(), 0) << recepcion->errores();
    EXPECT_NE(recepcion->salida().find("FV000123 I: creado\n"), std::string::npos)
        << recepcion->salida();
    EsperarIgual(listo, Huella::Tomar(e.instalacion, recibidas, "datos/002"));
}

// An offline dry run killed outright leaves its scratch copy behind; the next offline run of
// that destination company, dry or real, removes it. The copies of a process still alive and
// those of another workstation, whose processes cannot be seen from here, stay.
struct CasoMatada {
    const char* nombre;
    std::vector<std::string> siguiente;  // the next run's options
};

void PrintTo(const CasoMatada& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class SimulacionMatada : public ::testing::TestWithParam<CasoMatada> {};

TEST_P(SimulacionMatada, LaSiguienteCorridaQuitaSuCopiaYDejaLasDeOtros) {
    using namespace std::chrono_literals;
    EscenarioEnvio e;
    EjecutarSql(e.instalacion.ubicacion(Acceso::Servidor, "datos/general.fdb"),
                {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('001', 'Origen')",
                 "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('002', 'Destino')",
                 "INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('PRUEBA', 'Prueba')"});
    // Enough entries that the dry run is still going when it is killed, in its second one.
    std::vector<std::string> sql;
    for (int i = 1; i <= 300; ++i) {
        char numero[7];
        std::snprintf(numero, sizeof numero, "%06d", i);
        for (auto& s : Factura(i, "FV", numero, 2)) sql.push_back(s);
        sql.push_back(Auditoria(i, 31, i, "I", std::string("FV") + numero));
    }
    EjecutarSql(e.origen(), sql);
    const std::string servidor = e.instalacion.servidor(Acceso::Servidor);
    auto iniciar = [&](std::vector<std::string> argumentos,
                       std::map<std::string, std::string> entorno) {
        for (const auto& a : {servidor, std::string("001"), servidor, std::string("002")})
            argumentos.push_back(a);
        entorno.insert({{"XDG_CONFIG_DIRS", e.instalacion.ruta("xdg")},
                        {"ISC_USER", "PRUEBA"},
                        {"ISC_PASSWORD", kClave}});
        return std::make_unique<Proceso>(VELMORA_ENVIO_PROGRAMA, argumentos, entorno,
                                         e.instalacion.raiz());
    };
    const std::string carpeta = e.instalacion.ruta("datos/002");
    auto copias = [&] {
        std::set<std::string> nombres;
        for (const auto& f : std::filesystem::directory_iterator(carpeta))
            if (f.path().filename().string().rfind("envio-simulacion-", 0) == 0)
                nombres.insert(f.path().filename().string());
        return nombres;
    };

    auto matada = iniciar({"--desatendido", "--simular"}, {{"VELMORA_PRUEBAS_PAUSA", "entrada:2"}});
    ASSERT_TRUE(EsperarLinea(
        *matada, e.instalacion.ruta("stderr.txt"), 0,
        [](const std::string& l) { return l.rfind("pausa: ", 0) == 0; }, 60s))
        << matada->errores();
    const std::set<std::string> dejada = copias();
    matada->matar();
    ASSERT_EQ(dejada.size(), 1u);
    ASSERT_EQ(copias(), dejada);
    // The killed process's id, on another workstation, where it may be alive; and a live
    // process of this one: this test's.
    const std::string prefijo = "envio-simulacion-" + EsteEquipo() + "-";
    const std::string pid = dejada.begin()->substr(prefijo.size());
    const std::string ajena = "envio-simulacion-otro-equipo-" + pid;
    const std::string viva = prefijo + std::to_string(::getpid()) + ".fdb";
    for (const std::string& nombre : {ajena, viva}) std::ofstream(carpeta + "/" + nombre) << "x";

    auto siguiente = iniciar(GetParam().siguiente, {});
    EXPECT_EQ(siguiente->esperar(), 0) << siguiente->errores();

    EXPECT_EQ(copias(), (std::set<std::string>{ajena, viva}));
}

INSTANTIATE_TEST_SUITE_P(FueraDeLinea, SimulacionMatada,
                         ::testing::Values(CasoMatada{"OtraSimulacion",
                                                      {"--desatendido", "--simular"}},
                                           CasoMatada{"UnEnvio", {"--desatendido"}}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace velmora
