#include "desatendido/desatendido.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

#include <signal.h>

#include <QDateTime>

#include "basedatos/motor.h"
#include "basedatos/sesion.h"
#include "basedatos/texto.h"
#include "basedatos/vigilancia.h"
#include "foundation/errores.h"
#include "foundation/historial.h"
#include "foundation/inicio_sesion.h"
#include "foundation/ubicaciones.h"

namespace velmora {

namespace {

// Our own console texts are UTF-8, like the arguments they are about, and begin with the
// program's name; texts of the core (Windows-1252: the window's messages) are converted as
// they reach the console and written as the window shows them.

// A company code that the installation lacks; the text is UTF-8.
struct CompaniaDesconocida {
    std::string mensaje;
};

struct Opciones {
    bool ayuda = false, version = false;
    std::optional<bool> reemplazar;
    std::string desde, hasta, prefijo;
    std::optional<std::vector<int>> tipos;
    bool continuarAlFallar = false;
    std::string instalacion;  // as given, UTF-8
    int esperaBloqueo = 30;
    int esperaRed = 60;
    std::vector<std::string> propias;
    std::vector<std::string> posicionales;
    bool simular = false;
    // Where a dry run's report goes: standard output.
    std::ostream* salida = nullptr;
};

bool EsBisiesto(int anio) {
    return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
}

// Exactly YYYY-MM-DD, and a day that exists.
bool FechaValida(const std::string& t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return false;
    const int anio = std::stoi(t.substr(0, 4)), mes = std::stoi(t.substr(5, 2)),
              dia = std::stoi(t.substr(8, 2));
    static const int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (anio < 1 || mes < 1 || mes > 12 || dia < 1) return false;
    return dia <= kDias[mes - 1] + (mes == 2 && EsBisiesto(anio) ? 1 : 0);
}

Opciones LeerOpciones(const ProgramaDesatendido& programa,
                      const std::vector<std::string>& argumentos) {
    Opciones o;
    // Each choice once: a repeated or contradicting option in a scheduled command is a
    // mistake, not something to settle silently.
    std::vector<std::string> dadas;
    auto anotar = [&](const std::string& grupo, const std::string& opcion) {
        if (std::find(dadas.begin(), dadas.end(), grupo) != dadas.end())
            throw ErrorArgumentos{"opción repetida o contradictoria: " + opcion};
        dadas.push_back(grupo);
    };
    auto grupoPropio = [&](const std::string& a) -> const std::vector<std::string>* {
        for (const auto& grupo : programa.opcionesPropias)
            if (std::find(grupo.begin(), grupo.end(), a) != grupo.end()) return &grupo;
        return nullptr;
    };
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argumentos.size() || argumentos[i + 1].rfind("--", 0) == 0)
                throw ErrorArgumentos{"falta el valor de " + a};
            return argumentos[++i];
        };
        if (a == "--help") {
            o.ayuda = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (const auto* grupo = grupoPropio(a)) {
            anotar(grupo->front(), a);
            o.propias.push_back(a);
        } else if (a == "--reemplazar" || a == "--omitir") {
            anotar("existentes", a);
            o.reemplazar = a == "--reemplazar";
        } else if (a == "--simular") {
            anotar(a, a);
            o.simular = true;
        } else if (a == "--desde" || a == "--hasta") {
            anotar(a, a);
            const std::string fecha = valor();
            if (!FechaValida(fecha))
                throw ErrorArgumentos{"fecha no válida en " + a + ": " + fecha +
                                      " (se espera AAAA-MM-DD)"};
            (a == "--desde" ? o.desde : o.hasta) = fecha;
        } else if (a == "--prefijo") {
            anotar(a, a);
            o.prefijo = valor();
        } else if (a == "--tipos") {
            anotar(a, a);
            o.tipos = LeerTipos(valor());
        } else if (a == "--instalacion") {
            anotar(a, a);
            o.instalacion = valor();
        } else if (a == "--espera-bloqueo" || a == "--espera-red") {
            anotar(a, a);
            const std::string segundos = valor();
            if (segundos.empty() || segundos.size() > 6 ||
                !std::all_of(segundos.begin(), segundos.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                throw ErrorArgumentos{"valor no válido en " + a + ": " + segundos + " (segundos)"};
            (a == "--espera-red" ? o.esperaRed : o.esperaBloqueo) = std::stoi(segundos);
        } else if (a == "--al-fallar") {
            anotar(a, a);
            const std::string respuesta = valor();
            if (respuesta != "continuar" && respuesta != "detener")
                throw ErrorArgumentos{"valor no válido en --al-fallar: " + respuesta +
                                      " (continuar o detener)"};
            o.continuarAlFallar = respuesta == "continuar";
        } else if (a.rfind("--", 0) == 0) {
            throw ErrorArgumentos{"opción desconocida: " + a};
        } else {
            o.posicionales.push_back(a);
        }
    }
    if (o.ayuda || o.version) return o;
    if (o.desde.empty() != o.hasta.empty()) throw ErrorArgumentos{"--desde y --hasta van juntas"};
    // YYYY-MM-DD compares as the dates do. Said with the options' names: the window's labels
    // ("Hasta:", "Desde:") mean nothing on a command line.
    if (o.hasta < o.desde)
        throw ErrorArgumentos{"--hasta " + o.hasta + " es anterior a --desde " + o.desde};
    if (o.posicionales.size() != 4)
        throw ErrorArgumentos{
            "se esperan 4 argumentos (servidor origen, compañía origen, servidor destino, "
            "compañía destino) y se recibieron " +
            std::to_string(o.posicionales.size())};
    return o;
}

// The progress line, at most `columnas` - 1 characters wide so that the terminal never wraps
// it (the last column would move the cursor to the next line on some terminals): the count,
// then a bar in the room that is left, or the count cut when there is no room for it.
std::string LineaProgreso(const std::string& programa, int visitadas, int total, int columnas) {
    const size_t ancho = size_t(std::max(columnas - 1, 1));
    std::string linea = programa + ": " + std::to_string(visitadas) + " de " +
                        std::to_string(total) + (total == 1 ? " entrada" : " entradas");
    const int porciento = total > 0 ? int(int64_t(visitadas) * 100 / total) : 100;
    const std::string cifra = " " + std::to_string(porciento) + "%";
    constexpr size_t kBarraMinima = 5, kBarraMaxima = 40;
    const size_t fijo = linea.size() + 3 + cifra.size();  // " [" "]"
    if (ancho >= fijo + kBarraMinima) {
        const size_t barra = std::min(ancho - fijo, kBarraMaxima);
        const size_t llena =
            total > 0 ? size_t(int64_t(visitadas) * int64_t(barra) / total) : barra;
        linea += " [" + std::string(llena, '#') + std::string(barra - llena, '.') + "]" + cifra;
    }
    if (linea.size() > ancho) linea.resize(ancho);
    return linea;
}

// The run's dialogs, one line each on standard error, and, on a terminal, its progress: the
// entries visited of the total and a bar, cut to the terminal's width, redrawn in place and
// gone at the end. The question is written with the answer the command line gives.
class Consola : public Dialogos, public Progreso {
  public:
    Consola(std::ostream& salida, bool terminal, bool continuar, std::string programa)
        : salida_(salida),
          terminal_(terminal),
          continuar_(continuar),
          programa_(std::move(programa)) {}

    void mensaje(const std::string& texto) override {
        linea(texto);
        anterior_ = texto;
        trasPitido_ = false;
    }
    void error(const std::string& texto) override {
        // After a data error's message and beep, the error dialog repeats that message less
        // its last character (or shows nothing): on a console the message stands once, whole.
        // A text of its own (the required fields) is written.
        const bool repetido = trasPitido_ && anterior_.starts_with(texto);
        trasPitido_ = false;
        if (!repetido) linea(texto);
    }
    bool confirmar(const std::string& texto) override {
        trasPitido_ = false;
        linea(texto +
              (continuar_ ? " S\xED (--al-fallar continuar)" : " No (--al-fallar detener)"));
        return continuar_;
    }
    void pitido() override { trasPitido_ = true; }

    void mostrar() override {}
    void iniciar(int maximo) override {
        total_ = maximo;
        visitadas_ = 0;
        activo_ = terminal_;
        dibujar(true);
    }
    void avanzar() override {
        ++visitadas_;
        dibujar(visitadas_ == total_);
    }
    void ocultar() override {
        borrar();
        activo_ = false;
    }

    // A line of our own, UTF-8.
    void nota(const std::string& utf8) {
        borrar();
        salida_ << utf8 << std::endl;
        dibujar(true);
    }

  private:
    void linea(const std::string& texto) { nota(Utf8DeWindows1252(texto)); }

    void dibujar(bool ahora) {
        if (!activo_) return;
        // A terminal does not need more than a few redraws a second.
        const auto t = std::chrono::steady_clock::now();
        if (!ahora && t - ultimo_ < std::chrono::milliseconds(100)) return;
        ultimo_ = t;
        salida_ << "\r" << LineaProgreso(programa_, visitadas_, total_, Columnas()) << "\033[K"
                << std::flush;
        dibujado_ = true;
    }
    // Asked at every draw, so that a resized window is followed; 80 when standard error
    // does not say.
    int Columnas() const {
        winsize ventana{};
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ventana) == 0 && ventana.ws_col > 0)
            return ventana.ws_col;
        return 80;
    }
    void borrar() {
        if (!dibujado_) return;
        salida_ << "\r\033[K" << std::flush;
        dibujado_ = false;
    }

