#include "platform/graphics/gif_layout.h"

#include <algorithm>
#include <cstring>

namespace kv {

qint64 GifMostPixels(qint64 dataBytes, int minCodeSize) {
    const qint64 codes = std::max<qint64>(dataBytes, 0) * 8 / std::clamp(minCodeSize + 1, 1, 12);
    constexpr qint64 kLongestString = 4096;
    // Past 2 x 4,096 codes the strings' cap is the smaller bound (and the product cannot overflow).
    return codes > 2 * kLongestString ? codes * kLongestString : codes * (codes + 1) / 2;
}

GifLayout ReadGifLayout(const QByteArray& bytes, int frameLimit, std::stop_token stop) {
    GifLayout layout;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 13 || std::memcmp(data, "GIF", 3) != 0) return layout;
    auto le16 = [&](qsizetype at) { return int(data[at]) | (int(data[at + 1]) << 8); };
    layout.screen = QSize(le16(6), le16(8));
    const QRect screen(QPoint(0, 0), layout.screen);
    auto colourTableBytes = [](unsigned char flags) { return flags & 0x80 ? 3 * (2 << (flags & 7)) : 0; };
    qsizetype at = 13 + colourTableBytes(data[10]);
    // Skips a chain of sub-blocks, adding up their payload; false when the stream ends inside it.
    auto skipSubBlocks = [&](qint64* payload) {
        while (at < size) {
            const int length = data[at++];
            if (length == 0) return true;
            at += length;
            if (payload) *payload += length;
        }
        return false;
    };
    int disposal = 0;  // of the graphic control extension before the next frame
    while (at < size && !stop.stop_requested()) {
        const unsigned char introducer = data[at++];
        if (introducer == 0x21) {
            if (at + 3 < size && data[at] == 0xF9 && data[at + 1] >= 1) disposal = (data[at + 2] >> 2) & 7;
            ++at;  // the extension's label
            if (!skipSubBlocks(nullptr)) {
                layout.damage = QStringLiteral("the stream ends inside an extension");
                return layout;
            }
        } else if (introducer == 0x2C) {
            const int number = layout.frames + 1;
            if (at + 10 > size) {
                layout.damage = QStringLiteral("the stream ends inside frame %1").arg(number);
                return layout;
            }
            const QRect rect(le16(at), le16(at + 2), le16(at + 4), le16(at + 6));
            at += 9 + colourTableBytes(data[at + 8]);
            const int minCodeSize = at < size ? data[at] : 0;
            ++at;
            qint64 payload = 0;
            if (!skipSubBlocks(&payload)) {
                layout.damage = QStringLiteral("the stream ends inside frame %1").arg(number);
                return layout;
            }
            if (rect.isEmpty()) {
                layout.damage = QStringLiteral("frame %1 has an invalid size (%2 x %3)").arg(number).arg(rect.width()).arg(rect.height());
                return layout;
            }
            if (qint64(rect.width()) * rect.height() > GifMostPixels(payload, minCodeSize)) {
                layout.damage = QStringLiteral("frame %1 holds %2 bytes, too few for its %3 x %4 pixels")
                                    .arg(number).arg(payload).arg(rect.width()).arg(rect.height());
                return layout;
            }
            if (frameLimit <= 0 || layout.frames < frameLimit) {
                layout.painted |= rect & screen;
                layout.restores = layout.restores || disposal == 3;
                layout.widestFrame = std::max(layout.widestFrame, rect.width());
            }
            disposal = 0;
            ++layout.frames;
        } else {
            if (introducer != 0x3B) layout.damage = QStringLiteral("unknown record 0x%1").arg(introducer, 2, 16, QLatin1Char('0'));
            return layout;  // the trailer, or damage
        }
    }
    return layout;
}

}  // namespace kv
