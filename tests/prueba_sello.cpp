// The transfer file's seal: what the offline send writes into the file, what the receiver
// refuses before it changes anything (a file for another company, an unfinished send, a file
// cut, damaged or changed on the way), how it fails an entry whose document the file no longer
// holds as it was sealed, and what the next send does with an earlier file that nobody
// received.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "basedatos/sesion.h"
#include "foundation/detencion.h"
#include "foundation/historial.h"
#include "tests/soporte/concluido.h"
#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_recepcion.h"
#include "transfer/sello.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Auditoria;
using prueba::Consultar;
using prueba::EjecutarSql;
using prueba::EscenarioRecepcion;
using prueba::Factura;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;
namespace fs = std::filesystem;

const char kArchivo[] = "El archivo de env\xEDo ";

// The seal of a file, read as the receiver reads it.
sello::Lectura LeerSello(const std::string& ubicacion) {
    SesionOrigen s("Prueba");
    s.ubicacion(ubicacion);
    s.usuario(prueba::kAdministrador);
    s.clave(prueba::kClaveAdministrador);
    s.conectar();
    Transaccion t(s, "T");
    return sello::Leer(t);
}

std::vector<std::string> Marcas(EscenarioRecepcion& e) {
    return prueba::Marcas(e.envio);
}

Filas Facturas(const std::string& ubicacion) {
    return Textos(ubicacion,
                  "SELECT F.FACT_NUMERO, COUNT(D.FADE_ITEM) FROM FACTURAS F LEFT JOIN "
                  "FACTURAS_DETALLE D ON D.FACT_ID = F.FACT_ID GROUP BY 1 ORDER BY 1");
}

