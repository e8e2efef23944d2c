#include "foundation/ubicaciones.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "basedatos/texto.h"

namespace velmora {

namespace {

constexpr char kValor[] = "Directorio";
constexpr char kClaveNoEncontrada[] =
    "No se encontr\xF3 la Clave HKEY_LOCAL_MACHINE\\Software\\Zorvik\\Velmora2009\\Directorio";
constexpr size_t kLargoMaximoLinea = 255;

#ifdef Q_OS_WIN
// The settings of the key, or none when the key does not exist (QSettings would read an
// absent key as an empty one).
std::unique_ptr<QSettings> AbrirClave() {
    QSettings padre("HKEY_LOCAL_MACHINE\\Software\\Zorvik", QSettings::NativeFormat);
    if (!padre.childGroups().contains("Velmora2009", Qt::CaseInsensitive)) return nullptr;
    return std::make_unique<QSettings>("HKEY_LOCAL_MACHINE\\Software\\Zorvik\\Velmora2009",
                                       QSettings::NativeFormat);
}
#else
constexpr char kArchivoClave[] = "/Zorvik/Velmora2009.conf";

// The system configuration directories, in the order they are searched (XDG_CONFIG_DIRS,
// /etc/xdg when it is not set); the user's own is not one of them.
QStringList CarpetasConfiguracion() {
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString usuario = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!dirs.isEmpty() && dirs.first() == usuario) dirs.removeFirst();
    return dirs;
}

// A settings file copied from a Windows installation holds Windows paths
// ("Directorio=C:\Velmora"), and Qt's own reading of such a file takes a backslash for an
// escape ("C:elmora"). So the file is read here: a value is the text after "=" as it is
// written, the spaces around it aside; a value in double quotes is the text between them; one
// with a comma is a list and one that begins with "@" a value of Qt's own type, as Qt reads
// them, neither of them a text. Lines that begin with ";" or "#" are comments; the keys of
// the section [General] are the file's own.
bool LeerConfiguracionLiteral(QIODevice& archivo, QSettings::SettingsMap& claves) {
    QString seccion;
    for (const QString& leida : QString::fromUtf8(archivo.readAll()).split(QLatin1Char('\n'))) {
        const QString linea = leida.trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char(';')) ||
            linea.startsWith(QLatin1Char('#')))
            continue;
        if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
            seccion = linea.mid(1, linea.size() - 2).trimmed();
            if (seccion == QLatin1String("General")) seccion.clear();
            continue;
        }
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        if (igual <= 0) continue;
        const QString clave = linea.left(igual).trimmed();
        const QString valor = linea.mid(igual + 1).trimmed();
        QVariant v;
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) &&
            valor.endsWith(QLatin1Char('"'))) {
            v = valor.mid(1, valor.size() - 2);
        } else if (valor.contains(QLatin1Char(','))) {
            QStringList partes = valor.split(QLatin1Char(','));
            for (QString& parte : partes) parte = parte.trimmed();
            v = partes;
        } else if (valor.startsWith(QLatin1Char('@'))) {
            v = valor.toUtf8();
        } else {
            v = valor;
        }
        claves.insert(seccion.isEmpty() ? clave : seccion + QLatin1Char('/') + clave, v);
    }
    return true;
}

// The programs never write their settings.
bool NoEscribirConfiguracion(QIODevice&, const QSettings::SettingsMap&) {
    return false;
}

QSettings::Format FormatoLiteral() {
    static const QSettings::Format formato = QSettings::registerFormat(
        QStringLiteral("conf"), LeerConfiguracionLiteral, NoEscribirConfiguracion);
    return formato;
}

// The system-wide settings file of the application: the first of the system configuration
// directories that holds one. Looked up by hand because QSettings reads a missing file
// as an empty one, and a missing file is what stands for a missing key here.
std::unique_ptr<QSettings> AbrirClave() {
    for (const QString& dir : CarpetasConfiguracion()) {
        const QString archivo = dir + kArchivoClave;
        if (QFileInfo(archivo).isFile()) {
            return std::make_unique<QSettings>(archivo, FormatoLiteral());
        }
    }
    return nullptr;
}
#endif

}  // namespace

