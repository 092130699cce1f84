#include "platform/graphics/gif_image.h"

#include "platform/files/safe_file_writer.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_frame_decoder.h"
#include "platform/graphics/gif_layout.h"
#include "platform/graphics/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include <gif_lib.h>

namespace kv {
namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString nameOrDefault(const QString& name) {
    return name.isEmpty() ? QStringLiteral("the GIF picture") : QStringLiteral("\"%1\"").arg(name);
}

QString gifMessage(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code);
}

int writeToSink(GifFileType* gif, const GifByteType* buffer, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(buffer), length);
    return length;
}

struct EncoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using Encoder = std::unique_ptr<GifFileType, EncoderCloser>;

struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapFreer>;

// One frame reduced to at most 256 colours; a reserved index stands for transparent pixels.
struct IndexedFrame {
    std::vector<GifByteType> pixels;
    std::vector<GifColorType> colors;
    int transparent = -1;
};

IndexedFrame reduceTo8Bit(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    IndexedFrame frame;
    frame.pixels.resize(size_t(width) * height);

    bool hasTransparency = false;
    for (int y = 0; y < height && !hasTransparency; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) < 128) {
                hasTransparency = true;
                break;
            }
    }
    const int maxColors = hasTransparency ? 255 : 256;

    // Exact palette when the picture has few enough colours (drawings, icons, earlier GIFs).
    std::unordered_map<QRgb, int> exact;
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        GifByteType* out = frame.pixels.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            if (hasTransparency && qAlpha(line[x]) < 128) continue;
            const QRgb colour = line[x] & 0xFFFFFF;
            auto it = exact.find(colour);
            if (it == exact.end()) {
                if (int(exact.size()) == maxColors) {
                    fits = false;
                    break;
                }
                it = exact.emplace(colour, int(exact.size())).first;
                frame.colors.push_back(
                    {GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))});
            }
            out[x] = GifByteType(it->second);
        }
    }
    if (!fits) {
        const size_t count = size_t(width) * height;
        std::vector<GifByteType> red(count), green(count), blue(count);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + x;
                red[i] = GifByteType(qRed(line[x]));
                green[i] = GifByteType(qGreen(line[x]));
                blue[i] = GifByteType(qBlue(line[x]));
            }
        }
        int mapSize = maxColors;
        std::vector<GifColorType> map(256);
        GifQuantizeBuffer(unsigned(width), unsigned(height), &mapSize, red.data(), green.data(),
                          blue.data(), frame.pixels.data(), map.data());
        map.resize(size_t(std::clamp(mapSize, 1, maxColors)));
        frame.colors = std::move(map);
    }
    if (frame.colors.empty()) frame.colors.push_back({0, 0, 0});
    if (hasTransparency) {
        frame.transparent = int(frame.colors.size());
        frame.colors.push_back({0, 0, 0});
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            GifByteType* out = frame.pixels.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x)
                if (qAlpha(line[x]) < 128) out[x] = GifByteType(frame.transparent);
        }
    }
    return frame;
}

ColorMap makeColorMap(const std::vector<GifColorType>& colors) {
    // A colour map holds a power of two entries.
    const int size = 1 << GifBitSize(int(colors.size()));
    std::vector<GifColorType> padded(colors);
    padded.resize(size_t(size), GifColorType{0, 0, 0});
    return ColorMap(GifMakeMapObject(size, padded.data()));
}

}  // namespace

int TGIFImage::CountFrames(const QByteArray& bytes) { return ReadGifLayout(bytes).frames; }

void TGIFImage::Clear() {
    m_frames.clear();
    m_delays.clear();
    m_palette.clear();
    m_width = m_height = m_bitsPerPixel = 0;
    m_loopCount = 0;
    m_streamFrames = 0;
}

bool TGIFImage::LoadFromFile(const QString& path, QString* error, std::stop_token stop) {
    QByteArray bytes;
    return ReadPictureFile(path, &bytes, error) && load(bytes, path, error, stop);
}

bool TGIFImage::LoadFromBytes(const QByteArray& bytes, QString* error, std::stop_token stop) {
    return load(bytes, QString(), error, stop);
}

