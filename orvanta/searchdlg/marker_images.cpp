/*
 * The four images are drawn once into a static array on first use, and MarkerIcon composes them on
 * a 34 × 16 pixmap: the box at x 0, the image at x 18.
 */
#include "orvanta/searchdlg/marker_images.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace kv::orvanta {

namespace {

QPixmap Draw(int index) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (index == 0) {
        // A luggage-style tag with its hole.
        QPainterPath tag;
        tag.moveTo(2, 8);
        tag.lineTo(6, 3);
        tag.lineTo(14, 3);
        tag.lineTo(14, 13);
        tag.lineTo(6, 13);
        tag.closeSubpath();
        painter.setPen(QPen(QColor(120, 80, 10), 1));
        painter.setBrush(QColor(250, 200, 80));
        painter.drawPath(tag);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(6.5, 8), 1.5, 1.5);
        return pixmap;
    }
    // Antialiasing is off for the box outline to keep its pixel edges sharp; index 1 is this empty
    // box alone.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, 11, 11);
    if (index >= 2) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Index 2 draws a black tick and index 3 a grey one.
        painter.setPen(QPen(index == 2 ? QColor(0, 0, 0) : QColor(150, 150, 150), 2));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11, 4.5)}));
    }
    return pixmap;
}

}  // namespace

QPixmap MarkerImage(int index) {
    static const QPixmap images[4] = {Draw(0), Draw(1), Draw(2), Draw(3)};
    // Out-of-range indexes are clamped: -5 draws image 0 and 7 draws image 3.
    return images[qBound(0, index, 3)];
}

QIcon MarkerIcon(int stateIndex, int imageIndex) {
    QPixmap combined(34, 16);
    combined.fill(Qt::transparent);
    QPainter painter(&combined);
    // For states 0 and -1 the box area stays transparent, so the images still line up at x 18.
    if (stateIndex >= 1 && stateIndex <= 3)
        painter.drawPixmap(0, 0, MarkerImage(stateIndex));
    // A negative image leaves the right part empty.
    if (imageIndex >= 0)
        painter.drawPixmap(18, 0, MarkerImage(imageIndex));
    return QIcon(combined);
}

}  // namespace kv::orvanta