void Escribir(const std::string& ruta, std::streamoff desde, const std::string& bytes) {
    std::fstream f(ruta, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(desde);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Azar(size_t largo) {
    std::mt19937 azar(7);
    std::string r(largo, '\0');
    for (char& c : r) c = char(azar());
    return r;
}

// Three invoices of the origin with their journal entries, the transfer file prepared for 003.
class Sello : public ::testing::Test {
  public:
    explicit Sello(Acceso acceso = Acceso::Embebido) : e(acceso) {
        std::vector<std::string> sql;
        for (int n : {7, 8, 9}) {
            for (auto& s : Factura(n, "FV", "00012" + std::to_string(n - 4), n - 5))
                sql.push_back(s);
            sql.push_back(Auditoria(n, 31, n, "I", "FV00012" + std::to_string(n - 4)));
        }
        EjecutarSql(e.origen(), sql);
    }

    std::string rutaArchivo() { return e.instalacion().ruta("datos/003/envio.fdb"); }

    EscenarioRecepcion e;
};

TEST_F(Sello, ElEnvioSellaElArchivoYLaFechaDeBloqueoSigueLegible) {
    EjecutarSql(e.instalacion().ubicacion(e.envio.acceso, "sop/envio.fdb"),
                {prueba::FechaBloqueo("2026-03-01")});

    ASSERT_EQ(e.prepararArchivo().conteo.copiadas, 3);

    const sello::Lectura l = LeerSello(e.archivo());
    EXPECT_EQ(l.estado, sello::Estado::Sellado);
    EXPECT_EQ(l.enCurso.companiaOrigen, "001");
    EXPECT_EQ(l.enCurso.baseOrigen, e.origen());
    EXPECT_EQ(l.enCurso.companiaDestino, "003");
    EXPECT_EQ(l.enCurso.usuario, prueba::kUsuario);
    EXPECT_EQ(l.enCurso.id.size(), 32u);
    EXPECT_EQ(l.sello.termino, sello::Termino::Terminado);
    EXPECT_EQ(l.sello.primera, 7);
    EXPECT_EQ(l.sello.ultima, 9);
    EXPECT_EQ(l.sello.entradas, 3);
    EXPECT_EQ(l.sello.tablas.at("FACTURAS_DETALLE").filas, 2 + 3 + 4);
    EXPECT_EQ(l.sello.tablas.count("CONFIGURACION"), 0u);
    EXPECT_EQ(l.sello.documentos.at("FACTURAS 8"),
              (std::map<std::string, int64_t>{{"FACTURAS", 1}, {"FACTURAS_DETALLE", 3}}));
    EXPECT_EQ(Textos(e.archivo(),
                     "select CONF_VALOR from CONFIGURACION where CONF_MODULO = 'CONTABILIDAD' and "
                     "CONF_CATEGORIA = 'GENERAL' and CONF_PROPIEDAD = 'FECHA DE BLOQUEO'"),
              (Filas{{"2026-03-01"}}));
}

// A transfer file that is refused as it stands: one message, nothing received.
struct Rechazo {
    const char* nombre;
    std::function<void(Sello&)> danar;
    std::function<std::string(Sello&)> mensaje;
};

class Rechazos : public Sello, public ::testing::WithParamInterface<std::tuple<Rechazo, Acceso>> {
  public:
    Rechazos() : Sello(std::get<1>(GetParam())) {}
    const Rechazo& caso() const { return std::get<0>(GetParam()); }
};

TEST_P(Rechazos, ElArchivoSeRechazaSinTocarElDestino) {
    ASSERT_EQ(e.prepararArchivo().conteo.fallidas, 0);
    caso().danar(*this);

    const ResultadoRecepcion r = e.recibir();

    EXPECT_FALSE(r.iniciado);
    EXPECT_EQ(e.dialogos.llamadas(), std::vector<Llamada>{Mensaje(caso().mensaje(*this))});
    EXPECT_TRUE(Facturas(e.destino()).empty());
    EXPECT_EQ(e.errores(), "");
    // The history keeps the refused reception, and why.
    const std::vector<CorridaHistorial> corridas = LeerCorridas(e.instalacion().raiz());
    ASSERT_FALSE(corridas.empty());
    EXPECT_EQ(corridas.front().programa, "recepcion");
    EXPECT_EQ(corridas.front().estado, FinCorrida::Error);
    EXPECT_EQ(corridas.front().motivo, caso().mensaje(*this));
}

INSTANTIATE_TEST_SUITE_P(
    Sello, Rechazos,
    ::testing::Combine(
        ::testing::Values(
            Rechazo{"Vacio", [](Sello& s) { fs::resize_file(s.rutaArchivo(), 0); },
                    [](Sello& s) {
                        return kArchivo + s.e.archivo() + " est\xE1 vac\xEDo: no se recibe nada.";
                    }},
            Rechazo{
                "Cortado",
                [](Sello& s) {
                    fs::resize_file(s.rutaArchivo(), fs::file_size(s.rutaArchivo()) / 2);
                },
                [](Sello& s) {
                    return kArchivo + s.e.archivo() +
                           " est\xE1 incompleto (es m\xE1s corto que la base de datos que fue): "
                           "no se recibe nada.";
                }},
            Rechazo{"NoEsBaseDeDatos",
                    [](Sello& s) {
                        fs::resize_file(s.rutaArchivo(), 0);
                        Escribir(s.rutaArchivo(), 0, Azar(64 * 1024));
                    },
                    [](Sello& s) {
                        return kArchivo + s.e.archivo() +
                               " no es una base de datos: no se recibe nada.";
                    }},
            Rechazo{"FilaCambiada",
                    [](Sello& s) {
                        EjecutarSql(s.e.archivo(), {"UPDATE FACTURAS_DETALLE SET ARTI_COD = 'X' "
                                                    "WHERE FACT_ID = 8 AND FADE_ITEM = 2"});
                    },
                    [](Sello&) {
                        return std::string(kArchivo) +
                               "no coincide con su sello: la tabla FACTURAS_DETALLE no tiene el "
                               "contenido que se sell\xF3. No se recibe nada.";
                    }},
            // A large object changed: a text read in the row, one read by itself.
            Rechazo{"TextoCambiado",
                    [](Sello& s) {
                        EjecutarSql(s.e.archivo(), {"UPDATE FACTURAS SET FACT_OBSERVACION = "
                                                    "'otra' WHERE FACT_ID = 8"});
                    },
                    [](Sello&) {
                        return std::string(kArchivo) +
                               "no coincide con su sello: la tabla FACTURAS no tiene el "
                               "contenido que se sell\xF3. No se recibe nada.";
                    }},
            Rechazo{"TextoLargoCambiado",
                    [](Sello& s) {
                        EjecutarSql(s.e.archivo(),
                                    {"UPDATE FACTURAS SET FACT_OBSERVACION = LPAD('', 20000, 'x') "
                                     "WHERE FACT_ID = 8"});
                    },
                    [](Sello&) {
                        return std::string(kArchivo) +
                               "no coincide con su sello: la tabla FACTURAS no tiene el "
                               "contenido que se sell\xF3. No se recibe nada.";
                    }},
            Rechazo{
                "FilaQuitada",
                [](Sello& s) {
                    EjecutarSql(
                        s.e.archivo(),
                        {"DELETE FROM FACTURAS_DETALLE WHERE FACT_ID = 9 AND FADE_ITEM = 4"});
                },
                [](Sello&) {
                    return std::string(kArchivo) +
                           "no coincide con su sello: la tabla FACTURAS_DETALLE tiene 8 filas y "
                           "el sello dice 9. No se recibe nada.";
                }},
            // A send killed after its first mark: the seal never came.
            Rechazo{"EnvioInconcluso",
                    [](Sello& s) {
                        EjecutarSql(s.e.archivo(), {"DELETE FROM CONFIGURACION WHERE CONF_MODULO = "
                                                    "'ENVIO' AND CONF_CATEGORIA <> 'EN CURSO'"});
                    },
                    [](Sello& s) {
                        const sello::Lectura l = LeerSello(s.e.archivo());
                        return std::string(kArchivo) +
                               "est\xE1 incompleto: su env\xEDo empez\xF3 el " + l.enCurso.inicio +
                               " (usuario PRUEBA, equipo " + l.enCurso.estacion +
                               ") y no termin\xF3. No se recibe nada; prep\xE1relo de nuevo.";
                    }}),
        ::testing::Values(Acceso::Embebido, Acceso::Servidor)),
    [](const ::testing::TestParamInfo<std::tuple<Rechazo, Acceso>>& info) {
        return std::string(std::get<0>(info.param).nombre) +
               prueba::NombreAcceso(std::get<1>(info.param));
    });

// A data page of a detail table damaged on the way: random bytes over it (the engine fails on
// it), or its last row's slot cleared (the row is gone without an error). The file is refused
// whole, or the entries whose rows went with the page fail alone; no invoice arrives without
// all of its rows.
struct Dano {
    const char* nombre;
    std::function<void(std::string& pagina)> danar;
};

class PaginaDanada : public Sello, public ::testing::WithParamInterface<Dano> {};

TEST_P(PaginaDanada, NoDejaMedioDocumento) {
    ASSERT_EQ(e.prepararArchivo().conteo.fallidas, 0);
    const int64_t largo =
        Consultar(e.archivo(), "SELECT MON$PAGE_SIZE FROM MON$DATABASE").at(0).at(0).comoEntero();
    const int64_t relacion = Consultar(e.archivo(),
                                       "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE "
                                       "RDB$RELATION_NAME = 'FACTURAS_DETALLE'")
                                 .at(0)
                                 .at(0)
                                 .comoEntero();
    // A data page (type 5) names its table at byte 20.
    const std::string bytes = prueba::LeerArchivo(rutaArchivo());
    int64_t hallada = -1;
    for (int64_t p = 0; (p + 1) * largo <= int64_t(bytes.size()) && hallada < 0; ++p) {
        const unsigned char* h = reinterpret_cast<const unsigned char*>(bytes.data() + p * largo);
        if (h[0] == 5 && (h[20] | (h[21] << 8)) == relacion) hallada = p;
    }
    ASSERT_GE(hallada, 0);
    std::string pagina = bytes.substr(size_t(hallada * largo), size_t(largo));
    GetParam().danar(pagina);
    Escribir(rutaArchivo(), hallada * largo, pagina);

    const ResultadoRecepcion r = e.recibir();

    EXPECT_TRUE(!r.iniciado || r.conteo.fallidas > 0);
    for (const auto& f : Facturas(e.destino()))
        EXPECT_EQ(f[1], std::to_string(std::stoi(f[0]) - 121)) << "rows of invoice " << f[0];
}

INSTANTIATE_TEST_SUITE_P(
    Sello, PaginaDanada,
    ::testing::Values(Dano{"BytesAlAzar", [](std::string& p) { p = Azar(p.size()); }},
                      // The slots follow the row count (byte 22), four bytes each from byte 24.
                      Dano{"FilaOculta",
                           [](std::string& p) {
                               const int filas = (unsigned char)p[22] | ((unsigned char)p[23] << 8);
                               for (int b = 0; b < 4; ++b) p[size_t(24 + 4 * (filas - 1) + b)] = 0;
                           }}),
    [](const ::testing::TestParamInfo<Dano>& info) { return std::string(info.param.nombre); });

// The seal's own count of a document stands in for rows that a damaged index would hide: the
// file's tables agree with the seal, but one document does not have the rows the seal gives it.
TEST_F(Sello, UnDocumentoQueNoCoincideConSuSelloFallaSolo) {
    ASSERT_EQ(e.prepararArchivo().conteo.fallidas, 0);
    EjecutarSql(e.archivo(),
                {"UPDATE CONFIGURACION SET CONF_VALOR = 'FACTURAS=1;FACTURAS_DETALLE=4' WHERE "
                 "CONF_CATEGORIA = 'DOCUMENTO' AND CONF_PROPIEDAD = 'FACTURAS 8'"});

    const ResultadoRecepcion r = e.recibir();

    EXPECT_EQ(r.conteo.copiadas, 2);
    EXPECT_EQ(r.conteo.fallidas, 1);
    const std::string fallo = e.dialogos.mensajes().at(0);
    EXPECT_NE(
        fallo.find("FV000124: el archivo de env\xEDo no tiene el documento como se sell\xF3: la "
                   "tabla FACTURAS_DETALLE tiene 3 filas del documento y el sello dice 4."),
        std::string::npos)
        << fallo;
    EXPECT_NE(e.errores().find("FV000124"), std::string::npos);
    EXPECT_EQ(Facturas(e.destino()), (Filas{{"000123", "2"}, {"000125", "4"}}));
}

TEST_F(Sello, UnArchivoSinSelloSeRecibeConUnAviso) {
    ASSERT_EQ(e.prepararArchivo().conteo.fallidas, 0);
    EjecutarSql(e.archivo(), {"DELETE FROM CONFIGURACION WHERE CONF_MODULO = 'ENVIO'"});

    const ResultadoRecepcion r = e.recibir();

    EXPECT_EQ(r.conteo.copiadas, 3);
    EXPECT_EQ(e.dialogos.llamadas(),
              (std::vector<Llamada>{
                  Mensaje("El archivo de env\xEDo no tiene sello (se prepar\xF3 antes de que los "
                          "env\xEDos se sellaran): no se puede comprobar que est\xE9 completo ni "
                          "para qu\xE9 compa\xF1\xED"
                          "a es."),
                  Mensaje(prueba::Concluido(prueba::Corrida::Recepcion,
                                            {.visitadas = 3, .copiadas = 3}))}));
    EXPECT_EQ(Facturas(e.destino()).size(), 3u);
}

// The file prepared for 003, received into 002: asked in the window; "No" changes nothing.
TEST_F(Sello, UnArchivoParaOtraCompaniaSePreguntaAntesDeRecibirlo) {
    ASSERT_EQ(e.prepararArchivo().conteo.fallidas, 0);
    e.parametros.companiaDestino = "002";
    const std::string pregunta =
        "El archivo de env\xEDo es para la compa\xF1\xED"
        "a 003, no para la 002. \xBFRecibirlo de todos modos?";

    e.dialogos.responder({false});
    const ResultadoRecepcion no = e.recibir();

    EXPECT_FALSE(no.iniciado);
    EXPECT_EQ(e.dialogos.llamadas(), std::vector<Llamada>{Confirmacion(pregunta)});
    EXPECT_TRUE(Facturas(e.destinoEnLinea()).empty());

    e.dialogos.olvidar();
    e.dialogos.responder({true});
    const ResultadoRecepcion si = e.recibir();

    EXPECT_EQ(si.conteo.copiadas, 3);
    EXPECT_EQ(e.dialogos.llamadas().at(0), Confirmacion(pregunta));
    EXPECT_EQ(Facturas(e.destinoEnLinea()).size(), 3u);
    EXPECT_TRUE(Facturas(e.destino()).empty());
}

// The seal cannot be written (the template refuses its rows): the send ends on the error with
// none of its entries marked, the receiver refuses the unfinished file, and the next send
// carries every entry again.
TEST_F(Sello, SinSelloNingunaEntradaQuedaMarcada) {
    const std::string plantilla = e.instalacion().ubicacion(e.envio.acceso, "sop/envio.fdb");
    EjecutarSql(plantilla, {"CREATE EXCEPTION SIN_SELLO 'sin sello'", "COMMIT",
                            "GRANT USAGE ON EXCEPTION SIN_SELLO TO PUBLIC",
                            "CREATE TRIGGER NO_SELLAR FOR CONFIGURACION BEFORE INSERT AS BEGIN "
                            "IF (NEW.CONF_CATEGORIA = 'SELLO') THEN EXCEPTION SIN_SELLO; END"});
    e.envio.parametros.enLinea = false;
    e.envio.parametros.companiaDestino = "003";

    EXPECT_THROW(e.envio.enviar(), ErrorBaseDatos);

    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"N", "N", "N"}));
    EXPECT_EQ(LeerSello(e.archivo()).estado, sello::Estado::Inconcluso);
    EXPECT_FALSE(e.recibir().iniciado);
    EXPECT_TRUE(Facturas(e.destino()).empty());

    EjecutarSql(plantilla, {"DROP TRIGGER NO_SELLAR"});
    e.envio.dialogos.olvidar();
    EXPECT_EQ(e.envio.enviar().conteo.copiadas, 3);
    EXPECT_EQ(e.envio.dialogos.llamadas(),
              std::vector<Llamada>{Mensaje(
                  prueba::Concluido(prueba::Corrida::Envio, {.visitadas = 3, .copiadas = 3}))})
        << "an unfinished file is laid over without a word";
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "S"}));
}

