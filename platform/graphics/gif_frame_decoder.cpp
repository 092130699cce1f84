/*
 * Reads a GIF stream a frame at a time. giflib parses the records and hands out each frame's code
 * stream in sub-blocks, which are fed to GifLzwDecoder to get the rows of palette indices.
 * seekFrame walks the records up to the next image descriptor, picking up the graphics control
 * that applies to the frame that follows and the NETSCAPE2.0 loop count. decodeFrame makes the
 * canvas on first use, writes the rows onto it (pixel for pixel, or into shrunk cells through
 * composeShrunk), hands the result out through placed and then applies the frame's disposal.
 * setCanvas has to come before the first decodeFrame, because the canvas is sized from what it
 * sets.
 */
#include "platform/graphics/gif_frame_decoder.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "platform/graphics/gif_lzw_decoder.h"

namespace kv {
namespace {

// GifErrorString can return null for a code it does not know; the number is shown instead.
QString gifMessage(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code);
}

// The bytes giflib reads through readFromSource; `position` moves on with each read.
struct Source {
    QByteArray bytes;
    qsizetype position = 0;
};

// giflib's input callback: copies at most `length` bytes from the current position and returns how
// many it copied, fewer near the end of the bytes and 0 past it.
int readFromSource(GifFileType* gif, GifByteType* buffer, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const qsizetype available = source->bytes.size() - source->position;
    // `available` is clamped at zero, so the count never goes negative.
    const int count = int(std::min<qsizetype>(length, std::max<qsizetype>(available, 0)));
    std::memcpy(buffer, source->bytes.constData() + source->position, size_t(count));
    source->position += count;
    return count;
}

// Deleter for the giflib handle; the error code DGifCloseFile reports is ignored.
struct DecoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// A null map gives an empty palette, so every index of such a frame falls past it and is drawn
// black.
QList<QRgb> paletteOf(const ColorMapObject* map) {
    QList<QRgb> palette;
    if (!map) return palette;
    palette.reserve(map->ColorCount);
    for (int i = 0; i < map->ColorCount; ++i)
        palette.append(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return palette;
}

// Interlaced frames deliver rows in four passes.
int passesOf(const GifImageDesc& desc) { return desc.Interlace ? 4 : 1; }
// For example, an interlaced frame 10 rows high arrives as rows 0 and 8, then row 4, then rows 2
// and 6, then rows 1, 3, 5, 7 and 9.
int passStart(const GifImageDesc& desc, int pass) {
    static const int kStart[] = {0, 4, 2, 1};
    return desc.Interlace ? kStart[pass] : 0;
}
int passStep(const GifImageDesc& desc, int pass) {
    static const int kStep[] = {8, 8, 4, 2};
    return desc.Interlace ? kStep[pass] : 1;
}

}  // namespace

// Everything tied to one opened stream. open makes a new one, so reopening drops the canvas, the
// giflib handle and the code stream state together.
struct GifFrameDecoder::State {
    Source source;
    std::unique_ptr<GifFileType, DecoderCloser> gif;
    QImage canvas;
    // The graphics control for the next frame; decodeFrame resets it after each frame, so an
    // extension applies only to the frame that follows it.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::vector<GifPixelType> line;
    std::vector<std::uint32_t> sums;  // a shrinking canvas's: blue, green, red and count for each cell
    // composeShrunk's column boundaries of each cell, indices into the frame's row.
    std::vector<int> columnCells;
    int frames = 0;
    // The current frame's code stream, read through giflib a sub-block at a time and decoded here.
    GifLzwDecoder lzw;
    // Built once per State; it reads firstBlock and blocksEnded on each call, so every later frame
    // reuses it.
    GifLzwDecoder::Feed feed;
    GifByteType* firstBlock = nullptr;
    bool blocksEnded = false;
    qint64 pixelsLeft = 0;

