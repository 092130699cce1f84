#pragma once
// What the row-by-row decoders (PNG, TIFF) share: the request, the answer, and how far a picture
// may be shrunk while it is decoded.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <stop_token>

#include "platform/graphics/decode_budget.h"

namespace kv {

// Asked with the picture's size as shown (turned as its orientation says); answers the device
// pixels it will be painted with, or an empty size for the full size.
using ShownSizeFor = std::function<QSize(QSize)>;

struct ShrunkDecodeRequest {
    int fd = -1;           // a regular file, open for reading; the decoder neither closes nor seeks it past fileSize
    qint64 fileSize = 0;
    QString path;          // for error texts only
    ShownSizeFor shownSize;
    qint64 pixelLimit = 0;
    std::stop_token stop;
    bool headerOnly = false;  // the header's facts alone; nothing is reserved or decoded
    qint64 offset = 0;        // where the picture starts in the file (an icon's PNG); fileSize is its end
};

struct ShrunkDecodeResult {
    QImage image;          // shrunk, turned as the file says
    int width = 0;         // the picture's own size as shown
    int height = 0;
    int bitsPerPixel = 0;  // as the file information reports it
    bool grayscale = false;
    int orientation = 1;   // the file's orientation tag, 1 to 8
    int pages = 1;
    QString error;         // set when Failed
};

enum class ShrunkDecodeOutcome {
    Decoded,
    NotHandled,  // a layout this decoder leaves to the general one; nothing was decoded
    Failed,
};

// The whole factor to shrink a stored width x height picture by while decoding: the largest that
// keeps it at least as large as it will be painted in both directions (at most
// RowShrinker::kMaxFactor; 1 when it is shown at full size).
int ShrinkFactorFor(int storedWidth, int storedHeight, int orientation, const ShownSizeFor& shownSize);

// Reserves what a shrunk decode holds (its output, once more when it is turned, and `extra`
// bytes of the decoder's own) from the decode budget, or sets result->error.
bool ReserveShrunkDecode(const ShrunkDecodeRequest& request, int storedWidth, int storedHeight, int factor,
                         bool turned, qint64 extra, DecodeBudget::Reservation* reservation,
                         ShrunkDecodeResult* result);

// "Cannot load "path": reason."
QString ShrunkDecodeError(const QString& path, const QString& reason);

// Fills the header's facts (the size as shown) of a result.
void SetShrunkDecodeHeader(int storedWidth, int storedHeight, int orientation, ShrunkDecodeResult* result);

// Applies the orientation and the shown size to a decoded result.
void FinishShrunkDecode(QImage shrunk, int storedWidth, int storedHeight, int orientation, ShrunkDecodeResult* result);

}  // namespace kv
