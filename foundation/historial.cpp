#include "foundation/historial.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ibase.h>

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>

#include "basedatos/motor.h"
#include "basedatos/sesion.h"
#include "basedatos/sql.h"
#include "basedatos/texto.h"
#include "foundation/ubicaciones.h"

namespace velmora {

namespace {

using Cronometro = std::chrono::steady_clock;

// The history is written from a run's thread while other programs may hold the file for a
// moment: an open that finds it held tries again, this long at most.
constexpr auto kEsperaArchivo = std::chrono::seconds(5);
constexpr auto kPausaReintento = std::chrono::milliseconds(20);
// The writer keeps the file open between writes that follow each other within this...
constexpr auto kInactividad = std::chrono::milliseconds(100);
// ...for this long at most, and then leaves it closed for a moment before it opens it again:
// another run or a reader of the history, trying again every kPausaReintento, gets it then.
constexpr auto kRetencion = std::chrono::milliseconds(500);
constexpr auto kDescanso = std::chrono::milliseconds(50);
constexpr auto kEspaciado = std::chrono::milliseconds(200);
constexpr unsigned kTamanoPagina = 8192;
// The embedded engine checks no password; the history's tables are this user's.
constexpr char kUsuario[] = "SYSDBA";

// The statements of the history, composed here and nowhere else.
namespace sql {

const char* const kEsquema[] = {
    "CREATE SEQUENCE SEQ_CORRIDAS",
    "CREATE TABLE CORRIDAS ("
    " CORR_ID BIGINT NOT NULL PRIMARY KEY,"
    " CORR_PROGRAMA VARCHAR(20) NOT NULL,"
    " CORR_MODO VARCHAR(20) NOT NULL,"
    " CORR_OPCIONES VARCHAR(1000),"
    " CORR_USUARIO VARCHAR(63),"
    " CORR_EQUIPO VARCHAR(255),"
    " CORR_SERVIDOR_ORIGEN VARCHAR(1000),"
    " CORR_COMPANIA_ORIGEN VARCHAR(20),"
    " CORR_SERVIDOR_DESTINO VARCHAR(1000),"
    " CORR_COMPANIA_DESTINO VARCHAR(20),"
    " CORR_INICIO TIMESTAMP NOT NULL,"
    " CORR_FIN TIMESTAMP,"
    " CORR_ESTADO VARCHAR(20) NOT NULL,"
    " CORR_MOTIVO VARCHAR(4000),"
    " CORR_VISITADAS INTEGER DEFAULT 0 NOT NULL,"
    " CORR_COPIADAS INTEGER DEFAULT 0 NOT NULL,"
    " CORR_FALLIDAS INTEGER DEFAULT 0 NOT NULL,"
    " CORR_NO_SELECCIONADAS INTEGER DEFAULT 0 NOT NULL,"
    " CORR_OMITIDAS INTEGER DEFAULT 0 NOT NULL,"
    " CORR_SALIDA INTEGER,"
    " CORR_SIMULACRO SMALLINT DEFAULT 0 NOT NULL,"
    " CORR_SELLO_ID VARCHAR(100),"
    " CORR_SELLO_SECUENCIA VARCHAR(40),"
    " CORR_SELLO_RESUMEN VARCHAR(1000))",
    "CREATE DESCENDING INDEX IX_CORRIDAS_INICIO ON CORRIDAS (CORR_INICIO)",
    "CREATE INDEX IX_CORRIDAS_SELLO ON CORRIDAS (CORR_SELLO_ID)",
    "CREATE TABLE ENTRADAS ("
    // No foreign key: its check and its index would make every entry's insert half as dear
    // again. A run's entries go with it (BorrarCorrida); files laid out before keep theirs.
    " ENTR_CORRIDA BIGINT NOT NULL,"
    " ENTR_DIARIO BIGINT NOT NULL,"
    " ENTR_ORDEN INTEGER NOT NULL,"
    " ENTR_TIPO INTEGER,"
    " ENTR_OPERACION VARCHAR(10),"
    " ENTR_CODIGO VARCHAR(60),"
    " ENTR_RESULTADO VARCHAR(20) NOT NULL,"
    " ENTR_ID_DESTINO BIGINT,"
    " ENTR_MOTIVO VARCHAR(4000),"
    " PRIMARY KEY (ENTR_CORRIDA, ENTR_DIARIO))",
    "CREATE INDEX IX_ENTRADAS_CODIGO ON ENTRADAS (ENTR_CODIGO)",
};

const char kHayTablas[] = "select count(*) from rdb$relations where rdb$relation_name = 'CORRIDAS'";
const char kSiguienteId[] = "select next value for SEQ_CORRIDAS from rdb$database";

// A text cut to the bytes of its column.
Valor Texto(const std::string& valor, size_t largo) {
    return Valor(valor.size() > largo ? valor.substr(0, largo) : valor);
}

// The runs that started before then (seldom any).
Sql Viejas(const std::string& antesDe) {
    return {"select CORR_ID from CORRIDAS where CORR_INICIO < cast(? as timestamp)",
            {Valor(antesDe)}};
}

std::vector<Sql> BorrarCorrida(int64_t corrida) {
    return {{"delete from ENTRADAS where ENTR_CORRIDA = ?", {Valor(corrida)}},
            {"delete from CORRIDAS where CORR_ID = ?", {Valor(corrida)}}};
}

Sql InsertarCorrida(const CorridaHistorial& c) {
    return {"insert into CORRIDAS (CORR_ID, CORR_PROGRAMA, CORR_MODO, CORR_OPCIONES, "
            "CORR_USUARIO, CORR_EQUIPO, CORR_SERVIDOR_ORIGEN, CORR_COMPANIA_ORIGEN, "
            "CORR_SERVIDOR_DESTINO, CORR_COMPANIA_DESTINO, CORR_INICIO, CORR_ESTADO, "
            "CORR_SIMULACRO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, cast(? as timestamp), ?, ?)",
            {Valor(c.id), Texto(c.programa, 20), Texto(c.modo, 20), Texto(c.opciones, 1000),
             Texto(c.usuario, 63), Texto(c.equipo, 255), Texto(c.servidorOrigen, 1000),
             Texto(c.companiaOrigen, 20), Texto(c.servidorDestino, 1000),
             Texto(c.companiaDestino, 20), Valor(c.inicio), Valor(TextoFinCorrida(c.estado)),
             Valor(c.simulacro ? 1 : 0)}};
}

Sql TerminarCorrida(const CorridaHistorial& c) {
    return {"update CORRIDAS set CORR_FIN = cast(? as timestamp), CORR_ESTADO = ?, "
            "CORR_MOTIVO = ?, CORR_VISITADAS = ?, CORR_COPIADAS = ?, CORR_FALLIDAS = ?, "
            "CORR_NO_SELECCIONADAS = ?, CORR_OMITIDAS = ?, CORR_SELLO_ID = ?, "
            "CORR_SELLO_SECUENCIA = ?, CORR_SELLO_RESUMEN = ? where CORR_ID = ?",
            {Valor(c.fin), Valor(TextoFinCorrida(c.estado)), Texto(c.motivo, 4000),
             Valor(c.visitadas), Valor(c.copiadas), Valor(c.fallidas), Valor(c.noSeleccionadas),
             Valor(c.omitidas), Texto(c.sello.id, 100), Texto(c.sello.secuencia, 40),
             Texto(c.sello.resumen, 1000), Valor(c.id)}};
}

Sql EstadoSalida(int64_t corrida, int estado) {
    return {"update CORRIDAS set CORR_SALIDA = ? where CORR_ID = ?",
            {Valor(estado), Valor(corrida)}};
}

Valor IdDestino(const EntradaHistorial& e) {
    return e.idDestino ? Valor(*e.idDestino) : Valor();
}

Sql InsertarEntrada(const EntradaHistorial& e, int orden) {
    return {"insert into ENTRADAS (ENTR_CORRIDA, ENTR_DIARIO, ENTR_ORDEN, ENTR_TIPO, "
            "ENTR_OPERACION, ENTR_CODIGO, ENTR_RESULTADO, ENTR_ID_DESTINO, ENTR_MOTIVO) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Valor(e.corrida), Valor(e.idDiario), Valor(orden), Valor(e.tipo),
             Texto(e.operacion, 10), Texto(e.codigo, 60), Texto(e.resultado, 20), IdDestino(e),
             Texto(e.motivo, 4000)}};
}

Sql CorregirEntrada(const EntradaHistorial& e) {
    return {"update ENTRADAS set ENTR_RESULTADO = ?, ENTR_ID_DESTINO = ?, ENTR_MOTIVO = ? "
            "where ENTR_CORRIDA = ? and ENTR_DIARIO = ?",
            {Texto(e.resultado, 20), IdDestino(e), Texto(e.motivo, 4000), Valor(e.corrida),
             Valor(e.idDiario)}};
}

const char kColumnasCorrida[] =
    "CORR_ID, CORR_PROGRAMA, CORR_MODO, CORR_OPCIONES, CORR_USUARIO, CORR_EQUIPO, "
    "CORR_SERVIDOR_ORIGEN, CORR_COMPANIA_ORIGEN, CORR_SERVIDOR_DESTINO, CORR_COMPANIA_DESTINO, "
    "cast(CORR_INICIO as varchar(24)), cast(CORR_FIN as varchar(24)), CORR_ESTADO, "
    "CORR_MOTIVO, CORR_VISITADAS, CORR_COPIADAS, CORR_FALLIDAS, CORR_NO_SELECCIONADAS, "
    "CORR_OMITIDAS, CORR_SALIDA, CORR_SIMULACRO, CORR_SELLO_ID, CORR_SELLO_SECUENCIA, "
    "CORR_SELLO_RESUMEN";
constexpr int kCantidadColumnasCorrida = 24;
const char kColumnasEntrada[] =
    "ENTR_CORRIDA, ENTR_DIARIO, ENTR_TIPO, ENTR_OPERACION, ENTR_CODIGO, ENTR_RESULTADO, "
    "ENTR_ID_DESTINO, ENTR_MOTIVO";

// The run's start within the range, both ends included: added to the statement `s`.
void EnRango(Sql& s, const FiltroHistorial& f) {
    if (!f.desde.empty()) {
        s.texto += " and CORR_INICIO >= cast(? as timestamp)";
        s.valores.push_back(Valor(f.desde + " 00:00:00"));
    }
    if (!f.hasta.empty()) {
        s.texto += " and CORR_INICIO < dateadd(1 day to cast(? as date))";
        s.valores.push_back(Valor(f.hasta));
    }
}

Sql Corridas(const FiltroHistorial& f) {
    Sql s(std::string("select ") + kColumnasCorrida + " from CORRIDAS where 1 = 1");
    EnRango(s, f);
    s.texto += " order by CORR_INICIO desc, CORR_ID desc";
    return s;
}

Sql Entradas(int64_t corrida) {
    return {std::string("select ") + kColumnasEntrada +
                " from ENTRADAS where ENTR_CORRIDA = ? order by ENTR_ORDEN",
            {Valor(corrida)}};
}

Sql Documento(const std::string& codigo, const FiltroHistorial& f) {
    Sql s(std::string("select ") + kColumnasCorrida + ", " + kColumnasEntrada +
              " from ENTRADAS join CORRIDAS on CORR_ID = ENTR_CORRIDA where ENTR_CODIGO = " +
              kTextoComparado,
          {Valor(codigo)});
    EnRango(s, f);
    s.texto += " order by CORR_INICIO desc, CORR_ID desc, ENTR_ORDEN";
    return s;
}

Sql Recibido(const std::string& idEnvio, const std::string& compania) {
    return {std::string("select first 1 cast(CORR_FIN as varchar(24)) from CORRIDAS where "
                        "CORR_SELLO_ID = ") +
                kTextoComparado +
                " and CORR_PROGRAMA = 'recepcion' and CORR_COMPANIA_DESTINO = " +
                kTextoComparado +
                " and CORR_ESTADO = 'terminada' and CORR_SIMULACRO = 0 order by CORR_FIN desc",
            {Valor(idEnvio), Valor(compania)}};
}

Sql Secuencias(const std::string& origen, const std::string& destino) {
    return {std::string("select CORR_SELLO_SECUENCIA from CORRIDAS where CORR_PROGRAMA = "
                        "'envio' and CORR_COMPANIA_ORIGEN = ") +
                kTextoComparado + " and CORR_COMPANIA_DESTINO = " + kTextoComparado +
                " and CORR_SELLO_SECUENCIA > '' and CORR_SIMULACRO = 0",
            {Valor(origen), Valor(destino)}};
}

}  // namespace sql

// The file as the database client takes its location, and as the file system names it.
std::string Ubicacion(const std::string& instalacion) {
    return AWindows1252(RutaLocal(ArchivoHistorial(instalacion)));
}
QByteArray RutaArchivo(const std::string& instalacion) {
    return QFile::encodeName(RutaLocal(ArchivoHistorial(instalacion)));
}

std::string Ahora() {
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

// Another process has the file open: the embedded engine holds it with a lock of the
// operating system while a connection stands.
bool Retenido(const ErrorBaseDatos& error) {
    const auto& codigos = error.codigos();
    return std::find(codigos.begin(), codigos.end(), isc_already_opened) != codigos.end() ||
           error.mensaje().find("\"lock\" operation") != std::string::npos;
}

// One open of the history: the session, one transaction and its statement. What is not
// committed is rolled back when it goes.
class Abierto {
  public:
    // Opens the file, trying again while another process holds it. `crear`: to write; a
    // missing file is created with its tables (open to every user of the machine). False,
    // without a file, when it is missing and not to be created.
    bool abrir(const std::string& instalacion, bool crear) {
        const QByteArray ruta = RutaArchivo(instalacion);
        sesion_.ubicacion(Ubicacion(instalacion));
        sesion_.usuario(kUsuario);
        sesion_.clave("");
        // Always in this process: a held file must not send the client on to a server.
        sesion_.configuracion("Providers=Engine12");
        sesion_.pausasDePrueba("historial_conexion", "historial_liberacion");
        const auto limite = Cronometro::now() + kEsperaArchivo;
        while (true) {
            const bool existe = ::access(ruta.constData(), F_OK) == 0;
            if (!existe && !crear) return false;
            // A file this user cannot write is said at once, not after the wait.
            if (existe && crear && ::access(ruta.constData(), R_OK | W_OK) != 0)
                throw ErrorBaseDatos("No se puede escribir en " + Ubicacion(instalacion) +
                                     ": permiso denegado");
            try {
                if (!existe) {
                    Colocar(instalacion);
                    continue;
                }
                sesion_.conectar();
                // Made by another process without its tables (before the file was laid
                // out whole): empty.
                if (!crear) return valor(sql::kHayTablas).comoEntero() > 0;
                return true;
            } catch (const ErrorBaseDatos& error) {
                // Held by another process, or created by one just now: tried again. Anything
                // else (a file that is not a database, a folder that takes no file) is said
                // at once.
                const bool hayAhora = ::access(ruta.constData(), F_OK) == 0;
                if (!existe && !hayAhora) throw;
                if (existe && !Retenido(error)) throw;
                if (Cronometro::now() >= limite) throw;
                std::this_thread::sleep_for(kPausaReintento);
            }
        }
    }

    // A new history is laid out, tables and all, under a name of its own and then put in its
    // place whole: a process that ends while it creates the file (a stop before a run starts
    // ends the program at once) leaves no history that is not a database. Where another
    // process put one first, that one stays.
    static void Colocar(const std::string& instalacion) {
        const std::string sufijo = ".nuevo-" + std::to_string(::getpid());
        const QByteArray ruta = RutaArchivo(instalacion);
        const QByteArray temporal = ruta + QByteArray::fromStdString(sufijo);
        ::unlink(temporal.constData());  // left by a process of this id that ended creating it
        {
            Abierto nuevo;
            nuevo.sesion_.ubicacion(Ubicacion(instalacion) + sufijo);
            nuevo.sesion_.usuario(kUsuario);
            nuevo.sesion_.clave("");
            nuevo.sesion_.configuracion("Providers=Engine12");
            nuevo.sesion_.crear(kTamanoPagina);
            // For the scheduler's user and the desktop's alike.
            ::chmod(temporal.constData(), 0666);
            nuevo.exigirTablas();
        }
        if (::link(temporal.constData(), ruta.constData()) != 0 && errno != EEXIST) {
            // A file system without links: renamed, unless another process put one first.
            if (::access(ruta.constData(), F_OK) != 0 &&
                ::rename(temporal.constData(), ruta.constData()) != 0) {
                const std::string motivo = std::strerror(errno);
                ::unlink(temporal.constData());
                throw ErrorBaseDatos("No se puede crear " + Ubicacion(instalacion) + ": " + motivo);
            }
        }
        ::unlink(temporal.constData());
    }

    // The tables, where a file was made by a program that laid them out after it.
    void exigirTablas() {
        if (valor(sql::kHayTablas).comoEntero() > 0) return;
        for (const char* sentencia : sql::kEsquema) ejecutar(sentencia);
        transaccion_.confirmar();
    }

    void ejecutar(Sql sentencia) {
        consulta_.texto(std::move(sentencia));
        consulta_.ejecutar();
    }
    Valor valor(Sql sentencia) {
        consulta_.texto(std::move(sentencia));
        consulta_.abrir();
        const Valor v = consulta_.vacia() ? Valor() : consulta_.valor(0);
        consulta_.cerrar();
        return v;
    }
    // Every row of a select, each as its values.
    std::vector<std::vector<Valor>> filas(Sql sentencia) {
        consulta_.texto(std::move(sentencia));
        consulta_.abrir();
        std::vector<std::vector<Valor>> filas;
        for (consulta_.primero(); !consulta_.fin(); consulta_.siguiente()) {
            std::vector<Valor>& fila = filas.emplace_back();
            for (int i = 0; i < consulta_.cantidadCampos(); ++i) fila.push_back(consulta_.valor(i));
        }
        consulta_.cerrar();
        return filas;
    }
    // Commits; the file stays open (the next statement starts another transaction).
    void confirmar() { transaccion_.confirmar(); }
    ~Abierto() {
        try {
            consulta_.cerrar();
            transaccion_.deshacer();
        } catch (...) {
        }
    }

  private:
    // SIGINT and SIGTERM wait while the history is open, and the program's handlers are put
    // back before they are let through: the embedded engine takes the signals for itself as
    // it works, and a signal that reached its handler would shut the engine down under the
    // history's detach, which then never returns. The engine's threads started meanwhile
    // keep them blocked.
    struct SinSenales {
        SinSenales() {
            sigset_t senales;
            sigemptyset(&senales);
            sigaddset(&senales, SIGINT);
            sigaddset(&senales, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &senales, &anteriores);
        }
        ~SinSenales() {
            RetomarSenales();
            pthread_sigmask(SIG_SETMASK, &anteriores, nullptr);
        }
        sigset_t anteriores;
    } sinSenales_;
    // All of the history's work in the engine: a program that ends itself waits for it.
    MotorEnUso motor_;
    SesionOrigen sesion_{"Historial"};
    Transaccion transaccion_{sesion_, "TrHistorial",
                             OpcionesLecturaConfirmada(int(kEsperaArchivo.count()))};
    Consulta consulta_{transaccion_, "QHistorial"};
};

std::string Momento(const Valor& v) {
    std::string texto = v.comoTexto();
    return texto.size() > 19 ? texto.substr(0, 19) : texto;
}

CorridaHistorial LeerCorrida(const std::vector<Valor>& f, size_t i = 0) {
    CorridaHistorial c;
    c.id = f[i + 0].comoEntero();
    c.programa = f[i + 1].comoTexto();
    c.modo = f[i + 2].comoTexto();
    c.opciones = f[i + 3].comoTexto();
    c.usuario = f[i + 4].comoTexto();
    c.equipo = f[i + 5].comoTexto();
    c.servidorOrigen = f[i + 6].comoTexto();
    c.companiaOrigen = f[i + 7].comoTexto();
    c.servidorDestino = f[i + 8].comoTexto();
    c.companiaDestino = f[i + 9].comoTexto();
    c.inicio = Momento(f[i + 10]);
    c.fin = Momento(f[i + 11]);
    const std::string estado = f[i + 12].comoTexto();
    for (FinCorrida fin :
         {FinCorrida::EnCurso, FinCorrida::Terminada, FinCorrida::Detenida, FinCorrida::Error})
        if (estado == TextoFinCorrida(fin)) c.estado = fin;
    c.motivo = f[i + 13].comoTexto();
    c.visitadas = int(f[i + 14].comoEntero());
    c.copiadas = int(f[i + 15].comoEntero());
    c.fallidas = int(f[i + 16].comoEntero());
    c.noSeleccionadas = int(f[i + 17].comoEntero());
    c.omitidas = int(f[i + 18].comoEntero());
    if (!f[i + 19].esNulo()) c.estadoSalida = int(f[i + 19].comoEntero());
    c.simulacro = f[i + 20].comoEntero() != 0;
    c.sello = {f[i + 21].comoTexto(), f[i + 22].comoTexto(), f[i + 23].comoTexto()};
    return c;
}

EntradaHistorial LeerEntrada(const std::vector<Valor>& f, size_t i = 0) {
    EntradaHistorial e;
    e.corrida = f[i + 0].comoEntero();
    e.idDiario = f[i + 1].comoEntero();
    e.tipo = int(f[i + 2].comoEntero());
    e.operacion = f[i + 3].comoTexto();
    e.codigo = f[i + 4].comoTexto();
    e.resultado = f[i + 5].comoTexto();
    if (!f[i + 6].esNulo()) e.idDestino = f[i + 6].comoEntero();
    e.motivo = f[i + 7].comoTexto();
    return e;
}

std::string Lugar(const std::string& servidor, const std::string& compania) {
    return servidor + " " + compania;
}

}  // namespace

const char* TextoFinCorrida(FinCorrida fin) {
    switch (fin) {
        case FinCorrida::EnCurso:
            return "en curso";
        case FinCorrida::Terminada:
            return "terminada";
        case FinCorrida::Detenida:
            return "detenida";
        case FinCorrida::Error:
            return "error";
    }
    return "";
}

// The history's writes, on a thread of their own, in the order handed over. Embedded, an
// open of the file, the first statement's look-up of its tables and the close cost some 6 ms,
// and every entry's row some 20 us: the writer does that work beside the run, as the records
// come, and commits at most every kEspaciado, since each commit costs its synchronous page
// writes beside the run's own. What the run waits for at its end is then its last group's rows
// and one commit. The file stays open between writes that follow each other closely, within
// the bounds above.
class Historial::Escritor {
  public:
    struct Trabajo {
        CorridaHistorial corrida;  // the run's row: written by the first write, ended by the final
        std::vector<Retenida> retenidas;
        bool final = false;
    };

