#pragma once
// Reads a GIF stream one frame at a time and composes each frame onto the logical screen as it
// is meant to be seen (offsets, transparency, disposal). Composes on the part of the screen the
// frames paint (the whole screen unless told otherwise) and holds that canvas and, for frames
// that restore what was under them, one copy of it: never more than two, however many frames.
// The canvas is made with the first frame decoded, so a stream without one costs nothing.
// Frames handed over smaller than the screen are composed on a canvas shrunk by a whole factor
// as their rows arrive (each canvas pixel the average of the frame's pixels in its cell), so a
// frame the size of a huge screen never costs the screen's memory.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

namespace kv {

class GifFrameDecoder {
public:
    // A cell's sums stay within 32 bits up to this factor.
    static constexpr int kMaxShrinkFactor = 1024;

    GifFrameDecoder();
    ~GifFrameDecoder();
    GifFrameDecoder(const GifFrameDecoder&) = delete;
    GifFrameDecoder& operator=(const GifFrameDecoder&) = delete;

    // Starts reading `bytes` (kept, shared) from the first frame. False with the reason when it
    // is no GIF stream.
    bool open(const QByteArray& bytes, QString* reason);
    int width() const;
    int height() const;
    // Frames larger than this are damage: reading stops before them.
    void setPixelLimit(qint64 pixels) { m_pixelLimit = pixels; }
    // Composes on `painted` alone (what the frames' rectangles cover, from the stream's layout;
    // whatever falls outside it is dropped) and hands every frame over at `frameSize`, the
    // screen scaled (its own size: pixel for pixel). `restores`: whether some frame restores
    // what was under it; `widestFrame`: its row buffer. Before the first frame only.
    void setCanvas(QRect painted, QSize frameSize, bool restores, int widestFrame);
    // What the decoder holds while decoding beside the frames it hands over: the canvas, the
    // copy that restoring frames need, the canvas scaled for a frame smaller than the screen, a
    // row, and a shrinking canvas's sums for one frame.
    qint64 workingBytes() const;
    // The whole factor the canvas is shrunk by (1: pixel for pixel).
    int shrinkFactor() const { return m_factor; }
    // Why the stream holds no frame to show: giflib's reason when it cannot reach one, else
    // `walkDamage` (what the layout walk found wrong with the first frame).
    QString noFrameReason(const QString& walkDamage);

    // The next frame composed on the screen (Format_ARGB32) and its delay. False at the end of
    // the stream (reason empty) or at damage (reason says what).
    bool next(QImage* frame, int* delayMs, QString* reason) {
        return seekFrame(reason) && decodeFrame(frame, delayMs, reason);
    }
    // The two halves of next(): reads the records up to the next frame's descriptor, then
    // decodes that frame.
    bool seekFrame(QString* reason);
    bool decodeFrame(QImage* frame, int* delayMs, QString* reason);

    // What the records read so far said.
    int bitsPerPixel() const { return m_bits; }
    int loopCount() const { return m_loopCount; }
    const QList<QRgb>& globalPalette() const { return m_globalPalette; }

private:
    QSize canvasSize() const;
    // The composed canvas as the frame handed over: placed on the screen, scaled to the frame size.
    QImage placed(const QImage& canvas) const;
    // The frame's rows read into a canvas shrunk by m_factor; false with the reason at damage.
    bool composeShrunk(const QList<QRgb>& palette, QString* reason);
    // Clears the frame's rectangle on a shrunk canvas (disposal to the background).
    void clearShrunk(QRect frame);

    struct State;
    std::unique_ptr<State> m_state;
    QList<QRgb> m_globalPalette;
    QRect m_painted;      // the canvas's part of the screen (whole cells when it is shrunk)
    QRect m_paintedPart;  // the part the frames paint
    QSize m_frameSize;
    bool m_restores = true;
    int m_widestFrame = 0;
    int m_factor = 1;
    qint64 m_pixelLimit = 0;
    int m_bits = 0;
    int m_loopCount = 0;
};

}  // namespace kv
