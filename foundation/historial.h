// The history of the runs: every run of either program, in the window or unattended, and
// every journal entry it visited, with what became of it. A Firebird database of the
// installation's own, HISTORIAL.FDB beside the logs, created at its first use (no table goes
// into the application's databases).
//
// The embedded engine lets one process at a time have a database file open, and two runs
// (the window's and a scheduled one) and a reader may work at once: the file is opened only
// to write or read a batch of records and closed at once, and an open that finds it held
// tries again for a few seconds. Texts are Windows-1252 bytes, as everywhere in the core.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// How a run ended, as the history writes it.
enum class FinCorrida { EnCurso, Terminada, Detenida, Error };
const char* TextoFinCorrida(FinCorrida fin);  // "en curso", "terminada", "detenida", "error"

// Outcomes of an entry, as the history writes them; a copied entry is "enviada" or
// "recibida" after its program.
inline constexpr char kEntradaFallida[] = "fallida";
inline constexpr char kEntradaNoSeleccionada[] = "no seleccionada";
// An existing document kept by "Omitir (no recibir)".
inline constexpr char kEntradaOmitida[] = "omitida";

// What a run knows of the seal of the transfer file it wrote or read; empty where it knows
// nothing.
struct SelloHistorial {
    std::string id;         // the send's id
    std::string secuencia;  // its sequence number for the origin and the destination
    std::string resumen;    // a short summary
};

struct CorridaHistorial {
    int64_t id = 0;
    std::string programa;  // "envio", "recepcion"
    std::string modo;      // "ventana", "desatendido"
    std::string opciones;  // the run's choices, as text
    std::string usuario;   // the origin's database user; never a password
    std::string equipo;    // the workstation
    std::string servidorOrigen, companiaOrigen, servidorDestino, companiaDestino;
    std::string inicio, fin;  // local time, "YYYY-MM-DD HH:MM:SS"; `fin` empty while running
    FinCorrida estado = FinCorrida::EnCurso;
    std::string motivo;  // why it stopped on an error
    int visitadas = 0, copiadas = 0, fallidas = 0, noSeleccionadas = 0;
    int omitidas = 0;  // of the copied ones, existing documents kept by "Omitir"
    // Set by the unattended front end; none in the window.
    std::optional<int> estadoSalida;
    bool simulacro = false;  // a dry run: nothing was written to the destination
    SelloHistorial sello;
};

struct EntradaHistorial {
    int64_t corrida = 0;
    int64_t idDiario = 0;  // AUDI_ID
    int tipo = 0;
    std::string operacion, codigo;
    std::string resultado;             // "enviada", "recibida", kEntradaFallida ...
    std::optional<int64_t> idDestino;  // the id the document got in the destination
    std::string motivo;                // a failure's reason: the server's message
};

// An entry of a document with its run's when, origin and destination: a search by code.
struct EntradaDocumento {
    EntradaHistorial entrada;
    CorridaHistorial corrida;
};

// The history of one run as it writes it. The run's thread hands its records over; a thread
// of the history's own writes them in the order handed over (see the .cpp), so that the run
// does not wait on the file but at its end. The first write that fails is said once through
// `avisar`, on the run's thread (the run goes on without its history from then on). Never
// throws.
class Historial {
  public:
    // `instalacion`: the installation folder; `dias`: runs that started longer ago are
    // deleted, with their entries, when this run starts.
    Historial(std::string instalacion, std::function<void(const std::string&)> avisar, int dias);
    // Waits for what was handed over to be written.
    ~Historial();
    Historial(const Historial&) = delete;
    Historial& operator=(const Historial&) = delete;

    // The run begins now (its `inicio`), and its row is handed over at once: the file is
    // created where it is missing, the runs past their time are deleted and the run is
    // written as "en curso".
    void empezar(CorridaHistorial corrida);
    // The run's id in the history, known once the run has ended (0 when it could not be
    // written).
    int64_t id() const { return corrida_.id; }
    const CorridaHistorial& corrida() const { return corrida_; }

