#include "foundation/carpeta_bloqueos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "basedatos/fb_api.h"

namespace velmora {

namespace {

constexpr char kVariable[] = "FIREBIRD_LOCK";
constexpr char kPorOmision[] = "/tmp/firebird";  // the client's own default

std::string Variable(const char* nombre) {
    const char* valor = std::getenv(nombre);
    return valor ? valor : "";
}

// The engine creates a missing lock folder itself; as root it gives it to the package's user,
// as anyone else it would take the machine's shared folder for itself.
bool Utilizable(const std::string& carpeta) {
    struct stat datos {};
    if (::stat(carpeta.c_str(), &datos) != 0) return errno == ENOENT && ::geteuid() == 0;
    return S_ISDIR(datos.st_mode) &&
           ::faccessat(AT_FDCWD, carpeta.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) == 0;
}

// A folder of this user's alone: created 0700 when missing; taken only when it is a folder and
// not a link, and belongs to the user (in /tmp anyone could have made it first).
bool Propia(const std::string& carpeta) {
    if (::mkdir(carpeta.c_str(), 0700) != 0 && errno != EEXIST) return false;
    const int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat datos {};
    const bool propia = ::fstat(fd, &datos) == 0 && S_ISDIR(datos.st_mode) &&
                        datos.st_uid == ::geteuid() &&
                        ((datos.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return propia;
}

}  // namespace

bool MotorExclusivo() {
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return false;
    const pid_t hijo = ::fork();
    if (hijo < 0) {
        ::close(tubo[0]);
        ::close(tubo[1]);
        return false;
    }
    if (hijo == 0) {
        ::close(tubo[0]);
        std::string modo = "?";
        try {
            Firebird::IFirebirdConf* conf = fb::Maestro()->getConfigManager()->getFirebirdConf();
            const char* valor = conf->asString(conf->getKey("ServerMode"));
            modo = valor ? valor : "";
            conf->release();
        } catch (...) {
        }
        const bool escrito = ::write(tubo[1], modo.data(), modo.size()) == ssize_t(modo.size());
        ::_exit(escrito ? 0 : 1);
    }
    ::close(tubo[1]);
    std::string modo;
    char bloque[64];
    ssize_t leidos;
    while ((leidos = ::read(tubo[0], bloque, sizeof bloque)) > 0 || (leidos < 0 && errno == EINTR))
        if (leidos > 0) modo.append(bloque, size_t(leidos));
    ::close(tubo[0]);
    int estado = 0;
    while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return false;
    return modo.empty() || ::strcasecmp(modo.c_str(), "Super") == 0 ||
           ::strcasecmp(modo.c_str(), "ThreadedDedicated") == 0;
}

std::string PrepararCarpetaBloqueos() {
    const std::string dada = Variable(kVariable);
    if (Utilizable(dada.empty() ? kPorOmision : dada)) return {};
    if (!MotorExclusivo()) return {};
    std::vector<std::string> candidatas;
    // The session's runtime folder is the user's alone by construction; a scheduled run has
    // none and uses /tmp. Two processes of one user may so get different folders, which the
    // exclusive lock on each database file makes harmless.
    const std::string sesion = Variable("XDG_RUNTIME_DIR");
    if (!sesion.empty() && sesion.front() == '/')
        candidatas.push_back(sesion + "/velmora-firebird");
    candidatas.push_back("/tmp/velmora-firebird-" + std::to_string(::geteuid()));
    for (const std::string& carpeta : candidatas) {
        if (Propia(carpeta)) {
            ::setenv(kVariable, carpeta.c_str(), 1);
            return carpeta;
        }
    }
    return {};
}

}  // namespace velmora