    std::ostream& salida_;
    bool terminal_, continuar_;
    std::string programa_;
    std::string anterior_;  // the last message
    bool trasPitido_ = false;
    bool activo_ = false, dibujado_ = false;
    int total_ = 0, visitadas_ = 0;
    std::chrono::steady_clock::time_point ultimo_{};
};

// Sign-in and loading as the login window and the main window do them, then the run.
// The name of a signal that stops the run, for the console.
std::string NombreSenal(int senal) {
    if (senal == SIGINT) return "SIGINT";
    if (senal == SIGTERM) return "SIGTERM";
    return "la se\xC3\xB1"
           "al " +
           std::to_string(senal);
}

// Before the run, a stop request ends the program at once: nothing has been written yet, and
// the sign-in may be waiting on a server that does not answer. Once the run has started, the
// run takes the request between entries. The lock makes the two exclusive: the program ends
// either before the run starts or not at all. The state outlives this object, as the
// request's callback, called from the signals' thread, may.
class FinAntesDeLaCorrida {
  public:
    FinAntesDeLaCorrida(SolicitudDetencion* detencion, const std::string& programa)
        : estado_(std::make_shared<Estado>()) {
        estado_->programa = programa;
        if (!detencion) return;
        detencion->alSolicitar = [estado = estado_](int senal) { Terminar(*estado, senal); };
        // The run's connections, its claim and its count come before its first write: a stop
        // while they wait on a server ends the program at once too.
        detencion->alEmpezar = [estado = estado_] {
            std::lock_guard<std::mutex> candado(estado->mutex);
            estado->iniciada = true;
        };
        // A request made before the callback was in place.
        if (detencion->solicitada()) Terminar(*estado_, detencion->senal());
    }
    ~FinAntesDeLaCorrida() { iniciar(); }
    FinAntesDeLaCorrida(const FinAntesDeLaCorrida&) = delete;
    FinAntesDeLaCorrida& operator=(const FinAntesDeLaCorrida&) = delete;

