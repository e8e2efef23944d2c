/*
 * Draws the login window's two decorative pictures and the flat buttons' icons with QPainter at
 * run time. Each picture starts from a transparent canvas made by Lienzo. The two large pictures
 * scale the painter so that their shapes are laid out on a 100 by 100 grid whatever size is asked.
 * Each icon is drawn by a callback onto a fixed 32-pixel square through Icono. Tambor, the
 * cylinder, is shared by the servers picture and the send icon.
 */
#include "ventanas/dibujos.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

// Icon shapes are given in this square's own pixels: the arrow, cross and clock stay within about
// 3 to 29, leaving a margin.
constexpr int kLadoIcono = 32;

QPixmap Lienzo(const QSize& tamano) {
    QPixmap pixmap(tamano);
    // A new QPixmap's content is undefined, so it is cleared to transparent and only what is
    // painted shows.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A database drum: an upright cylinder.
void Tambor(QPainter& p, const QRectF& r, const QColor& color) {
    // Each cap is an ellipse a quarter of the height tall; for a 36 by 60 rectangle that is 15, so
    // the side lines run from 7.5 below the top to 7.5 above the bottom.
    const qreal elipse = r.height() / 4;
    QLinearGradient degradado(r.topLeft(), r.topRight());
    degradado.setColorAt(0, color.darker(130));
    degradado.setColorAt(0.4, color.lighter(130));
    degradado.setColorAt(1, color.darker(150));
    QPainterPath cuerpo;
    cuerpo.moveTo(r.left(), r.top() + elipse / 2);
    cuerpo.lineTo(r.left(), r.bottom() - elipse / 2);
    // Qt angles grow counter-clockwise, so starting at 180 (the left end) and sweeping 180 traces
    // the cap's lower half to its right end.
    cuerpo.arcTo(QRectF(r.left(), r.bottom() - elipse, r.width(), elipse), 180, 180);
    cuerpo.lineTo(r.right(), r.top() + elipse / 2);
    cuerpo.closeSubpath();
    p.setPen(QPen(color.darker(200), 1));
    p.setBrush(degradado);
    p.drawPath(cuerpo);
    // The top cap is painted after the body so that it covers the body's upper edge.
    p.setBrush(color.lighter(150));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), elipse));
}

// A captureless lambda converts to this function pointer, which is how the icon functions below
// pass their drawings.
QIcon Icono(void (*dibujar)(QPainter&)) {
    QPixmap pixmap = Lienzo(QSize(kLadoIcono, kLadoIcono));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    dibujar(p);
    return QIcon(pixmap);
}

// An arrow pointing right, in `color`.
void Flecha(QPainter& p, const QColor& color) {
    QPainterPath flecha;
    flecha.moveTo(4, 12);
    flecha.lineTo(16, 12);
    flecha.lineTo(16, 5);
    flecha.lineTo(28, 16);
    flecha.lineTo(16, 27);
    flecha.lineTo(16, 20);
    flecha.lineTo(4, 20);
    flecha.closeSubpath();
    p.setPen(QPen(color.darker(160), 1.5));
    p.setBrush(color);
    p.drawPath(flecha);
}

// A red disc with a white cross.
void Cruz(QPainter& p) {
    p.setPen(QPen(QColor(130, 20, 20), 1.5));
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

}  // namespace

QPixmap DibujoLlave(const QSize& tamano) {
    QPixmap pixmap = Lienzo(tamano);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // After this scaling every coordinate below is on a 100 by 100 grid; at 150 by 200 pixels a
    // unit is 1.5 pixels across and 2 down.
    p.scale(tamano.width() / 100.0, tamano.height() / 100.0);
    const QColor oro(212, 170, 60);
    p.setPen(QPen(oro.darker(180), 2));
    p.setBrush(oro);
    // Bow, shank and bit of a key.
    QPainterPath llave;
    llave.addEllipse(QRectF(10, 30, 40, 40));
    llave.addRect(QRectF(45, 44, 48, 12));
    llave.addRect(QRectF(72, 56, 8, 14));
    llave.addRect(QRectF(84, 56, 8, 10));
    // Winding fill plus simplified() merge the overlapping ring, shank and teeth into one outline,
    // so no seams are stroked inside.
    llave.setFillRule(Qt::WindingFill);
    p.drawPath(llave.simplified());
    // The bow's hole is painted white over it, not cut out, so it is not transparent.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(20, 40, 20, 20));
    return pixmap;
}

QPixmap DibujoServidores(const QSize& tamano) {
    QPixmap pixmap = Lienzo(tamano);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(tamano.width() / 100.0, tamano.height() / 100.0);
    // Drums at x 8 and 56, each 36 wide, leave a 12-unit gap that the line at height 50 bridges.
    Tambor(p, QRectF(8, 20, 36, 60), QColor(60, 110, 190));
    Tambor(p, QRectF(56, 20, 36, 60), QColor(60, 160, 90));
    p.setPen(QPen(QColor(90, 90, 90), 3));
    p.drawLine(QPointF(44, 50), QPointF(56, 50));
    return pixmap;
}

QIcon IconoEntrar() {
    return Icono([](QPainter& p) { Flecha(p, QColor(50, 160, 60)); });
}

// The exit and cancel icons share the same cross.
QIcon IconoSalir() {
    return Icono(Cruz);
}

QIcon IconoEnviar() {
    return Icono([](QPainter& p) {
        Tambor(p, QRectF(2, 6, 12, 20), QColor(60, 110, 190));
        Tambor(p, QRectF(18, 6, 12, 20), QColor(60, 160, 90));
        // A line across both small drums, with a two-stroke head at x 23 pointing right.
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawLine(QPointF(9, 16), QPointF(23, 16));
        p.drawLine(QPointF(19, 12), QPointF(23, 16));
        p.drawLine(QPointF(19, 20), QPointF(23, 16));
    });
}

QIcon IconoCancelar() {
    return Icono(Cruz);
}

QIcon IconoHistorial() {
    return Icono([](QPainter& p) {
        // A clock face.
        p.setPen(QPen(QColor(40, 60, 110), 2));
        p.setBrush(QColor(235, 240, 250));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setPen(QPen(QColor(40, 60, 110), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Both hands start at the centre, 16,16: one straight up to 8, the other towards 22,19.
        p.drawLine(QPointF(16, 16), QPointF(16, 8));
        p.drawLine(QPointF(16, 16), QPointF(22, 19));
    });
}

}  // namespace velmora
