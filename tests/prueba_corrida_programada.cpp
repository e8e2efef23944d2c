// Both programs started as a scheduler starts them: the real executables as processes of
// their own, nothing in their environment but PATH, HOME and what the case adds, no terminal,
// no display, a scratch folder as HOME and working folder. What they print, their exit
// status, and what they leave in the databases and on disk.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "foundation/clave.h"
#include "foundation/historial.h"
#include "foundation/reclamo.h"
#include "tests/soporte/concluido.h"
#include "tests/soporte/dialogos_grabados.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/proceso.h"
#include "tests/soporte/relevo.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using prueba::Acceso;
using prueba::Auditoria;
using prueba::ConcluidoEnConsola;
using prueba::Corrida;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Factura;
using prueba::LeerArchivo;
using prueba::Proceso;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;
using Entorno = std::map<std::string, std::string>;

const std::string kCredenciales =
    "envio: origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario de ISC_USER, "
    "clave de ISC_PASSWORD\n";
const std::string kRechazoFx =
    "Operation violates CHECK constraint CHK_SIN_FX on view or table FACTURAS\n"
    "-At trigger 'CHECK_1'\n";

struct Salida {
    int estado = -1;
    std::string errores, salida;
};

// The last line of a console.
std::string UltimaLinea(const std::string& texto) {
    if (texto.empty() || texto.back() != '\n') return {};
    const size_t inicio = texto.rfind('\n', texto.size() - 2);
    return texto.substr(inicio == std::string::npos ? 0 : inicio + 1,
                        texto.size() - 1 - (inicio == std::string::npos ? 0 : inicio + 1));
}

// A TCP port of this machine on which nothing listens.
int BuscarPuertoLibre() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion);
    socklen_t largo = sizeof direccion;
    getsockname(s, reinterpret_cast<sockaddr*>(&direccion), &largo);
    close(s);
    return ntohs(direccion.sin_port);
}

int PuertoLibre() {
    static const int puerto = BuscarPuertoLibre();
    return puerto;
}

// A server that takes connections and never answers: a sign-in against it waits.
class ServidorMudo {
  public:
    ServidorMudo() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in direccion{};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion);
        listen(socket_, 8);
        socklen_t largo = sizeof direccion;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&direccion), &largo);
        puerto_ = ntohs(direccion.sin_port);
    }
    ~ServidorMudo() { close(socket_); }
    int puerto() const { return puerto_; }
    // Waits until a connection stands in its queue, never taken: a client is then waiting in
    // its sign-in. False when none comes within `limite`.
    bool esperarConexion(std::chrono::milliseconds limite) const {
        pollfd p{socket_, POLLIN, 0};
        return poll(&p, 1, int(limite.count())) == 1;
    }
    // Takes the queued connections and closes them, so that the next wait sees only new ones.
    void descartar() const {
        pollfd p{socket_, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) close(accept(socket_, nullptr, nullptr));
    }

  private:
    int socket_ = -1, puerto_ = 0;
};

// Companies 001 and 002 and the user in the general database; the runs are started with
// --instalacion unless a case says otherwise.
class Programada : public ::testing::Test {
  public:
    explicit Programada(Acceso acceso = Acceso::Servidor) : e(acceso) {
        EjecutarSql(e.instalacion.ubicacion(acceso, "datos/general.fdb"),
                    {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('001', 'Origen')",
                     "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('002', 'Destino')",
                     "INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('PRUEBA', 'Prueba')"});
        std::string plantilla = (fs::temp_directory_path() / "velmora-hogar-XXXXXX").string();
        if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        hogar = plantilla;
        raizAntes = EnLaRaiz();
    }
    ~Programada() override {
        std::error_code ignorado;
        fs::remove_all(hogar, ignorado);
    }

    std::string servidor() const { return e.instalacion.servidor(e.acceso); }

    // What a scheduler gives: PATH, and HOME where a person's session would have it.
    Entorno entorno(const Entorno& mas = {}) const {
        Entorno r{{"PATH", "/usr/bin:/bin"},
                  {"HOME", hogar},
                  {"ISC_USER", "PRUEBA"},
                  {"ISC_PASSWORD", prueba::kClave}};
        for (const auto& [k, v] : mas) r[k] = v;
        return r;
    }

    std::vector<std::string> argumentos(std::vector<std::string> opciones,
                                        const std::string& origen = "001",
                                        const std::string& destino = "002") const {
        opciones.insert(opciones.begin(), "--desatendido");
        for (const auto& a : {servidor(), origen, servidor(), destino}) opciones.push_back(a);
        return opciones;
    }

    std::unique_ptr<Proceso> iniciar(const std::vector<std::string>& argumentos,
                                     const Entorno& entorno,
                                     const std::string& programa = VELMORA_ENVIO_PROGRAMA) {
        return std::make_unique<Proceso>(programa, argumentos, entorno, salidas(), hogar);
    }

    Salida ejecutar(const std::vector<std::string>& argumentos, const Entorno& entorno,
                    const std::string& programa = VELMORA_ENVIO_PROGRAMA) {
        auto p = iniciar(argumentos, entorno, programa);
        Salida s;
        s.estado = p->esperar();
        s.errores = prueba::SinEncabezado(p->errores());
        s.salida = p->salida();
        return s;
    }

    // The process's own files lie beside the scratch folder, not in it.
    std::string salidas() const {
        const std::string carpeta = e.instalacion.ruta("salidas");
        fs::create_directories(carpeta);
        return carpeta;
    }

    // Nothing was written outside the installation folder: the scratch folder (HOME and
    // working folder) is empty, and the root folder holds no log.
    void nadaFueraDeLaInstalacion() const {
        EXPECT_TRUE(fs::is_empty(hogar)) << fs::directory_iterator(hogar)->path();
        EXPECT_EQ(EnLaRaiz(), raizAntes);
    }