    Escritor(std::string instalacion, int dias)
        : instalacion_(std::move(instalacion)), dias_(dias), hilo_([this] { trabajar(); }) {}
    ~Escritor() {
        {
            std::lock_guard<std::mutex> candado(mutex_);
            parar_ = true;
        }
        hayTrabajo_.notify_all();
        hilo_.join();
    }

    void encargar(Trabajo trabajo) {
        {
            std::lock_guard<std::mutex> candado(mutex_);
            if (!error_.empty()) return;
            cola_.push_back(std::move(trabajo));
        }
        hayTrabajo_.notify_all();
    }
    // Until everything handed over is written and committed: a commit goes at once.
    void esperar() {
        std::unique_lock<std::mutex> candado(mutex_);
        urgente_ = true;
        hayTrabajo_.notify_all();
        hecho_.wait(candado, [&] { return cola_.empty() && !enCurso_ && !sinConfirmar_; });
    }
    // The first write that failed, its reason; empty while none did.
    std::string error() {
        std::lock_guard<std::mutex> candado(mutex_);
        return error_;
    }
    // The run's id once its row is committed; 0 before.
    int64_t id() {
        std::lock_guard<std::mutex> candado(mutex_);
        return id_;
    }

  private:
    void trabajar() noexcept {
        std::unique_ptr<Abierto> abierto;
        Cronometro::time_point abiertoDesde, cerradoEn, cierre;
        // The run's row waits for its commit like any write: with the rows of the run's first
        // fifth of a second it costs one commit, not two.
        Cronometro::time_point confirmadoEn = Cronometro::now();
        bool descansar = false;  // closed after kRetencion: others get it before it is opened again
        int64_t id = 0;          // the run's, once its row is inserted
        std::unique_lock<std::mutex> candado(mutex_);
        while (true) {
            const auto hay = [&] { return parar_ || urgente_ || !cola_.empty(); };
            if (sinConfirmar_)
                hayTrabajo_.wait_until(candado, confirmadoEn + kEspaciado, hay);
            else if (abierto)
                hayTrabajo_.wait_until(candado, cierre, hay);
            else
                hayTrabajo_.wait(candado, hay);
            std::vector<Trabajo> trabajos(std::make_move_iterator(cola_.begin()),
                                          std::make_move_iterator(cola_.end()));
            cola_.clear();
            const bool final = std::any_of(trabajos.begin(), trabajos.end(),
                                           [](const Trabajo& t) { return t.final; });
            const bool ahora = final || parar_ || urgente_;
            urgente_ = false;
            bool sinConfirmar = sinConfirmar_;
            enCurso_ = true;
            candado.unlock();

            std::string fallo;
            try {
                const auto confirmar = [&] {
                    abierto->confirmar();
                    confirmadoEn = Cronometro::now();
                    sinConfirmar = false;
                    std::lock_guard<std::mutex> bloqueo(mutex_);
                    id_ = id;
                };
                const auto cerrar = [&](bool largo) {
                    if (sinConfirmar) confirmar();
                    abierto.reset();
                    cerradoEn = Cronometro::now();
                    descansar = largo;
                };
                if (abierto && Cronometro::now() - abiertoDesde >= kRetencion) cerrar(true);
                if (!trabajos.empty()) {
                    if (!abierto) {
                        if (descansar) std::this_thread::sleep_until(cerradoEn + kDescanso);
                        abierto = std::make_unique<Abierto>();
                        abierto->abrir(instalacion_, true);
                        abiertoDesde = Cronometro::now();
                    }
                    for (Trabajo& t : trabajos) id = escribirSinConfirmar(*abierto, t, id);
                    sinConfirmar = true;
                    cierre = std::min(Cronometro::now() + kInactividad, abiertoDesde + kRetencion);
                }
                if (sinConfirmar && (ahora || Cronometro::now() >= confirmadoEn + kEspaciado))
                    confirmar();
                // The run's end is written: the file is closed while the run goes on to its
                // own; otherwise once no records came for a while.
                if (abierto && (final || parar_ ||
                                (trabajos.empty() && !sinConfirmar && Cronometro::now() >= cierre)))
                    cerrar(Cronometro::now() - abiertoDesde >= kRetencion);
            } catch (const std::exception& error) {
                fallo = error.what();
            } catch (...) {
                fallo = "?";
            }
            if (!fallo.empty()) {
                // What was not committed is undone with the close.
                try {
                    abierto.reset();
                } catch (...) {
                }
                sinConfirmar = false;
            }
            candado.lock();
            if (!fallo.empty()) {
                error_ = fallo;
                cola_.clear();
            }
            sinConfirmar_ = sinConfirmar;
            enCurso_ = false;
            hecho_.notify_all();
            if (parar_ && cola_.empty() && !abierto) return;
        }
    }

