/*
 * Helpers shared by the row-by-row decoders. A decoder picks a shrink factor from the size the
 * picture will be painted at. It then reserves that shrink's memory from the decode budget, after
 * first refusing pictures over the pixel limit. Once its RowShrinker is done, it hands the shrunk
 * picture to FinishShrunkDecode, which records the size as shown and turns the picture as its
 * orientation says.
 */
#include "platform/imaging/shrunk_decode.h"

#include <algorithm>

#include "platform/graphics/exif_orientation.h"
#include "platform/graphics/picture_file.h"
#include "platform/imaging/row_shrinker.h"

namespace kv {

int ShrinkFactorFor(int storedWidth, int storedHeight, int orientation, const ShownSizeFor& shownSize) {
    // The caller speaks of the shown picture, but the factor works on stored rows, so the sides
    // are swapped before asking and swapped back on the answer.
    const bool swapped = OrientationSwapsSides(orientation);
    const QSize shownFull = swapped ? QSize(storedHeight, storedWidth) : QSize(storedWidth, storedHeight);
    QSize painted = shownSize ? shownSize(shownFull) : QSize();
    if (painted.isEmpty()) return 1;
    if (swapped) painted.transpose();
    // The smaller quotient keeps both sides at least the painted size: 4000 x 3000 painted at 1000
    // x 1000 gives min(4, 3) = 3.
    const int factor = std::min(storedWidth / std::max(1, painted.width()), storedHeight / std::max(1, painted.height()));
    // A picture smaller than its painted size gets 1, and a huge one never exceeds what
    // RowShrinker's 32-bit sums can hold.
    return std::clamp(factor, 1, RowShrinker::kMaxFactor);
}

QString ShrunkDecodeError(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot load \"%1\": %2.").arg(path, reason);
}

bool ReserveShrunkDecode(const ShrunkDecodeRequest& request, int storedWidth, int storedHeight, int factor,
                         bool turned, qint64 extra, DecodeBudget::Reservation* reservation,
                         ShrunkDecodeResult* result) {
    // Checked on the stored size before anything is reserved, with the product taken in 64 bits so
    // large sides cannot overflow.
    if (qint64(storedWidth) * storedHeight > request.pixelLimit) {
        result->error = ShrunkDecodeError(request.path, TooManyPixelsReason(storedWidth, storedHeight, request.pixelLimit));
        return false;
    }
    const QSize out = RowShrinker::OutputSize(storedWidth, storedHeight, factor);
    // A turned result needs a second picture of the output's size, counted on top of the
    // shrinker's own memory and the decoder's `extra`.
    const qint64 need = RowShrinker::BytesNeeded(storedWidth, storedHeight, factor) + extra +
                        (turned ? qint64(out.width()) * out.height() * 4 : 0);
    QString reason;
    // Whatever reason DecodeBudget gives for a refusal is wrapped with the path into the result's
    // error.
    if (!DecodeBudget::Reserve(need, reservation, &reason, request.stop)) {
        result->error = ShrunkDecodeError(request.path, reason);
        return false;
    }
    return true;
}

void SetShrunkDecodeHeader(int storedWidth, int storedHeight, int orientation, ShrunkDecodeResult* result) {
    const bool swapped = OrientationSwapsSides(orientation);
    result->width = swapped ? storedHeight : storedWidth;
    result->height = swapped ? storedWidth : storedHeight;
    result->orientation = orientation;
}

void FinishShrunkDecode(QImage shrunk, int storedWidth, int storedHeight, int orientation, ShrunkDecodeResult* result) {
    SetShrunkDecodeHeader(storedWidth, storedHeight, orientation, result);
    // A picture left as stored is moved without a copy; any other orientation goes through
    // OrientedPicture.
    result->image = orientation == kOrientationAsStored ? std::move(shrunk) : OrientedPicture(shrunk, orientation);
}

}  // namespace kv