    std::string marcas() const {
        std::string r;
        for (const auto& f :
             Textos(e.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"))
            r += f[0];
        return r;
    }

    void facturas(int cantidad, int detalles) {
        std::vector<std::string> sql;
        for (int i = 1; i <= cantidad; ++i) {
            char numero[7];
            std::snprintf(numero, sizeof numero, "%06d", i);
            for (auto& s : Factura(i, "FV", numero, detalles)) sql.push_back(s);
            sql.push_back(Auditoria(i, 31, i, "I", std::string("FV") + numero));
        }
        EjecutarSql(e.origen(), sql);
    }

    EscenarioEnvio e;
    std::string hogar;

  private:
    static std::string EnLaRaiz() {
        std::string r;
        for (const char* f : {"/ENVIO.TXT", "/ERRORES.TXT"})
            r += std::to_string(fs::exists(f) ? fs::file_size(f) : 0) + ",";
        return r;
    }
    std::string raizAntes;
};

// ---------------------------------------------------------------- faults mended

struct CasoDetenido {
    const char* nombre;
    std::function<std::vector<std::string>(const Programada&)> argumentos;
    std::function<Entorno(const Programada&)> entorno;  // added to the scheduler's
    std::function<std::string(const Programada&)> errores;
    const char* programa = VELMORA_ENVIO_PROGRAMA;
};

Entorno Nada(const Programada&) {
    return {};
}

void PrintTo(const CasoDetenido& c, std::ostream* salida) {
    *salida << c.nombre;
}

class SeDetieneAntesDeEscribir : public Programada,
                                 public ::testing::WithParamInterface<CasoDetenido> {};

// Each case stops with status 2 and its one message before anything is written: no trail, no
// mark, no transfer file, nothing outside the installation.
TEST_P(SeDetieneAntesDeEscribir, ConEstado2YUnMensaje) {
    const CasoDetenido& c = GetParam();
    facturas(1, 1);

    Salida s = ejecutar(c.argumentos(*this), entorno(c.entorno(*this)), c.programa);

    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.errores, c.errores(*this));
    EXPECT_EQ(s.salida, "");
    EXPECT_EQ(marcas(), "N");
    EXPECT_FALSE(fs::exists(e.instalacion.ruta("ENVIO.TXT")));
    EXPECT_FALSE(fs::exists(e.instalacion.ruta("datos/002/envio.fdb")));
    nadaFueraDeLaInstalacion();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SeDetieneAntesDeEscribir,
    ::testing::Values(
        // A scheduler passes no XDG_CONFIG_DIRS: the file under /etc/xdg is the one read.
        CasoDetenido{"SinInstalacionNiConfiguracion",
                     [](const auto& t) { return t.argumentos({"--en-linea"}); }, Nada,
                     [](const auto&) {
                         return std::string(
                             "envio: no se conoce la carpeta de instalación: indíquela con "
                             "--instalacion CARPETA o con la clave Directorio de "
                             "/etc/xdg/Zorvik/Velmora2009.conf\n");
                     }},
        CasoDetenido{"ConfiguracionSinDirectorio", [](const auto& t) { return t.argumentos({}); },
                     [](const auto& t) {
                         const std::string xdg = t.e.instalacion.ruta("otra-xdg");
                         fs::create_directories(xdg + "/Zorvik");
                         std::ofstream(xdg + "/Zorvik/Velmora2009.conf") << "[General]\n";
                         return Entorno{{"XDG_CONFIG_DIRS", xdg}};
                     },
                     [](const auto& t) {
                         return "recepcion: no se conoce la carpeta de instalación: indíquela "
                                "con --instalacion CARPETA o con la clave Directorio de " +
                                t.e.instalacion.ruta("otra-xdg") + "/Zorvik/Velmora2009.conf\n";
                     },
                     VELMORA_RECEPCION_PROGRAMA},
        CasoDetenido{"ConfiguracionConUnaCarpetaQueNoExiste",
                     [](const auto& t) { return t.argumentos({"--en-linea"}); },
                     [](const auto& t) {
                         const std::string xdg = t.e.instalacion.ruta("otra-xdg");
                         fs::create_directories(xdg + "/Zorvik");
                         std::ofstream(xdg + "/Zorvik/Velmora2009.conf")
                             << "[General]\nDirectorio=/no/existe/velmora\n";
                         return Entorno{{"XDG_CONFIG_DIRS", xdg}};
                     },
                     [](const auto& t) {
                         return "envio: la carpeta de instalación de " +
                                t.e.instalacion.ruta("otra-xdg") +
                                "/Zorvik/Velmora2009.conf no existe: /no/existe/velmora\n"
                                "Vea las opciones con: envio --desatendido --help\n";
                     }},
        CasoDetenido{"CompaniaOrigenQueNoExiste",
                     [](const auto& t) {
                         return t.argumentos({"--instalacion", t.e.instalacion.raiz()}, "009");
                     },
                     Nada,
                     [](const auto& t) {
                         return kCredenciales +
                                "envio: la compañía 009 no existe en la instalación "
                                "de origen (" +
                                t.servidor() + ").\n";
                     }},
        CasoDetenido{"SinPantallaYSinDesatendido",
                     [](const auto& t) {
                         auto a = t.argumentos({});
                         a.erase(a.begin());
                         return a;
                     },
                     Nada,
                     [](const auto&) {
                         return std::string(
                             "envio: no hay pantalla (DISPLAY y WAYLAND_DISPLAY vacías); "
                             "--desatendido corre sin ella: envio --desatendido --help\n");
                     }},
        // Told to use X, with no X display to use.
        CasoDetenido{
            "PlataformaXSinPantalla",
            [](const auto& t) {
                auto a = t.argumentos({});
                a.erase(a.begin());
                return a;
            },
            [](const auto&) {
                return Entorno{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}};
            },
            [](const auto&) {
                return std::string(
                    "recepcion: no hay pantalla (DISPLAY y WAYLAND_DISPLAY vacías); "
                    "--desatendido corre sin ella: recepcion --desatendido --help\n");
            },
            VELMORA_RECEPCION_PROGRAMA},
        CasoDetenido{
            "ServidorQueNoEscuchaEnSuPuerto",
            [](const auto& t) {
                const std::string s =
                    "localhost/" + std::to_string(PuertoLibre()) + ":" + t.e.instalacion.raiz();
                return std::vector<std::string>{
                    "--desatendido", "--instalacion", t.e.instalacion.raiz(), s, "001", s, "002"};
            },
            Nada,
            [](const auto& t) {
                const std::string p = std::to_string(PuertoLibre());
                return kCredenciales + "envio: no se pudo conectar con el origen (localhost/" + p +
                       ":" + t.e.instalacion.raiz() +
                       "/datos/general.fdb)\nEl equipo servidor localhost no acepta "
                       "conexiones en el puerto " +
                       p +
                       ": el servidor de bases de datos no está en marcha o escucha en "
                       "otro puerto.\n";
            }},
        // Online from a company to itself, the destination's server entry written with a
        // final and a doubled slash: nothing would go anywhere.
        CasoDetenido{"DeUnaCompaniaASiMismaEnLinea",
                     [](const auto& t) {
                         std::string otra = t.servidor() + "/";
                         otra.insert(otra.rfind('/'), "/");
                         return std::vector<std::string>{"--desatendido",
                                                         "--instalacion",
                                                         t.e.instalacion.raiz(),
                                                         "--en-linea",
                                                         t.servidor(),
                                                         "001",
                                                         otra,
                                                         "001"};
                     },
                     Nada,
                     [](const auto&) {
                         return kCredenciales +
                                "La compañía origen y la compañía destino son la misma base de "
                                "datos: no se envía nada.\n";
                     }},
        CasoDetenido{"RangoInvertido",
                     [](const auto& t) {
                         return t.argumentos({"--instalacion", t.e.instalacion.raiz(), "--desde",
                                              "2026-03-31", "--hasta", "2026-03-01"});
                     },
                     Nada,
                     // Said with the options' names, not the window's labels.
                     [](const auto&) {
                         return std::string(
                             "envio: --hasta 2026-03-01 es anterior a --desde 2026-03-31\n"
                             "Vea las opciones con: envio --desatendido --help\n");
                     }},
        // A settings file copied from a Windows installation: the folder as written, which
        // cannot exist here.
        CasoDetenido{"ConfiguracionConUnaRutaDeWindows",
                     [](const auto& t) { return t.argumentos({"--en-linea"}); },
                     [](const auto& t) {
                         const std::string xdg = t.e.instalacion.ruta("otra-xdg");
                         fs::create_directories(xdg + "/Zorvik");
                         std::ofstream(xdg + "/Zorvik/Velmora2009.conf")
                             << "[General]\r\nDirectorio=C:\\Velmora\r\n";
                         return Entorno{{"XDG_CONFIG_DIRS", xdg}};
                     },
                     [](const auto& t) {
                         return "envio: la carpeta de instalación de " +
                                t.e.instalacion.ruta("otra-xdg") +
                                "/Zorvik/Velmora2009.conf no existe: C:\\Velmora\n"
                                "Vea las opciones con: envio --desatendido --help\n";
                     }}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- the installation folder

// Without any settings, --instalacion names where the trail and the error log go; the
// refused entry's message stands once, whole, with the answer to its question, and the
// summary ends the output.
TEST_F(Programada, ConInstalacionLosRegistrosQuedanEnSuCarpetaYNoEnOtra) {
    EjecutarSql(e.origen(), prueba::FacturaRechazadaYBuena());
    EjecutarSql(e.destino(), {prueba::kRechazarFx});

    Salida s = ejecutar(argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea",
                                    "--al-fallar", "continuar"}),
                        entorno());