    // The run's row where it is not written yet, the records handed over, the run's end with
    // the final write; uncommitted. Returns the run's id.
    int64_t escribirSinConfirmar(Abierto& h, Trabajo& t, int64_t id) {
        if (id == 0) {
            h.exigirTablas();
            const QDateTime limite = QDateTime::currentDateTime().addDays(-dias_);
            for (const auto& vieja :
                 h.filas(sql::Viejas(limite.toString("yyyy-MM-dd HH:mm:ss").toStdString())))
                for (Sql& borrar : sql::BorrarCorrida(vieja[0].comoEntero()))
                    h.ejecutar(std::move(borrar));
            CorridaHistorial fila = t.corrida;
            fila.id = id = h.valor(sql::kSiguienteId).comoEntero();
            fila.estado = FinCorrida::EnCurso;
            h.ejecutar(sql::InsertarCorrida(fila));
        }
        for (Retenida& r : t.retenidas) {
            r.entrada.corrida = id;
            h.ejecutar(r.correccion ? sql::CorregirEntrada(r.entrada)
                                    : sql::InsertarEntrada(r.entrada, r.orden));
        }
        if (t.final) {
            t.corrida.id = id;
            h.ejecutar(sql::TerminarCorrida(t.corrida));
        }
        return id;
    }

