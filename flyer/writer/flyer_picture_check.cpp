#include "flyer/writer/flyer_picture_check.h"

#include "platform/graphics/decode_budget.h"
#include "platform/graphics/jpeg_stream_guard.h"

namespace kv::flyer {
namespace {

// 64 coefficients of 16 bits: what a decoder keeps of each block.
constexpr qint64 kCoefficientBlockBytes = 128;

}  // namespace

FlyerPictureVerdict JudgeFlyerPicture(QByteArrayView bytes) {
    FlyerPictureVerdict verdict;
    // A flyer holds JPEG streams only; the toolkit's readers of other formats never see its bytes.
    const JpegStreamGuard::Verdict guard = JpegStreamGuard::Check(bytes);
    if (!guard.jpeg || guard.width <= 0 || guard.height <= 0) {
        verdict.problem = QStringLiteral("is not a readable JPEG stream");
        return verdict;
    }
    if (guard.refused) {
        verdict.problem = QStringLiteral("cannot be shown: %1").arg(guard.reason);
        return verdict;
    }
    verdict.memory = qint64(guard.width) * guard.height * 4 +
                     (guard.wholeCoefficients ? guard.blocks * kCoefficientBlockBytes : 0);
    const QString tooLarge = DecodeBudget::RefusalOf(verdict.memory);
    if (!tooLarge.isEmpty()) {
        verdict.problem = QStringLiteral("cannot be shown: %1").arg(tooLarge);
        return verdict;
    }
    verdict.showable = true;
    return verdict;
}

}  // namespace kv::flyer