// A send stopped after its second entry seals what it finished, says so, and marks just that.
TEST_F(Sello, UnEnvioDetenidoSellaLoQueTermino) {
    SolicitudDetencion detencion;
    e.envio.parametros.detencion = &detencion;
    e.envio.alAvanzar = [&](int visitadas) {
        if (visitadas == 2) detencion.solicitar();
    };
    e.envio.parametros.enLinea = false;
    e.envio.parametros.companiaDestino = "003";

    EXPECT_TRUE(e.envio.enviar().conteo.interrumpido);

    const sello::Lectura l = LeerSello(e.archivo());
    EXPECT_EQ(l.estado, sello::Estado::Sellado);
    EXPECT_EQ(l.sello.termino, sello::Termino::Detenido);
    EXPECT_EQ(l.sello.entradas, 2);
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "N"}));
    EXPECT_EQ(e.recibir().conteo.copiadas, 2);
    EXPECT_EQ(Facturas(e.destino()), (Filas{{"000123", "2"}, {"000124", "3"}}));
}

// Two offline sends before anyone received the first file: the second gives the first file's
// entries back to unsent and carries them with its own; the reception then brings every
// entry of both, and what the origin marks is what arrived.
class PorAcceso : public Sello, public ::testing::WithParamInterface<Acceso> {
  public:
    PorAcceso() : Sello(GetParam()) {}
};

