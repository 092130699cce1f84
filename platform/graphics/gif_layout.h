#pragma once
// What a GIF stream's records say before any frame is decoded: how many whole frames it holds
// and which part of the logical screen they paint. A load sizes its canvas and its reservation
// from this, so a small file that declares a huge screen costs what its frames cost.
#include <QByteArray>
#include <QRect>
#include <QString>

#include <stop_token>

namespace kv {

struct GifLayout {
    QSize screen;
    // Whole frames before the trailer or the first damage. A frame whose LZW data is too short
    // to fill its rectangle is damage: the decoder could not finish it either.
    int frames = 0;
    // Of the first `frameLimit` frames: the screen's part that their rectangles cover (empty when
    // none does), whether one of them restores what was under it, and the widest of them.
    QRect painted;
    bool restores = false;
    int widestFrame = 0;
    // What the walk met before the trailer (empty at the trailer or the end of the bytes).
    QString damage;
};

// Walks the records without decompressing anything. frameLimit 0: every frame counts for
// `painted`. Stops early, with what it found so far, when `stop` is requested.
GifLayout ReadGifLayout(const QByteArray& bytes, int frameLimit = 0, std::stop_token stop = {});

// The most pixels LZW data of `dataBytes` bytes can decode to, at a minimum code size of
// `minCodeSize`: every code takes at least minCodeSize + 1 bits, the n-th code after a clear
// stands for at most n pixels, and none for more than 4,096.
qint64 GifMostPixels(qint64 dataBytes, int minCodeSize);

}  // namespace kv
