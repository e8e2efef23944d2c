// The sender run by a desktop user who is not in the Firebird service's group, on the embedded
// engine, where the service has made the engine's lock folder /tmp/firebird its own
// (firebird:firebird 0770). Each run is a real process of user nobody, started as a scheduler
// starts it, inside a mount namespace of its own: a private /tmp there holds that foreign
// /tmp/firebird, so the machine's own folder and service are never touched, and the
// installation is mounted back at its place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "basedatos/sesion.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/proceso.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using prueba::Acceso;
using prueba::Auditoria;
using prueba::EjecutarSql;
using prueba::EscenarioEnvio;
using prueba::Factura;
using prueba::LeerArchivo;
using prueba::Proceso;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;
using Entorno = std::map<std::string, std::string>;

constexpr char kNadie[] = "65534";  // nobody
constexpr char kPropiaEnTmp[] = "/tmp/velmora-firebird-65534";

// In a new /tmp: the installation and the program's folder (a build may lie in /tmp too)
// bound back at their paths, /tmp/firebird as the service leaves it, the case's own
// preparation; then the program as nobody; then, into $raiz/informe.txt, what became of the
// service's folder and of the folder named by $2.
constexpr char kGuion[] = R"guion(set -eu
raiz=$1 carpeta=$2 preparacion=$3
shift 3
programas=$(dirname "$1")
exec 3<"$raiz" 4<"$programas"
mount -t tmpfs -o mode=1777 tmpfs /tmp
mkdir -p "$raiz" "$programas"
mount --no-canonicalize --bind /proc/self/fd/3 "$raiz"
mount --no-canonicalize --bind /proc/self/fd/4 "$programas"
exec 3<&- 4<&-
mkdir -m 0770 /tmp/firebird
chown firebird:firebird /tmp/firebird
sh -c "$preparacion"
estado=0
setpriv --reuid=65534 --regid=65534 --clear-groups "$@" || estado=$?
{
    echo "servicio $(stat -c '%U %a' /tmp/firebird) $(ls -A /tmp/firebird | wc -l)"
    if [ -e "$carpeta" ]; then
        echo "carpeta $(stat -c '%U %a %F' "$carpeta") $(ls -A "$carpeta" | wc -l)"
    else
        echo "carpeta ninguna"
    fi
} >"$raiz/informe.txt"
exit $estado
)guion";

class UsuarioComun : public ::testing::Test {
  public:
    UsuarioComun() : e(Acceso::Embebido) {
        EjecutarSql(e.instalacion.ubicacion(Acceso::Embebido, "datos/general.fdb"),
                    {"INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('001', 'Origen')",
                     "INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES ('002', 'Destino')"});
        auto sql = Factura(1, "FV", "000001", 2);
        sql.push_back(Auditoria(1, 31, 1, "I", "FV000001"));
        EjecutarSql(e.origen(), sql);
        // The installation is the user's, as a person's own files are.
        const std::string raiz = e.instalacion.raiz();
        if (::chown(raiz.c_str(), 65534, 65534) != 0) throw std::runtime_error("chown");
        for (const auto& f : fs::recursive_directory_iterator(raiz))
            if (::lchown(f.path().c_str(), 65534, 65534) != 0) throw std::runtime_error("chown");
        fs::create_directories(e.instalacion.ruta("salidas"));
    }