    // An entry visited, held until the next write.
    void anotar(EntradaHistorial entrada);
    // The held entry of that journal id, null when none is held.
    EntradaHistorial* anotada(int64_t idDiario);
    // What became of an entry after all: the held one is replaced, one handed over already
    // is updated (its outcome, destination id and reason) with the next write.
    void corregir(const EntradaHistorial& entrada);
    // The held entries of a group that is committed (and marked): handed over now.
    void grupoHecho();
    // Until everything handed over is written and committed (the writer may keep the file
    // open a moment).
    void esperarEscritura();

    void sello(const SelloHistorial& sello) { corrida_.sello = sello; }
    // Hands over what is held and the run's end, its counts and its reason, and waits until
    // they are written.
    void terminar(FinCorrida fin, const std::string& motivo, int visitadas, int copiadas,
                  int fallidas, int noSeleccionadas, int omitidas);

    // Some write failed: the history of this run is incomplete.
    bool fallido() const { return fallido_; }
    bool activo() const { return empezado_ && !fallido_; }

  private:
    struct Retenida {
        EntradaHistorial entrada;
        int orden = 0;            // the order visited in the run
        bool correccion = false;  // of an entry handed over already
    };
    class Escritor;

    // A failure of the writer, said once.
    void revisar() noexcept;
    // Said once; the run goes on without its history.
    void fallar(const std::string& razon) noexcept;

    std::string instalacion_;
    std::function<void(const std::string&)> avisar_;
    int dias_;
    CorridaHistorial corrida_;
    std::vector<Retenida> retenidas_;
    int orden_ = 0;
    std::unique_ptr<Escritor> escritor_;
    bool fallido_ = false;
    bool empezado_ = false;
};

// Lays out the history where it is missing, as a run's start would. False when it cannot.
bool CrearHistorial(const std::string& instalacion) noexcept;

// The exit status of a run, written by the unattended front end once it knows it. False when
// it could not be written.
bool AnotarEstadoSalida(const std::string& instalacion, int64_t corrida, int estado) noexcept;

// Reading. Each raises ErrorBaseDatos when the file cannot be read; a missing file reads as
// an empty history (ExisteHistorial tells them apart).
bool ExisteHistorial(const std::string& instalacion);

struct FiltroHistorial {
    std::string desde, hasta;  // "YYYY-MM-DD" of the run's start, both ends included; empty: open
};

// The runs, newest first.
std::vector<CorridaHistorial> LeerCorridas(const std::string& instalacion,
                                           const FiltroHistorial& filtro = {});
// A run's entries, in the order visited.
std::vector<EntradaHistorial> LeerEntradas(const std::string& instalacion, int64_t corrida);
// Every entry of a document code over all runs in the range, newest run first.
std::vector<EntradaDocumento> BuscarDocumento(const std::string& instalacion,
                                              const std::string& codigo,
                                              const FiltroHistorial& filtro = {});

// For the transfer file's seal: whether this installation received the file of that send id
// into company `compania` (a reception run that ended), and when (the latest such run's end).
bool RecibidoAntes(const std::string& instalacion, const std::string& idEnvio,
                   const std::string& compania, std::string* cuando = nullptr);
// The highest sequence number of the sends from company `origen` to company `destino`; 0
// when none carries one.
int64_t UltimaSecuencia(const std::string& instalacion, const std::string& origen,
                        const std::string& destino);

// What the history shows, as a table of texts: for the command line, a window and CSV.
struct TablaHistorial {
    std::vector<std::string> columnas;
    std::vector<std::vector<std::string>> filas;
};
TablaHistorial TablaCorridas(const std::vector<CorridaHistorial>& corridas);
TablaHistorial TablaEntradas(const std::vector<EntradaHistorial>& entradas);
TablaHistorial TablaDocumento(const std::vector<EntradaDocumento>& entradas);

// Comma-separated values, a header line first; a field with a comma, a quote or a line break
// is quoted. Lines end in "\r\n".
std::string Csv(const TablaHistorial& tabla);
// Columns aligned with blanks (one byte a character, as Windows-1252 has it), a rule under
// the header.
std::string TextoAlineado(const TablaHistorial& tabla);

}  // namespace velmora
