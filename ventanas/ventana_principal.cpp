#include "ventanas/ventana_principal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "basedatos/texto.h"
#include "ctrlacceso/ctrlacceso.h"
#include "foundation/ctipodoc.h"
#include "foundation/errores.h"
#include "foundation/inicio_sesion.h"
#include "foundation/pendientes.h"
#include "foundation/ubicaciones.h"
#include "ventanas/aplicacion.h"
#include "ventanas/dibujos.h"
#include "ventanas/ventana_conciliacion.h"
#include "ventanas/ventana_historial.h"

namespace velmora {

namespace {

// The window whose stop request SIGINT and SIGTERM make.
VentanaPrincipal* conSenales = nullptr;

QLabel* Etiqueta(const QString& texto, QWidget* companero, QWidget* padre) {
    auto* etiqueta = new QLabel(texto, padre);
    etiqueta->setBuddy(companero);
    return etiqueta;
}

}  // namespace

VentanaPrincipal::VentanaPrincipal(const FormaPrincipal& forma, Dialogos& dialogos,
                                   std::vector<std::string> argumentos, QWidget* padre)
    : QWidget(padre),
      dialogos_(dialogosVentana_),
      ctipodoc_(CrearCtipodoc(&raiz_)),
      dialogosVentana_(*this, dialogos, detencion_),
      forma_(forma),
      argumentos_(std::move(argumentos)) {
    ConstruirControles();
    // SIGINT and SIGTERM become this window's stop request: a run ends between entries, an
    // idle window closes.
    detencion_.alSolicitar = [this](int) {
        QMetaObject::invokeMethod(
            this, [this] { AlSolicitarDetencion(); }, Qt::QueuedConnection);
    };
    DetenerConSenales(detencion_);
    conSenales = this;
}

VentanaPrincipal::~VentanaPrincipal() {
    AcabarCorrida();
    // Signals that come after this window are no longer its requests.
    if (conSenales == this) {
        static SolicitudDetencion sinVentana;
        DetenerConSenales(sinVentana);
        conSenales = nullptr;
    }
    RetirarENoManejada(dialogos_);
    // The grid's model reads Ctipodoc: it goes before Ctipodoc does.
    dbGridEh1_->setModel(nullptr);
    delete modeloTipos_;
}

void VentanaPrincipal::ConstruirControles() {
    setObjectName("Tfprincipal");
    setWindowTitle(forma_.titulo);
    resize(forma_.tamano);

    serOri1_ = new QLineEdit(this);
    serOri1_->setObjectName("SerOri1");
    serDes1_ = new QLineEdit(this);
    serDes1_->setObjectName("SerDes1");
    for (QLineEdit* servidor : {serOri1_, serDes1_}) servidor->setReadOnly(true);

    const AnchoColumna nombre{150, 100, 220};
    lCiaOri_ = new CajaCompania({60, 50, 60}, nombre, this);
    lCiaOri_->setObjectName("LCiaOri");
    lCiaDes_ = new CajaCompania({50, 0, 0}, nombre, this);
    lCiaDes_->setObjectName("LCiaDes");

    ckTodo_ = new QCheckBox(forma_.textoTodo, this);
    ckTodo_->setObjectName("CkTodo");
    ckTodo_->setLayoutDirection(Qt::RightToLeft);  // the caption left of the box
    ckTodo_->setChecked(true);

    fechas_ = new QGroupBox(QStringLiteral("Rango de fechas de registro"), this);
    fechas_->setObjectName(forma_.nombreFechas);
    fecini_ = new CajaFecha(fechas_);
    fecini_->setObjectName("Fecini");
    fecfin_ = new CajaFecha(fechas_);
    fecfin_->setObjectName("Fecfin");
    // The sender stacks the two dates; the receiver has them side by side.
    auto* filaFechas = new QGridLayout(fechas_);
    filaFechas->setContentsMargins(8, 2, 8, 4);
    filaFechas->setVerticalSpacing(3);
    filaFechas->addWidget(Etiqueta(QStringLiteral("Desde:"), fecini_, fechas_), 0, 0);
    filaFechas->addWidget(fecini_, 0, 1);
    const int filaHasta = forma_.conTipoEnvio ? 1 : 0;
    const int columnaHasta = forma_.conTipoEnvio ? 0 : 2;
    filaFechas->addWidget(Etiqueta(QStringLiteral("Hasta:"), fecfin_, fechas_), filaHasta,
                          columnaHasta);
    filaFechas->addWidget(fecfin_, filaHasta, columnaHasta + 1);
    filaFechas->setColumnStretch(columnaHasta + 2, 1);

    if (forma_.conTipoEnvio) {
        tipo_ = new GrupoOpciones(
            QStringLiteral("Tipo de envío "),
            {QStringLiteral("En línea"), QStringLiteral("Fuera de línea (preparar archivo)")}, 1,
            this);
        tipo_->setObjectName("Tipo");
    }
    existe_ =
        new GrupoOpciones(QStringLiteral("Documentos existentes "),
                          {QStringLiteral("Omitir (no recibir)"), QStringLiteral("Reemplazar")},
                          forma_.existeInicial, this);
    existe_->setObjectName("Existe");

    pref_ = new QLineEdit(this);
    pref_->setObjectName("Pref");
    pref_->setFixedWidth(60);

    operaciones_ = new QGroupBox(forma_.tituloOperaciones, this);
    operaciones_->setObjectName("GroupBox3");
    dbGridEh1_ = new RejillaTipos(dialogos_, forma_.anchoMarca, operaciones_);
    dbGridEh1_->setObjectName("DBGridEh1");
    modeloTipos_ = new ModeloTipos(*ctipodoc_, forma_.tituloMarca, this);
    dbGridEh1_->setModel(modeloTipos_);
    dbGridEh1_->setEnabled(false);
    dbGridEh1_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* filaRejilla = new QVBoxLayout(operaciones_);
    filaRejilla->setContentsMargins(6, 4, 6, 6);
    filaRejilla->addWidget(dbGridEh1_);

    auto* panel = new QFrame(operaciones_);
    panel->setObjectName("Panel3");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    auto* aviso = new QLabel(QStringLiteral("Copiando información. Espere un momento..."), panel);
    aviso->setAlignment(Qt::AlignCenter);
    progressBar1_ = new QProgressBar(panel);
    progressBar1_->setObjectName("ProgressBar1");
    progressBar1_->setRange(0, 1);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    lblCuenta_ = new QLabel(panel);
    lblCuenta_->setObjectName("LblCuenta");
    lblCuenta_->setAlignment(Qt::AlignCenter);
    auto* columnaPanel = new QVBoxLayout(panel);
    columnaPanel->addWidget(aviso);
    columnaPanel->addWidget(lblCuenta_);
    columnaPanel->addWidget(progressBar1_);
    panel->hide();
    panel3_ = panel;
    operaciones_->installEventFilter(this);

    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName("PopupMenu1");
    QAction* marcar = popupMenu1_->addAction(QStringLiteral("&Marcar todo"));
    marcar->setObjectName("Seleccionartodo1");
    QAction* desmarcar = popupMenu1_->addAction(QStringLiteral("&Desmarcar todo"));
    desmarcar->setObjectName("Desmarcartodo1");

    speedButton1_ = BotonPlano("SpeedButton1", QStringLiteral("Enviar"), IconoEnviar(), this);
    ckSimular_ = new QCheckBox(QStringLiteral("Simular"), this);
    ckSimular_->setObjectName("CkSimular");
    // Beside the buttons, which keyboard focus passes by: the window's tab order stays.
    ckSimular_->setFocusPolicy(Qt::NoFocus);
    ckSimular_->setToolTip(
        QStringLiteral("Hace la corrida entera y al final la deshace: no guarda nada en el "
                       "destino, no marca el diario ni escribe bitácoras, e informa qué haría "
                       "con cada entrada. Mientras dura retiene las filas que tocó, como una "
                       "corrida retiene las de un grupo, y sus preguntas llegan con ellas "
                       "retenidas."));
    speedButton2_ = BotonPlano("SpeedButton2", QStringLiteral("Cancelar"), IconoCancelar(), this);
    btnHistorial_ = BotonPlano("BtnHistorial", QStringLiteral("Historial"), IconoHistorial(), this);
    btnConciliacion_ = BotonPlano("BtnConciliacion", QStringLiteral("Conciliación"),
                                  IconoHistorial(), this);
    auto* revision = new QLabel(forma_.revision, this);
    revision->setObjectName("Revision");
    revision->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    // Top band: the companies and their servers, then the journal selection and the options.
    auto* companias = new QGridLayout;
    companias->addWidget(Etiqueta(QStringLiteral("Compañía Origen:"), lCiaOri_, this), 0, 0);
    companias->addWidget(lCiaOri_, 0, 1);
    companias->addWidget(serOri1_, 0, 2);
    companias->addWidget(Etiqueta(QStringLiteral("Compañía Destino:"), lCiaDes_, this), 1, 0);
    companias->addWidget(lCiaDes_, 1, 1);
    companias->addWidget(serDes1_, 1, 2);
    if (forma_.conTipoEnvio) {
        pendientes_ = new QLabel(this);
        pendientes_->setObjectName("Pendientes");
        companias->addWidget(pendientes_, 2, 1, 1, 2);
    }
    companias->setColumnStretch(1, 3);
    companias->setColumnStretch(2, 2);

    auto* seleccion = new QVBoxLayout;
    seleccion->addWidget(ckTodo_, 0, Qt::AlignLeft);
    seleccion->addWidget(fechas_);
    seleccion->addStretch();
    auto* opciones = new QHBoxLayout;
    auto* etiquetaPrefijo = Etiqueta(QStringLiteral("Prefijo a enviar:"), pref_, this);
    if (tipo_) {
        // The two choices one above the other, the journal selection, the prefix.
        auto* eleccion = new QVBoxLayout;
        eleccion->addWidget(tipo_);
        eleccion->addWidget(existe_);
        auto* prefijo = new QVBoxLayout;
        prefijo->addWidget(etiquetaPrefijo);
        prefijo->addWidget(pref_);
        prefijo->addStretch();
        opciones->addLayout(eleccion);
        opciones->addLayout(seleccion);
        opciones->addLayout(prefijo);
    } else {
        // The journal selection, then the choice with the prefix below it.
        auto* prefijo = new QHBoxLayout;
        prefijo->addWidget(etiquetaPrefijo);
        prefijo->addWidget(pref_);
        prefijo->addStretch();
        auto* eleccion = new QVBoxLayout;
        eleccion->addWidget(existe_);
        eleccion->addLayout(prefijo);
        eleccion->addStretch();
        opciones->addLayout(seleccion);
        opciones->addLayout(eleccion);
    }
    opciones->addStretch();

    auto* pie = new QHBoxLayout;
    pie->addWidget(speedButton1_);
    pie->addWidget(ckSimular_);
    pie->addWidget(speedButton2_);
    pie->addWidget(btnHistorial_);
    pie->addWidget(btnConciliacion_);
    pie->addStretch();
    pie->addWidget(revision);

    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(8, 8, 8, 4);
    todo->addLayout(companias);
    todo->addLayout(opciones);
    todo->addWidget(operaciones_, 1);
    todo->addLayout(pie);

    // Start states.
    fechas_->setEnabled(!forma_.conTipoEnvio);
    existe_->setEnabled(!forma_.conTipoEnvio);

    connect(ckTodo_, &QCheckBox::toggled, this, [this] { Protegido([this] { CkTodoClick(); }); });
    if (tipo_)
        connect(tipo_, &GrupoOpciones::clic, this, [this] { Protegido([this] { TipoClick(); }); });
    connect(marcar, &QAction::triggered, this,
            [this] { Protegido([this] { Seleccionartodo1Click(); }); });
    connect(desmarcar, &QAction::triggered, this,
            [this] { Protegido([this] { Desmarcartodo1Click(); }); });
    connect(dbGridEh1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& donde) {
        // The menu opens only while the grid is enabled.
        if (dbGridEh1_->isEnabled()) popupMenu1_->popup(dbGridEh1_->viewport()->mapToGlobal(donde));
    });
    connect(speedButton1_, &QToolButton::clicked, this,
            [this] { Protegido([this] { SpeedButton1Click(); }); });
    connect(speedButton2_, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(btnHistorial_, &QToolButton::clicked, this,
            [this] { Protegido([this] { BtnHistorialClick(); }); });
    connect(btnConciliacion_, &QToolButton::clicked, this,
            [this] { Protegido([this] { BtnConciliacionClick(); }); });
    if (pendientes_)
        connect(lCiaOri_, &CajaCompania::cambio, this,
                [this] { Protegido([this] { ContarPendientes(); }); });

    OrdenarFoco();
}

void VentanaPrincipal::OrdenarFoco() {
    std::vector<QWidget*> paradas;
    for (const char* nombre : forma_.ordenFoco) {
        auto* control = findChild<QWidget*>(QLatin1String(nombre));
        if (!control) continue;
        if (auto* grupo = qobject_cast<GrupoOpciones*>(control)) {
            for (QAbstractButton* opcion : grupo->opciones()) paradas.push_back(opcion);
        } else {
            paradas.push_back(control->focusProxy() ? control->focusProxy() : control);
        }
    }
    paradas.push_back(dbGridEh1_);
    for (size_t i = 1; i < paradas.size(); ++i) setTabOrder(paradas[i - 1], paradas[i]);
    paradas_ = std::move(paradas);
    // The window opens with the focus on the first control of the order that can take it.
    for (QWidget* parada : paradas_) {
        if (parada->isEnabled() && (parada->focusPolicy() & Qt::TabFocus)) {
            parada->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

bool VentanaPrincipal::focusNextPrevChild(bool siguiente) {
    // Tab and Shift+Tab go round the window's own order, over the controls that can take
    // the focus now (enabled, and the chosen item of a choice).
    const auto actual = std::find(paradas_.begin(), paradas_.end(), QApplication::focusWidget());
    if (actual == paradas_.end()) return QWidget::focusNextPrevChild(siguiente);
    const size_t n = paradas_.size();
    const size_t desde = size_t(actual - paradas_.begin());
    for (size_t paso = 1; paso < n; ++paso) {
        QWidget* candidato = paradas_[(desde + (siguiente ? paso : n - paso)) % n];
        if (candidato->isEnabled() && candidato->isVisibleTo(this) &&
            (candidato->focusPolicy() & Qt::TabFocus)) {
            candidato->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void VentanaPrincipal::FormCreate() {
    ConfigurarProviders(raiz_, dialogos_);
    InstalarENoManejada(dialogos_);
    primeraActivacion_ = true;
}

void VentanaPrincipal::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (evento->spontaneous() || !primeraActivacion_) return;
    primeraActivacion_ = false;
    // Once the window is on the screen, whether or not the desktop activates it: the login
    // runs its own message loop.
    QTimer::singleShot(0, this, [this] {
        // A window that a signal closed before this moment signs nobody in.
        if (isVisible()) Protegido([this] { FormActivate(); });
        emit activada();
    });
}

void VentanaPrincipal::FormActivate() {
    Tfacceso acceso(datosAcceso_, dbGeneral_, dbGeneraldes_, dialogos_, this);
    // A signal that came while the login was being made (its message on a missing setting
    // waits for a person, and the signal closed it) ends the program before the login opens.
    if (detencion_.solicitada()) {
        TerminarPrograma();
        return;
    }
    if (acceso.exec() != QDialog::Accepted) {
        TerminarPrograma();
        return;
    }
    PonerServidor(serOri1_, datosAcceso_.servidorOrigen, &VentanaPrincipal::SerOri1Change);
    PonerServidor(serDes1_, datosAcceso_.servidorDestino, &VentanaPrincipal::SerDes1Change);
    CargarTipos();
    // A send begins with its companies: the focus waits in the origin's box, where F4 opens
    // the list, and shows as a keyboard's focus does (a focus frame, whatever the style).
    lCiaOri_->setFocus(Qt::TabFocusReason);
    setAttribute(Qt::WA_KeyboardFocusChange);
    ArrancarModoArticulos();
}

void VentanaPrincipal::PonerServidor(QLineEdit* caja, const std::string& servidor,
                                     void (VentanaPrincipal::*cambio)()) {
    const QString texto = DeWindows1252(servidor);
    if (caja->text() == texto) return;  // no change, so no change handler
    caja->setText(texto);
    // The end of a path tells the installations apart; the whole of it in the tooltip.
    caja->setCursorPosition(int(texto.size()));
    caja->setToolTip(texto);
    (this->*cambio)();
}

void VentanaPrincipal::SerOri1Change() {
    ConectarSoporte(dbSop_, AWindows1252(serOri1_->text()), datosAcceso_.usuarioOrigen,
                    datosAcceso_.claveOrigen);
    lCiaOri_->companias(ListarCompanias(dbGeneral_));
}

void VentanaPrincipal::SerDes1Change() {
    lCiaDes_->companias(ListarCompanias(dbGeneraldes_));
}

void VentanaPrincipal::CargarTipos() {
    LlenarCtipodoc(*ctipodoc_, LeerTiposDocumento(dbSop_, forma_.textoQTipodoc));
    modeloTipos_->recargar();
    VolverAlPrimero();
}

void VentanaPrincipal::ArrancarModoArticulos() {
    const std::optional<ArranqueArticulos> arranque = ModoArticulos(argumentos_);
    if (!arranque) return;
    lCiaOri_->valor(arranque->companiaOrigen);
    lCiaDes_->valor(arranque->companiaDestino);
    Desmarcartodo1Click();
    MarcarTipo(*ctipodoc_, kTipoArticulos, true);
    modeloTipos_->recargar();
    VolverAlPrimero();
    PrepararModoArticulos();
    SpeedButton1Click();
}

void VentanaPrincipal::CkTodoClick() {
    if (!forma_.conTipoEnvio) return;
    const bool rango = !ckTodo_->isChecked();
    fechas_->setEnabled(rango);
    dbGridEh1_->setEnabled(rango);
}

void VentanaPrincipal::TipoClick() {
    existe_->setEnabled(tipo_->elegida() == 0);
}

void VentanaPrincipal::Seleccionartodo1Click() {
    Marcar(true);
}

void VentanaPrincipal::Desmarcartodo1Click() {
    Marcar(false);
}

void VentanaPrincipal::Marcar(bool marcar) {
    try {
        MarcarTodos(*ctipodoc_, marcar);
    } catch (...) {
        modeloTipos_->recargar();  // the grid shows what was saved before the failure
        throw;
    }
    modeloTipos_->recargar();
    VolverAlPrimero();
}

void VentanaPrincipal::VolverAlPrimero() {
    if (modeloTipos_->rowCount() == 0) return;
    const int columna = std::max(dbGridEh1_->currentIndex().column(), 0);
    dbGridEh1_->setCurrentIndex(modeloTipos_->index(0, columna));
    dbGridEh1_->scrollToTop();
}

void VentanaPrincipal::SpeedButton2Click() {
    // During a run "Cancelar" stops it, once the person confirms.
    if (corriendo()) {
        if (PreguntarDetener()) detencion_.solicitar();
        return;
    }
    TerminarPrograma();
}

void VentanaPrincipal::BtnHistorialClick() {
    if (!historial_) {
        const std::string instalacion = diraplicacion(dialogos_);
        if (instalacion.empty()) return;
        auto* ventana = new VentanaHistorial(instalacion, dialogos_, this);
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        historial_ = ventana;
    }
    historial_->show();
    historial_->raise();
    historial_->activateWindow();
}

void VentanaPrincipal::BtnConciliacionClick() {
    ParametrosCorrida p;
    try {
        LeerParametros(p);
    } catch (const std::runtime_error&) {
        dialogos_.mensaje("La fecha no es v\xE1lida.");
        return;
    }
    if (p.companiaOrigen.empty() || p.companiaDestino.empty()) {
        dialogos_.mensaje(
            "Elija la compa\xF1\xED"
            "a origen y la compa\xF1\xED"
            "a destino.");
        return;
    }
    ParametrosConciliacion c;
    c.acceso = p.acceso;
    c.companiaOrigen = p.companiaOrigen;
    c.companiaDestino = p.companiaDestino;
    // The receiver's origin is the transfer file that waits in the origin company's folder.
    c.archivoEnvio = !forma_.conTipoEnvio;
    c.opciones.desde = p.desde;
    c.opciones.hasta = p.hasta;
    for (const TipoDocumento& t : p.tipos)
        if (t.marcado) c.opciones.tipos.push_back(t.codigo);
    // None marked: nothing to reconcile, rather than every type.
    if (c.opciones.tipos.empty()) c.opciones.tipos.push_back(-1);
    if (conciliacion_) conciliacion_->close();
    auto* ventana = new VentanaConciliacion(std::move(c), dialogos_, this);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    conciliacion_ = ventana;
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
}

void VentanaPrincipal::ContarPendientes() {
    const std::string compania = lCiaOri_->valor();
    if (compania.empty()) {
        pendientes_->clear();
        return;
    }
    std::string texto;
    try {
        texto = TextoPendientes(LeerPendientes(datosAcceso_, compania));
    } catch (const std::exception&) {
        // Only a hint: the run says what is wrong with the origin.
        texto = "No se pudieron contar las entradas sin enviar.";
    }
    pendientes_->setText(DeWindows1252(texto));
}

void VentanaPrincipal::TerminarPrograma() {
    close();
}

void VentanaPrincipal::closeEvent(QCloseEvent* evento) {
    if (corriendo()) {
        // The window closes when the run has ended, if the person stops it.
        evento->ignore();
        if (PreguntarDetener()) detencion_.solicitar();
        return;
    }
    Protegido([this] { LiberarSesiones(); });
    QWidget::closeEvent(evento);
}

bool VentanaPrincipal::PreguntarDetener() {
    if (detencion_.solicitada()) return false;  // already asked for
    bool detener = false;
    Protegido([&] { detener = dialogos_.confirmar(kPreguntaDetener); });
    return detener;
}

void VentanaPrincipal::AlSolicitarDetencion() {
    // A signal asks nobody: a box open now closes as its escape button does ("&No", "OK").
    if (detencion_.senal() != 0)
        if (auto* modal = QApplication::activeModalWidget()) modal->close();
    // A run ends by itself at the next entry; an idle window closes, and with it whatever
    // it has open (the login).
    if (!corriendo()) TerminarPrograma();
}

void VentanaPrincipal::Correr(
    std::function<void(Dialogos&, Progreso&, SolicitudDetencion*)> corrida,
    std::function<void()> alTerminar) {
    if (corriendo()) return;
    BloquearControles(true);
    hiloCorrida_.iniciar(
        this,
        [this, corrida = std::move(corrida)] { corrida(dialogosVentana_, progreso_, &detencion_); },
        [this, alTerminar = std::move(alTerminar)](std::exception_ptr fallo) {
            TerminarCorrida(fallo, alTerminar);
        });
}

void VentanaPrincipal::TerminarCorrida(std::exception_ptr fallo, std::function<void()> alTerminar) {
    // Whatever way the run ended, its panel goes with it.
    panel3_->hide();
    BloquearControles(false);
    if (fallo) {
        AtenderExcepcion(fallo);
    } else {
        Protegido([&] { alTerminar(); });
    }
    // A stopped run ends the program, as "&No" to its question does.
    if (detencion_.solicitada() && isVisible()) TerminarPrograma();
    emit corridaTerminada();
}

void VentanaPrincipal::AcabarCorrida() noexcept {
    if (!corriendo()) return;
    detencion_.solicitar();
    hiloCorrida_.esperarFin();
}

void VentanaPrincipal::BloquearControles(bool bloquear) {
    if (bloquear) {
        bloqueados_.clear();
        std::vector<QWidget*> controles;
        for (QObject* hijo : children())
            if (auto* control = qobject_cast<QWidget*>(hijo); control && !control->isWindow())
                controles.push_back(control);
        controles.push_back(dbGridEh1_);
        for (QWidget* control : controles) {
            // "Cancelar" stays to stop the run, "Historial" to follow it; the group keeps the
            // panel, only its grid goes.
            if (control == speedButton2_ || control == btnHistorial_ || control == operaciones_)
                continue;
            bloqueados_.push_back({control, !control->testAttribute(Qt::WA_ForceDisabled)});
            control->setEnabled(false);
        }
    } else {
        for (const auto& [control, habilitado] : bloqueados_) control->setEnabled(habilitado);
        bloqueados_.clear();
    }
}

void VentanaPrincipal::MostrarCuenta() {
    lblCuenta_->setText(
        QStringLiteral("%1 de %2 entradas").arg(progressBar1_->value()).arg(entradas_));
}

std::vector<TipoDocumento> VentanaPrincipal::tipos() {
    return TiposDe(*ctipodoc_);
}

std::string VentanaPrincipal::prefijo() const {
    return AWindows1252(pref_->text());
}

void VentanaPrincipal::LeerParametros(ParametrosCorrida& p) {
    p.textoCompaniaOrigen = lCiaOri_->texto();
    p.companiaOrigen = lCiaOri_->valor();
    p.textoCompaniaDestino = lCiaDes_->texto();
    p.companiaDestino = lCiaDes_->valor();
    p.acceso = datosAcceso_;
    p.reemplazar = existe_->elegida() == 1;
    p.todo = ckTodo_->isChecked();
    if (!p.todo) {
        p.desde = fecini_->textoIso();
        p.hasta = fecfin_->textoIso();
    }
    p.prefijo = prefijo();
    p.tipos = tipos();
    p.simular = ckSimular_->isChecked();
}

bool VentanaPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == operaciones_ && evento->type() == QEvent::Resize) ColocarPanel3();
    return QWidget::eventFilter(objeto, evento);
}

void VentanaPrincipal::ColocarPanel3() {
    // Over the middle of the grid.
    const QRect rejilla = dbGridEh1_->geometry();
    const int ancho = std::max(rejilla.width() * 3 / 4, 200);
    const int alto = panel3_->sizeHint().height();
    panel3_->setGeometry(rejilla.center().x() - ancho / 2, rejilla.center().y() - alto / 2, ancho,
                         alto);
}

void VentanaPrincipal::Panel3::mostrar() {
    ventana_.progressBar1_->setRange(0, 1);
    ventana_.progressBar1_->setValue(0);
    ventana_.entradas_ = 0;
    ventana_.lblCuenta_->clear();
    ventana_.ColocarPanel3();
    ventana_.panel3_->show();
    ventana_.panel3_->raise();
}

void VentanaPrincipal::Panel3::ocultar() {
    ventana_.panel3_->hide();
}

void VentanaPrincipal::Panel3::iniciar(int maximo) {
    // A bar of range 0..0 would show as busy; an empty journal shows an empty bar.
    ventana_.progressBar1_->setRange(0, std::max(maximo, 1));
    ventana_.progressBar1_->setValue(0);
    ventana_.entradas_ = maximo;
    ventana_.MostrarCuenta();
}

void VentanaPrincipal::Panel3::avanzar() {
    ventana_.progressBar1_->setValue(ventana_.progressBar1_->value() + 1);
    ventana_.MostrarCuenta();
}

}  // namespace velmora
