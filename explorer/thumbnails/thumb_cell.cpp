/*
 * Draws list-view thumbnail cells: a cell filled with the button face colour, the picture placed
 * or fitted inside, then a two-ring 3D frame on top. ThumbPictureRect works in logical cell pixels
 * on an area two pixels smaller than the cell. DrawThumbCell and DrawBlankCell build an image of
 * the cell size times the device ratio, scale the target into it, draw rings as thick as the
 * rounded ratio, and tag the image with that ratio so it paints at the logical size. Colours come
 * from TGXCellColors, optionally filled from the application palette.
 */
#include "explorer/thumbnails/thumb_cell.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace kv::explorer {
namespace {

// Writes each row through scanLine as QRgb, which suits the 32-bit cell format.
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
    // Turns the exclusive right and bottom into the last column and row; for example, 0..60
    // becomes 0..59.
    right -= 1;
    bottom -= 1;
    // Rings nested past the centre of a small cell have no width and are skipped.
    if (right < left || bottom < top) return;
    // The left column stops one row short and the top row one column short, so the bottom-left and
    // top-right corners take the bottom colour.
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

// Each ring is one pixel of the cell: `ratio` device pixels thick (at least one).
void DrawFrame(QImage& cell, const TGXCellColors& colors, qreal ratio) {
    const int W = cell.width(), H = cell.height();
    // A ratio of 1.4 rounds to 1 and 2 stays 2. The outer rings cover 0..t-1 and the inner rings
    // t..2t-1.
    const int thickness = std::max(1, int(std::lround(ratio)));
    for (int i = 0; i < thickness; ++i)
        Frame3D(cell, i, i, W - i, H - i, colors.BtnFace, colors.Black);
    for (int i = thickness; i < 2 * thickness; ++i)
        Frame3D(cell, i, i, W - i, H - i, colors.BtnHighlight, colors.BtnShadow);
}

}  // namespace

TGXCellColors TGXCellColors::FromPalette() {
    TGXCellColors colors;
    // Without a GUI application there is no palette, so the defaults are kept; Black is not taken
    // from the palette.
    if (!qGuiApp) return colors;
    const QPalette palette = QGuiApplication::palette();
    colors.BtnFace = palette.color(QPalette::Button).rgb();
    colors.BtnHighlight = palette.color(QPalette::Light).rgb();
    colors.BtnShadow = palette.color(QPalette::Mid).rgb();
    return colors;
}

QRect ThumbPictureRect(QSize pictureSize, int W, int H) {
    const int pw = pictureSize.width(), ph = pictureSize.height();
    if (pw <= 0 || ph <= 0) return {};
    // A picture that fits in the W - 2 by H - 2 area is centred unscaled; for example, 32 x 32 in
    // a 60 x 80 cell goes at (13, 23).
    if (pw <= W - 2 && ph <= H - 2) return QRect(QPoint((W - 2 - pw) / 2, (H - 2 - ph) / 2), pictureSize);
    const double rx = double(W - 2) / pw;
    const double ry = double(H - 2) / ph;
    // Otherwise the picture is scaled by the smaller ratio: the limiting axis spans the whole area
    // and the other axis is centred.
    if (rx > ry) {
        const int w = std::max(1, int(pw * ry));  // a thin picture keeps a line rather than vanishing
        return QRect(QPoint((W - 2 - w) / 2, 0), QPoint((W - 2 - w) / 2 + w - 1, H - 2 - 1));
    }
    const int h = std::max(1, int(ph * rx));
    return QRect(QPoint(0, (H - 2 - h) / 2), QPoint(W - 2 - 1, (H - 2 - h) / 2 + h - 1));
}

QImage DrawThumbCell(const QImage& Picture, int W, int H, const TGXCellColors& colors) {
    return DrawThumbCell(Picture, Picture.isNull() ? QSize() : Picture.size(), W, H, colors, 1.0);
}

QImage DrawBlankCell(int W, int H, const TGXCellColors& colors) { return DrawBlankCell(W, H, colors, 1.0); }

QImage DrawThumbCell(const QImage& Picture, QSize pictureSize, int W, int H, const TGXCellColors& colors, qreal ratio) {
    if (W <= 0 || H <= 0) return {};
    // Ratios below 1 are raised to 1. The device image size is rounded up, so 60 at ratio 1.5
    // gives 90.
    ratio = std::max<qreal>(1.0, ratio);
    QImage cell = EmptyFramedCell(int(std::ceil(W * ratio)), int(std::ceil(H * ratio)), colors);
    // The target is laid out in logical pixels from pictureSize, which may differ from the image's
    // own size; the device rect scales the target by the ratio.
    const QRect target = Picture.isNull() ? QRect() : ThumbPictureRect(pictureSize, W, H);
    if (target.isValid()) {
        QPainter painter(&cell);
        const QRectF device(target.left() * ratio, target.top() * ratio, target.width() * ratio, target.height() * ratio);
        // An unscaled picture at ratio 1 is copied as it is; anything else is scaled smoothly.
        if (ratio == 1.0 && Picture.size() == target.size()) {
            painter.drawImage(target.topLeft(), Picture);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(device, Picture);
        }
    }
    // The frame is drawn last, so it covers any part of the picture under the rings.
    DrawFrame(cell, colors, ratio);
    cell.setDevicePixelRatio(ratio);
    return cell;
}

QImage DrawBlankCell(int W, int H, const TGXCellColors& colors, qreal ratio) {
    if (W <= 0 || H <= 0) return {};
    ratio = std::max<qreal>(1.0, ratio);
    QImage cell = EmptyFramedCell(int(std::ceil(W * ratio)), int(std::ceil(H * ratio)), colors);
    DrawFrame(cell, colors, ratio);
    cell.setDevicePixelRatio(ratio);
    return cell;
}

}  // namespace kv::explorer