    void iniciar() {
        std::lock_guard<std::mutex> candado(estado_->mutex);
        estado_->iniciada = true;
    }

  private:
    struct Estado {
        std::mutex mutex;
        bool iniciada = false;
        std::string programa;
    };

    static void Terminar(Estado& estado, int senal) {
        std::lock_guard<std::mutex> candado(estado.mutex);
        if (estado.iniciada) return;
        const std::string texto =
            estado.programa + ": detenido por " + NombreSenal(senal) + " antes de empezar\n";
        // Not in the middle of the engine's work in the process (the history's first write,
        // an open of a database in the process): what it holds would stay held for every
        // Firebird program of the machine.
        EsperarMotorLibre(std::chrono::seconds(5));
        [[maybe_unused]] ssize_t escrito = write(STDERR_FILENO, texto.data(), texto.size());
        _exit(senal > 0 ? EstadoSalidaSenal(senal) : kErrorDetenido);
    }

    std::shared_ptr<Estado> estado_;
};

// A company that the installation's company list lacks: the run would find no database.
void ExigirCompania(SesionOrigen& general, const std::string& codigo, const char* lado,
                    const std::string& servidor) {
    const std::vector<Compania> companias = ListarCompanias(general);
    if (std::any_of(companias.begin(), companias.end(),
                    [&](const Compania& c) { return c.codigo == codigo; }))
        return;
    throw CompaniaDesconocida{
        "la compa\xC3\xB1\xC3\xAD"
        "a " +
        Utf8DeWindows1252(codigo) + " no existe en la instalaci\xC3\xB3n de " + lado + " (" +
        Utf8DeWindows1252(servidor) + ")."};
}