    // The online send from 001 to 002 of this installation, embedded, as nobody.
    std::unique_ptr<Proceso> iniciar(const std::string& carpeta, const std::string& preparacion,
                                     const Entorno& mas = {}) {
        const std::string raiz = e.instalacion.raiz();
        Entorno entorno{{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"},
                        {"HOME", raiz},
                        {"ISC_USER", "SYSDBA"},
                        {"ISC_PASSWORD", "cualquiera"}};
        for (const auto& [k, v] : mas) entorno[k] = v;
        return std::make_unique<Proceso>(
            "/usr/bin/unshare",
            std::vector<std::string>{"--mount", "--propagation", "private", "/bin/sh", "-c", kGuion,
                                     "sh", raiz, carpeta, preparacion, VELMORA_ENVIO_PROGRAMA,
                                     "--desatendido", "--en-linea", "--instalacion", raiz, raiz,
                                     "001", raiz, "002"},
            entorno, e.instalacion.ruta("salidas"), raiz);
    }

    std::string informe() const { return LeerArchivo(e.instalacion.ruta("informe.txt")); }
    std::string marcas() const {
        std::string r;
        for (const auto& f : Textos(e.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA")) r += f[0];
        return r;
    }
    Filas facturasEnDestino() const {
        return Textos(e.destino(), "SELECT PREF_PRE, FACT_NUMERO FROM FACTURAS");
    }

    EscenarioEnvio e;
};

// ---------------------------------------------------------------- the user's own lock folder

struct CasoCarpeta {
    const char* nombre;
    const char* preparacion;  // shell, as root in the namespace, before the run
    Entorno entorno;
    const char* carpeta;  // the folder reported after the run
    bool envia;           // or fails on the service's folder
    const char* informe;  // the report on that folder
};

void PrintTo(const CasoCarpeta& c, std::ostream* salida) {
    *salida << c.nombre;
}

class CarpetaDeBloqueos : public UsuarioComun, public ::testing::WithParamInterface<CasoCarpeta> {};

// The invoice of 001 arrives in 002 through the user's own lock folder, and the service's
// folder stays as it was; a folder in /tmp that is not the user's own is never taken, and
// the run then fails on the service's folder with the engine's text.
TEST_P(CarpetaDeBloqueos, ElEnvioEmbebidoDeUnUsuarioSinGrupoDelServicio) {
    const CasoCarpeta& c = GetParam();
    auto p = iniciar(c.carpeta, c.preparacion, c.entorno);
    const int estado = p->esperar();

    EXPECT_EQ(informe().substr(0, informe().find('\n') + 1), "servicio firebird 770 0\n");
    if (c.envia) {
        EXPECT_EQ(estado, 0) << p->errores();
        EXPECT_EQ(marcas(), "S");
        EXPECT_EQ(facturasEnDestino(), (Filas{{"FV", "000001"}}));
    } else {
        EXPECT_NE(estado, 0);
        EXPECT_NE(p->errores().find("envio: no se pudo conectar con el origen"), std::string::npos)
            << p->errores();
        EXPECT_NE(p->errores().find("Permission denied\n-/tmp/firebird/"), std::string::npos)
            << p->errores();
        EXPECT_EQ(marcas(), "N");
        EXPECT_EQ(facturasEnDestino(), Filas{});
    }
    EXPECT_EQ(informe().substr(informe().find('\n') + 1), c.informe);
}

// Nobody's runtime folder, as a desktop session has it.
constexpr char kSesion[] = "mkdir -m 0700 /tmp/run-65534 && chown 65534:65534 /tmp/run-65534";

INSTANTIATE_TEST_SUITE_P(
    Casos, CarpetaDeBloqueos,
    ::testing::Values(
        CasoCarpeta{
            "EnTmpSinSesion", "", {}, kPropiaEnTmp, true, "carpeta nobody 700 directory 1\n"},
        CasoCarpeta{"EnLaCarpetaDeLaSesion",
                    kSesion,
                    {{"XDG_RUNTIME_DIR", "/tmp/run-65534"}},
                    "/tmp/run-65534/velmora-firebird",
                    true,
                    "carpeta nobody 700 directory 1\n"},
        // Made first by another user, open to all: its owner could read and change the locks.
        CasoCarpeta{"AjenaAbiertaEnTmp",
                    "mkdir -m 0777 /tmp/velmora-firebird-65534",
                    {},
                    kPropiaEnTmp,
                    false,
                    "carpeta root 777 directory 0\n"},
        // A link planted in its place, even to a folder of the user's.
        CasoCarpeta{"EnlaceEnTmp",
                    "mkdir -m 0700 /tmp/otra && chown 65534:65534 /tmp/otra && "
                    "ln -s /tmp/otra /tmp/velmora-firebird-65534",
                    {},
                    "/tmp/otra",
                    false,
                    "carpeta nobody 700 directory 0\n"},
        // A session folder that is a link is not taken either; /tmp serves instead.
        CasoCarpeta{"EnlaceEnLaSesion",
                    "mkdir -m 0700 /tmp/run-65534 /tmp/otra && chown 65534:65534 /tmp/run-65534 "
                    "/tmp/otra && ln -s /tmp/otra /tmp/run-65534/velmora-firebird",
                    {{"XDG_RUNTIME_DIR", "/tmp/run-65534"}},
                    kPropiaEnTmp,
                    true,
                    "carpeta nobody 700 directory 1\n"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// An engine that shares database files (SuperClassic) finds the other engines only through the
// lock folder: it never gets one of its own, and the run fails on the service's folder.
TEST_F(UsuarioComun, UnMotorQueCompartelosArchivosNoCambiaDeCarpeta) {
    // A Firebird root of the program's, as the tests' server has one (its links lead to the
    // package's files), set to SuperClassic.
    const char* servidor = std::getenv("FIREBIRD");
    ASSERT_TRUE(servidor) << "FIREBIRD is set by scripts/servidor_pruebas.sh";
    const fs::path paquete = fs::read_symlink(fs::path(servidor) / "firebird.msg").parent_path();
    const fs::path raizFirebird = e.instalacion.ruta("firebird");
    fs::create_directories(raizFirebird / "intl");
    for (const char* f : {"firebird.msg", "plugins", "plugins.conf"})
        fs::create_symlink(paquete / f, raizFirebird / f);
    fs::copy_file(paquete / "intl/libfbintl.so", raizFirebird / "intl/libfbintl.so");
    std::ofstream(raizFirebird / "firebird.conf") << "ServerMode = SuperClassic\n";

    auto p = iniciar(kPropiaEnTmp, "", {{"FIREBIRD", raizFirebird.string()}});
    const int estado = p->esperar();

    EXPECT_NE(estado, 0);
    EXPECT_NE(p->errores().find("Permission denied\n-/tmp/firebird/"), std::string::npos)
        << p->errores();
    EXPECT_EQ(marcas(), "N");
    EXPECT_EQ(facturasEnDestino(), Filas{});
    EXPECT_EQ(informe(), "servicio firebird 770 0\ncarpeta ninguna\n");
}

// ---------------------------------------------------------------- a database held elsewhere

struct CasoRetenida {
    const char* nombre;
    Acceso acceso;  // how the other engine holds the origin: the tests' server, or in-process
};

void PrintTo(const CasoRetenida& c, std::ostream* salida) {
    *salida << c.nombre;
}

class BaseRetenida : public UsuarioComun, public ::testing::WithParamInterface<CasoRetenida> {};

// While another engine, with its own lock folder, has the origin open, the user's run is
// refused it with the engine's text after the session and the location, and writes nothing;
// once the other lets it go, the same run sends.
TEST_P(BaseRetenida, OtroMotorLaTieneAbiertaYLaCorridaSeRechaza) {
    auto otra = std::make_unique<Conexion>("Otra");
    otra->ubicacion(e.instalacion.compania(GetParam().acceso, "001"));
    otra->usuario(prueba::kAdministrador);
    otra->clave(prueba::kClaveAdministrador);
    otra->conectar();

    auto p = iniciar(kPropiaEnTmp, "");
    EXPECT_EQ(p->esperar(), 2);
    EXPECT_EQ(
        prueba::SinEncabezado(p->errores()),
        "envio: origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: "
        "usuario de ISC_USER, clave de ISC_PASSWORD\n"
        "envio: no se pudo conectar con el origen (" +
            e.origen() +
            ")\n"
            "Se presento el siguiente error: I/O error during \"lock\" operation for file \"" +
            e.instalacion.ruta("datos/001/velmora.fdb") +
            "\"\n"
            "-Database already opened with engine instance, incompatible "
            "with current\n");
    EXPECT_EQ(marcas(), "N");
    EXPECT_EQ(facturasEnDestino(), Filas{});

    otra.reset();
    auto despues = iniciar(kPropiaEnTmp, "");
    EXPECT_EQ(despues->esperar(), 0) << despues->errores();
    EXPECT_EQ(marcas(), "S");
    EXPECT_EQ(facturasEnDestino(), (Filas{{"FV", "000001"}}));
}

INSTANTIATE_TEST_SUITE_P(Casos, BaseRetenida,
                         ::testing::Values(CasoRetenida{"PorElServidor", Acceso::Servidor},
                                           CasoRetenida{"EmbebidaEnOtroProceso", Acceso::Embebido}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace velmora
