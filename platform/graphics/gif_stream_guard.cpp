#include "platform/graphics/gif_stream_guard.h"

#include <QByteArray>
#include <QRect>

#include "platform/graphics/gif_layout.h"

namespace kv {

bool GifStreamGuard::IsGifStream(QByteArrayView head) { return head.startsWith(QByteArrayView("GIF8")); }

GifStreamGuard::Verdict GifStreamGuard::Check(QByteArrayView bytes) {
    Verdict verdict;
    if (!IsGifStream(bytes)) return verdict;
    verdict.gif = true;
    // The walk only reads; the view's bytes are not copied.
    const GifLayout layout = ReadGifLayout(QByteArray::fromRawData(bytes.data(), bytes.size()));
    verdict.screen = layout.screen;
    verdict.frames = layout.frames;
    verdict.paintedPixels = qint64(layout.painted.width()) * layout.painted.height();
    if (layout.frames == 0) {
        verdict.refused = true;
        verdict.reason = layout.damage.isEmpty()
                             ? QStringLiteral("it holds no whole GIF frame")
                             : QStringLiteral("it holds no whole GIF frame (%1)").arg(layout.damage);
        return verdict;
    }
    const qint64 screenPixels = qint64(layout.screen.width()) * layout.screen.height();
    if (screenPixels > kFreeScreenPixels && screenPixels > verdict.paintedPixels * kScreenPerPaintedPixel) {
        verdict.refused = true;
        verdict.reason = QStringLiteral("its frames paint %1 of the %2 x %3 pixels of its logical screen")
                             .arg(verdict.paintedPixels)
                             .arg(layout.screen.width())
                             .arg(layout.screen.height());
    }
    return verdict;
}

}  // namespace kv