TEST_P(PorAcceso, DosEnviosAntesDeRecibirNoPierdenNada) {
    e.envio.parametros.enLinea = false;
    e.envio.parametros.companiaDestino = "003";
    ASSERT_EQ(e.envio.enviar().conteo.copiadas, 3);
    std::vector<std::string> sql = Factura(10, "FV", "000126", 1);
    sql.push_back(Auditoria(10, 31, 10, "I", "FV000126"));
    EjecutarSql(e.origen(), sql);
    e.envio.dialogos.olvidar();

    ASSERT_EQ(e.envio.enviar().conteo.copiadas, 4);

    EXPECT_EQ(e.envio.dialogos.llamadas(),
              std::vector<Llamada>{Mensaje(
                  prueba::Concluido(prueba::Corrida::Envio, {.visitadas = 4, .copiadas = 4}) +
                  "\nEl archivo de env\xEDo anterior no consta como recibido: 3 entradas "
                  "quedaron de nuevo sin enviar.")});
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "S", "S"}));

    const ResultadoRecepcion r = e.recibir();

    EXPECT_EQ(r.conteo.copiadas, 4);
    EXPECT_EQ(Facturas(e.destino()),
              (Filas{{"000123", "2"}, {"000124", "3"}, {"000125", "4"}, {"000126", "1"}}));
}

