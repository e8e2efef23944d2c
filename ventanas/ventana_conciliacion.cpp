/*
 * Builds the reconciliation window and fills it by running velmora::Conciliar on the parameters it
 * was given. The document rows go into one grid, the totals per type into another, and the
 * conclusion with the run's warnings into a label under them. The constructor reconciles once
 * straight away; the Conciliar button repeats it. Exportar writes the document table kept from the
 * last successful reconciliation to a CSV file the person picks.
 */
#include "ventanas/ventana_conciliacion.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "basedatos/error.h"
#include "basedatos/texto.h"
#include "foundation/ubicaciones.h"
#include "ventanas/aplicacion.h"
#include "ventanas/controles.h"

namespace velmora {

VentanaConciliacion::VentanaConciliacion(ParametrosConciliacion parametros, Dialogos& dialogos,
                                         QWidget* padre)
    : QWidget(padre, Qt::Window), parametros_(std::move(parametros)), dialogos_(dialogos) {
    setObjectName("Conciliacion");
    setWindowTitle(QStringLiteral("Conciliación"));
    resize(900, 600);

    const OpcionesConciliacion& o = parametros_.opciones;
    // With an empty start date the title names the whole journal instead of a range.
    auto* titulo = new QLabel(
        QStringLiteral("Origen %1%2, destino %3; %4")
            .arg(DeWindows1252(parametros_.companiaOrigen),
                 parametros_.archivoEnvio ? QStringLiteral(" (archivo de envío)") : QString(),
                 DeWindows1252(parametros_.companiaDestino),
                 o.desde.empty()
                     ? QStringLiteral("todo el registro")
                     : QStringLiteral("registro del %1 al %2")
                           .arg(QString::fromStdString(o.desde), QString::fromStdString(o.hasta))),
        this);
    titulo->setObjectName("Titulo");
    resumen_ = new QLabel(this);
    resumen_->setObjectName("Resumen");
    documentos_ = TablaDeTexto("Documentos", this);
    totales_ = TablaDeTexto("Totales", this);
    conciliar_ = new QPushButton(QStringLiteral("C&onciliar"), this);
    conciliar_->setObjectName("Conciliar");
    exportar_ = new QPushButton(QStringLiteral("&Exportar..."), this);
    exportar_->setObjectName("Exportar");
    cerrar_ = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar_->setObjectName("Cerrar");

    auto* pie = new QHBoxLayout;
    pie->addWidget(conciliar_);
    pie->addStretch();
    pie->addWidget(exportar_);
    pie->addWidget(cerrar_);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(titulo);
    columna->addWidget(documentos_, 3);
    columna->addWidget(new QLabel(QStringLiteral("Totales por tipo:"), this));
    columna->addWidget(totales_, 1);
    columna->addWidget(resumen_);
    columna->addLayout(pie);

    connect(conciliar_, &QPushButton::clicked, this,
            [this] { Protegido([this] { Conciliar(); }); });
    connect(exportar_, &QPushButton::clicked, this, [this] { Protegido([this] { Exportar(); }); });
    connect(cerrar_, &QPushButton::clicked, this, &QWidget::close);

    // The window opens already filled, since the first reconciliation runs here.
    Protegido([this] { Conciliar(); });
}

void VentanaConciliacion::Conciliar() {
    Conciliacion c;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored on every way out: before the error box, before rethrowing any
    // other failure, and after success.
    try {
        c = velmora::Conciliar(parametros_);
    } catch (const ErrorBaseDatos& e) {
        QApplication::restoreOverrideCursor();
        // A database failure becomes an error box and leaves the grids and tablaDocumentos_ as
        // they were.
        dialogos_.error("No se pudo conciliar: " + e.mensaje());
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Kept as a member because Exportar writes it later; it is replaced only after a
    // reconciliation succeeds.
    tablaDocumentos_ = TablaDocumentos(c, true);
    LlenarTabla(documentos_, tablaDocumentos_);
    LlenarTabla(totales_, TablaTotales(c));
    // The copy's words for a destination table it could not pair, under the closing line.
    std::string resumen = Conclusion(c);
    // Each warning goes on a line of its own after the conclusion.
    for (const std::string& aviso : c.avisos) resumen += "\n" + aviso;
    resumen_->setText(DeWindows1252(resumen));
}

void VentanaConciliacion::Exportar() {
    // The stored table is exported, not what is read back from the grid.
    ExportarCsv(dialogos_, "conciliacion.csv", tablaDocumentos_);
}

}  // namespace velmora
