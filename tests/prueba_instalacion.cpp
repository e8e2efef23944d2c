// The programs as a person installs them: `cmake --install` into a prefix, the Debian package
// built from the built tree and looked into without installing it, and the command line that
// works without a display, credentials or --desatendido. The installed programs are started
// as a scheduler starts them: nothing in their environment, no terminal, no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <QString>

#include "desatendido/desatendido.h"
#include "envio/corrida_desatendida.h"
#include "recepcion/corrida_desatendida.h"
#include "tests/soporte/instalacion.h"
#include "tests/soporte/proceso.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using prueba::LeerArchivo;
using prueba::Proceso;
using Entorno = std::map<std::string, std::string>;

// A scratch folder of the test's own under /tmp, removed at its end.
class Carpeta {
  public:
    Carpeta() {
        std::string plantilla = (fs::temp_directory_path() / "velmora-instalar-XXXXXX").string();
        if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
        ruta_ = plantilla;
    }
    ~Carpeta() {
        std::error_code ignorado;
        fs::remove_all(ruta_, ignorado);
    }
    const std::string& ruta() const { return ruta_; }

  private:
    std::string ruta_;
};

struct Salida {
    int estado = -1;
    std::string salida, errores;
};

// A command run to its end, its output kept; `entorno` is all the environment it gets.
Salida Ejecutar(const std::string& programa, const std::vector<std::string>& argumentos,
                const Entorno& entorno = {}) {
    Carpeta salidas;
    Proceso p(programa, argumentos, entorno, salidas.ruta(), salidas.ruta());
    Salida s;
    s.estado = p.esperar();
    s.salida = p.salida();
    s.errores = p.errores();
    return s;
}

const Entorno kHerramientas{{"PATH", "/usr/bin:/bin"}};

std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> lineas;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        const size_t fin = std::min(texto.find('\n', inicio), texto.size());
        lineas.push_back(texto.substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    return lineas;
}

// The lines wider than 80 columns (characters, not bytes: the texts are UTF-8).
std::vector<std::string> LineasAnchas(const std::string& texto) {
    std::vector<std::string> anchas;
    for (const std::string& linea : Lineas(texto))
        if (QString::fromUtf8(linea).size() > 80) anchas.push_back(linea);
    return anchas;
}

// The options that a usage text names ("--en-linea", "--desde" ...).
std::set<std::string> OpcionesNombradas(const std::string& texto) {
    std::set<std::string> opciones;
    const std::regex opcion("--[a-z][a-z-]*[a-z]");
    for (std::sregex_iterator i(texto.begin(), texto.end(), opcion), fin; i != fin; ++i)
        opciones.insert(i->str());
    return opciones;
}

std::string Version(const std::string& programa) {
    return programa + " " + VELMORA_VERSION + "\n";
}

// ---------------------------------------------------------------- cmake --install

