// Where everything is: the installation directory, the server list and every database
// location and local file name of both programs, composed here and nowhere else.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "foundation/dialogos.h"

namespace velmora {

// The installation directory (Windows-1252 bytes), read afresh at every call. A missing
// key shows its message and yields empty text; a key without the value yields empty text.
// A value that is not a string raises std::runtime_error.
std::string diraplicacion(Dialogos& dialogos);

// The installation directory from the settings, without any message: empty when there is no
// settings file or no "Directorio" string in it. For runs that must not start without one.
std::string DirectorioConfigurado();

// How many days the history keeps a run: the "DiasHistorial" key of the settings, a whole
// number above 0; 365 without the settings file, the key, or with any other value.
int DiasHistorialConfigurados();

// Where this platform keeps the settings (UTF-8), to tell a person where to put them: on
// Linux the file below the first system configuration directory (XDG_CONFIG_DIRS, or
// /etc/xdg), on Windows the registry key.
std::string ArchivoConfiguracion();

// The server entries of the server list of an installation directory, in file order. Blank
// lines (nothing, or spaces and tabs only) and comments (a line whose first character after
// any spaces is "#") are skipped; every other line is an entry as it is written. A missing or
// unreadable file gives an empty list.
std::vector<std::string> LeerServidores(const std::string& diraplicacion);

// Locations below a server entry, as the database client takes them.
inline std::string UbicacionGeneral(const std::string& servidor) {
    return servidor + "/" + "datos" + "/" + "general.fdb";
}
inline std::string UbicacionSoporte(const std::string& servidor) {
    return servidor + "/sop/velmora.fdb";
}
inline std::string UbicacionCompania(const std::string& servidor, const std::string& cia) {
    return servidor + "/datos/" + cia + "/velmora.fdb";
}
// The transfer file of a company: prepared by the sender, read by the receiver.
inline std::string UbicacionEnvio(const std::string& servidor, const std::string& cia) {
    return servidor + "/datos/" + cia + "/envio.fdb";
}

// Whether two database locations name the same database as they are written: the machine
// (any case) and its port (3050 when none is written), then the path, alike but for the
// trivial differences of its writing (backslashes for slashes, repeated slashes, "."
// folders, a final slash). Nothing is resolved: ".." folders, links, or one machine under two
// names count as different.
bool MismaUbicacion(const std::string& a, const std::string& b);

// Local files below the installation directory.
inline std::string ArchivoPlantillaEnvio(const std::string& dir) {
    return dir + "/sop/envio.fdb";
}
inline std::string ArchivoEnvioLocal(const std::string& dir, const std::string& cia) {
    return dir + "/datos/" + cia + "/envio.fdb";
}
// The installation's own files, behind the platform's separator: the names are shown to a
// person (the closing message names the error log) as well as opened.
#ifdef _WIN32
inline constexpr char kSeparadorLocal[] = "\\";
#else
inline constexpr char kSeparadorLocal[] = "/";
#endif
inline std::string ArchivoServidores(const std::string& dir) {
    return dir + kSeparadorLocal + "SERVIDORES.cfg";
}
inline std::string ArchivoTrazaEnvio(const std::string& dir) {
    return dir + kSeparadorLocal + "ENVIO.TXT";
}
inline std::string ArchivoErrores(const std::string& dir) {
    return dir + kSeparadorLocal + "ERRORES.TXT";
}
// The history of the runs, a database of the installation's own beside the logs.
inline std::string ArchivoHistorial(const std::string& dir) {
    return dir + kSeparadorLocal + "HISTORIAL.FDB";
}

// The name of a local file as the file system takes it: a "\" (a Windows name's separator)
// becomes "/" where that is the platform's separator. Every open of a local file goes
// through here.
QString RutaLocal(const std::string& nombre);

// Replaces a file (or makes a new one) with a copy of another, whole or not at all; true when
// the copy is complete.
bool CopiarArchivo(const std::string& origen, const std::string& destino);

// Moves a file aside in its own folder, under its name with the date and time added
// ("envio.fdb" becomes "envio-20260302-101500.fdb", with "-2", "-3" ... when that is taken).
// Returns the new name (as `archivo` writes it), empty when the file could not be moved: a
// database that a server or another program holds open is not moved.
std::string ApartarArchivo(const std::string& archivo);

}  // namespace velmora
