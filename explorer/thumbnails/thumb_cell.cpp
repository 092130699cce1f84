#include "explorer/thumbnails/thumb_cell.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace kv::explorer {
namespace {

void Line(QImage& image, int x1, int y1, int x2, int y2, QRgb colour) {
    // Inclusive horizontal or vertical run, clipped to the image.
    for (int y = std::max(0, y1); y <= std::min(y2, image.height() - 1); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = std::max(0, x1); x <= std::min(x2, image.width() - 1); ++x) row[x] = colour;
    }
}

// One ring on the rectangle (left, top) to (right, bottom), right and bottom exclusive: the top
// row and left column (but their far ends) in `top`, the right column and bottom row in `bottom`.
void Frame3D(QImage& image, int left, int top, int right, int bottom, QRgb topColour, QRgb bottomColour) {
    right -= 1;
    bottom -= 1;
    if (right < left || bottom < top) return;
    Line(image, left, top, left, bottom - 1, topColour);
    Line(image, left, top, right - 1, top, topColour);
    Line(image, right, top, right, bottom, bottomColour);
    Line(image, left, bottom, right, bottom, bottomColour);
}

QImage EmptyFramedCell(int W, int H, const TGXCellColors& colors) {
    if (W <= 0 || H <= 0) return {};
    QImage cell(W, H, QImage::Format_RGB32);
    cell.fill(colors.BtnFace);
    return cell;
}

void DrawFrame(QImage& cell, const TGXCellColors& colors) {
    const int W = cell.width(), H = cell.height();
    Frame3D(cell, 0, 0, W, H, colors.BtnFace, colors.Black);
    Frame3D(cell, 1, 1, W - 1, H - 1, colors.BtnHighlight, colors.BtnShadow);
}

}  // namespace

TGXCellColors TGXCellColors::FromPalette() {
    TGXCellColors colors;
    if (!qGuiApp) return colors;
    const QPalette palette = QGuiApplication::palette();
    colors.BtnFace = palette.color(QPalette::Button).rgb();
    colors.BtnHighlight = palette.color(QPalette::Light).rgb();
    colors.BtnShadow = palette.color(QPalette::Mid).rgb();
    return colors;
}

QImage DrawThumbCell(const QImage& Picture, int W, int H, const TGXCellColors& colors) {
    QImage cell = EmptyFramedCell(W, H, colors);
    if (cell.isNull()) return cell;
    const int pw = Picture.isNull() ? 0 : Picture.width();
    const int ph = Picture.isNull() ? 0 : Picture.height();
    if (pw > 0 && ph > 0) {
        QPainter painter(&cell);
        if (pw <= W - 2 && ph <= H - 2) {
            painter.drawImage(QPoint((W - 2 - pw) / 2, (H - 2 - ph) / 2), Picture);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const double rx = double(W - 2) / pw;
            const double ry = double(H - 2) / ph;
            QRect target;
            if (rx > ry) {
                const int w = std::max(1, int(pw * ry));  // a thin picture keeps a line rather than vanishing
                target = QRect(QPoint((W - 2 - w) / 2, 0), QPoint((W - 2 - w) / 2 + w - 1, H - 2 - 1));
            } else {
                const int h = std::max(1, int(ph * rx));
                target = QRect(QPoint(0, (H - 2 - h) / 2), QPoint(W - 2 - 1, (H - 2 - h) / 2 + h - 1));
            }
            if (target.isValid()) painter.drawImage(target, Picture);
        }
    }
    DrawFrame(cell, colors);
    return cell;
}

QImage DrawBlankCell(int W, int H, const TGXCellColors& colors) {
    QImage cell = EmptyFramedCell(W, H, colors);
    if (!cell.isNull()) DrawFrame(cell, colors);
    return cell;
}

}  // namespace kv::explorer