// A prefix gets both programs, a launcher for each with its icon, both manual pages with
// every option of the program's --help, the settings file and the example installation;
// the installed programs tell their version from an empty environment, and the example is a
// working installation: copied elsewhere, its 12 journal rows of 001 go to 002.
TEST(Instalar, UnPrefijoRecibeProgramasLanzadoresManualesYEjemplo) {
    Carpeta prefijo;
    const Salida instalado =
        Ejecutar(VELMORA_CMAKE, {"--install", VELMORA_COMPILACION_DIR, "--prefix", prefijo.ruta()},
                 kHerramientas);
    ASSERT_EQ(instalado.estado, 0) << instalado.salida << instalado.errores;
    const fs::path p = prefijo.ruta();

    for (const char* programa : {"envio", "recepcion"}) {
        SCOPED_TRACE(programa);
        const fs::path binario = p / "bin" / programa;
        ASSERT_TRUE(fs::is_regular_file(binario));
        EXPECT_NE(fs::status(binario).permissions() & fs::perms::others_exec, fs::perms::none);
        const Salida version = Ejecutar(binario.string(), {"--version"});
        EXPECT_EQ(version.estado, 0);
        EXPECT_EQ(version.salida, Version(programa));

        const std::string lanzador =
            LeerArchivo((p / "share/applications" / (std::string(programa) + ".desktop")).string());
        const std::vector<std::string> lineas = Lineas(lanzador);
        for (const std::string& linea : std::vector<std::string>{
                 "[Desktop Entry]", "Type=Application", "Exec=" + std::string(programa),
                 "Icon=velmora", "Terminal=false"})
            EXPECT_NE(std::find(lineas.begin(), lineas.end(), linea), lineas.end()) << linea;
        EXPECT_TRUE(std::regex_search(lanzador, std::regex("\nName=[^\n]+\n")));

        const fs::path manual = p / "share/man/man1" / (std::string(programa) + ".1.gz");
        ASSERT_TRUE(fs::is_regular_file(manual));
        const Salida pagina = Ejecutar("/bin/gzip", {"-dc", manual.string()}, kHerramientas);
        ASSERT_EQ(pagina.estado, 0);
        for (const char* seccion : {".SH NAME", ".SH SYNOPSIS", ".SH OPTIONS", ".SH EXIT STATUS",
                                    ".SH FILES", ".SH EXAMPLES"})
            EXPECT_NE(pagina.salida.find(seccion), std::string::npos) << seccion;
        EXPECT_NE(pagina.salida.find(VELMORA_VERSION), std::string::npos);
        // Every option that --help names, in the page (where roff writes "-" as "\-").
        const Salida ayuda = Ejecutar(binario.string(), {"--help"});
        std::string texto = pagina.salida;
        for (size_t i; (i = texto.find("\\-")) != std::string::npos;) texto.erase(i, 1);
        for (const std::string& opcion : OpcionesNombradas(ayuda.salida))
            EXPECT_NE(texto.find(opcion), std::string::npos) << opcion;
    }
    EXPECT_TRUE(fs::is_regular_file(p / "share/icons/hicolor/scalable/apps/velmora.svg"));
    EXPECT_NE(LeerArchivo((p / "etc/xdg/Zorvik/Velmora2009.conf").string())
                  .find("\n[General]\nDirectorio=/srv/velmora\n"),
              std::string::npos);

    const fs::path ejemplo = p / "share/velmora/ejemplo";
    for (const char* base :
         {"datos/general.fdb", "sop/velmora.fdb", "sop/envio.fdb", "datos/001/velmora.fdb",
          "datos/002/velmora.fdb", "datos/003/velmora.fdb", "SERVIDORES.cfg"})
        EXPECT_TRUE(fs::is_regular_file(ejemplo / base)) << base;

    Carpeta copia;
    const std::string raiz = copia.ruta() + "/velmora";
    fs::copy(ejemplo, raiz, fs::copy_options::recursive);
    const Salida envio =
        Ejecutar((p / "bin/envio").string(),
                 {"--desatendido", "--instalacion", raiz, "--en-linea", raiz, "001", raiz, "002"},
                 {{"PATH", "/usr/bin:/bin"},
                  {"HOME", copia.ruta()},
                  {"ISC_USER", "SYSDBA"},
                  {"ISC_PASSWORD", "cualquiera"}});
    EXPECT_EQ(envio.estado, 0) << envio.errores;
    EXPECT_TRUE(
        envio.errores.ends_with("\n12 entradas: 12 enviadas, 0 fallidas, 0 no seleccionadas\n"))
        << envio.errores;
}

// ---------------------------------------------------------------- the Debian package

// `dpkg-deb` and `tar` on the package, as text.
std::string Deb(const std::vector<std::string>& argumentos) {
    const Salida s = Ejecutar("/usr/bin/dpkg-deb", argumentos, kHerramientas);
    EXPECT_EQ(s.estado, 0) << s.errores;
    return s.salida;
}

