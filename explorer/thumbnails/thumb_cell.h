#pragma once
// The framed cell of the thumbnail view: a button-face background, the picture centred in the
// box from (0, 0) to (W - 2, H - 2) (unscaled when it fits, else stretched to fit keeping its
// proportions), and a two-ring frame: outer ring button face above and left, black below and
// right; inner ring highlight above and left, shadow below and right.
#include <QImage>
#include <QRgb>

namespace kv::explorer {

struct TGXCellColors {
    QRgb BtnFace = qRgb(240, 240, 240);
    QRgb BtnHighlight = qRgb(255, 255, 255);
    QRgb BtnShadow = qRgb(160, 160, 160);
    QRgb Black = qRgb(0, 0, 0);
    // The colours of the application's palette (call on the main thread).
    static TGXCellColors FromPalette();
};

// A null image when W or H is not positive.
QImage DrawThumbCell(const QImage& Picture, int W, int H, const TGXCellColors& colors);
QImage DrawBlankCell(int W, int H, const TGXCellColors& colors);

}  // namespace kv::explorer
