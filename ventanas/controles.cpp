/*
 * Builds the shared widgets of both main windows out of Qt parts: a company drop-down whose model
 * keeps each text's raw Windows-1252 bytes beside its shown text, a masked date entry with a
 * calendar pop-up, a radio group, the Ctipodoc table model with its grid, and helpers that fill
 * and export read-only text tables. The company list and the type grid type-search through
 * BusquedaAlEscribir, and the grid also offers a find dialog that beeps through Dialogos on no
 * match. Failures that a user action can raise, such as an invalid date or a rejected mark, go
 * through Protegido to the installed handler instead of leaving an event.
 */
#include "ventanas/controles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSizeGrip>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "basedatos/texto.h"
#include "foundation/ctipodoc.h"
#include "foundation/ubicaciones.h"
#include "ventanas/aplicacion.h"

namespace velmora {

namespace {

// Codes are compared on these stored bytes, not on the decoded text, so a code goes back out
// exactly as it was read.
constexpr int kRolBytes = Qt::UserRole + 1;  // the Windows-1252 bytes behind a shown text
// One format both parses the typed text and writes a date into the box, so a date written by
// fecha(QDate) always reads back.
constexpr char kFormatoFecha[] = "dd/MM/yyyy";

// Items are read-only; the display text is decoded for Qt while the bytes stay under kRolBytes for
// Bytes() to read back.
QStandardItem* Elemento(const std::string& bytes) {
    auto* elemento = new QStandardItem(DeWindows1252(bytes));
    elemento->setData(QByteArray(bytes.data(), qsizetype(bytes.size())), kRolBytes);
    elemento->setEditable(false);
    return elemento;
}

std::string Bytes(const QStandardItem* elemento) {
    const QByteArray b = elemento->data(kRolBytes).toByteArray();
    return std::string(b.constData(), size_t(b.size()));
}

// A Qt::Popup frame is its own top-level window and closes when the person clicks outside it, so
// neither drop-down needs its own close-on-outside logic.
QFrame* Desplegable(QWidget* dueno) {
    auto* marco = new QFrame(dueno, Qt::Popup);
    marco->setFrameShape(QFrame::StyledPanel);
    return marco;
}

// NoFocus keeps the keyboard focus in the box's text while its arrow is clicked.
QToolButton* BotonDesplegar(QWidget* padre) {
    auto* boton = new QToolButton(padre);
    boton->setArrowType(Qt::DownArrow);
    boton->setFocusPolicy(Qt::NoFocus);
    return boton;
}

// A printable key without Ctrl or Alt: the start of a search.
bool Escribe(const QKeyEvent* evento) {
    // Checking isPrint on the first character keeps Tab, Backspace and Escape, whose text is a
    // control character, from starting a search.
    return !evento->text().isEmpty() && evento->text().at(0).isPrint() &&
           !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// The company list: typing finds from the current row on.
class ListaCompanias : public QTreeView {
  public:
    using QTreeView::QTreeView;
    // Replaces QTreeView's own type-ahead, so typed keys follow the rules of BusquedaAlEscribir.
    void keyboardSearch(const QString& tecla) override { alEscribir_.buscar(*this, tecla); }

  private:
    BusquedaAlEscribir alEscribir_;
};

// A column never narrower than its title in the font of the platform.
int AnchoConTitulo(const QHeaderView& titulos, int columna, int ancho) {
    // sectionSizeHint is the width the title needs in the current font, so a smaller given width
    // is raised to it.
    return std::max(ancho, titulos.sectionSizeHint(columna));
}

// "1/2/2026" as "01/02/2026": a day or month of one digit gets its zero; anything else comes
// back as it was.
QString FechaCompleta(const QString& texto) {
    // Fields are split on '/', so a text with other than three parts is returned untouched for
    // QDate to reject.
    const QStringList partes = texto.split(QLatin1Char('/'));
    if (partes.size() != 3) return texto;
    QStringList campos;
    for (int i = 0; i < 3; ++i) {
        QString campo = partes[i];
        // The mask's blank '_' and any spaces are dropped first, so "1_/2_/2026" becomes
        // "01/02/2026"; the year gets no zero and a short year leaves the text shorter than ten
        // characters.
        campo.remove(QLatin1Char('_')).remove(QLatin1Char(' '));
        if (i < 2 && campo.size() == 1) campo.prepend(QLatin1Char('0'));
        campos.push_back(campo);
    }
    return campos.join(QLatin1Char('/'));
}

}  // namespace

void BusquedaAlEscribir::buscar(QAbstractItemView& vista, const QString& tecla) {
    QAbstractItemModel* modelo = vista.model();
    // An empty model or an empty key ends the search with nothing moved and the typed text kept as
    // it was.
    if (!modelo || modelo->rowCount() == 0 || tecla.isEmpty()) return;
    const bool sigue =
        reloj_.isValid() && reloj_.elapsed() <= QApplication::keyboardInputInterval();
    reloj_.start();
    texto_ = sigue ? texto_ + tecla : tecla;
    const QModelIndex actual = vista.currentIndex();
    const int filas = modelo->rowCount();
    const int columna = actual.isValid() ? actual.column() : 0;
    int desde = actual.isValid() ? actual.row() : 0;
    QString buscado = texto_;
    // The same character typed repeatedly, such as "aaa", searches for "a" from the row after the
    // current one, so each repeat steps to the next row starting with it.
    if (texto_.size() > 1 && texto_.count(texto_.at(0)) == texto_.size()) {
        buscado = texto_.left(1);
        ++desde;
    }
    // Each row is tried at most once; with 5 rows and desde 3 the order is 3, 4, 0, 1, 2, and
    // desde equal to the row count wraps to 0 the same way.
    for (int i = 0; i < filas; ++i) {
        const QModelIndex celda = modelo->index((desde + i) % filas, columna);
        if (celda.data(Qt::DisplayRole).toString().startsWith(buscado, Qt::CaseInsensitive)) {
            vista.setCurrentIndex(celda);
            vista.scrollTo(celda);
            return;
        }
    }
}

// The picture is 32 by 32 with the caption under it and a minimum width of 80, so captions of
// different lengths still give buttons of similar size.
QToolButton* BotonPlano(const char* nombre, const QString& texto, const QIcon& icono,
                        QWidget* padre) {
    auto* boton = new QToolButton(padre);
    boton->setObjectName(nombre);
    boton->setText(texto);
    boton->setIcon(icono);
    boton->setIconSize(QSize(32, 32));
    boton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    boton->setAutoRaise(true);
    boton->setFocusPolicy(Qt::NoFocus);
    boton->setMinimumWidth(80);
    return boton;
}

// ---- CajaCompania ----

CajaCompania::CajaCompania(AnchoColumna codigo, AnchoColumna nombre, QWidget* padre)
    : QWidget(padre), anchos_{codigo, nombre} {
    texto_ = new QLineEdit(this);
    texto_->setReadOnly(true);
    boton_ = BotonDesplegar(this);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(texto_);
    fila->addWidget(boton_);
    // The box forwards the focus to its text, and the text's key presses reach eventFilter to open
    // the list.
    setFocusProxy(texto_);
    setFocusPolicy(Qt::StrongFocus);

    desplegable_ = Desplegable(this);
    vista_ = new ListaCompanias(desplegable_);
    vista_->setRootIsDecorated(false);
    vista_->setItemsExpandable(false);
    vista_->setUniformRowHeights(true);
    vista_->setAllColumnsShowFocus(true);
    vista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model belongs to the box, not to the view, and holds two columns: the code in column 0
    // and the name in column 1.
    modelo_ = new QStandardItemModel(0, 2, this);
    modelo_->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nombre")});
    vista_->setModel(modelo_);
    vista_->setSortingEnabled(true);
    // Sorting is on, so a row's place in the model changes with the chosen order; everything that
    // follows looks rows up by index and stored code, never by list position.
    vista_->sortByColumn(0, Qt::AscendingOrder);
    QHeaderView* titulos = vista_->header();
    titulos->setStretchLastSection(false);
    titulos->setSectionsClickable(true);
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    titulos->setMinimumSectionSize(20);
    for (int c = 0; c < 2; ++c) {
        // The given width never cuts the title; the person may still narrow it.
        AnchoColumna& a = anchos_[c];
        a.ancho = AnchoConTitulo(*titulos, c, a.ancho);
        // The maximum is raised to at least the title width, so limitarColumna never shrinks a
        // column below its title after it was widened here.
        if (a.maximo > 0) a.maximo = std::max(a.maximo, a.ancho);
        titulos->resizeSection(c, a.ancho);
    }
    // Each resize, the person's or the code's, is checked against the column's limits; a corrected
    // resize fires again with a width already within them.
    connect(titulos, &QHeaderView::sectionResized, this,
            [this](int columna, int, int nuevo) { limitarColumna(columna, nuevo); });

    auto* agarradera = new QSizeGrip(desplegable_);
    auto* pie = new QHBoxLayout;
    pie->setContentsMargins(0, 0, 0, 0);
    pie->addStretch();
    pie->addWidget(agarradera);
    auto* columna = new QVBoxLayout(desplegable_);
    columna->setContentsMargins(1, 1, 1, 1);
    columna->setSpacing(0);
    columna->addWidget(vista_);
    columna->addLayout(pie);

    connect(boton_, &QToolButton::clicked, this, [this] { desplegar(); });
    connect(vista_, &QTreeView::clicked, this, [this](const QModelIndex& indice) {
        elegirFila(indice.row());
        desplegable_->hide();
    });
    // Both the text and the list are filtered here: the text for the keys that open and search,
    // the list for Enter and Escape.
    texto_->installEventFilter(this);
    vista_->installEventFilter(this);
}

void CajaCompania::companias(const std::vector<Compania>& lista) {
    modelo_->removeRows(0, modelo_->rowCount());
    for (const Compania& c : lista) modelo_->appendRow({Elemento(c.codigo), Elemento(c.nombre)});
    // Re-sorting with the header's current indicator keeps an order the person chose by clicking a
    // title, since appendRow adds rows unsorted.
    vista_->sortByColumn(vista_->header()->sortIndicatorSection(),
                         vista_->header()->sortIndicatorOrder());
    // The choice is cleared without emitting cambio; only valor() and elegirFila report a change.
    codigo_.clear();
    nombre_.clear();
    texto_->clear();
}

void CajaCompania::valor(const std::string& codigo) {
    for (int fila = 0; fila < modelo_->rowCount(); ++fila) {
        // The first row whose stored code bytes equal `codigo` is chosen, which emits cambio.
        if (Bytes(modelo_->item(fila, 0)) == codigo) return elegirFila(fila);
    }
    // A code not in the list, including an empty one, leaves the box empty and still emits cambio.
    codigo_.clear();
    nombre_.clear();
    texto_->clear();
    emit cambio();
}

void CajaCompania::elegirFila(int fila) {
    // An out-of-range row, such as one from an invalid index, is ignored with nothing changed or
    // emitted.
    if (fila < 0 || fila >= modelo_->rowCount()) return;
    codigo_ = Bytes(modelo_->item(fila, 0));
    nombre_ = Bytes(modelo_->item(fila, 1));
    texto_->setText(DeWindows1252(nombre_));
    // Moving the cursor to 0 shows the start of a name longer than the box.
    texto_->setCursorPosition(0);
    emit cambio();
}

void CajaCompania::limitarColumna(int columna, int nuevo) {
    const AnchoColumna& a = anchos_[columna];
    // Only a positive limit applies; a resize past one is undone by setting the section back to
    // that limit.
    if (a.minimo > 0 && nuevo < a.minimo) vista_->header()->resizeSection(columna, a.minimo);
    if (a.maximo > 0 && nuevo > a.maximo) vista_->header()->resizeSection(columna, a.maximo);
}

void CajaCompania::ajustarColumnas() {
    // The name takes the room the list leaves it, within its limit.
    QHeaderView* titulos = vista_->header();
    // With a viewport 300 wide and the code column 80, libre is 220; a name column of 150 grows to
    // 220, or to its maximum if that is smaller, and a wider one is never shrunk.
    const int libre = vista_->viewport()->width() - titulos->sectionSize(0);
    if (libre > titulos->sectionSize(1)) {
        const int maximo = anchos_[1].maximo;
        titulos->resizeSection(1, maximo > 0 ? std::min(libre, maximo) : libre);
    }
}

void CajaCompania::desplegar() {
    if (desplegable_->isVisible()) return;
    // Only the first opening sizes the pop-up, wide enough for both columns plus the frame and the
    // box's own width at least; later openings keep the size the person set with the grip.
    if (!desplegable_->property("medido").toBool()) {
        desplegable_->setProperty("medido", true);
        const int columnas = vista_->header()->length() + vista_->frameWidth() * 2 + 24;
        desplegable_->resize(std::max(width(), columnas), 180);
    }
    // The pop-up is placed in screen coordinates just below the box.
    desplegable_->move(mapToGlobal(QPoint(0, height())));
    // The current row is the chosen company, in the name column where typing searches.
    int actual = 0;
    // Without a chosen company, or with a code no longer listed, the current row stays at the
    // first one.
    for (int fila = 0; fila < modelo_->rowCount(); ++fila)
        if (!codigo_.empty() && Bytes(modelo_->item(fila, 0)) == codigo_) actual = fila;
    if (modelo_->rowCount() > 0) vista_->setCurrentIndex(modelo_->index(actual, 1));
    desplegable_->show();
    // Columns are fitted after show() because the viewport has its real width only once the pop-up
    // is shown.
    ajustarColumnas();
    vista_->setFocus(Qt::PopupFocusReason);
}

bool CajaCompania::eventFilter(QObject* objeto, QEvent* evento) {
    // Only key presses are handled here; every other event goes on to the base filter.
    if (evento->type() != QEvent::KeyPress) return QWidget::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (objeto == texto_) {
        const bool abrir = tecla->key() == Qt::Key_F4 ||
                           (tecla->key() == Qt::Key_Down && (tecla->modifiers() & Qt::AltModifier));
        if (abrir) {
            desplegar();
            return true;
        }
        // The key that opens the list is also handed to its search, so the first typed letter
        // already selects a company.
        if (Escribe(tecla)) {
            desplegar();
            vista_->keyboardSearch(tecla->text());
            return true;
        }
    } else if (objeto == vista_) {
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // Enter takes the current row when there is one, then closes the list; without a
            // current row it only closes it.
            if (vista_->currentIndex().isValid()) elegirFila(vista_->currentIndex().row());
            desplegable_->hide();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            desplegable_->hide();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---- CajaFecha ----

CajaFecha::CajaFecha(QWidget* padre) : QWidget(padre) {
    editor_ = new QLineEdit(this);
    // The mask fixes the shape "dd/mm/yyyy" with '_' as the blank, so slashes sit at positions 2
    // and 5.
    editor_->setInputMask(QStringLiteral("99/99/9999;_"));
    // The width is measured on a sample one digit longer than a date, plus 12 pixels, so the whole
    // date fits in any font.
    editor_->setFixedWidth(editor_->fontMetrics().horizontalAdvance(QStringLiteral("88/88/88888")) +
                           12);
    boton_ = BotonDesplegar(this);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(editor_);
    fila->addWidget(boton_);
    setFocusProxy(editor_);
    setFocusPolicy(Qt::StrongFocus);
    editor_->installEventFilter(this);

    desplegable_ = Desplegable(this);
    calendario_ = new QCalendarWidget(desplegable_);
    calendario_->setGridVisible(true);
    // The Spanish locale gives the calendar Spanish month and day names whatever the system
    // locale.
    calendario_->setLocale(QLocale(QLocale::Spanish, QLocale::AnyTerritory));
    auto* columna = new QVBoxLayout(desplegable_);
    columna->setContentsMargins(1, 1, 1, 1);
    columna->addWidget(calendario_);
    connect(boton_, &QToolButton::clicked, this, [this] { desplegarCalendario(); });
    // A click and an activation, Enter or a double click, both put the day in the box and close
    // the calendar.
    connect(calendario_, &QCalendarWidget::clicked, this, [this](QDate dia) {
        fecha(dia);
        desplegable_->hide();
    });
    connect(calendario_, &QCalendarWidget::activated, this, [this](QDate dia) {
        fecha(dia);
        desplegable_->hide();
    });
}

bool CajaFecha::vacia() const {
    // With the mask, the text keeps its slashes even when nothing is typed, so only slashes and
    // white space mean empty.
    QString cifras = editor_->text();
    cifras.remove(QLatin1Char('/'));
    return cifras.trimmed().isEmpty();
}

std::optional<QDate> CajaFecha::fecha() const {
    if (vacia()) return std::nullopt;
    // The text is completed first, so "1/2/2026" parses as 1 February 2026.
    const QDate dia =
        QDate::fromString(FechaCompleta(editor_->text()), QLatin1String(kFormatoFecha));
    if (!dia.isValid()) {
        // The message quotes the displayed text, blanks included, in Windows-1252 bytes.
        throw std::runtime_error("'" + AWindows1252(editor_->displayText()) +
                                 "' no es una fecha v\xE1lida");
    }
    return dia;
}

void CajaFecha::fecha(std::optional<QDate> valor) {
    // An empty or invalid date clears the box, which vacia() then reports as empty.
    if (valor && valor->isValid())
        editor_->setText(valor->toString(QLatin1String(kFormatoFecha)));
    else
        editor_->clear();
}

std::string CajaFecha::textoIso() const {
    // A text that is not a date makes fecha() throw, and the exception leaves textoIso unchanged;
    // an empty box gives an empty string.
    const std::optional<QDate> dia = fecha();
    return dia ? dia->toString(Qt::ISODate).toStdString() : std::string();
}

bool CajaFecha::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == editor_) {
        // A "/" is consumed only when completarCampo padded a field; otherwise the line edit
        // handles it as usual.
        if (evento->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(evento)->text() == QLatin1String("/") && completarCampo())
            return true;
        if (evento->type() == QEvent::FocusOut && !vacia()) {
            // Leaving the box completes what was typed.
            const QString completa = FechaCompleta(editor_->text());
            // The text is replaced only when every field was complete after padding, ten
            // characters, so a half-typed year is left as typed; the FocusOut event itself still
            // goes on to the line edit.
            if (completa.size() == 10 && completa != editor_->displayText())
                editor_->setText(completa);
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

bool CajaFecha::completarCampo() {
    // "/" after one digit of the day or the month: the digit gets its zero and the cursor
    // goes to the next field.
    const int posicion = editor_->cursorPosition();
    // Cursor positions 0 to 2 are the day, 3 to 5 the month, and from 6 the year, which is never
    // padded.
    const int campo = posicion <= 2 ? 0 : posicion <= 5 ? 1 : 2;
    if (campo == 2) return false;
    QString texto = editor_->displayText();
    const int inicio = campo * 3;
    const QChar primero = texto.at(inicio), segundo = texto.at(inicio + 1);
    // Only a single digit followed by a blank is padded: with "1_/__/____" and the cursor at 1 the
    // text becomes "01/__/____" and the cursor moves to 3.
    if (!primero.isDigit() || segundo.isDigit()) return false;
    texto[inicio + 1] = primero;
    texto[inicio] = QLatin1Char('0');
    editor_->setText(texto);
    editor_->setCursorPosition(inicio + 3);
    return true;
}

void CajaFecha::desplegarCalendario() {
    std::optional<QDate> dia;
    // An invalid text is reported through the installed handler and the calendar still opens, on
    // today's date.
    Protegido([&] { dia = fecha(); });
    calendario_->setSelectedDate(dia.value_or(QDate::currentDate()));
    desplegable_->adjustSize();
    desplegable_->move(mapToGlobal(QPoint(0, height())));
    desplegable_->show();
    calendario_->setFocus(Qt::PopupFocusReason);
}

// ---- GrupoOpciones ----

GrupoOpciones::GrupoOpciones(const QString& titulo, const QStringList& opciones, int elegida,
                             QWidget* padre)
    : QGroupBox(titulo, padre), grupo_(new QButtonGroup(this)) {
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(8, 2, 8, 2);
    columna->setSpacing(2);
    for (int i = 0; i < opciones.size(); ++i) {
        auto* boton = new QRadioButton(opciones[i], this);
        // Each button's id is its index in `opciones`, so elegida(), elegir() and opcion() all use
        // those indices.
        grupo_->addButton(boton, i);
        columna->addWidget(boton);
    }
    // An `elegida` with no button leaves none checked, and elegida() then returns -1.
    if (QAbstractButton* b = grupo_->button(elegida)) b->setChecked(true);
    ajustarFoco();
    connect(grupo_, &QButtonGroup::idToggled, this, [this](int indice, bool elegido) {
        // Only the button turning on acts, so a change of choice emits clic once, not once for
        // each of the two buttons.
        if (!elegido) return;
        ajustarFoco();
        emit clic(indice);
    });
}

int GrupoOpciones::elegida() const {
    return grupo_->checkedId();
}

void GrupoOpciones::elegir(int indice) {
    if (QAbstractButton* b = grupo_->button(indice)) b->setChecked(true);
}

QAbstractButton* GrupoOpciones::opcion(int indice) const {
    return grupo_->button(indice);
}

QList<QAbstractButton*> GrupoOpciones::opciones() const {
    return grupo_->buttons();
}

void GrupoOpciones::ajustarFoco() {
    // Only the chosen item is a stop of the focus order.
    for (QAbstractButton* b : grupo_->buttons())
        b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// ---- ModeloTipos ----

ModeloTipos::ModeloTipos(ConjuntoEditable& ctipodoc, QString tituloMarca, QObject* padre)
    : QAbstractTableModel(padre), ctipodoc_(ctipodoc), tituloMarca_(std::move(tituloMarca)) {}

void ModeloTipos::recargar() {
    beginResetModel();
    // A model reset makes attached views drop their indices and read every row again.
    filas_ = TiposDe(ctipodoc_);
    endResetModel();
}

int ModeloTipos::rowCount(const QModelIndex& padre) const {
    // A valid parent gets no rows, which keeps the model flat for tree-aware views.
    return padre.isValid() ? 0 : int(filas_.size());
}

int ModeloTipos::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : 3;
}

QVariant ModeloTipos::data(const QModelIndex& indice, int rol) const {
    // A row past the read list gives an empty value rather than reading out of range.
    if (!indice.isValid() || indice.row() >= int(filas_.size())) return {};
    const TipoDocumento& t = filas_[size_t(indice.row())];
    switch (indice.column()) {
        case kCtipodocCodigo:
            if (rol == Qt::DisplayRole || rol == Qt::EditRole) return t.codigo;
            if (rol == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case kCtipodocNombre:
            if (rol == Qt::DisplayRole || rol == Qt::EditRole) return DeWindows1252(t.nombre);
            break;
        case kCtipodocMarca:
            // The mark has no display text; views show only its check box, while the edit role
            // gives "S" or "N" for a pick list.
            if (rol == Qt::CheckStateRole) return t.marcado ? Qt::Checked : Qt::Unchecked;
            if (rol == Qt::EditRole) return t.marcado ? QStringLiteral("S") : QStringLiteral("N");
            break;
    }
    return {};
}

QVariant ModeloTipos::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion != Qt::Horizontal || rol != Qt::DisplayRole) return {};
    switch (seccion) {
        case kCtipodocCodigo:
            return QStringLiteral("Código");
        case kCtipodocNombre:
            return QStringLiteral("Operación");
        case kCtipodocMarca:
            return tituloMarca_;
    }
    return {};
}

Qt::ItemFlags ModeloTipos::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the mark column can be checked or edited; code and name are read-only.
    if (indice.column() == kCtipodocMarca) f |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return f;
}

bool ModeloTipos::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    if (!indice.isValid() || indice.column() != kCtipodocMarca) return false;
    bool marcar;
    if (rol == Qt::CheckStateRole) {
        marcar = valor.toInt() == Qt::Checked;
    } else if (rol == Qt::EditRole && (valor.toString() == "S" || valor.toString() == "N")) {
        marcar = valor.toString() == "S";  // the pick list: "S" or "N"
    } else {
        return false;
    }
    bool hecho = false;
    // A failure of MarcarFila goes to the installed handler and leaves hecho false, so the view
    // learns that the edit did not take.
    Protegido([&] {
        MarcarFila(ctipodoc_, indice.row(), marcar);
        hecho = true;
    });
    // The rows are read again whether or not the write succeeded, so the grid shows what Ctipodoc
    // really holds.
    filas_ = TiposDe(ctipodoc_);
    emit dataChanged(index(indice.row(), 0), index(indice.row(), 2));
    return hecho;
}

// ---- RejillaTipos ----

RejillaTipos::RejillaTipos(Dialogos& dialogos, int anchoMarca, QWidget* padre)
    : QTableView(padre), dialogos_(dialogos), anchoMarca_(anchoMarca) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell opens an editor from the view; the mark changes only through its check state.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows are one line of text high plus a few pixels, whatever the platform's default.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setMinimumSectionSize(35);
    horizontalHeader()->setHighlightSections(false);
    auto* buscar = new QShortcut(QKeySequence::Find, this);
    // WidgetShortcut makes Ctrl+F act only while the grid itself has the focus.
    buscar->setContext(Qt::WidgetShortcut);
    connect(buscar, &QShortcut::activated, this, [this] { abrirBusqueda(); });
}

void RejillaTipos::setModel(QAbstractItemModel* modelo) {
    // Sections exist only after the base setModel, so the widths are set after it; a model with
    // fewer than three columns has no sections to size.
    QTableView::setModel(modelo);
    // The columns fill the grid's width: the name takes what the others leave.
    QHeaderView* titulos = horizontalHeader();
    titulos->resizeSection(kCtipodocCodigo, 60);
    titulos->setSectionResizeMode(kCtipodocNombre, QHeaderView::Stretch);
    titulos->setSectionResizeMode(kCtipodocMarca, QHeaderView::Fixed);
    // Never narrower than its title, whatever the font.
    titulos->resizeSection(kCtipodocMarca,
                           std::max(anchoMarca_, titulos->sectionSizeHint(kCtipodocMarca)));
}

void RejillaTipos::keyboardSearch(const QString& tecla) {
    alEscribir_.buscar(*this, tecla);
}

void RejillaTipos::keyPressEvent(QKeyEvent* evento) {
    if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && model()) {
        // Enter moves to the next cell, and on to the next row after the last column.
        QModelIndex actual = currentIndex();
        // Enter with no current cell is consumed and does nothing.
        if (!actual.isValid()) return;
        int fila = actual.row(), columna = actual.column() + 1;
        // With three columns and ten rows, Enter at row 4 column 2 goes to row 5 column 0, and at
        // the last row, column 2, it stays where it is.
        if (columna >= model()->columnCount()) {
            columna = 0;
            if (fila + 1 < model()->rowCount())
                ++fila;
            else
                columna = actual.column();
        }
        setCurrentIndex(model()->index(fila, columna));
        return;
    }
    QTableView::keyPressEvent(evento);
}