// The package built from the built tree, looked into and unpacked in a scratch folder,
// never installed: its control data with the libraries' packages and what is loaded at run
// time, the settings file as its one conffile and no maintainer script (removing or purging
// it runs nothing, so no installation folder is touched), its files under /usr and /etc
// only, and the unpacked programs tell their version and usage from an empty environment.
TEST(PaqueteDebian, SeConstruyeYSeRevisaSinInstalarlo) {
    Carpeta salida;
    const Salida cpack =
        Ejecutar(VELMORA_CPACK,
                 {"-G", "DEB", "--config",
                  std::string(VELMORA_COMPILACION_DIR) + "/CPackConfig.cmake", "-B", salida.ruta()},
                 kHerramientas);
    ASSERT_EQ(cpack.estado, 0) << cpack.salida << cpack.errores;
    std::vector<fs::path> paquetes;
    for (const auto& f : fs::directory_iterator(salida.ruta()))
        if (std::regex_match(f.path().filename().string(),
                             std::regex("velmora_[0-9.]+_[a-z0-9]+\\.deb")))
            paquetes.push_back(f.path());
    ASSERT_EQ(paquetes.size(), 1u);
    const std::string deb = paquetes.front().string();

    const std::string control = Deb({"-f", deb});
    EXPECT_NE(control.find("Package: velmora\n"), std::string::npos) << control;
    EXPECT_NE(control.find(std::string("Version: ") + VELMORA_VERSION + "\n"), std::string::npos);
    std::smatch depende;
    ASSERT_TRUE(std::regex_search(control, depende, std::regex("\nDepends: ([^\n]+)\n")));
    for (const char* paquete :
         {"libfbclient2", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libc6", "libstdc++6",
          "firebird3.0-server-core", "qt6-qpa-plugins"})
        EXPECT_TRUE(std::regex_search(
            depende[1].str(),
            std::regex(std::string("(^|, )") +
                       std::regex_replace(paquete, std::regex("[.+]"), "\\$&") + "( \\(|,|$)")))
            << paquete << " in " << depende[1];

    EXPECT_EQ(Deb({"-I", deb, "conffiles"}), "/etc/xdg/Zorvik/Velmora2009.conf\n");
    Carpeta control_;
    Deb({"-e", deb, control_.ruta()});
    std::set<std::string> archivosControl;
    for (const auto& f : fs::directory_iterator(control_.ruta()))
        archivosControl.insert(f.path().filename().string());
    EXPECT_EQ(archivosControl, (std::set<std::string>{"conffiles", "control", "md5sums"}));

    std::set<std::string> archivos;
    for (const std::string& linea : Lineas(Deb({"-c", deb}))) {
        if (linea.empty() || linea[0] == 'd') continue;  // folders
        archivos.insert(linea.substr(linea.find("./")));
    }
    for (const char* esperado :
         {"./usr/bin/envio", "./usr/bin/recepcion", "./usr/share/applications/envio.desktop",
          "./usr/share/applications/recepcion.desktop",
          "./usr/share/icons/hicolor/scalable/apps/velmora.svg", "./usr/share/man/man1/envio.1.gz",
          "./usr/share/man/man1/recepcion.1.gz", "./etc/xdg/Zorvik/Velmora2009.conf",
          "./usr/share/velmora/ejemplo/datos/general.fdb",
          "./usr/share/velmora/ejemplo/sop/envio.fdb"})
        EXPECT_TRUE(archivos.count(esperado)) << esperado;
    for (const std::string& archivo : archivos) {
        EXPECT_TRUE(archivo.starts_with("./usr/") || archivo.starts_with("./etc/xdg/Zorvik/"))
            << archivo;
        // Company databases only in the example, which an installation copies.
        if (archivo.find("/datos/") != std::string::npos) {
            EXPECT_TRUE(archivo.starts_with("./usr/share/velmora/ejemplo/datos/")) << archivo;
        }
    }

    Carpeta raiz;
    Deb({"-x", deb, raiz.ruta()});
    for (const char* programa : {"envio", "recepcion"}) {
        SCOPED_TRACE(programa);
        const std::string binario = raiz.ruta() + "/usr/bin/" + programa;
        const Salida version = Ejecutar(binario, {"--version"});
        EXPECT_EQ(version.estado, 0) << version.errores;
        EXPECT_EQ(version.salida, Version(programa));
        EXPECT_EQ(version.errores, "");
        const Salida ayuda = Ejecutar(binario, {"--help"});
        EXPECT_EQ(ayuda.estado, 0);
        EXPECT_TRUE(ayuda.salida.starts_with(std::string("Uso: ") + programa)) << ayuda.salida;
    }
}