INSTANTIATE_TEST_SUITE_P(Sello, PorAcceso, ::testing::Values(Acceso::Embebido, Acceso::Servidor),
                         [](const ::testing::TestParamInfo<Acceso>& info) {
                             return std::string(prueba::NombreAcceso(info.param));
                         });

// What the history will say, through its seam: a received earlier file is laid over as it is,
// and its entries stay sent.
TEST_F(Sello, UnArchivoRecibidoSegunElHistorialNoDevuelveSusEntradas) {
    e.envio.parametros.enLinea = false;
    e.envio.parametros.companiaDestino = "003";
    ASSERT_EQ(e.envio.enviar().conteo.copiadas, 3);
    const std::string id = LeerSello(e.archivo()).enCurso.id;
    std::vector<std::string> preguntados;
    e.envio.parametros.archivoRecibido = [&](const std::string& envio) {
        preguntados.push_back(envio);
        return true;
    };

    EXPECT_EQ(e.envio.enviar().conteo.visitadas, 0);

    EXPECT_EQ(preguntados, std::vector<std::string>{id});
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "S"}));
}

// An earlier file that this origin cannot account for is kept beside the new one, never
// deleted, and the person is told where.
struct Anterior {
    const char* nombre;
    std::function<void(Sello&)> preparar;  // leaves the earlier file in datos/003
    std::function<std::string(Sello&)> motivo;
};

