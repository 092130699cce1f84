/*
 * Draws the wizard's sample icons in code. Drawn renders a drawing callback onto transparent
 * pixmaps at device pixel ratios 1 and 2, so every caller draws in the same 40 x 30 logical space.
 * Landscape paints a sky, hill and sun scaled to any rectangle, used by the size frames and the
 * photograph sample alike.
 */
#include "viewer/convert/sample_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace kv::viewer {
namespace {

// One picture at 1x and 2x, drawn in the 40 x 30 space.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        // At ratio 2 the pixmap is 80 x 60 device pixels; the ratio keeps painter coordinates at
        // 40 x 30.
        QPixmap pixmap(kSamplePictureSize * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A landscape: sky, a hill and a sun, inside `area`.
void Landscape(QPainter& painter, const QRectF& area) {
    // Pen and brush change below; restoring them keeps the caller's ink pen for the frame drawn
    // afterwards.
    painter.save();
    painter.fillRect(area, QColor(0x7C, 0xB8, 0xE8));
    QPainterPath hill;
    hill.moveTo(area.bottomLeft());
    hill.lineTo(area.left(), area.top() + area.height() * 0.7);
    hill.quadTo(area.center().x(), area.top() + area.height() * 0.3, area.right(), area.top() + area.height() * 0.75);
    hill.lineTo(area.bottomRight());
    hill.closeSubpath();
    painter.fillPath(hill, QColor(0x4C, 0x9A, 0x3C));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF5, 0xC5, 0x1E));
    painter.drawEllipse(QPointF(area.right() - area.width() * 0.22, area.top() + area.height() * 0.28),
                        area.height() * 0.14, area.height() * 0.14);
    painter.restore();
}

}  // namespace

QIcon MaxSizeSample(int width, int height, const QColor& ink) {
    return Drawn([&](QPainter& painter) {
        // The smaller ratio with a 1-pixel margin: 38/1200 is about 0.0317, 28/1024 about 0.0273,
        // so 1200 x 1024 draws as about 32.8 x 28.
        const qreal scale = qMin((kSamplePictureSize.width() - 2) / 1200.0, (kSamplePictureSize.height() - 2) / 1024.0);
        // Frames share the bottom-left corner: 800 x 600 draws about 21.9 x 16.4, its top at 29 -
        // 16.4 = 12.6.
        const QRectF frame(1, kSamplePictureSize.height() - 1 - height * scale, width * scale, height * scale);
        Landscape(painter, frame);
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    });
}

QIcon FileTypeSample(int tag, const QColor& ink) {
    return Drawn([&](QPainter& painter) {
        const QRectF page(8, 1, 24, 28);
        painter.setPen(QPen(ink, 1));
        switch (tag) {
        case 1:  // a photograph
            // A landscape-shaped 32 x 20 area, from (4, 5) to (36, 25).
            Landscape(painter, page.adjusted(-4, 4, 4, -4));
            painter.drawRect(page.adjusted(-4, 4, 4, -4));
            break;
        case 2: {  // a few flat colours, frame after frame
            const QColor flat[] = {QColor(0xE0, 0x40, 0x40), QColor(0xF0, 0xC0, 0x30), QColor(0x40, 0x80, 0xE0)};
            // Drawn back to front, so the first colour, nearest the top left, lies on top.
            for (int i = 2; i >= 0; --i) {
                const QRectF frame(6 + i * 5, 3 + i * 5, 20, 16);
                painter.fillRect(frame, flat[i]);
                painter.drawRect(frame);
            }
            break;
        }
        case 3:  // pages on pages
            for (int i = 2; i >= 0; --i) {
                // From i = 2 (14..32 by 5..29) to i = 0 (8..26 by 1..25); the white fill hides the
                // sheet behind.
                const QRectF sheet = page.adjusted(i * 3, i * 2, i * 3 - 6, i * 2 - 4);
                painter.fillRect(sheet, Qt::white);
                painter.drawRect(sheet);
            }
            break;
        case 4:  // plain pixels
            // 5 x 4 cells of 5.6 pixels cover 28 x 22.4, the frame drawn after them.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                    painter.fillRect(QRectF(6 + x * 5.6, 4 + y * 5.6, 5.6, 5.6),
                                     QColor::fromHsv((x * 60 + y * 25) % 360, 150, 230));
            painter.drawRect(QRectF(6, 4, 28, 22.4));
            break;
        case 5: {  // a picture over a see-through ground
            const QRectF ground(6, 4, 28, 22);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                    painter.fillRect(QRectF(ground.left() + x * 5.6, ground.top() + y * 5.5, 5.6, 5.5),
                                     (x + y) % 2 ? QColor(0xCC, 0xCC, 0xCC) : QColor(0xFF, 0xFF, 0xFF));
            // Alpha 200 lets the checked ground show through the circle.
            painter.setBrush(QColor(0x40, 0x90, 0xE0, 200));
            painter.drawEllipse(ground.center(), 8, 8);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(ground);
            break;
        }
        // Any other tag leaves both pixmaps transparent.
        default:
            break;
        }
    });
}

}  // namespace kv::viewer