    EXPECT_EQ(s.estado, 1);
    EXPECT_EQ(s.errores, kCredenciales + kRechazoFx +
                             "Error transmitiendo FACTURAS DE VENTA FX000001. Continuar? Sí "
                             "(--al-fallar continuar)\n" +
                             ConcluidoEnConsola(Corrida::Envio,
                                                {.visitadas = 2, .copiadas = 1, .fallidas = 1},
                                                prueba::ErroresMostrado(e.instalacion)));
    EXPECT_EQ(marcas(), "NS");
    EXPECT_EQ(Textos(e.destino(), "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS"),
              (Filas{{"FV", "000002"}}));
    EXPECT_EQ(prueba::SinFechas(e.traza()), "F,H,1,31,FX000001\r\nF,H,2,31,FV000002\r\n");
    EXPECT_EQ(prueba::SinFechas(e.errores()),
              "F,H,PRUEBA,Error transmitiendo FACTURAS DE VENTA FX000001\r\n");
    nadaFueraDeLaInstalacion();
}

// The README's crontab line, as written but for the folders of this test: run by a shell
// from an empty environment, as cron runs it.
TEST_F(Programada, LaLineaDeCrontabDelReadmeFuncionaComoEstaEscrita) {
    facturas(3, 2);
    const std::string readme = LeerArchivo(std::string(VELMORA_FUENTES_DIR) + "/README.md");
    std::smatch linea;
    ASSERT_TRUE(std::regex_search(readme, linea, std::regex("\n30 2 \\* \\* \\* ([^\n]+)\n")))
        << "no crontab line in the README";
    std::string orden = linea[1];
    // The README's folders, for this test's.
    const std::string credenciales = hogar + "/../" + fs::path(hogar).filename().string() + ".env";
    // The README's file of KEY=value lines, which the line exports itself.
    std::ofstream(credenciales) << "ISC_USER=PRUEBA\nISC_PASSWORD=" << prueba::kClave << "\n";
    for (const auto& [de, a] : std::vector<std::pair<std::string, std::string>>{
             {"/etc/velmora/envio.env", credenciales},
             {"/usr/bin/envio", VELMORA_ENVIO_PROGRAMA},
             {"/srv/velmora", e.instalacion.raiz()},
             // The README names the machine's server; the tests have their own.
             {"localhost:", prueba::ServidorPruebas() + ":"}}) {
        ASSERT_NE(orden.find(de), std::string::npos) << orden;
        for (size_t i; (i = orden.find(de)) != std::string::npos;) orden.replace(i, de.size(), a);
    }

    auto proceso = std::make_unique<Proceso>("/bin/sh", std::vector<std::string>{"-c", orden},
                                             Entorno{{"PATH", "/usr/bin:/bin"}}, salidas(), hogar);
    const int estado = proceso->esperar();
    fs::remove(credenciales);

    EXPECT_EQ(estado, 0) << proceso->errores();
    EXPECT_EQ(proceso->errores(), "");
    EXPECT_EQ(prueba::SinEncabezado(LeerArchivo(e.instalacion.ruta("programado.log"))),
              kCredenciales +
                  ConcluidoEnConsola(Corrida::Envio, {.visitadas = 3, .copiadas = 3}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"6"}}));
    EXPECT_EQ(marcas(), "SSS");
    nadaFueraDeLaInstalacion();
}

// The settings of a systemd unit as the README writes it: each "Key=value" line, the last of
// a key standing.
std::map<std::string, std::string> Unidad(const std::string& readme, const std::string& archivo) {
    std::smatch bloque;
    const std::regex patron("```ini\n# " + archivo + "\n([^`]*)```");
    if (!std::regex_search(readme, bloque, patron)) return {};
    std::map<std::string, std::string> claves;
    std::istringstream lineas(bloque[1].str());
    for (std::string linea; std::getline(lineas, linea);) {
        const size_t igual = linea.find('=');
        if (igual != std::string::npos && linea[0] != '#' && linea[0] != '[')
            claves[linea.substr(0, igual)] = linea.substr(igual + 1);
    }
    return claves;
}

// The README's service, started as systemd starts it: its ExecStart split into words (no
// shell), nothing in the environment but systemd's PATH and the EnvironmentFile's lines (the
// README's own, with the test server's user), its output where the unit appends it. The
// timer runs that service every night.
TEST_F(Programada, LasUnidadesDeSystemdDelReadmeFuncionanComoEstanEscritas) {
    facturas(3, 2);
    const std::string readme = LeerArchivo(std::string(VELMORA_FUENTES_DIR) + "/README.md");
    auto servicio = Unidad(readme, "/etc/systemd/system/velmora-envio.service");
    const auto temporizador = Unidad(readme, "/etc/systemd/system/velmora-envio.timer");
    ASSERT_FALSE(servicio.empty()) << "no service unit in the README";
    ASSERT_FALSE(temporizador.empty()) << "no timer unit in the README";
    EXPECT_EQ(temporizador.at("Unit"), "velmora-envio.service");
    EXPECT_EQ(temporizador.at("OnCalendar"), "*-*-* 02:30:00");
    EXPECT_EQ(temporizador.at("WantedBy"), "timers.target");
    EXPECT_EQ(servicio.at("Type"), "oneshot");
    EXPECT_EQ(servicio.at("EnvironmentFile"), "/etc/velmora/envio.env");
    const std::string log = "append:/srv/velmora/programado.log";
    EXPECT_EQ(servicio.at("StandardOutput"), log);
    EXPECT_EQ(servicio.at("StandardError"), log);

    // The credentials file as the README shows it, its user and password the test server's.
    std::smatch archivo;
    ASSERT_TRUE(std::regex_search(readme, archivo,
                                  std::regex("```sh\n# /etc/velmora/envio.env\n([^`]*)```")));
    Entorno entorno{{"PATH", "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"}};
    std::istringstream lineas(archivo[1].str());
    for (std::string linea; std::getline(lineas, linea);) {
        const size_t igual = linea.find('=');
        ASSERT_NE(igual, std::string::npos) << linea;
        entorno[linea.substr(0, igual)] = linea.substr(igual + 1);
    }
    ASSERT_EQ(entorno.count("ISC_USER") + entorno.count("ISC_PASSWORD"), 2u);
    entorno["ISC_USER"] = "PRUEBA";
    entorno["ISC_PASSWORD"] = prueba::kClave;

    std::string orden = servicio.at("ExecStart");
    for (const auto& [de, a] : std::vector<std::pair<std::string, std::string>>{
             {"/usr/bin/envio", VELMORA_ENVIO_PROGRAMA},
             {"/srv/velmora", e.instalacion.raiz()},
             {"localhost:", prueba::ServidorPruebas() + ":"}}) {
        ASSERT_NE(orden.find(de), std::string::npos) << orden;
        for (size_t i; (i = orden.find(de)) != std::string::npos;) orden.replace(i, de.size(), a);
    }
    std::vector<std::string> palabras;
    std::istringstream partes(orden);
    for (std::string palabra; partes >> palabra;) palabras.push_back(palabra);
    const std::string programa = palabras.front();
    palabras.erase(palabras.begin());

    auto proceso = std::make_unique<Proceso>(programa, palabras, entorno, salidas(), "/");
    const int estado = proceso->esperar();

    EXPECT_EQ(estado, 0) << proceso->errores();
    EXPECT_EQ(proceso->salida(), "");
    EXPECT_EQ(prueba::SinEncabezado(proceso->errores()),
              kCredenciales +
                  ConcluidoEnConsola(Corrida::Envio, {.visitadas = 3, .copiadas = 3}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"), (Filas{{"6"}}));
    EXPECT_EQ(marcas(), "SSS");
    nadaFueraDeLaInstalacion();
}

// The README's grants, run as written (its user OTRO, a user of the test server with no
// right of its own) on every database of an installation whose tables were open to everybody
// and are no longer: before them OTRO's send cannot even sign in, after them it sends.
TEST_F(Programada, LosPermisosDelReadmeBastanParaUnEnvio) {
    facturas(2, 1);
    const std::string readme = LeerArchivo(std::string(VELMORA_FUENTES_DIR) + "/README.md");
    std::smatch bloque;
    ASSERT_TRUE(std::regex_search(readme, bloque,
                                  std::regex("SET TERM \\^ ;\n(EXECUTE BLOCK AS\n[^^]*END)\\^")))
        << "no grants in the README";
    std::string permisos = bloque[1];
    ASSERT_NE(permisos.find("TO USER ENVIOS"), std::string::npos);
    for (size_t i; (i = permisos.find("ENVIOS")) != std::string::npos;) permisos.replace(i, 6, "OTRO");

    std::vector<std::string> bases;
    for (const char* base : {"datos/general.fdb", "sop/velmora.fdb", "sop/envio.fdb",
                             "datos/001/velmora.fdb", "datos/002/velmora.fdb"})
        bases.push_back(e.instalacion.ubicacion(e.acceso, base));
    for (const std::string& base : bases)
        EjecutarSql(base, {"EXECUTE BLOCK AS DECLARE n VARCHAR(63); BEGIN FOR SELECT "
                           "TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                           "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :n DO EXECUTE STATEMENT "
                           "'REVOKE ALL ON \"' || n || '\" FROM PUBLIC'; END"});
    const Entorno otro = entorno({{"ISC_USER", "OTRO"}, {"ISC_PASSWORD", "otra2"}});
    const auto a = argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea"});

    const Salida sin = ejecutar(a, otro);
    EXPECT_EQ(sin.estado, 2) << sin.errores;
    EXPECT_EQ(marcas(), "NN");

    for (const std::string& base : bases) EjecutarSql(base, {permisos});
    const Salida con = ejecutar(a, otro);

    EXPECT_EQ(con.estado, 0) << con.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"2"}}));
    EXPECT_EQ(marcas(), "SS");
}