// What an earlier file holds: its journal and its marks, or its bytes when it is no database.
std::string Huella(const std::string& ruta) {
    try {
        std::string huella;
        for (const auto& f : Textos(ruta, "SELECT AUDI_ID FROM AUDITORIA ORDER BY 1 "))
            huella += f[0] + ",";
        for (const auto& f : Textos(ruta,
                                    "SELECT CONF_PROPIEDAD, CONF_VALOR FROM CONFIGURACION "
                                    "WHERE CONF_CATEGORIA = 'EN CURSO' ORDER BY 1"))
            huella += f[0] + "=" + f[1] + ",";
        return huella;
    } catch (const ErrorBaseDatos&) {
        return prueba::LeerArchivo(ruta);
    }
}

class ArchivosAnteriores : public Sello, public ::testing::WithParamInterface<Anterior> {};

TEST_P(ArchivosAnteriores, SeGuardaAparteConFechaYHora) {
    GetParam().preparar(*this);
    const std::string antes = Huella(rutaArchivo());
    e.envio.parametros.enLinea = false;
    e.envio.parametros.companiaDestino = "003";

    ASSERT_EQ(e.envio.enviar().conteo.copiadas, 3);

    std::vector<fs::path> apartados;
    for (const auto& f : fs::directory_iterator(e.instalacion().ruta("datos/003")))
        if (f.path().filename().string().starts_with("envio-")) apartados.push_back(f.path());
    ASSERT_EQ(apartados.size(), 1u);
    EXPECT_TRUE(Huella(apartados[0].string()) == antes) << "kept as it was";
    const std::string concluido = e.envio.dialogos.mensajes().back();
    EXPECT_NE(concluido.find("\nEl archivo de env\xEDo anterior (" + GetParam().motivo(*this) +
                             ") se guard\xF3 como " + apartados[0].string() + "."),
              std::string::npos)
        << concluido;
    EXPECT_EQ(LeerSello(e.archivo()).estado, sello::Estado::Sellado);
}