// ---------------------------------------------------------------- one command-line grammar

struct CasoComando {
    std::string nombre;
    std::string programa;
    std::vector<std::string> argumentos;  // "VACIA": an empty folder of the test's own
    int estado;
    std::string salida;  // standard output, exactly (or its start when `inicio`)
    bool inicio;
    std::string errores;  // standard error, exactly
};

// A command that tells or reads: status 0, its output, nothing on standard error.
CasoComando Dice(const std::string& nombre, const std::string& programa,
                 const std::vector<std::string>& argumentos, const std::string& salida,
                 bool inicio = false) {
    return {nombre, programa, argumentos, 0, salida, inicio, ""};
}

// A command refused: status 2, its message on standard error.
CasoComando Rehusa(const std::string& nombre, const std::string& programa,
                   const std::vector<std::string>& argumentos, const std::string& errores) {
    return {nombre, programa, argumentos, 2, "", false, errores};
}

void PrintTo(const CasoComando& caso, std::ostream* salida) {
    *salida << caso.nombre;
}

class LineaDeComandos : public ::testing::TestWithParam<CasoComando> {};

// Started from an empty environment, without a display: what only tells or reads answers
// with status 0, every line within 80 columns; a run without --desatendido is refused.
TEST_P(LineaDeComandos, SinPantallaNiCredenciales) {
    const CasoComando& c = GetParam();
    Carpeta vacia;
    auto conVacia = [&](std::string texto) {
        for (size_t i; (i = texto.find("VACIA")) != std::string::npos;)
            texto.replace(i, 5, vacia.ruta());
        return texto;
    };
    std::vector<std::string> argumentos;
    for (const std::string& a : c.argumentos) argumentos.push_back(conVacia(a));

    const Salida s = Ejecutar(c.programa, argumentos);

    EXPECT_EQ(s.estado, c.estado) << s.errores;
    if (c.inicio) {
        EXPECT_TRUE(s.salida.starts_with(conVacia(c.salida))) << s.salida;
    } else {
        EXPECT_EQ(s.salida, conVacia(c.salida));
    }
    EXPECT_EQ(s.errores, c.errores);
    EXPECT_EQ(LineasAnchas(s.salida), std::vector<std::string>{});
}

const std::string kEnvio = VELMORA_ENVIO_PROGRAMA, kRecepcion = VELMORA_RECEPCION_PROGRAMA;

INSTANTIATE_TEST_SUITE_P(
    Comandos, LineaDeComandos,
    ::testing::Values(
        Dice("EnvioVersion", kEnvio, {"--version"}, Version("envio")),
        Dice("RecepcionVersion", kRecepcion, {"--version"}, Version("recepcion")),
        Dice("EnvioDesatendidoVersion", kEnvio, {"--desatendido", "--version"}, Version("envio")),
        Dice("RecepcionDesatendidoVersion", kRecepcion, {"--desatendido", "--version"},
             Version("recepcion")),
        Dice("EnvioHelp", kEnvio, {"--help"}, UsoEnvioDesatendido()),
        Dice("RecepcionHelp", kRecepcion, {"--help"}, UsoRecepcionDesatendida()),
        Dice("EnvioDesatendidoHelp", kEnvio, {"--desatendido", "--help"}, UsoEnvioDesatendido()),
        Dice("RecepcionDesatendidoHelp", kRecepcion, {"--desatendido", "--help"},
             UsoRecepcionDesatendida()),
        Dice("EnvioHistorialHelp", kEnvio, {"--historial", "--help"}, "Uso: envio --historial",
             true),
        Dice("RecepcionHistorialHelp", kRecepcion, {"--historial", "--help"},
             "Uso: recepcion --historial", true),
        Dice("RecepcionHistorialSinHistorial", kRecepcion,
             {"--historial", "--instalacion", "VACIA"},
             "No hay historial todavía: VACIA/HISTORIAL.FDB no existe.\n"),
        Rehusa("EnvioVentanaSinPantalla", kEnvio, {"ARTICULOS", "001", "002"},
               "envio: no hay pantalla (DISPLAY y WAYLAND_DISPLAY vacías); --desatendido corre "
               "sin ella: envio --desatendido --help\n")),
    [](const auto& info) { return info.param.nombre; });