std::string diraplicacion(Dialogos& dialogos) {
    // A new settings object for every lookup; Qt reads the file again whenever its size or
    // time stamp has changed.
    std::unique_ptr<QSettings> clave = AbrirClave();
    if (!clave) {
        dialogos.mensaje(kClaveNoEncontrada);
        return {};
    }
    const QVariant valor = clave->value(kValor);
    if (!valor.isValid()) return {};
    if (valor.typeId() != QMetaType::QString) {
        throw std::runtime_error("Tipo de dato no valido para 'Directorio'");
    }
    return AWindows1252(valor.toString());
}

std::string DirectorioConfigurado() {
    std::unique_ptr<QSettings> clave = AbrirClave();
    if (!clave) return {};
    const QVariant valor = clave->value(kValor);
    if (!valor.isValid() || valor.typeId() != QMetaType::QString) return {};
    return AWindows1252(valor.toString());
}

int DiasHistorialConfigurados() {
    constexpr int kPorOmision = 365;
    std::unique_ptr<QSettings> clave = AbrirClave();
    if (!clave) return kPorOmision;
    const QVariant valor = clave->value("DiasHistorial");
    bool numero = false;
    const int dias = valor.toString().trimmed().toInt(&numero);
    return numero && dias > 0 ? dias : kPorOmision;
}

std::string ArchivoConfiguracion() {
#ifdef Q_OS_WIN
    return "HKEY_LOCAL_MACHINE\\Software\\Zorvik\\Velmora2009";
#else
    const QStringList dirs = CarpetasConfiguracion();
    const QString primera = dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first();
    return (primera + kArchivoClave).toStdString();
#endif
}

std::vector<std::string> LeerServidores(const std::string& diraplicacion) {
    std::vector<std::string> servidores;
    QFile archivo(RutaLocal(ArchivoServidores(diraplicacion)));
    if (!archivo.open(QIODevice::ReadOnly)) return servidores;

    std::string linea;
    auto terminarLinea = [&] {
        // The entry ends at a zero byte, as a zero-terminated line buffer would.
        const std::string entrada = linea.substr(0, linea.find('\0'));
        linea.clear();
        // A hand-edited list carries blank lines and notes: neither is a server to choose.
        const size_t primero = entrada.find_first_not_of(" \t");
        if (primero == std::string::npos || entrada[primero] == '#') return;
        servidores.push_back(entrada);
    };
    char byte;
    while (archivo.getChar(&byte)) {
        if (byte == '\r' || byte == '\n') {
            terminarLinea();
            // Only the line feed of a CR LF pair belongs to the break.
            char siguiente;
            if (byte == '\r' && archivo.peek(&siguiente, 1) == 1 && siguiente == '\n') {
                archivo.getChar(&siguiente);
            }
        } else {
            if (linea.size() < kLargoMaximoLinea) linea.push_back(byte);
        }
    }
    // Hand-edited files often lack the final line break; the last line is still an entry.
    if (!linea.empty()) terminarLinea();
    return servidores;
}