int Correr(const ProgramaDesatendido& programa, const Opciones& o, const Credenciales& cr,
           const std::string& instalacion, Consola& consola, FinAntesDeLaCorrida& fin,
           SolicitudDetencion* detencion, int64_t& corridaHistorial) {
    // Every call to a server from here on, the sign-in's included, is bounded.
    ConfigurarEsperaRed(o.esperaRed, o.esperaBloqueo);
    CorridaDesatendida c;
    DatosAcceso& a = c.acceso;
    SesionOrigen dbGeneral("DbGeneral"), dbGeneraldes("DbGeneraldes"), dbSop("DBsop");

    ConectarOrigen(dbGeneral, Windows1252DeUtf8(o.posicionales[0]), cr.usuarioOrigen,
                   cr.claveOrigen, a);
    ConectarDestino(dbGeneraldes, Windows1252DeUtf8(o.posicionales[2]), cr.usuarioDestino,
                    cr.claveDestino, a);
    c.companiaOrigen = Windows1252DeUtf8(o.posicionales[1]);
    c.companiaDestino = Windows1252DeUtf8(o.posicionales[3]);
    ExigirCompania(dbGeneral, c.companiaOrigen, "origen", a.servidorOrigen);
    ExigirCompania(dbGeneraldes, c.companiaDestino, "destino", a.servidorDestino);

    c.tipos = CargarTiposDocumento(dbSop, a.servidorOrigen, a.usuarioOrigen, a.claveOrigen);
    if (o.tipos) {
        for (int codigo : *o.tipos) {
            if (std::none_of(c.tipos.begin(), c.tipos.end(),
                             [&](const TipoDocumento& t) { return t.codigo == codigo; }))
                throw ErrorArgumentos{"tipo de documento desconocido en --tipos: " +
                                      std::to_string(codigo)};
        }
        for (TipoDocumento& t : c.tipos)
            t.marcado = std::find(o.tipos->begin(), o.tipos->end(), t.codigo) != o.tipos->end();
    }

    c.textoCompaniaOrigen = NombreCompania(dbGeneral, c.companiaOrigen);
    c.textoCompaniaDestino = NombreCompania(dbGeneraldes, c.companiaDestino);
    c.reemplazar = o.reemplazar.value_or(programa.reemplazarPorOmision);
    c.todo = o.desde.empty();
    c.desde = o.desde;
    c.hasta = o.hasta;
    c.prefijo = Windows1252DeUtf8(o.prefijo);
    c.opcionesPropias = o.propias;
    c.instalacion = instalacion;
    c.esperaBloqueo = o.esperaBloqueo;
    c.detencion = detencion;
    c.modo = "desatendido";
    c.corridaHistorial = &corridaHistorial;
    c.simular = o.simular;
    InformeCorrida informe;
    if (o.simular) c.informe = &informe;

    const ResultadoDesatendido r = programa.correr(c, consola, consola);
    fin.iniciar();
    if (!r.iniciado) return kErrorDetenido;
    // A dry run's report, entry by entry and by type, on standard output.
    if (o.simular && o.salida)
        *o.salida << Utf8DeWindows1252(TextoInforme(informe, c.tipos, true)) << std::flush;
    // The last line of every run, wherever the output goes.
    const ConteoRecorrido& n = r.conteo;
    consola.nota(LineaResumen(n, programa.correctas));
    // A signal ends the program with its status wherever it fell, after the last entry or
    // during the release of the sessions too.
    if (detencion && detencion->solicitada() && detencion->senal() > 0)
        return EstadoSalidaSenal(detencion->senal());
    if (n.interrumpido || !n.conexionPerdida.empty()) return kErrorDetenido;
    return n.fallidas > 0 || n.bitacoraIncompleta || n.historialIncompleto ? kConFallas
                                                                           : kSinFallas;
}

// An error of the arguments found once the run began (a type that --tipos names and the
// installation lacks): said as the command line's own errors are.
int ErrorDeArgumentos(const ProgramaDesatendido& programa, const ErrorArgumentos& e,
                      Consola& consola) {
    consola.nota(programa.nombre + ": " + e.mensaje);
    consola.nota("Vea las opciones con: " + programa.nombre + " --desatendido --help");
    return kErrorDetenido;
}