    bool startCodes(QString* reason);
    bool readLine(GifPixelType* line, int width, QString* reason);
};

// Reads the frame's LZW code size and first sub-block, and sets pixelsLeft to the frame's area,
// which readLine counts down.
bool GifFrameDecoder::State::startCodes(QString* reason) {
    GifFileType* file = gif.get();
    int codeSize = 0;
    firstBlock = nullptr;
    if (DGifGetCode(file, &codeSize, &firstBlock) == GIF_ERROR) {
        *reason = gifMessage(file->Error);
        return false;
    }
    blocksEnded = firstBlock == nullptr;
    pixelsLeft = qint64(file->Image.Width) * file->Image.Height;
    if (!feed) {
        feed = [this](const std::uint8_t** data, int* size) {
            GifByteType* block = firstBlock;
            firstBlock = nullptr;
            // When DGifGetCodeNext fails, the data counts as ended; readLine then reports giflib's
            // error if giflib set one.
            if (!block && !blocksEnded && DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) block = nullptr;
            if (!block) {
                blocksEnded = true;
                return false;
            }
            // giflib's sub-block: its length, then its bytes.
            *data = block + 1;
            *size = block[0];
            return true;
        };
    }
    // lzw.start refuses a code size it cannot use, and that is reported as a defect of the
    // picture.
    if (!lzw.start(codeSize)) {
        *reason = gifMessage(D_GIF_ERR_IMAGE_DEFECT);
        return false;
    }
    return true;
}

bool GifFrameDecoder::State::readLine(GifPixelType* line, int width, QString* reason) {
    GifFileType* file = gif.get();
    // Cleared so that DataCut names giflib's own error only when giflib failed during this read,
    // and a plain read failure otherwise.
    file->Error = 0;
    switch (lzw.read(line, width, feed)) {
    case GifLzwDecoder::Status::Ok:
        break;
    case GifLzwDecoder::Status::EndedEarly:
        *reason = gifMessage(D_GIF_ERR_EOF_TOO_SOON);
        return false;
    case GifLzwDecoder::Status::DataCut:
        *reason = gifMessage(file->Error ? file->Error : D_GIF_ERR_READ_FAILED);
        return false;
    case GifLzwDecoder::Status::BadCode:
    case GifLzwDecoder::Status::BadCodeSize:
        *reason = gifMessage(D_GIF_ERR_IMAGE_DEFECT);
        return false;
    }
    // For a 10 x 3 frame pixelsLeft starts at 30 and reaches 0 after the third row; the loop below
    // then drains the sub-blocks that remain.
    pixelsLeft -= width;
    // The frame is whole: whatever follows its last code up to the stream's terminator is skipped,
    // so the next record is read where it starts.
    while (pixelsLeft <= 0 && !blocksEnded) {
        GifByteType* block = nullptr;
        if (DGifGetCodeNext(file, &block) == GIF_ERROR) {
            *reason = gifMessage(file->Error);
            return false;
        }
        blocksEnded = block == nullptr;
    }
    return true;
}

GifFrameDecoder::GifFrameDecoder() = default;
GifFrameDecoder::~GifFrameDecoder() = default;

// Zero before open and after a failed open, which drops the State.
int GifFrameDecoder::width() const { return m_state && m_state->gif ? m_state->gif->SWidth : 0; }
int GifFrameDecoder::height() const { return m_state && m_state->gif ? m_state->gif->SHeight : 0; }

bool GifFrameDecoder::open(const QByteArray& bytes, QString* reason) {
    m_state = std::make_unique<State>();
    m_state->source.bytes = bytes;
    int openError = 0;
    // DGifOpen reads the header and screen descriptor through readFromSource.
    m_state->gif.reset(DGifOpen(&m_state->source, readFromSource, &openError));
    if (!m_state->gif) {
        *reason = QStringLiteral("it is not a valid GIF picture (%1).").arg(gifMessage(openError));
        // With the State gone, seekFrame and decodeFrame return false and width() and height()
        // report 0.
        m_state.reset();
        return false;
    }
    GifFileType* gif = m_state->gif.get();
    // Taken from the global map, or else the colour resolution; local maps in decodeFrame can
    // raise it.
    m_bits = gif->SColorMap ? gif->SColorMap->BitsPerPixel : gif->SColorResolution;
    m_globalPalette = paletteOf(gif->SColorMap);
    m_loopCount = 0;
    // Defaults compose the whole screen pixel for pixel, with room for a restoring copy, so
    // decoding works without setCanvas.
    m_painted = QRect(0, 0, gif->SWidth, gif->SHeight);
    m_frameSize = m_painted.size();
    m_restores = true;
    m_widestFrame = gif->SWidth;
    return true;
}

// Example: a 1000 x 800 screen, frameSize 250 x 200 and painted (3,5) to (10,12) give factor 4.
// The painted part is widened to whole cells, (0,4) to (11,15), and the canvas is 3 x 3.
void GifFrameDecoder::setCanvas(QRect painted, QSize frameSize, bool restores, int widestFrame) {
    const QRect screen(0, 0, width(), height());
    // Frames that paint nothing on the screen still need a canvas to compose on.
    painted &= screen;
    if (painted.isEmpty()) painted = QRect(0, 0, 1, 1);
    m_frameSize = frameSize.expandedTo(QSize(1, 1));
    m_factor = 1;
    // A frame size larger than the screen on one side gives 0, clamped to 1; a size that does not
    // divide the screen takes the floor, so a 1000-wide screen shown at 300 uses factor 3.
    if (m_frameSize != screen.size() && !screen.isEmpty())
        m_factor = std::clamp(std::min(screen.width() / m_frameSize.width(), screen.height() / m_frameSize.height()), 1,
                              kMaxShrinkFactor);
    // Kept unrounded, for working out how much of a cell the frames really cover.
    m_paintedPart = painted;
    if (m_factor > 1) {
        // Whole cells of the screen's grid, so a canvas pixel stands for the same cell in every frame.
        const int f = m_factor;
        painted = QRect(QPoint(painted.left() / f * f, painted.top() / f * f),
                        QPoint(std::min(screen.right(), (painted.right() / f + 1) * f - 1),
                               std::min(screen.bottom(), (painted.bottom() / f + 1) * f - 1)));
    }
    m_painted = painted;
    m_restores = restores;
    m_widestFrame = widestFrame;
}

// Ceiling division, since a painted part clipped at the screen's edge can end in a partial cell.
QSize GifFrameDecoder::canvasSize() const {
    return {(m_painted.width() + m_factor - 1) / m_factor, (m_painted.height() + m_factor - 1) / m_factor};
}

// Example: a 3 x 3 canvas is 36 bytes, doubled when frames restore. A 250 x 200 frame adds 200000
// for the scaled canvas. Sums add 36 * 4 bytes plus one int for each column of the widest frame,
// and the row buffer adds one byte for each of its pixels.
qint64 GifFrameDecoder::workingBytes() const {
    const QSize cells = canvasSize();
    const qint64 canvas = qint64(cells.width()) * cells.height() * 4;
    // A frame smaller than the screen is drawn from the canvas scaled first (at most a frame).
    const bool shrunk = m_frameSize != QSize(width(), height());
    const qint64 shrinking = shrunk ? qint64(m_frameSize.width()) * m_frameSize.height() * 4 : 0;
    // A shrinking canvas adds up a frame's pixels cell by cell (four sums a cell) and keeps each
    // column's cell.
    const qint64 sums = m_factor > 1 ? canvas * 4 + qint64(m_widestFrame) * qint64(sizeof(int)) : 0;
    return canvas * (m_restores ? 2 : 1) + shrinking + sums + m_widestFrame;
}

QString GifFrameDecoder::noFrameReason(const QString& walkDamage) {
    QString reason;
    // If giflib can reach a frame, the stream reads fine up to it, so the damage the layout walk
    // found is the reason; an empty reason becomes "holds no picture".
    if (seekFrame(&reason)) reason = walkDamage;
    return reason.isEmpty() ? QStringLiteral("the file holds no picture.")
                            : QStringLiteral("it is not a valid GIF picture (%1).").arg(reason);
}

// Returns false with an empty reason at the terminator, and with giflib's reason on a read error.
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
            // DGifExtensionToGCB fills the control from the sub-block: disposal, delay and
            // transparent index.
            if (block && code == GRAPHICS_EXT_FUNC_CODE) DGifExtensionToGCB(size_t(block[0]), block + 1, &s.control);
            if (block && code == APPLICATION_EXT_FUNC_CODE && block[0] >= 11)
                netscape = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    *reason = gifMessage(gif->Error);
                    return false;
                }
                // The loop sub-block is id 1 followed by a little-endian count; bytes 3, 1, 5, 0
                // give 5. block[0] >= 3 keeps block[1] to block[3] inside the sub-block.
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
    // A pixel limit of 0 sets no limit.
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
    // Made with the first decoded frame at canvasSize(); after this, setCanvas no longer changes
    // the canvas.
    if (s.canvas.isNull()) {
        s.canvas = QImage(canvasSize(), QImage::Format_ARGB32);
        if (s.canvas.isNull()) {
            *reason = QStringLiteral("not enough memory for the picture.");
            return false;
        }
        s.canvas.fill(Qt::transparent);
    }
    // Canvas coordinates: the screen's less the painted part's corner.
    const int width = m_painted.width(), height = m_painted.height();
    const GifImageDesc desc = gif->Image;
    // The offsets can fall outside the canvas; such pixels are skipped one by one below.
    const int left = desc.Left - m_painted.left(), top = desc.Top - m_painted.top();
    if (desc.ColorMap) m_bits = std::max(m_bits, desc.ColorMap->BitsPerPixel);
    const QList<QRgb> palette = desc.ColorMap ? paletteOf(desc.ColorMap) : m_globalPalette;

    // Copied before this frame draws, since DISPOSE_PREVIOUS puts back the canvas as it was
    // beneath the frame.
    const QImage previous = s.control.DisposalMode == DISPOSE_PREVIOUS ? s.canvas.copy() : QImage();
    s.line.resize(size_t(desc.Width));
    if (!s.startCodes(reason)) return false;
    if (m_factor > 1) {
        if (!composeShrunk(palette, reason)) return false;
    } else {
        for (int pass = 0; pass < passesOf(desc); ++pass) {
            for (int row = passStart(desc, pass); row < desc.Height; row += passStep(desc, pass)) {
                if (!s.readLine(s.line.data(), desc.Width, reason)) return false;
                const int y = top + row;
                // Rows outside the canvas are still read, so the code stream stays in step.
                if (y < 0 || y >= height) continue;
                auto* out = reinterpret_cast<QRgb*>(s.canvas.scanLine(y));
                for (int col = 0; col < desc.Width; ++col) {
                    const int x = left + col;
                    if (x < 0 || x >= width) continue;
                    const int index = s.line[size_t(col)];
                    // The transparent index leaves what lies beneath. NO_TRANSPARENT_COLOR is
                    // negative and so matches no index.
                    if (index == s.control.TransparentColor) continue;
                    out[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
                }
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

    // Disposal runs after the frame is handed over, so it changes only what the next frame is
    // drawn on. clearShrunk takes screen coordinates; the fill below uses canvas coordinates.
    if (s.control.DisposalMode == DISPOSE_BACKGROUND && m_factor > 1) {
        clearShrunk(QRect(desc.Left, desc.Top, desc.Width, desc.Height));
    } else if (s.control.DisposalMode == DISPOSE_BACKGROUND) {
        QPainter painter(&s.canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(left, top, desc.Width, desc.Height, Qt::transparent);
    } else if (s.control.DisposalMode == DISPOSE_PREVIOUS) {
        s.canvas = previous;
    }
    s.control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    return true;
}

// Adds up the frame's pixels cell by cell, then blends each cell's average into the canvas,
// weighted by the share of the cell the frame covered.
bool GifFrameDecoder::composeShrunk(const QList<QRgb>& palette, QString* reason) {
    State& s = *m_state;
    GifFileType* gif = s.gif.get();
    const GifImageDesc desc = gif->Image;
    const int f = m_factor;
    // The frame's pixels on the canvas, added up cell by cell over the cells the frame touches.
    const QRect inside = QRect(desc.Left, desc.Top, desc.Width, desc.Height) & m_paintedPart;
    // Example with the canvas from setCanvas ((0,4) to (11,15), f 4) and a 4 x 3 frame at (5,6):
    // inside is (5,6) to (8,8), cellLeft 1, cellTop 0, and the frame spans 2 x 2 cells.
    const int cellLeft = inside.isEmpty() ? 0 : (inside.left() - m_painted.left()) / f;
    const int cellTop = inside.isEmpty() ? 0 : (inside.top() - m_painted.top()) / f;
    const int cellsWide = inside.isEmpty() ? 0 : (inside.right() - m_painted.left()) / f - cellLeft + 1;
    const int cellsHigh = inside.isEmpty() ? 0 : (inside.bottom() - m_painted.top()) / f - cellTop + 1;
    s.sums.assign(size_t(cellsWide) * cellsHigh * 4, 0);
    // Each colour index's blue, green, red and count in 16-bit lanes of one word, so a pixel
    // costs one addition; transparent pixels add nothing, indices past the palette are black.
    std::array<std::uint64_t, 256> packed;
    for (int index = 0; index < 256; ++index) {
        const QRgb colour = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        // 256 pixels of 255 make 65280, so a 16-bit lane holds kLanePixels pixels, and so does the
        // count lane.
        packed[size_t(index)] = index == s.control.TransparentColor
                                    ? 0
                                    : std::uint64_t(qBlue(colour)) | std::uint64_t(qGreen(colour)) << 16 |
                                          std::uint64_t(qRed(colour)) << 32 | std::uint64_t(1) << 48;
    }
    // Each cell's columns of the frame: [columnCells[cell], columnCells[cell + 1]).
    s.columnCells.resize(size_t(cellsWide) + 1);
    // In the example the boundaries are x 5, 8 and 9, that is columns [0,3) for the first cell and
    // [3,4) for the second. With no cells the loop writes nothing.
    for (int cell = 0; cellsWide > 0 && cell <= cellsWide; ++cell) {
        const int x = std::clamp(m_painted.left() + (cellLeft + cell) * f, inside.left(), inside.right() + 1);
        s.columnCells[size_t(cell)] = x - desc.Left;
    }
    // A lane holds at most this many pixels' values (255 each) without overflowing.
    constexpr int kLanePixels = 256;
    for (int pass = 0; pass < passesOf(desc); ++pass) {
        for (int row = passStart(desc, pass); row < desc.Height; row += passStep(desc, pass)) {
            if (!s.readLine(s.line.data(), desc.Width, reason)) return false;
            const int y = desc.Top + row;
            // Rows outside are still read, so the code stream stays in step.
            if (y < inside.top() || y > inside.bottom()) continue;
            // Points at the first cell of the cell row holding y.
            std::uint32_t* sum = s.sums.data() + size_t((y - m_painted.top()) / f - cellTop) * cellsWide * 4;
            const GifPixelType* line = s.line.data();
            for (int cell = 0; cell < cellsWide; ++cell, sum += 4) {
                const int end = s.columnCells[size_t(cell) + 1];
                for (int col = s.columnCells[size_t(cell)]; col < end;) {
                    const int stop = std::min(end, col + kLanePixels);
                    std::uint64_t lanes = 0;
                    // Runs longer than kLanePixels are split, so each chunk is moved into the
                    // 32-bit sums before a lane can overflow.
                    for (; col < stop; ++col) lanes += packed[line[col]];
                    sum[0] += std::uint32_t(lanes & 0xFFFF);
                    sum[1] += std::uint32_t((lanes >> 16) & 0xFFFF);
                    sum[2] += std::uint32_t((lanes >> 32) & 0xFFFF);
                    sum[3] += std::uint32_t(lanes >> 48);
                }
            }
        }
    }
    // Each cell takes the frame's average colour over the share of it the frame covers.
    for (int cy = 0; cy < cellsHigh; ++cy) {
        const int y0 = m_painted.top() + (cellTop + cy) * f;
        const int cellHeight = f;
        auto* out = reinterpret_cast<QRgb*>(s.canvas.scanLine(cellTop + cy)) + cellLeft;
        const std::uint32_t* sum = s.sums.data() + size_t(cy) * cellsWide * 4;
        for (int cx = 0; cx < cellsWide; ++cx, sum += 4) {
            const std::uint32_t count = sum[3];
            // A cell where the frame drew nothing but transparent pixels keeps what it had.
            if (count == 0) continue;
            // Of the part the frames paint: what lies outside it shows nothing, so a few pixels
            // in a corner of a cell still show.
            const QRect cell = QRect(m_painted.left() + (cellLeft + cx) * f, y0, f, cellHeight) & m_paintedPart;
            const std::uint32_t area = std::uint32_t(cell.width()) * std::uint32_t(cell.height());
            const int blue = int((sum[0] + count / 2) / count), green = int((sum[1] + count / 2) / count),
                      red = int((sum[2] + count / 2) / count);
            // When every covered pixel is opaque the cell becomes the average colour, fully
            // opaque.
            if (count >= area) {
                out[cx] = qRgb(red, green, blue);
                continue;
            }
            const QRgb old = out[cx];
            // Example: area 16 and count 4 give cover 63. An old alpha of 255 leaves rest 192, so
            // alpha is 255 and the colours mix 63 to 192.
            const int cover = int(count * 255 / area);
            const int rest = qAlpha(old) * (255 - cover) / 255;
            const int alpha = cover + rest;
            // Alpha 0 would divide by zero, so such a cell's colour is left at 0.
            auto mix = [&](int mine, int theirs) { return alpha ? (mine * cover + theirs * rest) / alpha : 0; };
            out[cx] = qRgba(mix(red, qRed(old)), mix(green, qGreen(old)), mix(blue, qBlue(old)), alpha);
        }
    }
    return true;
}

// Each cell touched loses alpha in proportion to the share of it cleared and keeps its colour. For
// example, clearing 4 of 16 pixels takes alpha 255 down to 191.
void GifFrameDecoder::clearShrunk(QRect frame) {
    State& s = *m_state;
    frame &= m_paintedPart;
    if (frame.isEmpty()) return;
    const int f = m_factor;
    for (int cy = (frame.top() - m_painted.top()) / f; cy <= (frame.bottom() - m_painted.top()) / f; ++cy) {
        auto* out = reinterpret_cast<QRgb*>(s.canvas.scanLine(cy));
        for (int cx = (frame.left() - m_painted.left()) / f; cx <= (frame.right() - m_painted.left()) / f; ++cx) {
            const QRect cell = QRect(m_painted.left() + cx * f, m_painted.top() + cy * f, f, f) & m_paintedPart;
            const QRect cleared = cell & frame;
            const qint64 area = qint64(cell.width()) * cell.height();
            if (area == 0) continue;
            const qint64 kept = area - qint64(cleared.width()) * cleared.height();
            const int alpha = int(qAlpha(out[cx]) * kept / area);
            // A fully cleared cell becomes all zero.
            out[cx] = alpha == 0 ? qRgba(0, 0, 0, 0) : (out[cx] & 0x00FFFFFFu) | (QRgb(alpha) << 24);
        }
    }
}

// Three ways out: a plain copy when the canvas is the whole screen at its own size, a row-by-row
// copy into a transparent screen, or the canvas scaled into a transparent frame.
QImage GifFrameDecoder::placed(const QImage& canvas) const {
    const QSize screen(width(), height());
    // A copy of its own, so what later frames paint onto the canvas does not reach the frame
    // handed over.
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
    // In the setCanvas example, sx and sy are 0.25 and the 12 x 12 painted part maps to (0,1) to
    // (3,4): the 3 x 3 canvas is drawn 3 x 3 at (0,1).
    const QPoint from(int(std::floor(m_painted.left() * sx)), int(std::floor(m_painted.top() * sy)));
    const QPoint to(int(std::ceil((m_painted.right() + 1) * sx)), int(std::ceil((m_painted.bottom() + 1) * sy)));
    const QSize size = QSize(to.x() - from.x(), to.y() - from.y()).expandedTo(QSize(1, 1));
    painter.drawImage(from, canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return frame;
}

}  // namespace kv
