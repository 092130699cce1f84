#include "platform/graphics/gif_frame_decoder.h"

#include <QPainter>

#include <algorithm>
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
    return true;
}

bool GifFrameDecoder::seekFrame(QString* reason) {
    reason->clear();
    if (!m_state) return false;
    State& s = *m_state;
    GifFileType* gif = s.gif.get();
    if (s.canvas.isNull()) {
        s.canvas = QImage(gif->SWidth, gif->SHeight, QImage::Format_ARGB32);
        if (s.canvas.isNull()) {
            *reason = QStringLiteral("not enough memory for the picture.");
            return false;
        }
        s.canvas.fill(Qt::transparent);
    }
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
    const int width = gif->SWidth, height = gif->SHeight;
    const GifImageDesc desc = gif->Image;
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
            const int y = desc.Top + row;
            if (y < 0 || y >= height) continue;
            auto* out = reinterpret_cast<QRgb*>(s.canvas.scanLine(y));
            for (int col = 0; col < desc.Width; ++col) {
                const int x = desc.Left + col;
                if (x < 0 || x >= width) continue;
                const int index = s.line[size_t(col)];
                if (index == s.control.TransparentColor) continue;
                out[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            }
        }
    }
    *frame = s.canvas.copy();
    *delayMs = s.control.DelayTime * 10;
    ++s.frames;

    if (s.control.DisposalMode == DISPOSE_BACKGROUND) {
        QPainter painter(&s.canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(desc.Left, desc.Top, desc.Width, desc.Height, Qt::transparent);
    } else if (s.control.DisposalMode == DISPOSE_PREVIOUS) {
        s.canvas = previous;
    }
    s.control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    return true;
}

}  // namespace kv