// The first line of a run's output: when, which program in which mode, from where to where
// (the server entries and companies as given).
std::string Encabezado(const ProgramaDesatendido& programa, const Opciones& o) {
    const std::string ahora =
        QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
    std::string modo = "desatendido";
    if (programa.modo) {
        const std::string propio = programa.modo(o.propias);
        if (!propio.empty()) modo += ", " + propio;
    }
    if (o.simular) modo += ", simulación";
    return ahora + " " + programa.nombre + " (" + modo + "): origen " + o.posicionales[0] + " " +
           o.posicionales[1] + ", destino " + o.posicionales[2] + " " + o.posicionales[3];
}

// The run and what ends it, from the sign-in on; the exit status.
int Ejecutar(const ProgramaDesatendido& programa, const Opciones& o, const Credenciales& cr,
             const std::string& instalacion, Consola& consola, FinAntesDeLaCorrida& fin,
             SolicitudDetencion* detencion, int64_t& corridaHistorial) {
    try {
        const int estado =
            Correr(programa, o, cr, instalacion, consola, fin, detencion, corridaHistorial);
        // The sign-in's sessions went last: a signal during their release counts too.
        if (detencion && detencion->solicitada() && detencion->senal() > 0)
            return EstadoSalidaSenal(detencion->senal());
        return estado;
    } catch (const ErrorArgumentos& e) {
        consola.ocultar();
        return ErrorDeArgumentos(programa, e, consola);
    } catch (const CompaniaDesconocida& e) {
        consola.ocultar();
        consola.nota(programa.nombre + ": " + e.mensaje);
    } catch (const ErrorConexion& e) {
        consola.ocultar();
        consola.nota(programa.nombre + ": no se pudo conectar con el " + LadoSesion(e.sesion()) +
                     " (" + Utf8DeWindows1252(e.ubicacion()) + ")");
        ENoManejada(e, consola);
    } catch (const std::exception& e) {
        consola.ocultar();
        ENoManejada(e, consola);
    } catch (...) {
        consola.ocultar();
        consola.mensaje(TextoErrorNoManejado("unknown error"));
    }
    return kErrorDetenido;
}

// The installation folder of the run: --instalacion, else the settings. Empty when neither
// gives one.
std::string CarpetaInstalacion(const Opciones& o) {
    if (o.instalacion.empty()) {
        // A folder that is not there would swallow every log line without a word.
        const std::string configurada = DirectorioConfigurado();
        std::error_code error;
        if (!configurada.empty() &&
            !std::filesystem::is_directory(RutaLocal(configurada).toStdString(), error))
            throw ErrorArgumentos{"la carpeta de instalación de " + ArchivoConfiguracion() +
                                  " no existe: " + Utf8DeWindows1252(configurada)};
        return configurada;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path carpeta = fs::absolute(fs::path(o.instalacion), error);
    if (error || !fs::is_directory(carpeta, error))
        throw ErrorArgumentos{"la carpeta de --instalacion no existe: " + o.instalacion};
    std::string ruta = carpeta.lexically_normal().string();
    if (ruta.size() > 1 && ruta.back() == '/') ruta.pop_back();
    return Windows1252DeUtf8(ruta);
}

}  // namespace

