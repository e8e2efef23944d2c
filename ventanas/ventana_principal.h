// What the main windows of both programs share: the login when the window is first shown,
// the company and document type lists, the journal selection, the document type grid with its
// menu, the progress panel and the two buttons, and the thread that runs a program's run
// while the window stays alive. Each program's Tfprincipal adds its run.
#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basedatos/sesion.h"
#include "foundation/datos_acceso.h"
#include "foundation/detencion.h"
#include "foundation/dialogos.h"
#include "foundation/progreso.h"
#include "transfer/parametros.h"
#include "ventanas/controles.h"
#include "ventanas/hilo_corrida.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QToolButton;

namespace velmora {

// What tells the two main windows apart.
struct FormaPrincipal {
    QString titulo;
    QSize tamano;
    QString revision;
    QString textoTodo;          // caption of CkTodo
    const char* nombreFechas;   // the date group: RngFechas or GroupBox2
    QString tituloOperaciones;  // the group around the grid
    QString tituloMarca;        // title of the mark column
    int anchoMarca;
    int existeInicial;  // 0 "Omitir (no recibir)", 1 "Reemplazar"
    // The sender: the send type, and the grid and the dates follow CkTodo.
    bool conTipoEnvio;
    std::string textoQTipodoc;
    // The controls by name in their focus order; the grid comes last.
    std::vector<const char*> ordenFoco;
};

class VentanaPrincipal : public QWidget {
    Q_OBJECT
  public:
    ~VentanaPrincipal() override;

    const DatosAcceso& datosAcceso() const { return datosAcceso_; }

    // A run is going on its thread.
    bool corriendo() const { return hiloCorrida_.corriendo(); }

    // The program's exit status once the window has closed: 128 + the signal's number when
    // SIGINT or SIGTERM stopped it, as a shell reports a process that the signal ended;
    // otherwise 0.
    int estadoSalida() const {
        return detencion_.senal() > 0 ? EstadoSalidaSenal(detencion_.senal()) : 0;
    }

    // The question asked before a run is stopped.
    static constexpr const char* kPreguntaDetener =
        "\xBF"
        "Detener la copia? Lo copiado hasta ahora queda guardado.";

  signals:
    // The first showing has done what it could: login, lists, command-line mode (whose run
    // may still be going).
    void activada();
    // A run has ended and the window has done what follows it.
    void corridaTerminada();

  protected:
    // `argumentos`: those after the program's name, as Windows-1252 bytes.
    VentanaPrincipal(const FormaPrincipal& forma, Dialogos& dialogos,
                     std::vector<std::string> argumentos, QWidget* padre);

    // Creation, once the program's own components exist: the data error hooks, the
    // application-wide error handler, the first-activation mark.
    void FormCreate();

    // "Enviar": the program's run with the window's values.
    virtual void SpeedButton1Click() = 0;
    // The command-line mode's own choices before its run.
    virtual void PrepararModoArticulos() {}
    // Closing the window: the program's sessions are released, so that what the run left
    // open is committed now and a failing commit is shown.
    virtual void LiberarSesiones() {}

    // Ends the program: the window closes.
    void TerminarPrograma();

    // Starts a run on a thread of its own: `corrida` gets the window's dialogs and progress,
    // which it may use from that thread, and the window's stop request; the window stays
    // alive, disabled but for "Cancelar", with Panel3 over the grid. `alTerminar` runs on the
    // window's thread once the run has ended, unless the run raised (the failure is shown).
    void Correr(std::function<void(Dialogos&, Progreso&, SolicitudDetencion*)> corrida,
                std::function<void()> alTerminar);

    // "Enviar" of a program: `leidos` are the window's values, read on the window's thread;
    // the run gets a copy with the window's stop request, and `corrida` runs the program's run
    // on it and says from its result whether the program ends (it does, on the window's
    // thread, once the run has ended).
    template <class Parametros>
    void CorrerConValores(const Parametros& leidos,
                          std::function<bool(const Parametros&, Dialogos&, Progreso&)> corrida) {
        auto termina = std::make_shared<bool>(false);
        Correr(
            [leidos, corrida, termina](Dialogos& dialogos, Progreso& progreso,
                                       SolicitudDetencion* detencion) {
                Parametros p = leidos;
                p.detencion = detencion;
                *termina = corrida(p, dialogos, progreso);
            },
            [this, termina] {
                if (*termina) TerminarPrograma();
            });
    }

