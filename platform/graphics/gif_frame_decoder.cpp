#include "platform/graphics/gif_frame_decoder.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gif_lib.h>

namespace kv {
namespace {

QString gifMessage(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code);
}

struct Source {
    QByteArray bytes;
    qsizetype position = 0;
};

int readFromSource(GifFileType* gif, GifByteType* buffer, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const qsizetype available = source->bytes.size() - source->position;
    const int count = int(std::min<qsizetype>(length, std::max<qsizetype>(available, 0)));
    std::memcpy(buffer, source->bytes.constData() + source->position, size_t(count));
    source->position += count;
    return count;
}

struct DecoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

QList<QRgb> paletteOf(const ColorMapObject* map) {
    QList<QRgb> palette;
    if (!map) return palette;
    palette.reserve(map->ColorCount);
    for (int i = 0; i < map->ColorCount; ++i)
        palette.append(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return palette;
}

}  // namespace

struct GifFrameDecoder::State {
    Source source;
    std::unique_ptr<GifFileType, DecoderCloser> gif;
    QImage canvas;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::vector<GifPixelType> line;
    int frames = 0;
};

GifFrameDecoder::GifFrameDecoder() = default;
GifFrameDecoder::~GifFrameDecoder() = default;

int GifFrameDecoder::width() const { return m_state && m_state->gif ? m_state->gif->SWidth : 0; }
int GifFrameDecoder::height() const { return m_state && m_state->gif ? m_state->gif->SHeight : 0; }

bool GifFrameDecoder::open(const QByteArray& bytes, QString* reason) {
    m_state = std::make_unique<State>();
    m_state->source.bytes = bytes;
    int openError = 0;
    m_state->gif.reset(DGifOpen(&m_state->source, readFromSource, &openError));
    if (!m_state->gif) {
        *reason = QStringLiteral("it is not a valid GIF picture (%1).").arg(gifMessage(openError));
        m_state.reset();
        return false;
    }
    GifFileType* gif = m_state->gif.get();
    m_bits = gif->SColorMap ? gif->SColorMap->BitsPerPixel : gif->SColorResolution;
    m_globalPalette = paletteOf(gif->SColorMap);
    m_loopCount = 0;
    m_painted = QRect(0, 0, gif->SWidth, gif->SHeight);
    m_frameSize = m_painted.size();
    m_restores = true;
    m_widestFrame = gif->SWidth;
    return true;
}

void GifFrameDecoder::setCanvas(QRect painted, QSize frameSize, bool restores, int widestFrame) {
    // Frames that paint nothing on the screen still need a canvas to compose on.
    painted &= QRect(0, 0, width(), height());
    m_painted = painted.isEmpty() ? QRect(0, 0, 1, 1) : painted;
    m_frameSize = frameSize.expandedTo(QSize(1, 1));
    m_restores = restores;
    m_widestFrame = widestFrame;
}

qint64 GifFrameDecoder::workingBytes() const {
    const qint64 canvas = qint64(m_painted.width()) * m_painted.height() * 4;
    // A frame smaller than the screen is drawn from the canvas shrunk first (at most a frame).
    const bool shrunk = m_frameSize != QSize(width(), height());
    const qint64 shrinking = shrunk ? qint64(m_frameSize.width()) * m_frameSize.height() * 4 : 0;
    return canvas * (m_restores ? 2 : 1) + shrinking + m_widestFrame;
}

QString GifFrameDecoder::noFrameReason(const QString& walkDamage) {
    QString reason;
    if (seekFrame(&reason)) reason = walkDamage;
    return reason.isEmpty() ? QStringLiteral("the file holds no picture.")
                            : QStringLiteral("it is not a valid GIF picture (%1).").arg(reason);
}

bool GifFrameDecoder::seekFrame(QString* reason) {
    reason->clear();
    if (!m_state) return false;
    State& s = *m_state;
    GifFileType* gif = s.gif.get();
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            *reason = gifMessage(gif->Error);
            return false;
        }
        if (record == TERMINATE_RECORD_TYPE) return false;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                *reason = gifMessage(gif->Error);
                return false;
            }
            bool netscape = false;
            if (block && code == GRAPHICS_EXT_FUNC_CODE) DGifExtensionToGCB(size_t(block[0]), block + 1, &s.control);
            if (block && code == APPLICATION_EXT_FUNC_CODE && block[0] >= 11)
                netscape = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    *reason = gifMessage(gif->Error);
                    return false;
                }
                if (netscape && block && block[0] >= 3 && block[1] == 1) m_loopCount = block[2] | (block[3] << 8);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            *reason = gifMessage(gif->Error);
            return false;
        }
        // giflib keeps a record of every frame read, grown (and copied) frame after frame; this
        // reader needs none of it, so the record never holds more than the current frame.
        if (gif->ImageCount > 0 && gif->SavedImages) {
            SavedImage& saved = gif->SavedImages[gif->ImageCount - 1];
            if (saved.ImageDesc.ColorMap) {
                GifFreeMapObject(saved.ImageDesc.ColorMap);
                saved.ImageDesc.ColorMap = nullptr;
            }
            gif->ImageCount = 0;
        }
        break;
    }
    const GifImageDesc desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || (m_pixelLimit > 0 && qint64(desc.Width) * desc.Height > m_pixelLimit)) {
        *reason = QStringLiteral("frame %1 has an invalid size (%2 x %3).").arg(s.frames + 1).arg(desc.Width).arg(desc.Height);
        return false;
    }
    return true;
}