bool RejillaTipos::buscar(const QString& texto) {
    if (!model() || model()->rowCount() == 0 || texto.isEmpty()) {
        dialogos_.pitido();
        return false;
    }
    const QModelIndex actual = currentIndex();
    // Without a current cell, the search runs in the name column from the first row.
    const int columna = actual.isValid() ? actual.column() : kCtipodocNombre;
    const int filas = model()->rowCount();
    // The search starts after the current row and wraps, so the current row is the last one
    // checked and a second search finds the next match.
    const int desde = actual.isValid() ? actual.row() + 1 : 0;
    for (int i = 0; i < filas; ++i) {
        const QModelIndex celda = model()->index((desde + i) % filas, columna);
        // Unlike typing, which matches only the start of a cell, this finds the text anywhere in
        // it, ignoring case.
        if (celda.data(Qt::DisplayRole).toString().contains(texto, Qt::CaseInsensitive)) {
            setCurrentIndex(celda);
            scrollTo(celda);
            return true;
        }
    }
    dialogos_.pitido();
    return false;
}

void RejillaTipos::abrirBusqueda() {
    // The dialog is built once and kept as the grid's child, so reopening it keeps the text last
    // searched for.
    if (!busqueda_) {
        busqueda_ = new QDialog(this);
        busqueda_->setObjectName("Busqueda");
        busqueda_->setWindowTitle(QStringLiteral("Buscar"));
        auto* texto = new QLineEdit(busqueda_);
        texto->setObjectName("TextoBuscado");
        auto* siguiente = new QPushButton(QStringLiteral("Buscar &siguiente"), busqueda_);
        siguiente->setObjectName("BuscarSiguiente");
        siguiente->setDefault(true);
        auto* cerrar = new QPushButton(QStringLiteral("&Cerrar"), busqueda_);
        auto* fila = new QHBoxLayout(busqueda_);
        auto* etiqueta = new QLabel(QStringLiteral("&Buscar:"), busqueda_);
        etiqueta->setBuddy(texto);
        fila->addWidget(etiqueta);
        fila->addWidget(texto, 1);
        fila->addWidget(siguiente);
        fila->addWidget(cerrar);
        connect(siguiente, &QPushButton::clicked, this, [this, texto] { buscar(texto->text()); });
        connect(cerrar, &QPushButton::clicked, busqueda_, &QDialog::close);
    }
    // show() opens it without blocking, so the grid stays usable while it is open.
    busqueda_->show();
    busqueda_->raise();
    busqueda_->activateWindow();
}

