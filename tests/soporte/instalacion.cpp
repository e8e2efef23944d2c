/*
 * Creates a throw-away installation under a unique temporary folder by copying the build's
 * template databases, and deletes it all on destruction. Files and folders are opened to every
 * user so a server process can reach them. Locations are built from the root, with the server name
 * in front for server access. EjecutarSql and Consultar each open a session of their own as the
 * owner, apart from the program under test.
 */
#include "tests/soporte/instalacion.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "basedatos/sesion.h"

namespace velmora::prueba {

namespace fs = std::filesystem;

namespace {

void Abrir(const fs::path& p) {
    // Folders get every permission, files read and write for everyone, so a server running as
    // another user can open them.
    fs::permissions(p, fs::is_directory(p) ? fs::perms::all
                                           : (fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::group_write |
                                              fs::perms::others_read | fs::perms::others_write));
}

void Copiar(const std::string& plantilla, const fs::path& destino) {
    fs::create_directories(destino.parent_path());
    // The parent is opened as well, because create_directories leaves it with the default mode.
    Abrir(destino.parent_path());
    fs::copy_file(fs::path(VELMORA_BASES_DIR) / plantilla, destino,
                  fs::copy_options::overwrite_existing);
    Abrir(destino);
}

}  // namespace

std::string ServidorPruebas() {
    const char* servidor = std::getenv("VELMORA_PRUEBAS_SERVIDOR");
    if (!servidor || !*servidor)
        throw std::runtime_error(
            "VELMORA_PRUEBAS_SERVIDOR is not set: the tests through the server need the Firebird "
            "server that scripts/servidor_pruebas.sh starts for them, e.g. "
            "`bash scripts/servidor_pruebas.sh ctest` in the build folder");
    return servidor;
}

const char* NombreAcceso(Acceso acceso) {
    return acceso == Acceso::Embebido ? "Embebido" : "Servidor";
}

Instalacion::Instalacion(std::vector<std::string> companias) {
    std::string plantilla = (fs::temp_directory_path() / "velmora-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards the string holds the new folder's name.
    if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp failed");
    raiz_ = plantilla;
    Abrir(raiz_);
    fs::path r(raiz_);
    fs::create_directories(r / "datos");
    Abrir(r / "datos");
    Copiar("general.fdb", r / "datos" / "general.fdb");
    Copiar("soporte.fdb", r / "sop" / "velmora.fdb");
    Copiar("plantilla_envio.fdb", r / "sop" / "envio.fdb");
    for (const auto& codigo : companias)
        Copiar("compania.fdb", r / "datos" / codigo / "velmora.fdb");
}

Instalacion::~Instalacion() {
    // Errors are swallowed so the destructor never throws.
    std::error_code ignorado;
    fs::remove_all(raiz_, ignorado);
}

std::string Instalacion::ruta(const std::string& relativa) const {
    return raiz_ + "/" + relativa;
}

std::string Instalacion::servidor(Acceso acceso) const {
    // Embedded access gives the root as it is; through the server it becomes
    // "localhost/PORT:<root>".
    return acceso == Acceso::Embebido ? raiz_ : ServidorPruebas() + ":" + raiz_;
}

void Instalacion::registrar(const std::vector<std::string>& servidores) {
    fs::path config = fs::path(raiz_) / "xdg" / "Zorvik";
    fs::create_directories(config);
    std::ofstream(config / "Velmora2009.conf") << "[General]\nDirectorio=" << raiz_ << "\n";
    // Overwrites XDG_CONFIG_DIRS for the whole process, so the installation registered last wins.
    setenv("XDG_CONFIG_DIRS", (fs::path(raiz_) / "xdg").c_str(), 1);
    std::ofstream lista(fs::path(raiz_) / "SERVIDORES.cfg", std::ios::binary);
    // Each entry ends with CRLF; an empty list leaves an empty file.
    for (const auto& s : servidores) lista << s << "\r\n";
}

void EjecutarSql(const std::string& ubicacion, const std::vector<std::string>& sentencias) {
    SesionOrigen sesion("prueba");
    sesion.ubicacion(ubicacion);
    sesion.usuario(kAdministrador);
    sesion.clave(kClaveAdministrador);
    sesion.conectar();
    Transaccion tr(sesion, "tr");
    Consulta q(tr, "q");
    for (const auto& s : sentencias) {
        // COMMIT is handled here rather than sent as SQL, and the same transaction and query go on
        // being used after it.
        if (s == "COMMIT") {
            tr.confirmar();
            continue;
        }
        q.texto(s);
        q.ejecutar();
    }
    sesion.desconectar();
}

std::vector<std::vector<Valor>> Consultar(const std::string& ubicacion, const Sql& sentencia) {
    SesionOrigen sesion("prueba");
    sesion.ubicacion(ubicacion);
    sesion.usuario(kAdministrador);
    sesion.clave(kClaveAdministrador);
    sesion.conectar();
    Transaccion tr(sesion, "tr");
    Consulta q(tr, "q");
    q.texto(sentencia);
    q.abrir();
    std::vector<std::vector<Valor>> filas;
    // Values are copied out field by field before the session goes away with this function.
    for (q.primero(); !q.fin(); q.siguiente()) {
        std::vector<Valor> fila;
        for (int i = 0; i < q.cantidadCampos(); ++i) fila.push_back(q.valor(i));
        filas.push_back(std::move(fila));
    }
    return filas;
}

std::string LeerArchivo(const std::string& ruta) {
    // A missing file gives an empty string, since the unopened stream yields nothing.
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace velmora::prueba