bool GifFrameDecoder::decodeFrame(QImage* frame, int* delayMs, QString* reason) {
    reason->clear();
    if (!m_state) return false;
    State& s = *m_state;
    GifFileType* gif = s.gif.get();
    if (s.canvas.isNull()) {
        s.canvas = QImage(m_painted.size(), QImage::Format_ARGB32);
        if (s.canvas.isNull()) {
            *reason = QStringLiteral("not enough memory for the picture.");
            return false;
        }
        s.canvas.fill(Qt::transparent);
    }
    // Canvas coordinates: the screen's less the painted part's corner.
    const int width = m_painted.width(), height = m_painted.height();
    const GifImageDesc desc = gif->Image;
    const int left = desc.Left - m_painted.left(), top = desc.Top - m_painted.top();
    if (desc.ColorMap) m_bits = std::max(m_bits, desc.ColorMap->BitsPerPixel);
    const QList<QRgb> palette = desc.ColorMap ? paletteOf(desc.ColorMap) : m_globalPalette;

    const QImage previous = s.control.DisposalMode == DISPOSE_PREVIOUS ? s.canvas.copy() : QImage();
    s.line.resize(size_t(desc.Width));
    // Interlaced frames deliver rows in four passes.
    static const int kStart[] = {0, 4, 2, 1};
    static const int kStep[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = desc.Interlace ? kStart[pass] : 0;
        const int step = desc.Interlace ? kStep[pass] : 1;
        for (int row = start; row < desc.Height; row += step) {
            if (DGifGetLine(gif, s.line.data(), desc.Width) == GIF_ERROR) {
                *reason = gifMessage(gif->Error);
                return false;
            }
            const int y = top + row;
            if (y < 0 || y >= height) continue;
            auto* out = reinterpret_cast<QRgb*>(s.canvas.scanLine(y));
            for (int col = 0; col < desc.Width; ++col) {
                const int x = left + col;
                if (x < 0 || x >= width) continue;
                const int index = s.line[size_t(col)];
                if (index == s.control.TransparentColor) continue;
                out[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            }
        }
    }
    *frame = placed(s.canvas);
    if (frame->isNull()) {
        *reason = QStringLiteral("not enough memory for the picture.");
        return false;
    }
    *delayMs = s.control.DelayTime * 10;
    ++s.frames;

    if (s.control.DisposalMode == DISPOSE_BACKGROUND) {
        QPainter painter(&s.canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(left, top, desc.Width, desc.Height, Qt::transparent);
    } else if (s.control.DisposalMode == DISPOSE_PREVIOUS) {
        s.canvas = previous;
    }
    s.control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    return true;
}

QImage GifFrameDecoder::placed(const QImage& canvas) const {
    const QSize screen(width(), height());
    if (m_painted == QRect(QPoint(0, 0), screen) && m_frameSize == screen) return canvas.copy();
    QImage frame(m_frameSize, QImage::Format_ARGB32);
    if (frame.isNull()) return frame;
    frame.fill(Qt::transparent);
    if (m_frameSize == screen) {
        // Row by row: the canvas lies wholly inside the screen (setCanvas sees to that).
        for (int y = 0; y < canvas.height(); ++y)
            std::memcpy(frame.scanLine(m_painted.top() + y) + size_t(m_painted.left()) * 4, canvas.constScanLine(y),
                        size_t(canvas.width()) * 4);
        return frame;
    }
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The painted part shrunk as the whole screen is: its edges rounded outwards, so even a part
    // smaller than a pixel of the frame still shows.
    const qreal sx = qreal(m_frameSize.width()) / screen.width(), sy = qreal(m_frameSize.height()) / screen.height();
    const QPoint from(int(std::floor(m_painted.left() * sx)), int(std::floor(m_painted.top() * sy)));
    const QPoint to(int(std::ceil((m_painted.right() + 1) * sx)), int(std::ceil((m_painted.bottom() + 1) * sy)));
    const QSize size = QSize(to.x() - from.x(), to.y() - from.y()).expandedTo(QSize(1, 1));
    painter.drawImage(from, canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return frame;
}

}  // namespace kv