// The usage names the grammar's every form, and says which need no display.
TEST(LineaDeComandos, ElUsoNombraCadaFormaYLoQueNoNecesitaPantalla) {
    for (const auto& [programa, uso] :
         {std::pair{std::string("envio"), UsoEnvioDesatendido()},
          std::pair{std::string("recepcion"), UsoRecepcionDesatendida()}}) {
        SCOPED_TRACE(programa);
        const bool envio = programa == "envio";
        for (const std::string& forma :
             {programa + " [ARTICULOS COMPAÑÍA_ORIGEN COMPAÑÍA_DESTINO]",
              programa + " --desatendido [opciones]", programa + " --historial [opciones]",
              programa + " --conciliar [opciones]", programa + " --help | --version"})
            EXPECT_NE(uso.find(forma), std::string::npos) << forma;
        EXPECT_EQ(uso.find(programa + " --pendientes [opciones]") != std::string::npos, envio);
        EXPECT_NE(uso.find(std::string("--help, --version,\n--historial, --conciliar") +
                           (envio ? " y --pendientes" : "") +
                           " no necesitan pantalla ni --desatendido\n(--historial, --help y "
                           "--version tampoco credenciales); sin pantalla, una\ncorrida "
                           "necesita --desatendido."),
                  std::string::npos);
    }
}

// ---------------------------------------------------------------- the README's pictures

// A count as the README writes it: "30,012".
std::string ConComas(int n) {
    std::string cifras = std::to_string(n);
    for (int i = int(cifras.size()) - 3; i > 0; i -= 3) cifras.insert(size_t(i), ",");
    return cifras;
}

// The captions of the pictures of a send say the counts that scripts/capturas.sh makes: the
// demo's journal rows and the articles it adds, which the pictures show.
TEST(Capturas, LosPiesDeFotoDicenLoQueElGuionHace) {
    const std::string fuentes = VELMORA_FUENTES_DIR;
    const std::string readme = LeerArchivo(fuentes + "/README.md");
    const std::string guion = LeerArchivo(fuentes + "/scripts/capturas.sh");
    const std::string demo = LeerArchivo(fuentes + "/scripts/demo_instalacion.sh");
    std::smatch agregados, delDemo;
    ASSERT_TRUE(std::regex_search(guion, agregados, std::regex("WHILE \\(i <= ([0-9]+)\\)")));
    ASSERT_TRUE(std::regex_search(demo, delDemo, std::regex("([0-9]+) unsent journal rows")));
    const int articulos = std::stoi(agregados[1]), total = articulos + std::stoi(delDemo[1]);
    struct Caso {
        const char* nombre;
        std::string texto;
    };
    const Caso casos[] = {
        {"the picture during a send", "during a send of " + ConComas(total) +
                                          " entries (the demo's " + delDemo[1].str() + " and " +
                                          ConComas(articulos) + " articles)"},
        {"what the script adds", "it adds " + ConComas(articulos) + " articles to the"},
    };
    for (const Caso& c : casos) EXPECT_NE(readme.find(c.texto), std::string::npos) << c.nombre;
}

}  // namespace
}  // namespace velmora
