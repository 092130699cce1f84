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

// The same cell for a screen of `ratio` device pixels per pixel: laid out in pixels as above (the
// picture counted as `pictureSize`, the size it stands for), drawn with `ratio` times the
// pixels, and marked with that ratio so that it paints at W x H. At ratio 1 these are the above.
QImage DrawThumbCell(const QImage& Picture, QSize pictureSize, int W, int H, const TGXCellColors& colors, qreal ratio);
QImage DrawBlankCell(int W, int H, const TGXCellColors& colors, qreal ratio);
// Where the cell places a picture of `pictureSize` (cell pixels), and whether it is stretched.
QRect ThumbPictureRect(QSize pictureSize, int W, int H);

}  // namespace kv::explorer