bool TGIFImage::load(const QByteArray& bytes, const QString& name, QString* error, std::stop_token stop) {
    const QString who = nameOrDefault(name);
    auto fail = [&](const QString& why) {
        setError(error, QStringLiteral("Cannot load %1: %2").arg(who, why));
        return false;
    };
    GifFrameDecoder decoder;
    QString reason;
    if (!decoder.open(bytes, &reason)) return fail(reason);
    decoder.setPixelLimit(m_pixelLimit);

    const int width = decoder.width(), height = decoder.height();
    if (width <= 0 || height <= 0) return fail(QStringLiteral("the picture has no pixels."));
    const qint64 screenPixels = qint64(width) * height;
    if (screenPixels > m_pixelLimit)
        return fail(TooManyPixelsReason(width, height, m_pixelLimit) + QLatin1Char('.'));

    // Nothing is made or reserved for a stream without a frame; and a frame only costs the part
    // of the screen it paints, which its bytes pay for (the layout walk checks that).
    const GifLayout layout = ReadGifLayout(bytes, m_frameLimit, stop);
    if (stop.stop_requested()) return fail(DecodeBudget::StoppedReason() + QLatin1Char('.'));
    if (layout.frames == 0) return fail(decoder.noFrameReason(layout.damage));
    const int framesToKeep = m_frameLimit > 0 ? std::min(layout.frames, m_frameLimit) : layout.frames;
    // Frames come at the screen's size, unless the caller shows them smaller: then they come at
    // the shown size, composed on a canvas shrunk as their rows arrive, never costing the whole
    // screen.
    const QRect screen(0, 0, width, height);
    QSize frameSize = screen.size();
    const QSize shown = m_shownSizeFor ? m_shownSizeFor(screen.size()) : m_shownSize;
    if (!shown.isEmpty() && (shown.width() < width || shown.height() < height))
        frameSize = screen.size().scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    decoder.setCanvas(layout.painted, frameSize, layout.restores, layout.widestFrame);

    // The decoder's canvas (and its copy) and every frame kept.
    DecodeBudget::Reservation memory;
    QString refusal;
    const qint64 frameBytes = qint64(frameSize.width()) * frameSize.height() * 4;
    if (!DecodeBudget::Reserve(decoder.workingBytes() + frameBytes * framesToKeep, &memory, &refusal, stop))
        return fail(refusal + QLatin1Char('.'));

    QList<QImage> frames;
    QList<int> delays;
    QString stopReason;
    while (m_frameLimit <= 0 || frames.size() < m_frameLimit) {
        if (stop.stop_requested()) return fail(DecodeBudget::StoppedReason() + QLatin1Char('.'));
        if (!decoder.seekFrame(&stopReason)) break;
        if (frames.size() >= framesToKeep) break;  // more frames than the walk found: never past the reservation
        QImage frame;
        int delay = 0;
        if (!decoder.decodeFrame(&frame, &delay, &stopReason)) break;
        frames.append(frame);
        delays.append(delay);
    }

    // A damaged tail after whole frames still leaves a picture to show; nothing whole does not.
    if (frames.isEmpty()) {
        if (stopReason.startsWith(QLatin1String("not enough memory"))) return fail(stopReason);
        return fail(stopReason.isEmpty() ? QStringLiteral("the file holds no picture.")
                                         : QStringLiteral("it is not a valid GIF picture (%1).").arg(stopReason));
    }
    m_frames = std::move(frames);
    m_delays = std::move(delays);
    m_palette = decoder.globalPalette();
    m_width = width;
    m_height = height;
    m_bitsPerPixel = std::clamp(decoder.bitsPerPixel(), 1, 8);
    m_loopCount = decoder.loopCount();
    m_streamFrames = layout.frames;
    return true;
}

QImage TGIFImage::Bitmap(QString* reason) const {
    if (Empty()) return {};
    const QSize size = m_frames.first().size();
    // The copy, and the frame it is drawn from, which this picture holds beside it.
    DecodeBudget::Reservation memory;
    if (!DecodeBudget::Reserve(qint64(size.width()) * size.height() * 4 * 2, &memory, reason)) return {};
    QImage bitmap(size, QImage::Format_RGB32);
    if (bitmap.isNull()) {
        setError(reason, QStringLiteral("not enough memory for the picture"));
        return {};
    }
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, m_frames.first());
    return bitmap;
}

