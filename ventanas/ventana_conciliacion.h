// "Conciliación": the documents that the origin's journal entries name, against what the
// destination holds (transfer/conciliacion.h), for the companies, the range and the types
// that the main window holds when it opens it: the documents in a grid, the totals per type,
// what is shown exported to CSV. Only reads.
#pragma once

#include <QWidget>

#include "foundation/dialogos.h"
#include "foundation/historial.h"
#include "transfer/conciliacion.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace velmora {

class VentanaConciliacion : public QWidget {
    Q_OBJECT
  public:
    VentanaConciliacion(ParametrosConciliacion parametros, Dialogos& dialogos,
                        QWidget* padre = nullptr);

    // Reconciles again and shows the documents (every one) and the totals.
    void Conciliar();
    // Asks for a file and writes the documents shown into it, as CSV.
    void Exportar();

  private:
    ParametrosConciliacion parametros_;
    Dialogos& dialogos_;
    TablaHistorial tablaDocumentos_;

    QLabel* resumen_;
    QTableWidget* documentos_;
    QTableWidget* totales_;
    QPushButton* conciliar_;
    QPushButton* exportar_;
    QPushButton* cerrar_;
};

}  // namespace velmora