std::string UsoDesatendido(const std::string& programa, const std::string& descripcion,
                           const std::string& opcionesPropias, const std::string& verbo,
                           const std::string& sinRango, const std::string& archivos) {
    // Every line within 80 columns: a terminal's usual width, and the manual pages'.
    const std::string sangria(programa.size() + 20, ' ');
    return "Uso: " + programa + " [ARTICULOS COMPAÑÍA_ORIGEN COMPAÑÍA_DESTINO]\n     " + programa +
           " --desatendido [opciones] SERVIDOR_ORIGEN COMPAÑÍA_ORIGEN\n" + sangria +
           "SERVIDOR_DESTINO COMPAÑÍA_DESTINO\n     " + programa +
           " --historial [opciones]\n     " + programa + " --conciliar [opciones] ...\n" +
           (programa == "envio" ? "     " + programa + " --pendientes [opciones] ...\n" : "") +
           "     " + programa + " --help | --version\n\n" + descripcion +
           "\n\nSin opciones, o con ARTICULOS, abre su ventana. --help, --version,\n"
           "--historial, --conciliar" + (programa == "envio" ? " y --pendientes" : "") +
           " no necesitan pantalla ni --desatendido\n"
           "(--historial, --help y --version tampoco credenciales); sin pantalla, una\n"
           "corrida necesita --desatendido.\n"
           "\nOpciones de --desatendido (por omisión, las de la ventana):\n" +
           opcionesPropias +
           "  --desde AAAA-MM-DD    primera fecha de registro del rango, junto con --hasta\n"
           "  --hasta AAAA-MM-DD    última fecha de registro del rango, junto con --desde\n"
           "                        (sin rango: " +
           sinRango + ")\n  --prefijo P           " + verbo +
           " sólo los documentos de ese prefijo\n  --tipos 31,33,...     " + verbo +
           " sólo esos tipos de documento (por omisión, todos)\n"
           "  --simular             hace la corrida entera y al final la deshace: no guarda\n"
           "                        nada en el destino, no marca ni escribe bitácoras; la\n"
           "                        tabla de lo que haría sale por la salida estándar.\n"
           "                        Retiene las filas que toca hasta que termina\n"
           "  --al-fallar continuar|detener\n"
           "                        respuesta a \"Continuar?\" cuando un documento falla\n"
           "                        (por omisión, detener)\n"
           "  --instalacion CARPETA la carpeta de instalación (" +
           archivos +
           ")\n"
           "                        (por omisión, la clave Directorio de la configuración)\n"
           "  --espera-bloqueo SEGUNDOS\n"
           "                        cuánto espera una escritura a que otro usuario suelte\n"
           "                        el registro (por omisión, 30)\n"
           "  --espera-red SEGUNDOS cuánto espera la respuesta de un servidor, más la espera\n"
           "                        de bloqueo, antes de dar la conexión por perdida\n"
           "                        (por omisión, 60; 0: sin límite)\n"
           "  --help                muestra este texto\n"
           "  --version             muestra el nombre y la versión del programa\n\n"
           "Credenciales: ISC_USER e ISC_PASSWORD para el origen; ISC_USER_DESTINO e\n"
           "ISC_PASSWORD_DESTINO para el destino (sin ellas, las del origen).\n"
           "Configuración: " +
           ArchivoConfiguracion() +
           ", clave Directorio.\n\n"
           "Estado de salida: 0 sin documentos fallidos, 1 con documentos fallidos o si no\n"
           "se pudo escribir una bitácora, 2 si se detuvo por un error, por una conexión\n"
           "perdida o porque los argumentos son incorrectos, 130 si lo detuvo SIGINT, 143 si\n"
           "lo detuvo SIGTERM.\n\n"
           "Historial de las corridas: " +
           programa + " --historial [opciones]\n(" + programa + " --historial --help).\n" +
           "Conciliación de origen y destino: " + programa + " --conciliar --help.\n" +
           (programa == "envio" ? "Entradas sin enviar: envio --pendientes --help.\n" : "");
}

std::string Cantidad(int cantidad, const std::string& plural) {
    const bool una = cantidad == 1 && plural.ends_with('s');
    return std::to_string(cantidad) + " " + (una ? plural.substr(0, plural.size() - 1) : plural);
}

std::string LineaResumen(const ConteoRecorrido& n, const std::string& correctas) {
    return Cantidad(n.visitadas, "entradas") + ": " + Cantidad(n.copiadas, correctas) + ", " +
           Cantidad(n.fallidas, "fallidas") + ", " +
           Cantidad(n.noSeleccionadas, "no seleccionadas");
}

std::string TextoVersion(const std::string& programa) {
    return programa + " " + VELMORA_VERSION + "\n";
}

bool FechaDeLineaDeComandos(const std::string& texto) {
    return FechaValida(texto);
}

std::map<std::string, std::string> EntornoDelProceso() {
    std::map<std::string, std::string> entorno;
    for (char** e = environ; *e; ++e) {
        const std::string variable(*e);
        const size_t igual = variable.find('=');
        if (igual != std::string::npos)
            entorno.emplace(variable.substr(0, igual), variable.substr(igual + 1));
    }
    return entorno;
}

