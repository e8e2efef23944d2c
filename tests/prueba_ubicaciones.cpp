// The installation directory, the server list and the composed locations.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "foundation/ubicaciones.h"
#include "tests/soporte/dialogos_grabados.h"

namespace velmora {
namespace {

// Gives the temporary folder's path as a std::string, so that file names can be built by plain
// concatenation with "/".
std::string Ruta(const QTemporaryDir& dir) {
    return dir.path().toStdString();
}

// Writes the bytes in binary mode and truncates first, so CR, zero bytes and a shorter new content
// land exactly as given, replacing anything written before.
void Escribir(const std::string& archivo, const std::string& bytes) {
    std::ofstream salida(archivo, std::ios::binary | std::ios::trunc);
    salida.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file byte for byte in binary mode, so a test can compare exact contents,
// embedded zero bytes included.
std::string Leer(const std::string& archivo) {
    std::ifstream entrada(archivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), {}};
}

// --- Server list -------------------------------------------------------------------------

struct CasoServidores {
    // Label shown by SCOPED_TRACE, so a failing case can be told apart in the loop.
    const char* nombre;
    std::string contenido;
    // Entries in the order the file holds them, duplicates and surrounding spaces kept.
    std::vector<std::string> esperado;
};

TEST(LeerServidores, UnaEntradaPorLineaComoEstaEnElArchivo) {
    // Worked cases: 300 'x' then CR LF gives one entry of 255 'x', and the other 45 are dropped
    // rather than starting a new entry; in "A\0B" the zero ends the entry, so "B" is lost up to
    // the line break. The explicit length 8 keeps the zero byte in the string.
    const std::vector<CasoServidores> casos = {
        {"CR LF", "A\r\nB\r\n", {"A", "B"}},
        {"LF only", "A\nB\n", {"A", "B"}},
        {"last line without a break is kept", "A\r\nB", {"A", "B"}},
        {"blank line skipped", "A\r\n\r\nB\r\n", {"A", "B"}},
        {"blank first line skipped", "\r\nA\r\n", {"A"}},
        {"line of spaces and tabs skipped", "A\n \t \nB\n", {"A", "B"}},
        {"comment skipped", "# servidores de la sede\r\nA\r\n#B\r\n", {"A"}},
        {"indented comment skipped", "  \t# nota\nA\n", {"A"}},
        {"a # after the start belongs to the entry", "dbhost:/srv/v#1\n", {"dbhost:/srv/v#1"}},
        {"only comments and blank lines", "# nada\r\n\r\n", {}},
        {"CR alone ends its line and keeps the next byte", "A\rB\n", {"A", "B"}},
        {"CR CR LF", "A\r\r\nB\r\n", {"A", "B"}},
        {"spaces and duplicates stay, in file order",
         " A \r\nlocalhost:/srv/v\r\n A \r\n",
         {" A ", "localhost:/srv/v", " A "}},
        {"empty file", "", {}},
        {"long line cut at 255 bytes",
         std::string(300, 'x') + "\r\nB\r\n",
         {std::string(255, 'x'), "B"}},
        {"long last line without a break", std::string(256, 'y'), {std::string(255, 'y')}},
        {"zero byte ends the entry", std::string("A\0B\r\nC\r\n", 8), {"A", "C"}},
    };
    // A fresh temporary folder per case, so no case reads another's file.
    for (const CasoServidores& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QTemporaryDir dir;
        // The list is read from SERVIDORES.cfg directly inside the given directory.
        Escribir(Ruta(dir) + "/SERVIDORES.cfg", caso.contenido);
        EXPECT_EQ(LeerServidores(Ruta(dir)), caso.esperado);
    }
}

// A directory without the file yields an empty list, not an exception.
TEST(LeerServidores, SinArchivoLaListaQuedaVacia) {
    QTemporaryDir dir;
    EXPECT_TRUE(LeerServidores(Ruta(dir)).empty());
}

TEST(LeerServidores, DirectorioTerminadoEnBarraInvertidaDuplicaElSeparador) {
    // The name is joined with "/" without trimming a trailing separator, so "C:\\Velmora\\" gives
    // "\\/" before the file name.
    EXPECT_EQ(ArchivoServidores("C:\\Velmora\\"), "C:\\Velmora\\/SERVIDORES.cfg");
    EXPECT_EQ(ArchivoServidores("/srv/velmora/"), "/srv/velmora//SERVIDORES.cfg");
    // The doubled separator reaches the file system as it is, and still finds the file.
    QTemporaryDir dir;
    Escribir(Ruta(dir) + "/SERVIDORES.cfg", "A\r\n");
    // Here the directory ends in a backslash, so the composed name holds a backslash and then a
    // slash before SERVIDORES.cfg.
    EXPECT_EQ(LeerServidores(Ruta(dir) + "\\"), std::vector<std::string>{"A"});
}

// --- Locations ---------------------------------------------------------------------------

TEST(Ubicaciones, CadaUbicacionEsLaConcatenacionDeSusPartes) {
    const std::string s = "srv:/inst";
    const std::string d = "C:\\Velmora";
    // Each name is the base, a "/" and a fixed relative part, with no trimming or cleanup: the
    // code "01 " keeps its space, and an empty base yields a name that starts with "/".
    const std::vector<std::pair<std::string, std::string>> casos = {
        {UbicacionGeneral(s), "srv:/inst/datos/general.fdb"},
        {UbicacionSoporte(s), "srv:/inst/sop/velmora.fdb"},
        {UbicacionCompania(s, "01 "), "srv:/inst/datos/01 /velmora.fdb"},
        {UbicacionEnvio(s, "002"), "srv:/inst/datos/002/envio.fdb"},
        {ArchivoPlantillaEnvio(d), "C:\\Velmora/sop/envio.fdb"},
        {ArchivoEnvioLocal(d, "002"), "C:\\Velmora/datos/002/envio.fdb"},
        // The installation's own files behind the platform's separator, the folder as written.
        {ArchivoServidores(d), "C:\\Velmora/SERVIDORES.cfg"},
        {ArchivoTrazaEnvio(d), "C:\\Velmora/ENVIO.TXT"},
        {ArchivoErrores(d), "C:\\Velmora/ERRORES.TXT"},
        {ArchivoErrores("/srv/velmora"), "/srv/velmora/ERRORES.TXT"},
        {ArchivoHistorial("/srv/velmora"), "/srv/velmora/HISTORIAL.FDB"},
        // Nothing registered: names start with their separator.
        {UbicacionGeneral(""), "/datos/general.fdb"},
        {ArchivoServidores(""), "/SERVIDORES.cfg"},
        {ArchivoPlantillaEnvio(""), "/sop/envio.fdb"},
    };
    // Each pair holds the name the code composed and the name expected.
    for (const auto& [obtenido, esperado] : casos) EXPECT_EQ(obtenido, esperado);
}

// Two company databases as the send composes them from a server entry and a code: the same
// database when only the writing of the entry differs, another one otherwise.
TEST(Ubicaciones, LaMismaBaseDeDatosEscritaDeOtraManera) {
    struct Caso {
        const char* nombre;
        std::string origen, destino;
        // Whether the two entries must count as one database.
        bool misma;
    };
    // Worked cases: "dbhost/3050:" matches "dbhost:" because 3050 is Firebird's usual port, while
    // 3051 does not; the machine name ignores case but folders do not; "." is dropped but ".." is
    // kept as written.
    const Caso casos[] = {
        {"identical", "dbhost:/srv/velmora", "dbhost:/srv/velmora", true},
        {"final slash", "dbhost:/srv/velmora", "dbhost:/srv/velmora/", true},
        {"repeated slashes", "/srv//velmora", "//srv/velmora//", true},
        {"dot folder", "/srv/./velmora", "/srv/velmora", true},
        {"backslashes", "C:\\Velmora", "C:/Velmora/", true},
        {"machine in capitals", "DBHOST:/srv/velmora", "dbhost:/srv/velmora", true},
        {"usual port written", "dbhost/3050:/srv/velmora", "dbhost:/srv/velmora", true},
        {"url form, usual port", "inet://dbhost:3050//srv/velmora", "inet://DBHOST//srv/velmora/",
         true},
        {"another port", "dbhost/3051:/srv/velmora", "dbhost:/srv/velmora", false},
        {"another machine", "dbhost:/srv/velmora", "otro:/srv/velmora", false},
        {"another folder", "dbhost:/srv/velmora", "dbhost:/srv/velmora2", false},
        {"folder in capitals", "dbhost:/srv/velmora", "dbhost:/srv/Velmora", false},
        {"embedded and through a server", "/srv/velmora", "localhost:/srv/velmora", false},
        {"parent folder not resolved", "/srv/x/../velmora", "/srv/velmora", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Checked in both orders, so the comparison must give the same answer whichever side is
        // the origin.
        EXPECT_EQ(
            MismaUbicacion(UbicacionCompania(c.origen, "001"), UbicacionCompania(c.destino, "001")),
            c.misma);
        EXPECT_EQ(
            MismaUbicacion(UbicacionCompania(c.destino, "001"), UbicacionCompania(c.origen, "001")),
            c.misma);
        // Another company of the same installation is another database.
        EXPECT_FALSE(MismaUbicacion(UbicacionCompania(c.origen, "001"),
                                    UbicacionCompania(c.destino, "002")));
    }
}

TEST(Ubicaciones, LaBarraInvertidaEsSeparadorEnElSistemaDeArchivos) {
    // The rest assumes "/" is the platform separator, so the test stops where it is not.
    ASSERT_EQ(QDir::separator(), QLatin1Char('/'));
    // A name that already uses "/" comes through unchanged.
    EXPECT_EQ(RutaLocal(ArchivoServidores("")).toStdString(), "/SERVIDORES.cfg");
    // A backslash inside the name is turned into the platform separator.
    EXPECT_EQ(RutaLocal("/opt/v\\ENVIO.TXT").toStdString(), "/opt/v/ENVIO.TXT");
    // The input bytes are Windows-1252, and the QString holds the same letters, compared here
    // through its UTF-8 form.
    EXPECT_EQ(RutaLocal("/opt/compa\xF1\355a/sop/envio.fdb").toStdString(),
              "/opt/compañía/sop/envio.fdb");
}

TEST(CopiarArchivo, ReemplazaElDestinoConElContenidoYLosPermisosDelOrigen) {
    QTemporaryDir dir;
    const std::string origen = Ruta(dir) + "/plantilla.fdb";
    const std::string destino = Ruta(dir) + "/envio.fdb";
    // Seven bytes with a zero inside, so a copy that stopped at the zero would fail the check
    // below.
    Escribir(origen, std::string("corto\0!", 7));
    // Permissions set on the source only; the copy must carry them to the destination.
    std::filesystem::permissions(origen, std::filesystem::perms(0666));
    // The old destination is longer than the source, so a copy that did not truncate would leave
    // old bytes behind.
    Escribir(destino, "un contenido anterior, mas largo");

    EXPECT_TRUE(CopiarArchivo(origen, destino));

    EXPECT_EQ(Leer(destino), std::string("corto\0!", 7));
    EXPECT_EQ(std::filesystem::status(destino).permissions(), std::filesystem::perms(0666));
}

TEST(CopiarArchivo, FallaSinOrigenOSinCarpetaDeDestino) {
    QTemporaryDir dir;
    const std::string origen = Ruta(dir) + "/plantilla.fdb";
    const std::string destino = Ruta(dir) + "/envio.fdb";
    Escribir(destino, "anterior");
    // A missing source gives false and leaves the existing destination as it was.
    EXPECT_FALSE(CopiarArchivo(Ruta(dir) + "/no_existe.fdb", destino));
    EXPECT_EQ(Leer(destino), "anterior");

    Escribir(origen, "plantilla");
    // The folders datos/002 do not exist and are not created, so the copy fails.
    EXPECT_FALSE(CopiarArchivo(origen, Ruta(dir) + "/datos/002/envio.fdb"));
}

// --- Installation directory --------------------------------------------------------------

constexpr char kClaveNoEncontrada[] =
    "No se encontr\xF3 la Clave HKEY_LOCAL_MACHINE\\Software\\Zorvik\\Velmora2009\\Directorio";

// Points the system-wide settings at a folder of the test's own.
class DirAplicacion : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lookup must work in programs and tests that have no application object.
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        // The settings folder must exist before it is registered.
        ASSERT_TRUE(config_.isValid());
        // Qt reads system-scope settings on Unix from XDG_CONFIG_DIRS; the value is overwritten,
        // so each test sees only its own folder.
        setenv("XDG_CONFIG_DIRS", config_.path().toLocal8Bit().constData(), 1);
    }
    // Writes the settings file for organization Zorvik and application Velmora2009, creating the
    // folder if needed and replacing earlier contents.
    void Configurar(const std::string& contenido) {
        QDir(config_.path()).mkpath("Zorvik");
        Escribir(Ruta(config_) + "/Zorvik/Velmora2009.conf", contenido);
    }

