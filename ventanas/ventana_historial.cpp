/*
 * Shows the run history of one installation and lets a person filter it by dates and by document
 * code. Buscar reads the filter, loads the runs and, when a code is given, that document's
 * entries, then fills both grids. Choosing a run in the upper grid loads its entries into the
 * lower one through CorridaElegida. The tables last shown are kept in tablaCorridas_ and
 * tablaEntradas_, so Exportar writes what is on screen. The window runs one search when it opens.
 */
#include "ventanas/ventana_historial.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "basedatos/error.h"
#include "basedatos/texto.h"
#include "foundation/ubicaciones.h"
#include "ventanas/aplicacion.h"
#include "ventanas/controles.h"

namespace velmora {

namespace {

// The buddy is what the label's & shortcut moves focus to.
QLabel* Etiqueta(const QString& texto, QWidget* companero, QWidget* padre) {
    auto* etiqueta = new QLabel(texto, padre);
    etiqueta->setBuddy(companero);
    return etiqueta;
}

}  // namespace

VentanaHistorial::VentanaHistorial(std::string instalacion, Dialogos& dialogos, QWidget* padre)
    : QWidget(padre, Qt::Window), instalacion_(std::move(instalacion)), dialogos_(dialogos) {
    setObjectName("Historial");
    setWindowTitle(QStringLiteral("Historial"));
    resize(900, 600);

    desde_ = new CajaFecha(this);
    desde_->setObjectName("Desde");
    hasta_ = new CajaFecha(this);
    hasta_->setObjectName("Hasta");
    documento_ = new QLineEdit(this);
    documento_->setObjectName("Documento");
    buscar_ = new QPushButton(QStringLiteral("&Buscar"), this);
    buscar_->setObjectName("Buscar");
    buscar_->setDefault(true);
    corridasVista_ = TablaDeTexto("Corridas", this);
    tituloEntradas_ = new QLabel(this);
    tituloEntradas_->setObjectName("TituloEntradas");
    entradasVista_ = TablaDeTexto("Entradas", this);
    exportar_ = new QPushButton(QStringLiteral("&Exportar..."), this);
    exportar_->setObjectName("Exportar");
    cerrar_ = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar_->setObjectName("Cerrar");

    auto* filtro = new QHBoxLayout;
    // The buddies are the date boxes' editors, not the boxes, so Alt+D and Alt+H land in the text
    // field.
    filtro->addWidget(Etiqueta(QStringLiteral("&Desde:"), desde_->editor(), this));
    filtro->addWidget(desde_);
    filtro->addWidget(Etiqueta(QStringLiteral("&Hasta:"), hasta_->editor(), this));
    filtro->addWidget(hasta_);
    filtro->addWidget(Etiqueta(QStringLiteral("D&ocumento:"), documento_, this));
    filtro->addWidget(documento_, 1);
    filtro->addWidget(buscar_);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(exportar_);
    pie->addWidget(cerrar_);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(filtro);
    columna->addWidget(new QLabel(QStringLiteral("Corridas, la más reciente primero:"), this));
    columna->addWidget(corridasVista_, 1);
    columna->addWidget(tituloEntradas_);
    columna->addWidget(entradasVista_, 1);
    columna->addLayout(pie);

    connect(buscar_, &QPushButton::clicked, this, [this] { Protegido([this] { Buscar(); }); });
    connect(documento_, &QLineEdit::returnPressed, this,
            [this] { Protegido([this] { Buscar(); }); });
    connect(corridasVista_, &QTableWidget::itemSelectionChanged, this,
            [this] { Protegido([this] { CorridaElegida(); }); });
    connect(exportar_, &QPushButton::clicked, this, [this] { Protegido([this] { Exportar(); }); });
    connect(cerrar_, &QPushButton::clicked, this, &QWidget::close);

    // The window opens with a first search using whatever the boxes hold at construction.
    Protegido([this] { Buscar(); });
}

// On an invalid date the person is told and false comes back; filtro may then be half set and must
// not be used.
bool VentanaHistorial::LeerFiltro(FiltroHistorial& filtro) {
    try {
        filtro.desde = desde_->textoIso();
        filtro.hasta = hasta_->textoIso();
    } catch (const std::runtime_error&) {
        dialogos_.mensaje("La fecha no es v\xE1lida.");
        return false;
    }
    return true;
}

void VentanaHistorial::Buscar() {
    FiltroHistorial filtro;
    if (!LeerFiltro(filtro)) return;
    const std::string codigo = AWindows1252(documento_->text().trimmed());
    // Cleared before reading, so a failed read shows empty grids rather than the previous search's
    // results.
    corridas_.clear();
    tablaEntradas_ = {};
    try {
        // Without a history store the run list stays empty; the document search is still attempted
        // when a code was given.
        if (ExisteHistorial(instalacion_)) corridas_ = LeerCorridas(instalacion_, filtro);
        if (!codigo.empty())
            tablaEntradas_ = TablaDocumento(BuscarDocumento(instalacion_, codigo, filtro));
    } catch (const ErrorBaseDatos& e) {
        // Shown even on failure, so the grids match the cleared state before the error box
        // appears.
        MostrarCorridas();
        dialogos_.error("No se pudo leer el historial: " + e.mensaje());
        return;
    }
    MostrarCorridas();
    // With a code, the lower grid shows that document's entries and no run is selected.
    if (!codigo.empty()) {
        tituloEntradas_->setText(
            QStringLiteral("Entradas del documento %1:").arg(DeWindows1252(codigo)));
        LlenarTabla(entradasVista_, tablaEntradas_);
    } else if (!corridas_.empty()) {
        // The newest run's entries: what a person looks for first.
        corridasVista_->selectRow(0);
    }
}

void VentanaHistorial::MostrarCorridas() {
    tablaCorridas_ = TablaCorridas(corridas_);
    // Blocking signals keeps the refill from firing itemSelectionChanged, which would run
    // CorridaElegida while the grid is half built.
    const QSignalBlocker sinAviso(corridasVista_);
    LlenarTabla(corridasVista_, tablaCorridas_);
    // The "no history yet" caption appears only when the store does not exist; a store with no
    // matching runs gets the usual caption.
    tituloEntradas_->setText(corridas_.empty() && !ExisteHistorial(instalacion_)
                                 ? QStringLiteral("Todavía no hay historial.")
                                 : QStringLiteral("Entradas de la corrida elegida:"));
    // The lower grid is emptied here; Buscar fills it again afterwards when a code or a run is
    // chosen.
    LlenarTabla(entradasVista_, {});
}

void VentanaHistorial::CorridaElegida() {
    const int fila = corridasVista_->currentRow();
    // currentRow is -1 when nothing is chosen, and a row beyond corridas_ is ignored the same way.
    if (fila < 0 || fila >= int(corridas_.size())) return;
    const CorridaHistorial& c = corridas_[size_t(fila)];
    try {
        // On a read error the previous entries table and grid stay as they were.
        tablaEntradas_ = TablaEntradas(LeerEntradas(instalacion_, c.id));
    } catch (const ErrorBaseDatos& e) {
        dialogos_.error("No se pudo leer el historial: " + e.mensaje());
        return;
    }
    tituloEntradas_->setText(
        QStringLiteral("Entradas de la corrida del %1:").arg(DeWindows1252(c.inicio)));
    LlenarTabla(entradasVista_, tablaEntradas_);
}

void VentanaHistorial::Exportar() {
    // With no entry rows the runs table is exported instead; for example, after a search by code
    // that found nothing, the runs are written.
    const TablaHistorial& tabla = tablaEntradas_.filas.empty() ? tablaCorridas_ : tablaEntradas_;
    ExportarCsv(dialogos_, "historial.csv", tabla);
}

}  // namespace velmora