int EjecutarDesatendido(const ProgramaDesatendido& programa,
                        const std::vector<std::string>& argumentos,
                        const std::map<std::string, std::string>& entorno, std::ostream& salida,
                        std::ostream& salidaErrores, bool terminal, SolicitudDetencion* detencion) {
    // From here on a signal ends the program, until the run takes the request over.
    FinAntesDeLaCorrida fin(detencion, programa.nombre);
    auto errorArgumentos = [&](const ErrorArgumentos& e) {
        salidaErrores << programa.nombre << ": " << e.mensaje << "\n"
                      << "Vea las opciones con: " << programa.nombre << " --desatendido --help"
                      << std::endl;
        return kErrorDetenido;
    };
    Opciones o;
    std::string instalacion;
    Credenciales credenciales;
    try {
        o = LeerOpciones(programa, argumentos);
        o.salida = &salida;
        if (o.ayuda) {
            salida << programa.uso << std::flush;
            return kSinFallas;
        }
        if (o.version) {
            salida << TextoVersion(programa.nombre) << std::flush;
            return kSinFallas;
        }
        credenciales = LeerCredenciales(entorno);
        instalacion = CarpetaInstalacion(o);
    } catch (const ErrorArgumentos& e) {
        return errorArgumentos(e);
    }
    // Without an installation folder the logs would land wherever the process stands.
    if (instalacion.empty()) {
        salidaErrores << programa.nombre
                      << ": no se conoce la carpeta de instalación: indíquela con "
                         "--instalacion CARPETA o con la clave Directorio de "
                      << ArchivoConfiguracion() << std::endl;
        return kErrorDetenido;
    }

    Consola consola(salidaErrores, terminal, o.continuarAlFallar, programa.nombre);
    // Runs appended to one file are told apart by their first line.
    consola.nota(Encabezado(programa, o));
    consola.nota(programa.nombre + ": " + credenciales.nota);
    int64_t corridaHistorial = 0;
    const int estado =
        Ejecutar(programa, o, credenciales, instalacion, consola, fin, detencion, corridaHistorial);
    // The run's history gets the exit status, which only the end of the run tells.
    if (corridaHistorial != 0 && !AnotarEstadoSalida(instalacion, corridaHistorial, estado))
        consola.nota(programa.nombre + ": no se pudo anotar el estado de salida en el historial " +
                     Utf8DeWindows1252(AWindows1252(RutaLocal(ArchivoHistorial(instalacion)))));
    // A signal during that write ends the program with its status too.
    if (detencion && detencion->solicitada() && detencion->senal() > 0)
        return EstadoSalidaSenal(detencion->senal());
    return estado;
}

Credenciales LeerCredenciales(const std::map<std::string, std::string>& entorno) {
    auto variable = [&](const char* nombre) -> const std::string* {
        auto it = entorno.find(nombre);
        return it == entorno.end() ? nullptr : &it->second;
    };
    const std::string* usuario = variable("ISC_USER");
    if (!usuario || usuario->empty())
        throw ErrorArgumentos{"falta la variable de entorno ISC_USER"};
    const std::string* clave = variable("ISC_PASSWORD");
    if (!clave) throw ErrorArgumentos{"falta la variable de entorno ISC_PASSWORD"};
    Credenciales c;
    c.usuarioOrigen = Windows1252DeUtf8(*usuario);
    c.claveOrigen = Windows1252DeUtf8(*clave);
    // An empty destination user counts as none; a destination password is taken as given,
    // an empty one included.
    const std::string* usuarioDestino = variable("ISC_USER_DESTINO");
    const bool conUsuario = usuarioDestino && !usuarioDestino->empty();
    const std::string* claveDestino = variable("ISC_PASSWORD_DESTINO");
    c.usuarioDestino = conUsuario ? Windows1252DeUtf8(*usuarioDestino) : c.usuarioOrigen;
    c.claveDestino = claveDestino ? Windows1252DeUtf8(*claveDestino) : c.claveOrigen;
    c.nota =
        std::string("origen: usuario de ISC_USER, clave de ISC_PASSWORD; destino: usuario de ") +
        (conUsuario ? "ISC_USER_DESTINO" : "ISC_USER") + ", clave de " +
        (claveDestino ? "ISC_PASSWORD_DESTINO" : "ISC_PASSWORD");
    return c;
}

std::vector<int> LeerTipos(const std::string& lista) {
    std::vector<int> tipos;
    size_t inicio = 0;
    while (true) {
        const size_t coma = std::min(lista.find(',', inicio), lista.size());
        const std::string codigo = lista.substr(inicio, coma - inicio);
        if (codigo.empty() || codigo.size() > 9 ||
            !std::all_of(codigo.begin(), codigo.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw ErrorArgumentos{"lista de tipos no válida en --tipos: " + lista};
        tipos.push_back(std::stoi(codigo));
        if (coma == lista.size()) return tipos;
        inicio = coma + 1;
    }
}

}  // namespace velmora