void TGIFImage::Assign(const QImage& picture) {
    Clear();
    AddFrame(picture);
}

void TGIFImage::AddFrame(const QImage& picture, int delayMs) {
    if (picture.isNull()) return;
    if (m_frames.isEmpty()) {
        m_width = picture.width();
        m_height = picture.height();
    }
    QImage frame = picture.convertToFormat(QImage::Format_ARGB32);
    if (frame.size() != QSize(m_width, m_height)) {
        QImage sized(m_width, m_height, QImage::Format_ARGB32);
        sized.fill(Qt::transparent);
        QPainter painter(&sized);
        painter.drawImage(0, 0, frame);
        frame = sized;
    }
    m_frames.append(frame);
    m_delays.append(delayMs);
    m_bitsPerPixel = 8;
}

QByteArray TGIFImage::encode(QString* message) const {
    QByteArray bytes;
    int openError = 0;
    Encoder gif(EGifOpen(&bytes, writeToSink, &openError));
    if (!gif) {
        *message = gifMessage(openError);
        return {};
    }
    EGifSetGifVersion(gif.get(), true);
    const bool animated = m_frames.size() > 1;

    std::vector<IndexedFrame> indexed;
    indexed.reserve(size_t(m_frames.size()));
    for (const QImage& frame : m_frames) indexed.push_back(reduceTo8Bit(frame));

    // The first frame's colours are the global map; later frames carry their own.
    ColorMap global = makeColorMap(indexed.front().colors);
    auto failed = [&]() {
        *message = gifMessage(gif->Error);
        return QByteArray();
    };
    if (!global || EGifPutScreenDesc(gif.get(), m_width, m_height, 8, 0, global.get()) == GIF_ERROR)
        return failed();
    if (animated) {
        const GifByteType loop[] = {1, GifByteType(m_loopCount & 0xFF), GifByteType((m_loopCount >> 8) & 0xFF)};
        if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
            EGifPutExtensionBlock(gif.get(), 3, loop) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif.get()) == GIF_ERROR)
            return failed();
    }
    for (size_t i = 0; i < indexed.size(); ++i) {
        IndexedFrame& frame = indexed[i];
        if (animated || frame.transparent >= 0) {
            GraphicsControlBlock control{};
            // Each frame is a whole picture, so the previous one must not show through its holes.
            control.DisposalMode = animated ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
            control.DelayTime = m_delays[qsizetype(i)] / 10;
            control.TransparentColor = frame.transparent;
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
                return failed();
        }
        ColorMap local = i == 0 ? ColorMap() : makeColorMap(frame.colors);
        if (EGifPutImageDesc(gif.get(), 0, 0, m_width, m_height, false, local.get()) == GIF_ERROR)
            return failed();
        for (int y = 0; y < m_height; ++y)
            if (EGifPutLine(gif.get(), frame.pixels.data() + size_t(y) * m_width, m_width) == GIF_ERROR)
                return failed();
    }
    int closeError = 0;
    const int closed = EGifCloseFile(gif.release(), &closeError);
    if (closed == GIF_ERROR) {
        *message = gifMessage(closeError);
        return {};
    }
    return bytes;
}

bool TGIFImage::SaveToStream(QIODevice& out, QString* error) const {
    if (Empty()) {
        setError(error, QStringLiteral("Cannot save the GIF picture: it is empty."));
        return false;
    }
    QString message;
    const QByteArray bytes = encode(&message);
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("Cannot encode the GIF picture: %1").arg(message));
        return false;
    }
    if (out.write(bytes) != bytes.size()) {
        setError(error, QStringLiteral("Cannot write the GIF picture: %1").arg(out.errorString()));
        return false;
    }
    return true;
}

bool TGIFImage::SaveToFile(const QString& path, QString* error) const {
    if (Empty()) {
        setError(error, QStringLiteral("Cannot save \"%1\": the picture is empty.").arg(path));
        return false;
    }
    QString message;
    const QByteArray bytes = encode(&message);
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("Cannot encode \"%1\": %2").arg(path, message));
        return false;
    }
    return files::WriteFileSafely(path, bytes, error);
}

}  // namespace kv
