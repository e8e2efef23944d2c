// "Historial": the runs of both programs as this installation's history keeps them, newest
// first; a run's entries with their outcome and reason; every entry of a document code over
// all runs; what is shown, exported to CSV.
#pragma once

#include <QWidget>
#include <string>

#include "foundation/dialogos.h"
#include "foundation/historial.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmora {

class CajaFecha;

class VentanaHistorial : public QWidget {
    Q_OBJECT
  public:
    // `instalacion`: the installation folder whose history it shows (Windows-1252 bytes).
    VentanaHistorial(std::string instalacion, Dialogos& dialogos, QWidget* padre = nullptr);

    // Reads the runs again, with the range and the document code the boxes hold.
    void Buscar();
    // Asks for a file and writes into it, as CSV, the entries shown, or the runs when no
    // entries are.
    void Exportar();

  private:
    void MostrarCorridas();
    void CorridaElegida();
    // False, after saying why, when a date box holds something that is not a date.
    bool LeerFiltro(FiltroHistorial& filtro);

    std::string instalacion_;
    Dialogos& dialogos_;
    std::vector<CorridaHistorial> corridas_;
    TablaHistorial tablaCorridas_, tablaEntradas_;

    CajaFecha* desde_;
    CajaFecha* hasta_;
    QLineEdit* documento_;
    QPushButton* buscar_;
    QTableWidget* corridasVista_;
    QLabel* tituloEntradas_;
    QTableWidget* entradasVista_;
    QPushButton* exportar_;
    QPushButton* cerrar_;
};

}  // namespace velmora
