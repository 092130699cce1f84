#pragma once
// The eighth-size picture of a progressive JPEG stream from its DC coefficients alone.
//
// An eighth-size decode shows one pixel per 8 x 8 block, and that pixel is the block's DC
// coefficient: the AC coefficients do not change it. A progressive stream sends the DC values
// in scans of their own, so they can be read without decoding (or even storing) the AC scans
// that make up most of the stream. libjpeg cannot do that: it keeps and clears every
// coefficient of the picture (tens of megabytes for a camera's picture) and decodes every scan.
// Here only one value per block is kept and the AC scans are stepped over.
//
// Only the common kind is handled: 8-bit Huffman-coded progressive streams of one (grey) or
// three (YCbCr) components whose luma is sampled most finely. Anything else, and any stream this
// reader finds damaged, is left to libjpeg (false).
#include <QByteArray>
#include <QImage>

#include <stop_token>

namespace kv {

class ProgressiveDcDecoder {
public:
    // The memory a decode of a width x height stream takes, for the decode budget.
    static qint64 MemoryNeeded(int width, int height);

    // Decodes `stream` into a Format_RGB32 picture of ceil(width / 8) x ceil(height / 8) pixels
    // (the stream as stored, not turned). False, with `picture` untouched, when the stream is
    // not of the kind handled here, is damaged, or `stop` is requested.
    static bool Decode(const QByteArray& stream, QImage* picture, std::stop_token stop = {});
};

}  // namespace kv