INSTANTIATE_TEST_SUITE_P(
    Sello, ArchivosAnteriores,
    ::testing::Values(Anterior{"DeOtroOrigen",
                               [](Sello& s) {
                                   // Company 002 sends to 003 first.
                                   EjecutarSql(s.e.destinoEnLinea(),
                                               {Auditoria(1, 31, 70, "I", "FV000001")});
                                   s.e.envio.parametros.enLinea = false;
                                   s.e.envio.parametros.companiaOrigen = "002";
                                   s.e.envio.parametros.companiaDestino = "003";
                                   s.e.envio.enviar();
                                   s.e.envio.parametros.companiaOrigen = "001";
                               },
                               [](Sello& s) {
                                   return "de la compa\xF1\xED"
                                          "a 002 en " +
                                          s.e.destinoEnLinea();
                               }},
                      Anterior{"SinSello",
                               [](Sello& s) {
                                   s.e.prepararArchivo();
                                   EjecutarSql(
                                       s.e.archivo(),
                                       {"DELETE FROM CONFIGURACION WHERE CONF_MODULO = 'ENVIO'"});
                               },
                               [](Sello&) { return std::string("sin sello"); }},
                      Anterior{"Ilegible",
                               [](Sello& s) {
                                   fs::create_directories(s.e.instalacion().ruta("datos/003"));
                                   std::ofstream(s.rutaArchivo(), std::ios::binary)
                                       << Azar(16 * 1024);
                               },
                               [](Sello&) { return std::string("no se puede leer"); }}),
    [](const ::testing::TestParamInfo<Anterior>& info) { return std::string(info.param.nombre); });

// With both programs in one installation, its history knows what was received: the next send
// lays its file over the received one and takes nothing back, numbering its sends one after
// the other; the same file received again is asked about first ("No" changes nothing).
TEST_F(Sello, ElHistorialSabeQueArchivoSeRecibio) {
    e.envio.parametros.enLinea = false;
    e.envio.parametros.companiaDestino = "003";
    ASSERT_EQ(e.envio.enviar().conteo.copiadas, 3);
    const sello::Lectura primero = LeerSello(e.archivo());
    EXPECT_EQ(primero.enCurso.secuencia, std::optional<int64_t>(1));
    ASSERT_EQ(e.recibir().conteo.copiadas, 3);

    // Received once: asked before it goes again, and "No" leaves the destination as it is.
    const std::string pregunta =
        "Este archivo de env\xEDo (de la compa\xF1\xED"
        "a 001, preparado el " +
        primero.enCurso.inicio +
        ") ya se recibi\xF3 en la compa\xF1\xED"
        "a 003 el ";
    e.dialogos.olvidar();
    e.dialogos.responder({false});
    EXPECT_FALSE(e.recibir().iniciado);
    ASSERT_EQ(e.dialogos.llamadas().size(), 1u);
    EXPECT_EQ(e.dialogos.llamadas()[0].tipo, Llamada::Tipo::kConfirmar);
    EXPECT_TRUE(e.dialogos.llamadas()[0].texto.starts_with(pregunta))
        << e.dialogos.llamadas()[0].texto;
    EXPECT_TRUE(e.dialogos.llamadas()[0].texto.ends_with(". \xBFRecibirlo de nuevo?"));

    // The next send: one new entry, nothing taken back, the next number.
    std::vector<std::string> sql = Factura(10, "FV", "000126", 1);
    sql.push_back(Auditoria(10, 31, 10, "I", "FV000126"));
    EjecutarSql(e.origen(), sql);
    e.envio.dialogos.olvidar();
    ASSERT_EQ(e.envio.enviar().conteo.copiadas, 1);
    EXPECT_EQ(e.envio.dialogos.llamadas(),
              std::vector<Llamada>{Mensaje(prueba::Concluido(
                  prueba::Corrida::Envio, {.visitadas = 1, .copiadas = 1}))});
    EXPECT_EQ(LeerSello(e.archivo()).enCurso.secuencia, std::optional<int64_t>(2));
    // The send's history keeps its file's seal.
    const CorridaHistorial envio = LeerCorridas(e.instalacion().raiz()).front();
    EXPECT_EQ(envio.sello.id, LeerSello(e.archivo()).enCurso.id);
    EXPECT_EQ(envio.sello.resumen, "env\xEDo n.\xBA 2 de 001 para 003, terminado");
    EXPECT_EQ(Marcas(e), (std::vector<std::string>{"S", "S", "S", "S"}));

    // The new file has not been received: it goes without a question.
    e.dialogos.olvidar();
    EXPECT_EQ(e.recibir().conteo.copiadas, 1);
    EXPECT_EQ(Facturas(e.destino()),
              (Filas{{"000123", "2"}, {"000124", "3"}, {"000125", "4"}, {"000126", "1"}}));
}

}  // namespace
}  // namespace velmora
