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
// reader finds damaged, is left to libjpeg. Its scans are counted and bounded as libjpeg's are
// (DecodeWork), every scan read whether decoded or stepped over, so that a stream libjpeg would
// refuse for its scans is refused here with the same reason.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <stop_token>

namespace kv {

class ProgressiveDcDecoder {
public:
    // The memory a decode of a width x height stream takes, for the decode budget.
    static qint64 MemoryNeeded(int width, int height);

    enum class Outcome {
        Decoded,
        NotHandled,  // not of the kind handled here, or damaged: for libjpeg
        Refused,     // more scans or work than DecodeWork allows, or stopped
    };
    struct Result {
        Outcome outcome = Outcome::NotHandled;
        QString reason;      // why it was refused
        int scans = 0;       // read, whether decoded or stepped over
        qint64 blocks = 0;   // read by those scans, counted once a scan
    };

    // Decodes `stream` into a Format_RGB32 picture of ceil(width / 8) x ceil(height / 8) pixels
    // (the stream as stored, not turned). `picture` is untouched unless the outcome is Decoded.
    static Result Decode(const QByteArray& stream, QImage* picture, std::stop_token stop = {});
};

}  // namespace kv