    // A window that goes away during a run stops it and waits for its end: the run uses the
    // program's sessions, so each program's window calls it before they go.
    void AcabarCorrida() noexcept;

    // The run's thread (its test hook, trasAvisarFin, holds it where the tests ask).
    HiloCorrida hiloCorrida_;

    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    bool focusNextPrevChild(bool siguiente) override;

    // Values for the runs.
    std::vector<TipoDocumento> tipos();
    std::string prefijo() const;
    // The values that both runs take, as the boxes hold them now. The dates count only for a
    // range: a date box holding something that is not a date stops the run here.
    void LeerParametros(ParametrosCorrida& p);

    Dialogos& dialogos_;
    Componente raiz_{nullptr, "Tfprincipal"};
    DatosAcceso datosAcceso_;
    SesionOrigen dbGeneral_{"DbGeneral"};
    SesionOrigen dbGeneraldes_{"DbGeneraldes"};
    SesionOrigen dbSop_{"DBsop"};
    std::unique_ptr<ConjuntoEditable> ctipodoc_;

    // Panel3, ProgressBar1 and LblCuenta, as a run drives them (on the window's thread).
    class Panel3 : public Progreso {
      public:
        explicit Panel3(VentanaPrincipal& ventana) : ventana_(ventana) {}
        void mostrar() override;
        void ocultar() override;
        void iniciar(int maximo) override;
        void avanzar() override;

      private:
        VentanaPrincipal& ventana_;
    };

    SolicitudDetencion detencion_;
    // The window's dialogs and Panel3, usable from a run's thread.
    DialogosEnVentana dialogosVentana_;
    Panel3 panel3Progreso_{*this};
    ProgresoEnVentana progreso_{*this, panel3Progreso_};

    QLineEdit* serOri1_;
    QLineEdit* serDes1_;
    CajaCompania* lCiaOri_;
    CajaCompania* lCiaDes_;
    QCheckBox* ckTodo_;
    QGroupBox* fechas_;
    CajaFecha* fecini_;
    CajaFecha* fecfin_;
    GrupoOpciones* tipo_ = nullptr;  // the sender only
    GrupoOpciones* existe_;
    QLineEdit* pref_;
    QGroupBox* operaciones_;
    RejillaTipos* dbGridEh1_;
    ModeloTipos* modeloTipos_;
    QMenu* popupMenu1_;
    QWidget* panel3_;
    QProgressBar* progressBar1_;
    QLabel* lblCuenta_;  // "N de M entradas" under the panel's caption
    int entradas_ = 0;   // M: the entries of the run's journal
    QToolButton* speedButton1_;
    QCheckBox* ckSimular_;  // "Simular": the run as a dry run
    QToolButton* speedButton2_;
    QToolButton* btnHistorial_;
    QToolButton* btnConciliacion_;
    QLabel* pendientes_ = nullptr;  // the sender only: the origin's unsent entries

  private:
    void FormActivate();
    void TerminarCorrida(std::exception_ptr fallo, std::function<void()> alTerminar);
    void AlSolicitarDetencion();
    // Asks before a run is stopped; true when the person stops it.
    bool PreguntarDetener();
    void BloquearControles(bool bloquear);
    void MostrarCuenta();
    void SerOri1Change();
    void SerDes1Change();
    void CkTodoClick();
    void TipoClick();
    void Seleccionartodo1Click();
    void Desmarcartodo1Click();
    void SpeedButton2Click();
    // "Historial": the installation's history, in a window of its own (one at a time).
    void BtnHistorialClick();
    // "Conciliación": the companies, the range and the types chosen, reconciled in a window of
    // its own (one at a time: a new click shows it reconciled anew).
    void BtnConciliacionClick();
    // The sender: the origin company's unsent entries by type, under the companies.
    void ContarPendientes();
    void CargarTipos();
    void ArrancarModoArticulos();
    void Marcar(bool marcar);
    void PonerServidor(QLineEdit* caja, const std::string& servidor,
                       void (VentanaPrincipal::*cambio)());
    void VolverAlPrimero();
    void ColocarPanel3();
    void OrdenarFoco();
    void ConstruirControles();

    FormaPrincipal forma_;
    std::vector<QWidget*> paradas_;  // the focus order
    std::vector<std::string> argumentos_;
    bool primeraActivacion_ = false;

    std::vector<std::pair<QWidget*, bool>> bloqueados_;
    QPointer<QWidget> historial_;  // controls disabled by a run
    QPointer<QWidget> conciliacion_;
};

}  // namespace velmora