QTableWidget* TablaDeTexto(const char* nombre, QWidget* padre) {
    auto* tabla = new QTableWidget(padre);
    tabla->setObjectName(nombre);
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla->verticalHeader()->hide();
    // A line of text a row: a long run's entries fill the view, not its padding.
    tabla->verticalHeader()->setDefaultSectionSize(tabla->fontMetrics().height() + 6);
    tabla->horizontalHeader()->setStretchLastSection(true);
    return tabla;
}

void LlenarTabla(QTableWidget* vista, const TablaHistorial& tabla) {
    // clear() drops both items and titles before the new sizes are set.
    vista->clear();
    vista->setColumnCount(int(tabla.columnas.size()));
    vista->setRowCount(int(tabla.filas.size()));
    QStringList titulos;
    for (const std::string& c : tabla.columnas) titulos << DeWindows1252(c);
    vista->setHorizontalHeaderLabels(titulos);
    // A row with fewer values than columns leaves its last cells empty.
    for (size_t f = 0; f < tabla.filas.size(); ++f)
        for (size_t c = 0; c < tabla.filas[f].size(); ++c)
            vista->setItem(int(f), int(c), new QTableWidgetItem(DeWindows1252(tabla.filas[f][c])));
    vista->resizeColumnsToContents();
}

void ExportarCsv(Dialogos& dialogos, const std::string& propuesto, const TablaHistorial& tabla) {
    // An empty path means the person cancelled, and nothing is written or reported.
    const std::string archivo = dialogos.archivoParaGuardar(propuesto);
    if (archivo.empty()) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // or short write leaves any earlier file as it was.
    QSaveFile salida(RutaLocal(archivo));
    // Csv gives Windows-1252 bytes, turned into UTF-8 before writing.
    const std::string texto = Utf8DeWindows1252(Csv(tabla));
    if (!salida.open(QIODevice::WriteOnly) ||
        salida.write(texto.data(), qint64(texto.size())) != qint64(texto.size()) ||
        !salida.commit())
        dialogos.error("No se pudo escribir " + archivo + ": " +
                       AWindows1252(salida.errorString()));
}

}  // namespace velmora
