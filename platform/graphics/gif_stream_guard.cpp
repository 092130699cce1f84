#include "platform/graphics/gif_stream_guard.h"

#include <QByteArray>

#include "platform/graphics/gif_layout.h"

namespace kv {

bool GifStreamGuard::IsGifStream(QByteArrayView head) { return head.startsWith(QByteArrayView("GIF8")); }

GifStreamGuard::Verdict GifStreamGuard::Check(QByteArrayView bytes) {
    Verdict verdict;
    if (!IsGifStream(bytes)) return verdict;
    verdict.gif = true;
    // The walk only reads; the view's bytes are not copied.
    const GifLayout layout = ReadGifLayout(QByteArray::fromRawData(bytes.data(), bytes.size()), 1);
    verdict.screen = layout.screen;
    verdict.frames = layout.frames;
    if (layout.frames == 0) {
        verdict.refused = true;
        verdict.reason = layout.damage.isEmpty()
                             ? QStringLiteral("it holds no whole GIF frame")
                             : QStringLiteral("it holds no whole GIF frame (%1)").arg(layout.damage);
    }
    return verdict;
}

}  // namespace kv