// ---------------------------------------------------------------- logs that cannot be written

struct CasoBitacora {
    const char* nombre;
    const char* bitacora;  // the log that a folder stands in for
    bool recepcion;        // received from the transfer file that an offline send prepared
    bool rechazos;         // the destination refuses the FX invoices
    prueba::Cuentas cuentas;
};

void PrintTo(const CasoBitacora& c, std::ostream* salida) {
    *salida << c.nombre;
}

class BitacoraQueNoSePuedeEscribir : public Programada,
                                     public ::testing::WithParamInterface<CasoBitacora> {};

// A folder where a log should be takes no line, whoever runs the program. The run goes on
// without the log's lines; the first of them is said once, before anything else the run says
// after it; the run ends with status 1, even when every entry arrived.
TEST_P(BitacoraQueNoSePuedeEscribir, SeDiceUnaVezYLaCorridaTerminaConEstado1) {
    const CasoBitacora& c = GetParam();
    std::vector<std::string> sql;
    const char* codigos[] = {"FX000001", "FV000002", "FX000003"};
    for (int i = 1; i <= 3; ++i) {
        const std::string codigo = codigos[i - 1];
        for (auto& s : Factura(i, codigo.substr(0, 2), codigo.substr(2), 1)) sql.push_back(s);
        sql.push_back(
            Auditoria(i, 31, i, "I", codigo, "2026-03-02", "1" + std::to_string(i) + ":00:00"));
    }
    EjecutarSql(e.origen(), sql);
    if (c.rechazos) EjecutarSql(e.destino(), {prueba::kRechazarFx});
    if (c.recepcion) {
        ASSERT_EQ(ejecutar(argumentos({"--instalacion", e.instalacion.raiz()}), entorno()).estado,
                  0);
    }
    fs::create_directory(e.instalacion.ruta(c.bitacora));

    const Salida s = c.recepcion ? ejecutar(argumentos({"--instalacion", e.instalacion.raiz(),
                                                        "--al-fallar", "continuar"},
                                                       "002", "002"),
                                            entorno(), VELMORA_RECEPCION_PROGRAMA)
                                 : ejecutar(argumentos({"--instalacion", e.instalacion.raiz(),
                                                        "--en-linea", "--al-fallar", "continuar"}),
                                            entorno());

    EXPECT_EQ(s.estado, 1) << s.errores;
    const std::string aviso = "No se pudo escribir en la bitácora " +
                              e.instalacion.ruta(c.bitacora) +
                              ": el proceso continúa, pero la bitácora quedará incompleta.\n";
    const size_t dicho = s.errores.find(aviso);
    ASSERT_NE(dicho, std::string::npos) << s.errores;
    EXPECT_EQ(s.errores.find(aviso, dicho + 1), std::string::npos) << s.errores;
    EXPECT_TRUE(
        s.errores.ends_with(ConcluidoEnConsola(c.recepcion ? Corrida::Recepcion : Corrida::Envio,
                                               c.cuentas, prueba::ErroresMostrado(e.instalacion))))
        << s.errores;
    if (c.rechazos) {
        // Said with the first question, whose line ERRORES.TXT could not take.
        EXPECT_LT(dicho, s.errores.find("Continuar?")) << s.errores;
        EXPECT_GT(dicho, s.errores.find("CHK_SIN_FX")) << s.errores;
    } else {
        EXPECT_EQ(s.errores, kCredenciales + aviso + ConcluidoEnConsola(Corrida::Envio, c.cuentas));
    }
    EXPECT_TRUE(fs::is_empty(e.instalacion.ruta(c.bitacora)));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"),
              (Filas{{std::to_string(c.cuentas.copiadas)}}));
    nadaFueraDeLaInstalacion();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BitacoraQueNoSePuedeEscribir,
    ::testing::Values(
        CasoBitacora{"TrazaDelEnvio", "ENVIO.TXT", false, false, {.visitadas = 3, .copiadas = 3}},
        CasoBitacora{"ErroresDelEnvio",
                     "ERRORES.TXT",
                     false,
                     true,
                     {.visitadas = 3, .copiadas = 1, .fallidas = 2}},
        CasoBitacora{"ErroresDeLaRecepcion",
                     "ERRORES.TXT",
                     true,
                     true,
                     {.visitadas = 3, .copiadas = 1, .fallidas = 2}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------- progress on a terminal

// The program on a terminal of `columnas` columns: what the terminal received, and how the
// program ended.
std::pair<int, std::string> EnUnaTerminal(const std::vector<std::string>& argumentos,
                                          const Entorno& entorno, const std::string& carpeta,
                                          unsigned short columnas) {
    std::vector<std::string> textos{VELMORA_ENVIO_PROGRAMA};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (const auto& [k, v] : entorno) variables.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    winsize ventana{};
    ventana.ws_row = 24;
    ventana.ws_col = columnas;
    int maestro = -1;
    const pid_t pid = forkpty(&maestro, nullptr, nullptr, &ventana);
    if (pid < 0) return {-1, "forkpty failed"};
    if (pid == 0) {
        if (chdir(carpeta.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    std::string terminal;
    char bloque[4096];
    for (;;) {
        pollfd espera{maestro, POLLIN, 0};
        if (poll(&espera, 1, 30000) <= 0) break;
        const ssize_t leidos = read(maestro, bloque, sizeof bloque);
        if (leidos <= 0) break;  // EIO: the program closed the terminal
        terminal.append(bloque, size_t(leidos));
    }
    close(maestro);
    int estado = 0;
    waitpid(pid, &estado, 0);
    return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, terminal};
}

// On a terminal the progress line is redrawn in place and never reaches the last column, so
// it never wraps: a bar where there is room, the count cut where there is not.
TEST_F(Programada, ElProgresoCabeEnElAnchoDeLaTerminal) {
    facturas(30, 1);
    const struct {
        unsigned short columnas;
        std::string final;  // the last progress line drawn
    } casos[] = {
        {40, "envio: 30 de 30 entradas [#######] 100%"},
        {80, "envio: 30 de 30 entradas [########################################] 100%"},
        {20, "envio: 30 de 30 ent"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.columnas);
        EjecutarSql(e.origen(), {"UPDATE AUDITORIA SET AUDI_ENVIO = 'N'"});

        const auto [estado, terminal] =
            EnUnaTerminal(argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea"}),
                          entorno(), hogar, c.columnas);

        EXPECT_EQ(estado, 0) << terminal;
        // What the terminal shows, piece by piece between carriage returns and line feeds,
        // with the erase-to-end-of-line sequences taken out.
        const std::string limpio = std::regex_replace(terminal, std::regex("\033\\[K"), "");
        std::vector<std::string> progreso;
        size_t inicio = 0;
        for (size_t i = 0; i <= limpio.size(); ++i) {
            if (i < limpio.size() && limpio[i] != '\r' && limpio[i] != '\n') continue;
            const std::string tramo = limpio.substr(inicio, i - inicio);
            if (std::regex_search(tramo, std::regex("^envio: [0-9]+ de 30")))
                progreso.push_back(tramo);
            inicio = i + 1;
        }
        ASSERT_FALSE(progreso.empty()) << terminal;
        for (const std::string& tramo : progreso) EXPECT_LT(tramo.size(), c.columnas) << tramo;
        EXPECT_EQ(progreso.back(), c.final);
        // The count is gone before the closing message; the summary ends the output.
        EXPECT_TRUE(terminal.ends_with(
            "\r\033[K" + ConcluidoEnConsola(Corrida::Envio, {.visitadas = 30, .copiadas = 30},
                                            {}, "\r\n")))
            << terminal;
    }
    nadaFueraDeLaInstalacion();
}

// ---------------------------------------------------------------- signals

struct CasoSenal {
    const char* nombre;
    Acceso acceso;
    int senal;
};

void PrintTo(const CasoSenal& c, std::ostream* salida) {
    *salida << c.nombre;
}

class Senales : public Programada, public ::testing::WithParamInterface<CasoSenal> {
  public:
    Senales() : Programada(GetParam().acceso) {}
};

// A signal in the middle of a run ends it after the entry in progress, within two seconds
// (through the server the end of a run is a few round trips of release; the whole suite loads
// both cores), with 128 + the signal's number and the summary as the last line; the entries
// that arrived are whole and marked, and the next run sends the rest.
TEST_P(Senales, DetienenLaCorridaEntreEntradasConElResumen) {
    constexpr int kFacturas = 400;
    facturas(kFacturas, 3);
    const auto a = argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea"});
    // The run waits a second after its 20th entry: the signal falls between entries however
    // fast an embedded run is and however late this process, on a loaded machine, is to see
    // it there.
    auto envio = iniciar(a, entorno({{"VELMORA_PRUEBAS_PAUSA", "entrada:20"}}));
    ASSERT_TRUE(prueba::EsperarLinea(
        *envio, salidas() + "/stderr.txt", 0,
        [](const std::string& l) { return l.rfind("pausa: ", 0) == 0; }, 60s))
        << envio->errores();

    const auto enviada = std::chrono::steady_clock::now();
    envio->senalar(GetParam().senal);
    while (!envio->terminado() && std::chrono::steady_clock::now() - enviada < 2s)
        std::this_thread::sleep_for(5ms);
    const auto tardanza = std::chrono::steady_clock::now() - enviada;

    ASSERT_TRUE(envio->terminado()) << "still running two seconds after the signal";
    EXPECT_LT(tardanza, 2s);
    const std::string errores = envio->errores();
    EXPECT_EQ(envio->esperar(), 128 + GetParam().senal) << errores;
    EXPECT_EQ(errores.find("shutdown"), std::string::npos) << errores;
    std::smatch resumen;
    const std::string ultima = UltimaLinea(errores);
    ASSERT_TRUE(std::regex_match(
        ultima, resumen,
        std::regex("([0-9]+) entradas?: ([0-9]+) enviadas?, 0 fallidas, 0 no seleccionadas")))
        << errores;
    // The counts are the databases' and the trail's: sent, the entries marked in the origin;
    // visited, the trail's lines, one per entry begun.
    const int enviadas = std::stoi(
        Textos(e.origen(), "SELECT COUNT(*) FROM AUDITORIA WHERE AUDI_ENVIO = 'S'")[0][0]);
    const std::string traza = e.traza();
    const int visitadas = int(std::count(traza.begin(), traza.end(), '\n'));
    EXPECT_EQ(std::stoi(resumen[2]), enviadas) << errores;
    EXPECT_EQ(std::stoi(resumen[1]), visitadas) << errores;
    // Before it, the closing message says that the run was stopped.
    EXPECT_TRUE(errores.ends_with(ConcluidoEnConsola(
        Corrida::Envio, {.visitadas = visitadas, .copiadas = enviadas, .interrumpido = true})))
        << errores;
    // The 20th entry had begun: it is whole, or undone whole; it and the ones before were
    // visited, and at most the entry in progress went unsent.
    EXPECT_GE(enviadas, 19);
    EXPECT_LT(enviadas, kFacturas);
    EXPECT_GE(visitadas, 20);
    EXPECT_GE(visitadas, enviadas);
    EXPECT_LE(visitadas, enviadas + 1);
    // Whole entries only, each marked.
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"),
              (Filas{{std::to_string(enviadas)}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"),
              (Filas{{std::to_string(3 * enviadas)}}));
    EXPECT_EQ(Textos(e.origen(), "SELECT COUNT(*) FROM AUDITORIA WHERE AUDI_ENVIO = 'S'"),
              (Filas{{std::to_string(enviadas)}}));

    // The next run sends the rest, and only the rest.
    Salida siguiente = ejecutar(a, entorno());
    EXPECT_EQ(siguiente.estado, 0) << siguiente.errores;
    const int resto = kFacturas - enviadas;
    EXPECT_TRUE(siguiente.errores.ends_with(
        ConcluidoEnConsola(Corrida::Envio, {.visitadas = resto, .copiadas = resto})))
        << siguiente.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*), COUNT(DISTINCT FACT_NUMERO) FROM FACTURAS"),
              (Filas{{std::to_string(kFacturas), std::to_string(kFacturas)}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"),
              (Filas{{std::to_string(3 * kFacturas)}}));
    EXPECT_EQ(marcas(), std::string(kFacturas, 'S'));
    nadaFueraDeLaInstalacion();
}

INSTANTIATE_TEST_SUITE_P(Casos, Senales,
                         ::testing::Values(CasoSenal{"SigtermServidor", Acceso::Servidor, SIGTERM},
                                           CasoSenal{"SigintServidor", Acceso::Servidor, SIGINT},
                                           CasoSenal{"SigtermEmbebido", Acceso::Embebido, SIGTERM},
                                           CasoSenal{"SigintEmbebido", Acceso::Embebido, SIGINT}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A signal while the sign-in waits on a server that does not answer ends the program too.
TEST_F(Programada, UnaSenalDuranteElInicioDeSesionTerminaElPrograma) {
    ServidorMudo mudo;
    const std::string s = "localhost/" + std::to_string(mudo.puerto()) + ":" + e.instalacion.raiz();
    for (int senal : {SIGINT, SIGTERM}) {
        auto envio =
            iniciar({"--desatendido", "--instalacion", e.instalacion.raiz(), s, "001", s, "002"},
                    entorno());
        // The program waits in its sign-in: its connection stands in the mute server's queue.
        ASSERT_TRUE(mudo.esperarConexion(30s)) << envio->errores();
        ASSERT_FALSE(envio->terminado()) << envio->errores();

        const auto enviada = std::chrono::steady_clock::now();
        envio->senalar(senal);
        while (!envio->terminado() && std::chrono::steady_clock::now() - enviada < 1s)
            std::this_thread::sleep_for(5ms);

        ASSERT_TRUE(envio->terminado()) << "still running a second after the signal";
        EXPECT_EQ(envio->esperar(), 128 + senal);
        EXPECT_EQ(prueba::SinEncabezado(envio->errores()), kCredenciales + "envio: detenido por " +
                                        (senal == SIGINT ? "SIGINT" : "SIGTERM") +
                                        " antes de empezar\n");
        mudo.descartar();
    }
    EXPECT_FALSE(fs::exists(e.instalacion.ruta("ENVIO.TXT")));
    nadaFueraDeLaInstalacion();
}

// ---------------------------------------------------------------- one run per origin

DatosAcceso AccesoDePrueba(const std::string& servidor) {
    return DatosAcceso{prueba::kUsuario, EncriptarClave(prueba::kClave), servidor,
                       prueba::kUsuario, EncriptarClave(prueba::kClave), servidor};
}

// Another send from the same origin company (a window, another workstation) holds its
// claim: the scheduled send stops before it writes anything, and runs once the other ends.
TEST_F(Programada, UnEnvioEnCursoDesdeLaMismaCompaniaDetieneAlOtro) {
    facturas(2, 1);
    DialogosGrabados otro;
    auto reclamo = ReclamarEnvio(AccesoDePrueba(servidor()), "001", otro);
    ASSERT_TRUE(reclamo);
    const auto a = argumentos({"--instalacion", e.instalacion.raiz()});

    Salida s = ejecutar(a, entorno());

    EXPECT_EQ(s.estado, 2);
    // The holder is named: this test's own process, on this workstation.
    EXPECT_TRUE(std::regex_match(
        s.errores, std::regex(kCredenciales +
                              "Ya hay un envío en curso desde la compañía 001 \\(equipo [^,]+, "
                              "proceso " +
                              std::to_string(getpid()) + ", desde [0-9]{2}:[0-9]{2}\\)\\.\n")))
        << s.errores;
    EXPECT_FALSE(fs::exists(e.instalacion.ruta("ENVIO.TXT")));
    EXPECT_FALSE(fs::exists(e.instalacion.ruta("datos/002/envio.fdb")));
    EXPECT_EQ(marcas(), "NN");
    // The window's run meets the same claim.
    const ResultadoEnvio ventana = e.enviar();
    EXPECT_FALSE(ventana.iniciado);
    ASSERT_FALSE(e.dialogos.llamadas().empty());
    const std::string ocupado = e.dialogos.llamadas().back().texto;
    EXPECT_TRUE(ocupado.starts_with("Ya hay un env\xEDo en curso desde la compa\xF1\xED"
                                    "a 001 (equipo ") &&
                ocupado.ends_with(").") &&
                ocupado.find("proceso " + std::to_string(getpid())) != std::string::npos)
        << ocupado;
    // Both refused runs are in the history, with why.
    const std::vector<CorridaHistorial> corridas = LeerCorridas(e.instalacion.raiz());
    ASSERT_EQ(corridas.size(), 2u);
    EXPECT_EQ(corridas[0].modo, "ventana");
    EXPECT_EQ(corridas[0].estado, FinCorrida::Error);
    EXPECT_EQ(corridas[0].motivo, ocupado);
    EXPECT_EQ(corridas[1].modo, "desatendido");
    EXPECT_EQ(corridas[1].estado, FinCorrida::Error);
    EXPECT_EQ(corridas[1].estadoSalida, std::optional<int>(2));
    // A send from another company is not held back.
    EXPECT_EQ(ejecutar(argumentos({"--instalacion", e.instalacion.raiz()}, "002", "001"), entorno())
                  .estado,
              0);

    reclamo.reset();
    Salida despues = ejecutar(a, entorno());
    EXPECT_EQ(despues.estado, 0) << despues.errores;
    EXPECT_EQ(marcas(), "SS");
}

// The claim goes with the process: a send killed in the middle leaves nothing that holds
// back the next one.
TEST_F(Programada, UnEnvioMatadoNoRetieneLaCompania) {
    facturas(300, 2);
    ASSERT_TRUE(CrearHistorial(e.instalacion.raiz()));  // an installation that has run before
    const auto a = argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea"});
    auto envio = iniciar(a, entorno({{"VELMORA_PRUEBAS_PAUSA", "entrada:2"}}));
    ASSERT_TRUE(prueba::EsperarLinea(
        *envio, salidas() + "/stderr.txt", 0,
        [](const std::string& l) { return l.rfind("pausa: ", 0) == 0; }, 60s))
        << envio->errores();
    // The run is in the history from its start (written while it waits in its second entry);
    // killed, it stays there as it was left.
    const auto limite = std::chrono::steady_clock::now() + 500ms;
    while (LeerCorridas(e.instalacion.raiz()).empty() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(20ms);
    envio->matar();
    const std::vector<CorridaHistorial> matada = LeerCorridas(e.instalacion.raiz());
    ASSERT_EQ(matada.size(), 1u);
    EXPECT_EQ(matada[0].estado, FinCorrida::EnCurso);

    Salida s = ejecutar(a, entorno());

    EXPECT_EQ(s.estado, 0) << s.errores;
    EXPECT_EQ(marcas(), std::string(300, 'S'));
}

// Receptions claim their transfer file: a second reception of the same file stops, while a
// send from the company of the same code (another program, another row) does not hold it.
TEST_F(Programada, UnaRecepcionEnCursoDetieneALaOtraYNoAlEnvio) {
    facturas(1, 1);
    ASSERT_EQ(ejecutar(argumentos({"--instalacion", e.instalacion.raiz()}), entorno()).estado, 0);
    const auto recibir = argumentos({"--instalacion", e.instalacion.raiz()}, "002", "002");
    DialogosGrabados otro;

    {
        auto reclamo = ReclamarRecepcion(AccesoDePrueba(servidor()), "002", otro);
        ASSERT_TRUE(reclamo);
        Salida s = ejecutar(recibir, entorno(), VELMORA_RECEPCION_PROGRAMA);
        EXPECT_EQ(s.estado, 2);
        EXPECT_NE(s.errores.find("Ya hay una recepción en curso del archivo de envío de la "
                                 "compañía 002 (equipo "),
                  std::string::npos)
            << s.errores;
        EXPECT_TRUE(s.errores.ends_with(").\n")) << s.errores;
        EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"0"}}));
    }
    {
        auto reclamo = ReclamarEnvio(AccesoDePrueba(servidor()), "002", otro);
        ASSERT_TRUE(reclamo);
        Salida s = ejecutar(recibir, entorno(), VELMORA_RECEPCION_PROGRAMA);
        EXPECT_EQ(s.estado, 0) << s.errores;
        EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"), (Filas{{"1"}}));
    }
}

// ---------------------------------------------------------------- a link that goes silent

// The port of the tests' server (VELMORA_PRUEBAS_SERVIDOR is localhost/PORT).
int PuertoServidorPruebas() {
    const std::string s = prueba::ServidorPruebas();
    return std::stoi(s.substr(s.find('/') + 1));
}

// Waits for the end of a process at most `limite`; kills it otherwise. The time it took.
std::chrono::steady_clock::duration EsperarFin(Proceso& p, std::chrono::seconds limite) {
    const auto desde = std::chrono::steady_clock::now();
    while (!p.terminado() && std::chrono::steady_clock::now() - desde < limite)
        std::this_thread::sleep_for(20ms);
    const auto tardanza = std::chrono::steady_clock::now() - desde;
    if (!p.terminado()) p.matar();
    return tardanza;
}

struct CasoSilencio {
    const char* nombre;
    bool origen;  // the origin's link goes silent; otherwise the destination's
};

void PrintTo(const CasoSilencio& c, std::ostream* salida) {
    *salida << c.nombre;
}

// Run as the server's administrator, as the crontab line of an installation may be: only an
// administrator (or the database's owner) may end the connections a dead run left behind.
class Silencio : public Programada, public ::testing::WithParamInterface<CasoSilencio> {
  public:
    Silencio() {
        EjecutarSql(e.instalacion.ubicacion(e.acceso, "datos/general.fdb"),
                    {"INSERT INTO USUARIO (USUA_COD, USUA_NOMBRE) VALUES ('SYSDBA', 'Admin')"});
    }
    Entorno administrador() const {
        return entorno({{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", "masterkey"}});
    }
};

// One side's link goes silent in the middle of an online send (nothing forwarded, nothing
// closed): the run ends by itself within its bound (2 s of --espera-red and 1 s of
// --espera-bloqueo), names the side it lost, exits 2 with its summary, and leaves whole
// invoices only, each marked. The server still holds the dead run's connections (through the
// origin's link, its claim on the company); the next run starts without anyone cleaning up and
// converges: every invoice once and whole, every entry marked.
TEST_P(Silencio, UnEnlaceQueCallaTerminaLaCorridaYLaSiguienteConverge) {
    constexpr int kFacturas = 300;
    facturas(kFacturas, 5);
    prueba::Relevo relevo(PuertoServidorPruebas());
    const std::string porRelevo =
        "localhost/" + std::to_string(relevo.puerto()) + ":" + e.instalacion.raiz();
    const bool origen = GetParam().origen;
    auto envio =
        iniciar({"--desatendido", "--instalacion", e.instalacion.raiz(), "--en-linea",
                 "--espera-red", "2", "--espera-bloqueo", "1", origen ? porRelevo : servidor(),
                 "001", origen ? servidor() : porRelevo, "002"},
                administrador());
    ASSERT_TRUE(prueba::EsperarLinea(
        *envio, e.instalacion.ruta("ENVIO.TXT"), 0,
        [](const std::string& l) { return l.find(",100,31,") != l.npos; }, 60s))
        << envio->errores();
    relevo.silenciar();

    const auto tardanza = EsperarFin(*envio, 30s);

    EXPECT_LT(tardanza, 10s);
    const std::string errores = envio->errores();
    EXPECT_EQ(envio->esperar(), 2) << errores;
    const std::string perdida = std::string("Se perdió la conexión con el ") +
                                (origen ? "origen" : "destino") + " (" + porRelevo;
    EXPECT_NE(errores.find(perdida), std::string::npos) << errores;
    EXPECT_NE(errores.find("el servidor no respondió en 3 segundos."), std::string::npos)
        << errores;
    std::smatch resumen;
    const std::string ultima = UltimaLinea(errores);
    ASSERT_TRUE(std::regex_match(
        ultima, resumen,
        std::regex("([0-9]+) entradas?: ([0-9]+) enviadas?, ([01]) fallidas?, 0 no seleccionadas")))
        << errores;
    const int enviadas = std::stoi(resumen[2]);
    EXPECT_GE(enviadas, 36);  // the 100th entry was visited: a group of 64 before it at least
    EXPECT_LT(enviadas, kFacturas);
    // The entry it was on, if any, has its line.
    EXPECT_EQ(LeerArchivo(e.instalacion.ruta("ERRORES.TXT")).find("Se perdi\xF3 la conexi\xF3n") !=
                  std::string::npos,
              resumen[3] == "1");
    // Whole invoices only, each of them marked; nothing of the group in flight.
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"),
              (Filas{{std::to_string(enviadas)}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"),
              (Filas{{std::to_string(5 * enviadas)}}));
    EXPECT_EQ(Textos(e.origen(), "SELECT COUNT(*) FROM AUDITORIA WHERE AUDI_ENVIO = 'S'"),
              (Filas{{std::to_string(enviadas)}}));

    Salida siguiente = ejecutar(argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea"}),
                                administrador());

    EXPECT_EQ(siguiente.estado, 0) << siguiente.errores;
    EXPECT_EQ(UltimaLinea(siguiente.errores),
              UltimaLinea(ConcluidoEnConsola(Corrida::Envio, {.visitadas = kFacturas - enviadas,
                                                              .copiadas = kFacturas - enviadas})));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*), COUNT(DISTINCT FACT_NUMERO) FROM FACTURAS"),
              (Filas{{std::to_string(kFacturas), std::to_string(kFacturas)}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"),
              (Filas{{std::to_string(5 * kFacturas)}}));
    EXPECT_EQ(marcas(), std::string(kFacturas, 'S'));
}

INSTANTIATE_TEST_SUITE_P(Casos, Silencio,
                         ::testing::Values(CasoSilencio{"Origen", true},
                                           CasoSilencio{"Destino", false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A signal while a stop cannot reach the server (the link silent): the call is cut a few
// seconds on, and the run ends with the signal's status and its summary.
TEST_F(Programada, UnaSenalSobreUnEnlaceMudoTerminaLaCorrida) {
    facturas(300, 5);
    prueba::Relevo relevo(PuertoServidorPruebas());
    const std::string porRelevo =
        "localhost/" + std::to_string(relevo.puerto()) + ":" + e.instalacion.raiz();
    auto envio = iniciar({"--desatendido", "--instalacion", e.instalacion.raiz(), "--en-linea",
                          servidor(), "001", porRelevo, "002"},
                         entorno());
    ASSERT_TRUE(prueba::EsperarLinea(
        *envio, e.instalacion.ruta("ENVIO.TXT"), 0,
        [](const std::string& l) { return l.find(",100,31,") != l.npos; }, 60s))
        << envio->errores();
    relevo.silenciar();
    std::this_thread::sleep_for(500ms);
    envio->senalar(SIGTERM);

    const auto tardanza = EsperarFin(*envio, 30s);

    EXPECT_LT(tardanza, 8s);
    const std::string errores = envio->errores();
    EXPECT_EQ(envio->esperar(), 143) << errores;
    std::smatch resumen;
    const std::string ultima = UltimaLinea(errores);
    ASSERT_TRUE(std::regex_match(
        ultima, resumen,
        std::regex("[0-9]+ entradas?: ([0-9]+) enviadas?, 0 fallidas, 0 no seleccionadas")))
        << errores;
    EXPECT_EQ(Textos(e.origen(), "SELECT COUNT(*) FROM AUDITORIA WHERE AUDI_ENVIO = 'S'"),
              (Filas{{std::string(resumen[1])}}));
}

// ---------------------------------------------------------------- signals at named points

struct CasoPunto {
    const char* nombre;
    const char* pausa;  // VELMORA_PRUEBAS_PAUSA
    int senal;
    bool empezada;           // the run had begun its journal: the summary is its last line
    bool recepcion = false;  // the reception of an offline send's file, not an online send
};

void PrintTo(const CasoPunto& c, std::ostream* salida) {
    *salida << c.nombre;
}

class SenalEnUnPunto : public Programada, public ::testing::WithParamInterface<CasoPunto> {};

// Through the server, a signal at each named point of a send ends the program within a few
// seconds with 128 + its number, whole invoices only, each marked; and the next run converges.
TEST_P(SenalEnUnPunto, TerminaProntoYLaSiguienteConverge) {
    const CasoPunto& c = GetParam();
    constexpr int kFacturas = 150;
    facturas(kFacturas, 5);
    const std::string programa = c.recepcion ? VELMORA_RECEPCION_PROGRAMA : VELMORA_ENVIO_PROGRAMA;
    const auto a = c.recepcion ? argumentos({"--instalacion", e.instalacion.raiz()}, "002", "002")
                               : argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea"});
    if (c.recepcion) {
        ASSERT_EQ(ejecutar(argumentos({"--instalacion", e.instalacion.raiz()}), entorno()).estado,
                  0);
    }
    auto envio = iniciar(a, entorno({{"VELMORA_PRUEBAS_PAUSA", c.pausa}}), programa);
    ASSERT_TRUE(prueba::EsperarLinea(
        *envio, salidas() + "/stderr.txt", 0,
        [](const std::string& l) { return l.rfind("pausa: ", 0) == 0; }, 60s))
        << envio->errores();
    envio->senalar(c.senal);

    const auto tardanza = EsperarFin(*envio, 30s);

    EXPECT_LT(tardanza, 5s);
    const std::string errores = envio->errores();
    EXPECT_EQ(envio->esperar(), 128 + c.senal) << errores;
    int enviadas = 0;
    if (c.empezada) {
        std::smatch resumen;
        const std::string ultima = UltimaLinea(errores);
        ASSERT_TRUE(std::regex_match(
            ultima, resumen,
            std::regex("[0-9]+ entradas?: ([0-9]+) (enviadas?|recibidas?), 0 fallidas, 0 no "
                       "seleccionadas")))
            << errores;
        enviadas = std::stoi(resumen[1]);
    } else {
        EXPECT_TRUE(
            errores.ends_with(std::string(c.recepcion ? "recepcion" : "envio") + ": detenido por " +
                              (c.senal == SIGINT ? "SIGINT" : "SIGTERM") + " antes de empezar\n"))
            << errores;
    }
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS"),
              (Filas{{std::to_string(enviadas)}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"),
              (Filas{{std::to_string(5 * enviadas)}}));
    if (!c.recepcion) {
        EXPECT_EQ(Textos(e.origen(), "SELECT COUNT(*) FROM AUDITORIA WHERE AUDI_ENVIO = 'S'"),
                  (Filas{{std::to_string(enviadas)}}));
    }

    // The same file again: a reception stopped after its last entry received it all, and the
    // history says so.
    auto otraVez = a;
    if (c.recepcion) otraVez.insert(otraVez.begin() + 1, "--recibir-de-nuevo");
    Salida siguiente = ejecutar(otraVez, entorno(), programa);

    EXPECT_EQ(siguiente.estado, 0) << siguiente.errores;
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*), COUNT(DISTINCT FACT_NUMERO) FROM FACTURAS"),
              (Filas{{std::to_string(kFacturas), std::to_string(kFacturas)}}));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS_DETALLE"),
              (Filas{{std::to_string(5 * kFacturas)}}));
    EXPECT_EQ(marcas(), std::string(kFacturas, 'S'));
}

// At random moments of online sends through the server: every run that was still going when
// the signal came ends within a few seconds with 128 + its number, whole invoices only; the
// last run converges.
TEST_F(Programada, UnaSenalEnCualquierMomentoTerminaProntoConEntradasEnteras) {
    constexpr int kFacturas = 150;
    facturas(kFacturas, 5);
    const auto a = argumentos({"--instalacion", e.instalacion.raiz(), "--en-linea"});
    std::srand(unsigned(std::time(nullptr)));
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        EjecutarSql(e.origen(), {"UPDATE AUDITORIA SET AUDI_ENVIO = 'N'"});
        EjecutarSql(e.destino(), {"DELETE FROM FACTURAS_DETALLE", "DELETE FROM FACTURAS"});
        const int senal = vuelta % 2 ? SIGINT : SIGTERM;
        const int demora = std::rand() % 1500;
        SCOPED_TRACE("signal " + std::to_string(senal) + " after " + std::to_string(demora) +
                     " ms");
        auto envio = iniciar(a, entorno());
        std::this_thread::sleep_for(std::chrono::milliseconds(demora));
        if (envio->terminado()) continue;  // done before the signal
        envio->senalar(senal);

        const auto tardanza = EsperarFin(*envio, 30s);

        EXPECT_LT(tardanza, 5s);
        const int estado = envio->esperar();
        // Status 0 only where the signal fell on the process's exit, its run whole.
        const bool alSalir =
            estado == 0 && UltimaLinea(envio->errores()) ==
                               UltimaLinea(ConcluidoEnConsola(
                                   Corrida::Envio, {.visitadas = kFacturas, .copiadas = kFacturas}));
        // Ended by the signal itself only where it came before the program took the signals,
        // in its first milliseconds: nothing written then.
        const bool antesDeTomarlas = estado == -senal && envio->errores().empty();
        if (!alSalir && !antesDeTomarlas) {
            EXPECT_EQ(estado, 128 + senal) << envio->errores();
        }
        const Filas enviadas = Textos(e.destino(), "SELECT COUNT(*) FROM FACTURAS");
        EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*) / 5 FROM FACTURAS_DETALLE"), enviadas);
        EXPECT_EQ(Textos(e.origen(), "SELECT COUNT(*) FROM AUDITORIA WHERE AUDI_ENVIO = 'S'"),
                  enviadas);
    }
    Salida siguiente = ejecutar(a, entorno());
    EXPECT_EQ(siguiente.estado, 0) << siguiente.errores;
    EXPECT_EQ(marcas(), std::string(kFacturas, 'S'));
    EXPECT_EQ(Textos(e.destino(), "SELECT COUNT(*), COUNT(DISTINCT FACT_NUMERO) FROM FACTURAS"),
              (Filas{{std::to_string(kFacturas), std::to_string(kFacturas)}}));
}

INSTANTIATE_TEST_SUITE_P(
    Puntos, SenalEnUnPunto,
    ::testing::Values(
        // The sign-in's first connection, then the run's own ones (origin, claim, destination).
        CasoPunto{"InicioDeSesion", "conexion:1", SIGINT, false},
        CasoPunto{"ConexionDelDestino", "conexion:6", SIGTERM, false},
        CasoPunto{"EnMedioDeUnGrupo", "entrada:30", SIGTERM, true},
        CasoPunto{"EnLaConfirmacionDeUnGrupo", "confirmacion:1", SIGINT, true},
        CasoPunto{"TrasLaUltimaEntrada", "final", SIGTERM, true},
        CasoPunto{"EnLaLiberacion", "liberacion:2", SIGINT, true},
        CasoPunto{"RecepcionEnMedioDeUnGrupo", "entrada:30", SIGINT, true, true},
        CasoPunto{"RecepcionEnLaConfirmacion", "confirmacion:1", SIGTERM, true, true},
        CasoPunto{"RecepcionTrasLaUltimaEntrada", "final", SIGINT, true, true}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace velmora
