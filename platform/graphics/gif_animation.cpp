#include "platform/graphics/gif_animation.h"

#include "platform/graphics/gif_frame_decoder.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/gif_layout.h"
#include "platform/graphics/picture_file.h"

namespace kv {

GifAnimation::GifAnimation() = default;
GifAnimation::~GifAnimation() = default;

bool GifAnimation::open(const QString& path, QString* error, QSize shown) {
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot load \"%1\": %2").arg(path, why);
        return false;
    };
    if (!ReadPictureFile(path, &m_bytes, error)) return false;
    QString reason;
    GifFrameDecoder probe;
    if (!probe.open(m_bytes, &reason)) return fail(reason);
    const qint64 screen = qint64(probe.width()) * probe.height();
    if (probe.width() <= 0 || probe.height() <= 0) return fail(QStringLiteral("the picture has no pixels."));
    if (screen > TGIFImage::kDefaultPixelLimit)
        return fail(TooManyPixelsReason(probe.width(), probe.height(), TGIFImage::kDefaultPixelLimit) +
                    QLatin1Char('.'));
    // A stream without a frame is refused before anything is reserved or made; the frames are
    // composed on the part of the screen they paint.
    m_layout = ReadGifLayout(m_bytes);
    if (m_layout.frames == 0) return fail(probe.noFrameReason(m_layout.damage));
    m_frameSize = QSize(probe.width(), probe.height());
    if (!shown.isEmpty() && (shown.width() < probe.width() || shown.height() < probe.height()))
        m_frameSize = m_frameSize.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    probe.setCanvas(m_layout.painted, m_frameSize, m_layout.restores, m_layout.widestFrame);
    // The decoder's canvas (and its copy), the frame on show and the one the window still paints.
    const qint64 frameBytes = qint64(m_frameSize.width()) * m_frameSize.height() * 4;
    if (!DecodeBudget::Reserve(probe.workingBytes() + frameBytes * 2, &m_memory, &reason))
        return fail(reason + QLatin1Char('.'));
    m_frameCount = m_layout.frames;
    if (!restart(&reason))
        return fail(reason.isEmpty() ? QStringLiteral("the file holds no picture.")
                                     : QStringLiteral("it is not a valid GIF picture (%1).").arg(reason));
    return true;
}

bool GifAnimation::restart(QString* reason) {
    m_decoder = std::make_unique<GifFrameDecoder>();
    m_decoder->setPixelLimit(TGIFImage::kDefaultPixelLimit);
    if (!m_decoder->open(m_bytes, reason)) return false;
    m_decoder->setCanvas(m_layout.painted, m_frameSize, m_layout.restores, m_layout.widestFrame);
    return m_decoder->next(&m_frame, &m_delay, reason);
}

void GifAnimation::advance() {
    if (!m_decoder) return;
    QString reason;
    if (m_decoder->next(&m_frame, &m_delay, &reason)) return;
    const QImage shown = m_frame;
    if (!restart(&reason)) m_frame = shown;  // the first frame was readable once; keep what is shown
}

}  // namespace kv