    const std::string instalacion_;
    const int dias_;
    std::mutex mutex_;
    std::condition_variable hayTrabajo_, hecho_;
    std::deque<Trabajo> cola_;
    bool enCurso_ = false;
    bool sinConfirmar_ = false;  // rows written and not committed yet
    bool urgente_ = false;       // someone waits: commit at once
    bool parar_ = false;
    std::string error_;
    int64_t id_ = 0;
    std::thread hilo_;  // last: it starts once the rest stands
};

Historial::Historial(std::string instalacion, std::function<void(const std::string&)> avisar,
                     int dias)
    : instalacion_(std::move(instalacion)), avisar_(std::move(avisar)), dias_(dias) {}

Historial::~Historial() = default;

void Historial::revisar() noexcept {
    if (fallido_ || !escritor_) return;
    std::string error;
    try {
        error = escritor_->error();
    } catch (...) {
    }
    if (error.empty()) return;
    fallar(error);
}

void Historial::fallar(const std::string& razon) noexcept {
    fallido_ = true;
    retenidas_.clear();
    try {
        if (avisar_)
            avisar_("No se pudo escribir el historial " +
                    AWindows1252(RutaLocal(ArchivoHistorial(instalacion_))) +
                    ": el proceso contin\xFA"
                    "a, pero el historial de esta corrida quedar\xE1 incompleto. " +
                    razon);
    } catch (...) {
    }
}

void Historial::empezar(CorridaHistorial corrida) {
    corrida_ = std::move(corrida);
    corrida_.id = 0;
    corrida_.inicio = Ahora();
    corrida_.estado = FinCorrida::EnCurso;
    empezado_ = true;
    try {
        escritor_ = std::make_unique<Escritor>(instalacion_, dias_);
        // The run's row at once, "en curso" until its end: a run that is killed stays there.
        escritor_->encargar({corrida_, {}, false});
    } catch (const std::exception& error) {
        // No thread to write with.
        fallar(error.what());
    }
}

void Historial::anotar(EntradaHistorial entrada) {
    if (!activo()) return;
    retenidas_.push_back({std::move(entrada), ++orden_, false});
}

EntradaHistorial* Historial::anotada(int64_t idDiario) {
    for (auto it = retenidas_.rbegin(); it != retenidas_.rend(); ++it)
        if (!it->correccion && it->entrada.idDiario == idDiario) return &it->entrada;
    return nullptr;
}

void Historial::corregir(const EntradaHistorial& entrada) {
    if (!activo()) return;
    if (EntradaHistorial* retenida = anotada(entrada.idDiario)) {
        retenida->resultado = entrada.resultado;
        retenida->idDestino = entrada.idDestino;
        retenida->motivo = entrada.motivo;
        return;
    }
    retenidas_.push_back({entrada, 0, true});
}

void Historial::grupoHecho() {
    revisar();
    if (!activo() || retenidas_.empty()) return;
    try {
        // Each write of the writer takes all that was handed over since the one before.
        escritor_->encargar({{}, std::move(retenidas_), false});
    } catch (...) {
    }
    retenidas_.clear();
}

void Historial::esperarEscritura() {
    try {
        if (escritor_) escritor_->esperar();
    } catch (...) {
    }
    revisar();
}

void Historial::terminar(FinCorrida fin, const std::string& motivo, int visitadas, int copiadas,
                         int fallidas, int noSeleccionadas, int omitidas) {
    revisar();
    if (!activo()) return;
    corrida_.fin = Ahora();
    corrida_.estado = fin;
    corrida_.motivo = motivo;
    corrida_.visitadas = visitadas;
    corrida_.copiadas = copiadas;
    corrida_.fallidas = fallidas;
    corrida_.noSeleccionadas = noSeleccionadas;
    corrida_.omitidas = omitidas;
    try {
        escritor_->encargar({corrida_, std::move(retenidas_), true});
        retenidas_.clear();
        escritor_->esperar();
        corrida_.id = escritor_->id();
    } catch (...) {
    }
    revisar();
    // Written once: a later call (an error after the end) changes nothing.
    empezado_ = false;
}

bool CrearHistorial(const std::string& instalacion) noexcept {
    try {
        Abierto h;
        h.abrir(instalacion, true);
        h.exigirTablas();
        h.confirmar();
        return true;
    } catch (...) {
        return false;
    }
}

bool AnotarEstadoSalida(const std::string& instalacion, int64_t corrida, int estado) noexcept {
    if (corrida == 0) return true;
    try {
        Abierto h;
        if (!h.abrir(instalacion, false)) return false;
        h.ejecutar(sql::EstadoSalida(corrida, estado));
        h.confirmar();
        return true;
    } catch (...) {
        return false;
    }
}

bool ExisteHistorial(const std::string& instalacion) {
    return ::access(RutaArchivo(instalacion).constData(), F_OK) == 0;
}

std::vector<CorridaHistorial> LeerCorridas(const std::string& instalacion,
                                           const FiltroHistorial& filtro) {
    Abierto h;
    if (!h.abrir(instalacion, false)) return {};
    std::vector<CorridaHistorial> corridas;
    for (const auto& fila : h.filas(sql::Corridas(filtro))) corridas.push_back(LeerCorrida(fila));
    return corridas;
}

std::vector<EntradaHistorial> LeerEntradas(const std::string& instalacion, int64_t corrida) {
    Abierto h;
    if (!h.abrir(instalacion, false)) return {};
    std::vector<EntradaHistorial> entradas;
    for (const auto& fila : h.filas(sql::Entradas(corrida))) entradas.push_back(LeerEntrada(fila));
    return entradas;
}

std::vector<EntradaDocumento> BuscarDocumento(const std::string& instalacion,
                                              const std::string& codigo,
                                              const FiltroHistorial& filtro) {
    Abierto h;
    if (!h.abrir(instalacion, false)) return {};
    std::vector<EntradaDocumento> encontradas;
    for (const auto& fila : h.filas(sql::Documento(codigo, filtro)))
        encontradas.push_back(
            {LeerEntrada(fila, sql::kCantidadColumnasCorrida), LeerCorrida(fila)});
    return encontradas;
}

bool RecibidoAntes(const std::string& instalacion, const std::string& idEnvio,
                   const std::string& compania, std::string* cuando) {
    Abierto h;
    if (!h.abrir(instalacion, false)) return false;
    const auto filas = h.filas(sql::Recibido(idEnvio, compania));
    if (filas.empty()) return false;
    if (cuando) *cuando = Momento(filas.front()[0]);
    return true;
}

int64_t UltimaSecuencia(const std::string& instalacion, const std::string& origen,
                        const std::string& destino) {
    Abierto h;
    if (!h.abrir(instalacion, false)) return 0;
    int64_t mayor = 0;
    for (const auto& fila : h.filas(sql::Secuencias(origen, destino))) {
        const std::string texto = fila[0].comoTexto();
        if (texto.empty() || texto.size() > 18 ||
            !std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        mayor = std::max(mayor, int64_t(std::stoll(texto)));
    }
    return mayor;
}

TablaHistorial TablaCorridas(const std::vector<CorridaHistorial>& corridas) {
    TablaHistorial t;
    t.columnas = {"Corrida",  "Inicio", "Fin",       "Programa", "Modo",     "Origen",
                  "Destino",  "Estado", "Visitadas", "Hechas",   "Fallidas", "No seleccionadas",
                  "Omitidas", "Salida", "Usuario",   "Equipo",   "Opciones", "Motivo"};
    for (const CorridaHistorial& c : corridas)
        // A dry run's counts are what the run would have done: said beside its mode.
        t.filas.push_back({std::to_string(c.id), c.inicio, c.fin, c.programa,
                           c.simulacro ? c.modo + ", simulaci\xF3n" : c.modo,
                           Lugar(c.servidorOrigen, c.companiaOrigen),
                           Lugar(c.servidorDestino, c.companiaDestino), TextoFinCorrida(c.estado),
                           std::to_string(c.visitadas), std::to_string(c.copiadas),
                           std::to_string(c.fallidas), std::to_string(c.noSeleccionadas),
                           std::to_string(c.omitidas),
                           c.estadoSalida ? std::to_string(*c.estadoSalida) : std::string(),
                           c.usuario, c.equipo, c.opciones, c.motivo});
    return t;
}

namespace {

std::vector<std::string> ColumnasEntrada() {
    return {"Diario", "Tipo", "Operaci\xF3n", "Documento", "Resultado", "Id destino", "Motivo"};
}

std::vector<std::string> FilaEntrada(const EntradaHistorial& e) {
    return {std::to_string(e.idDiario),
            std::to_string(e.tipo),
            e.operacion,
            e.codigo,
            e.resultado,
            e.idDestino ? std::to_string(*e.idDestino) : std::string(),
            e.motivo};
}

}  // namespace

TablaHistorial TablaEntradas(const std::vector<EntradaHistorial>& entradas) {
    TablaHistorial t;
    t.columnas = ColumnasEntrada();
    for (const EntradaHistorial& e : entradas) t.filas.push_back(FilaEntrada(e));
    return t;
}

TablaHistorial TablaDocumento(const std::vector<EntradaDocumento>& entradas) {
    TablaHistorial t;
    t.columnas = {"Fecha", "Corrida", "Programa", "Origen", "Destino"};
    for (const std::string& c : ColumnasEntrada()) t.columnas.push_back(c);
    for (const EntradaDocumento& d : entradas) {
        std::vector<std::string> fila = {
            d.corrida.inicio, std::to_string(d.corrida.id),
            d.corrida.simulacro ? d.corrida.programa + " (simulaci\xF3n)" : d.corrida.programa,
            Lugar(d.corrida.servidorOrigen, d.corrida.companiaOrigen),
            Lugar(d.corrida.servidorDestino, d.corrida.companiaDestino)};
        for (std::string& c : FilaEntrada(d.entrada)) fila.push_back(std::move(c));
        t.filas.push_back(std::move(fila));
    }
    return t;
}

std::string Csv(const TablaHistorial& tabla) {
    auto campo = [](const std::string& v) {
        if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
        std::string citado = "\"";
        for (char c : v) {
            if (c == '"') citado += '"';
            citado += c;
        }
        return citado + "\"";
    };
    auto linea = [&](const std::vector<std::string>& campos) {
        std::string texto;
        for (size_t i = 0; i < campos.size(); ++i) texto += (i ? "," : "") + campo(campos[i]);
        return texto + "\r\n";
    };
    std::string texto = linea(tabla.columnas);
    for (const auto& fila : tabla.filas) texto += linea(fila);
    return texto;
}

std::string TextoAlineado(const TablaHistorial& tabla) {
    std::vector<size_t> anchos;
    for (const std::string& c : tabla.columnas) anchos.push_back(c.size());
    for (const auto& fila : tabla.filas)
        for (size_t i = 0; i < fila.size() && i < anchos.size(); ++i)
            anchos[i] = std::max(anchos[i], fila[i].size());
    auto linea = [&](const std::vector<std::string>& campos) {
        std::string texto;
        for (size_t i = 0; i < campos.size(); ++i) {
            // Line breaks of a reason would break the table.
            std::string v = campos[i];
            std::replace(v.begin(), v.end(), '\n', ' ');
            v.erase(std::remove(v.begin(), v.end(), '\r'), v.end());
            texto += v;
            if (i + 1 < campos.size()) texto += std::string(anchos[i] - v.size() + 2, ' ');
        }
        while (!texto.empty() && texto.back() == ' ') texto.pop_back();
        return texto + "\n";
    };
    std::string texto = linea(tabla.columnas);
    std::vector<std::string> regla;
    for (size_t a : anchos) regla.push_back(std::string(a, '-'));
    texto += linea(regla);
    for (const auto& fila : tabla.filas) texto += linea(fila);
    return texto;
}

}  // namespace velmora