namespace {

// A location as MismaUbicacion compares it: machine, port, path.
struct UbicacionEscrita {
    std::string equipo, puerto, ruta;
    bool operator==(const UbicacionEscrita&) const = default;
};

std::string RutaNormalizada(std::string ruta) {
    std::replace(ruta.begin(), ruta.end(), '\\', '/');
    std::string r;
    size_t i = 0;
    while (i < ruta.size()) {
        const size_t fin = std::min(ruta.find('/', i), ruta.size());
        const std::string parte = ruta.substr(i, fin - i);
        // An empty part (a repeated or final slash) and "." add nothing; the first slash stays.
        if (parte.empty() || parte == ".") {
            if (i == 0 && fin < ruta.size()) r = "/";
        } else {
            if (!r.empty() && r.back() != '/') r += '/';
            r += parte;
        }
        i = fin + 1;
    }
    return r;
}

std::string Minusculas(std::string texto) {
    for (char& c : texto)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return texto;
}

// "host:path", "host/port:path", "inet://host:port/path", or a path of this machine (a
// drive letter's colon is the path's).
UbicacionEscrita Descomponer(const std::string& ubicacion) {
    constexpr char kPuertoUsual[] = "3050";
    for (const char* protocolo : {"inet://", "inet4://", "inet6://"}) {
        const std::string p = protocolo;
        if (Minusculas(ubicacion.substr(0, p.size())) != p) continue;
        const std::string resto = ubicacion.substr(p.size());
        const size_t barra = std::min(resto.find('/'), resto.size());
        std::string equipo = resto.substr(0, barra), puerto = kPuertoUsual;
        if (const size_t dosPuntos = equipo.rfind(':');
            dosPuntos != std::string::npos && equipo.find(']', dosPuntos) == std::string::npos) {
            puerto = equipo.substr(dosPuntos + 1);
            equipo.resize(dosPuntos);
        }
        return {p + Minusculas(equipo), puerto, RutaNormalizada(resto.substr(barra))};
    }
    const size_t dosPuntos = ubicacion.find(':');
    if (dosPuntos == std::string::npos || dosPuntos < 2)
        return {{}, {}, RutaNormalizada(ubicacion)};
    std::string equipo = ubicacion.substr(0, dosPuntos), puerto = kPuertoUsual;
    if (const size_t barra = equipo.find('/'); barra != std::string::npos) {
        puerto = equipo.substr(barra + 1);
        equipo.resize(barra);
    }
    return {Minusculas(equipo), puerto, RutaNormalizada(ubicacion.substr(dosPuntos + 1))};
}

}  // namespace

bool MismaUbicacion(const std::string& a, const std::string& b) {
    return Descomponer(a) == Descomponer(b);
}

QString RutaLocal(const std::string& nombre) {
    QString ruta = DeWindows1252(nombre);
    if (QDir::separator() == QLatin1Char('/')) ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ruta;
}

bool CopiarArchivo(const std::string& origen, const std::string& destino) {
    namespace fs = std::filesystem;
    const fs::path desde(RutaLocal(origen).toStdU16String());
    const fs::path hacia(RutaLocal(destino).toStdU16String());
    // A database that a server or another program has open is not replaced: its readers
    // would be cut off, and the server would go on serving the earlier file under the same
    // name. Database engines hold such a file locked; the lock taken here also keeps them
    // from opening it until the new file stands.
    const int anterior = ::open(hacia.c_str(), O_RDONLY | O_CLOEXEC);
    if (anterior >= 0 && ::flock(anterior, LOCK_EX | LOCK_NB) != 0) {
        ::close(anterior);
        return false;
    }
    // The copy is made beside the file and renamed over it, so that a copy that fails half
    // way leaves the earlier file whole. std::filesystem gives the copy the template's
    // permissions, which the database server needs to open it.
    fs::path copia = hacia;
    copia += ".copia-" + std::to_string(QCoreApplication::applicationPid());
    std::error_code error;
    fs::copy_file(desde, copia, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(copia, hacia, error);
    if (error) {
        std::error_code ignorado;
        fs::remove(copia, ignorado);
    }
    if (anterior >= 0) ::close(anterior);
    return !error;
}

std::string ApartarArchivo(const std::string& archivo) {
    namespace fs = std::filesystem;
    const fs::path ruta(RutaLocal(archivo).toStdU16String());
    const int abierto = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (abierto < 0) return {};
    if (::flock(abierto, LOCK_EX | LOCK_NB) != 0) {
        ::close(abierto);
        return {};
    }
    const QString sello = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const size_t punto = archivo.find_last_of('.');
    const bool conExtension =
        punto != std::string::npos && archivo.find_first_of("/\\", punto) == std::string::npos;
    const std::string base = conExtension ? archivo.substr(0, punto) : archivo;
    const std::string extension = conExtension ? archivo.substr(punto) : std::string();
    std::string nuevo;
    for (int n = 1; n < 1000; ++n) {
        const std::string candidato = base + "-" + sello.toStdString() +
                                      (n > 1 ? "-" + std::to_string(n) : std::string()) + extension;
        const fs::path hacia(RutaLocal(candidato).toStdU16String());
        std::error_code error;
        if (fs::exists(hacia, error) || error) continue;
        fs::rename(ruta, hacia, error);
        if (!error) nuevo = candidato;
        break;
    }
    ::close(abierto);
    return nuevo;
}

}  // namespace velmora