    QTemporaryDir config_;
    // Records the messages the lookup would show, so tests can check them instead of a dialog
    // appearing.
    DialogosGrabados dialogos_;
};

// A missing key is reported again on every call: nothing is remembered between lookups.
TEST_F(DirAplicacion, SinClaveAvisaEnCadaConsultaYDevuelveVacio) {
    EXPECT_EQ(diraplicacion(dialogos_), "");
    EXPECT_EQ(diraplicacion(dialogos_), "");
    EXPECT_EQ(dialogos_.llamadas(),
              (std::vector<Llamada>{Mensaje(kClaveNoEncontrada), Mensaje(kClaveNoEncontrada)}));
}

// A file without the Directorio key gives an empty result but, unlike a missing file, no message.
TEST_F(DirAplicacion, ClaveSinValorDevuelveVacioSinAviso) {
    Configurar("[General]\nOtro=1\n");
    EXPECT_EQ(diraplicacion(dialogos_), "");
    EXPECT_TRUE(dialogos_.llamadas().empty());
}

TEST_F(DirAplicacion, DevuelveElValorEnWindows1252YLoLeeDeNuevoEnCadaConsulta) {
    Configurar("[General]\nDirectorio=/opt/velmora\n");
    EXPECT_EQ(diraplicacion(dialogos_), "/opt/velmora");

    // The file is UTF-8; the result comes back as Windows-1252 bytes, and the new value proves the
    // file is read again.
    Configurar("[General]\nDirectorio=/srv/compa\xC3\xB1\303\255a\n");
    EXPECT_EQ(diraplicacion(dialogos_), "/srv/compa\xF1\355a");
    EXPECT_TRUE(dialogos_.llamadas().empty());

    // With the file gone, the next lookup warns; mensajes holds just that one warning, so the
    // earlier lookups raised none.
    QFile::remove(config_.path() + "/Zorvik/Velmora2009.conf");
    EXPECT_EQ(diraplicacion(dialogos_), "");
    EXPECT_EQ(dialogos_.mensajes(), std::vector<std::string>{kClaveNoEncontrada});
}

// A value is the folder as written: a Windows path copied from a Windows installation stays
// one (and a run then reports that it does not exist), quotes and spaces around it aside.
TEST_F(DirAplicacion, ElValorSeTomaComoEstaEscrito) {
    struct Caso {
        const char* nombre;
        std::string archivo;
        std::string directorio;  // Windows-1252
    };
    const Caso casos[] = {
        {"Windows path", "[General]\nDirectorio=C:\\Velmora\n", "C:\\Velmora"},
        {"Windows path with its final backslash", "[General]\nDirectorio=C:\\Velmora\\\r\n",
         "C:\\Velmora\\"},
        {"network share", "[General]\nDirectorio=\\\\servidor\\velmora\n", "\\\\servidor\\velmora"},
        {"backslash before letters Qt would read as escapes",
         "[General]\nDirectorio=D:\\nuevo\\tabla\\x41\n", "D:\\nuevo\\tabla\\x41"},
        {"spaces around", "[General]\nDirectorio =  /srv/velmora  \n", "/srv/velmora"},
        {"quoted, with a comma", "[General]\nDirectorio=\"/srv/sede,norte\"\n", "/srv/sede,norte"},
        {"comments and another section",
         "; notas\n# otra\n[Otra]\nDirectorio=/no\n"
         "[General]\nDirectorio=/srv/velmora\n",
         "/srv/velmora"},
        {"UTF-8 in Windows-1252",
         "[General]\nDirectorio=D:\\compa\xC3\xB1\xC3\xAD"
         "a\n",
         "D:\\compa\xF1\xED"
         "a"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A settings file of its own for each case: Qt's cache would take two files of one
        // size written in the same instant for the same.
        QTemporaryDir config;
        // Points the system-wide settings at this case's folder, replacing the fixture's.
        setenv("XDG_CONFIG_DIRS", config.path().toLocal8Bit().constData(), 1);
        QDir(config.path()).mkpath("Zorvik");
        Escribir(Ruta(config) + "/Zorvik/Velmora2009.conf", c.archivo);
        EXPECT_EQ(diraplicacion(dialogos_), c.directorio);
        // DirectorioConfigurado gives the same value as diraplicacion for every case in the table.
        EXPECT_EQ(DirectorioConfigurado(), c.directorio);
    }
    // None of the cases, Windows paths included, produces a message.
    EXPECT_TRUE(dialogos_.llamadas().empty());
}

TEST_F(DirAplicacion, UnValorQueNoEsTextoEsUnError) {
    // An unquoted comma makes the settings value a list.
    Configurar("[General]\nDirectorio=/opt/a,b\n");
    // The quoted case in the table above shows that quoting keeps a comma as text; without quotes
    // the lookup throws instead of joining the list.
    EXPECT_THROW(diraplicacion(dialogos_), std::runtime_error);
}

}  // namespace
}  // namespace velmora
