/*
 * Connects the program's sessions and answers the first questions asked of them. Connections go
 * through one helper that sets the location, user and password, connects, and then clears the
 * password from the session. An origin or destination login connects to the general database,
 * stores the user in capitals, the password encrypted and the server in `DatosAcceso`, then
 * queries the user's row. The support database is reached with a stored encrypted password and
 * supplies the document types. Companies are listed or named from the general database.
 */
#include "foundation/inicio_sesion.h"

#include "basedatos/sql.h"
#include "foundation/clave.h"
#include "foundation/ubicaciones.h"

namespace velmora {

namespace {

// Disconnects first so that a session already open is pointed at the new location. The password is
// cleared on success and on failure (the exception is rethrown), so the session never keeps it
// after the attempt.
void Conectar(Conexion& sesion, const std::string& ubicacion, const std::string& usuario,
              const std::string& clave) {
    sesion.desconectar();
    sesion.ubicacion(ubicacion);
    sesion.usuario(usuario);
    sesion.clave(clave);
    try {
        sesion.conectar();
    } catch (...) {
        sesion.clave({});
        throw;
    }
    sesion.clave({});
}

// The saved fields are written only after the connection succeeds; the user check comes after
// them, so if it throws, the fields already hold the new values.
void ConectarLado(SesionOrigen& general, const std::string& servidor, const std::string& usuario,
                  const std::string& clave, std::string& usuarioGuardado,
                  std::string& claveGuardada, std::string& servidorGuardado) {
    ConectarGeneral(general, servidor, usuario, clave);
    usuarioGuardado = MayusculasUsuario(usuario);
    claveGuardada = EncriptarClave(clave);
    servidorGuardado = servidor;
    ComprobarUsuario(general, usuario);
}

}  // namespace

// Only ASCII a–z change; other Windows-1252 bytes, accented letters among them, are left as they
// are: "jPérez" gives "JPéREZ".
std::string MayusculasUsuario(const std::string& usuario) {
    std::string mayusculas = usuario;
    for (char& c : mayusculas)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return mayusculas;
}

void ConectarGeneral(SesionOrigen& sesion, const std::string& servidor, const std::string& usuario,
                     const std::string& clave) {
    Conectar(sesion, UbicacionGeneral(servidor), usuario, clave);
}

// The user code is passed as a parameter in capitals, so the login's case does not matter.
Sql SentenciaComprobarUsuario(const std::string& usuario) {
    return {std::string("select usua_nombre from usuario where usua_cod = ") + kTextoComparado,
            {MayusculasUsuario(usuario)}};
}

// The query is opened and closed without reading any row.
void ComprobarUsuario(SesionOrigen& sesion, const std::string& usuario) {
    Transaccion transaccion(sesion, "TrUsuario");
    Consulta cusuario(transaccion, "Cusuario");
    cusuario.texto(SentenciaComprobarUsuario(usuario));
    cusuario.abrir();
    cusuario.cerrar();
}

void ConectarOrigen(SesionOrigen& dbGeneral, const std::string& servidor,
                    const std::string& usuario, const std::string& clave, DatosAcceso& datos) {
    ConectarLado(dbGeneral, servidor, usuario, clave, datos.usuarioOrigen, datos.claveOrigen,
                 datos.servidorOrigen);
}

void ConectarDestino(SesionOrigen& dbGeneraldes, const std::string& servidor,
                     const std::string& usuario, const std::string& clave, DatosAcceso& datos) {
    ConectarLado(dbGeneraldes, servidor, usuario, clave, datos.usuarioDestino, datos.claveDestino,
                 datos.servidorDestino);
}

// The password is decrypted only for this connect; `Conectar` clears it from the session
// afterwards.
void ConectarConClave(Conexion& sesion, const std::string& ubicacion, const std::string& usuario,
                      const std::string& claveCifrada) {
    Conectar(sesion, ubicacion, usuario, DesencriptarClave(claveCifrada));
}

void ConectarSoporte(SesionOrigen& dbsop, const std::string& servidor, const std::string& usuario,
                     const std::string& claveCifrada) {
    ConectarConClave(dbsop, UbicacionSoporte(servidor), usuario, claveCifrada);
}

std::vector<TipoDocumento> LeerTiposDocumento(SesionOrigen& dbsop,
                                              const std::string& textoQTipodoc) {
    Transaccion transaccion(dbsop, "TrSop");
    Consulta qtipodoc(transaccion, "QTipodoc");
    qtipodoc.texto(textoQTipodoc);
    qtipodoc.abrir();
    std::vector<TipoDocumento> tipos;
    for (qtipodoc.primero(); !qtipodoc.fin(); qtipodoc.siguiente()) {
        // Column 0 is the type's number and column 1 its name; each type starts with its flag set
        // to true.
        tipos.push_back({int(qtipodoc.valor(0).comoEntero()), qtipodoc.valor(1).comoTexto(), true});
    }
    qtipodoc.cerrar();
    return tipos;
}

std::vector<TipoDocumento> CargarTiposDocumento(SesionOrigen& dbsop, const std::string& servidor,
                                                const std::string& usuario,
                                                const std::string& claveCifrada) {
    ConectarSoporte(dbsop, servidor, usuario, claveCifrada);
    return LeerTiposDocumento(dbsop, kQTipodocEnvio);
}

std::vector<Compania> ListarCompanias(SesionOrigen& general) {
    Transaccion transaccion(general, "TrGeneral");
    Consulta tcompania(transaccion, "TCompania");
    tcompania.texto("select COMP_COD, COM_NOMBRE from COMPANIA order by COMP_COD");
    tcompania.abrir();
    std::vector<Compania> companias;
    for (tcompania.primero(); !tcompania.fin(); tcompania.siguiente()) {
        companias.push_back({tcompania.valor(0).comoTexto(), tcompania.valor(1).comoTexto()});
    }
    tcompania.cerrar();
    return companias;
}

std::string NombreCompania(SesionOrigen& general, const std::string& codigo) {
    Transaccion transaccion(general, "TrCompania");
    Consulta tcompania(transaccion, "TCompania");
    tcompania.texto(
        std::string("select COM_NOMBRE from COMPANIA where COMP_COD = ") + kTextoComparado,
        {codigo});
    tcompania.abrir();
    // An unknown code gives an empty name rather than an error.
    std::string nombre = tcompania.vacia() ? std::string() : tcompania.valor(0).comoTexto();
    tcompania.cerrar();
    return nombre;
}

std::optional<ArranqueArticulos> ModoArticulos(const std::vector<std::string>& argumentos) {
    // Needs at least three arguments, the first exactly "ARTICULOS" and the third non-empty; the
    // second may be empty. {"ARTICULOS", "A", "B"} gives {"A", "B"}.
    if (argumentos.size() < 3 || argumentos[2].empty() || argumentos[0] != "ARTICULOS")
        return std::nullopt;
    return ArranqueArticulos{argumentos[1], argumentos[2]};
}

}  // namespace velmora
