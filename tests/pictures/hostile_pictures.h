#pragma once
// Small files that claim huge pictures: what a decoder must refuse quickly and cheaply.
#include <QByteArray>

namespace kv::test {

// A GIF with a two-colour palette whose logical screen is width x height, followed by `frames`
// frames of one pixel each (fifteen bytes of image descriptor and LZW data apiece).
QByteArray OnePixelFrames(int width, int height, int frames);
// A small progressive colour JPEG whose frame header then claims width x height pixels; the
// scans stay those of the small picture, so the stream is a few hundred bytes. Empty when the
// encoder made no progressive frame header.
QByteArray ProgressiveClaiming(int width, int height);

}  // namespace kv::test
