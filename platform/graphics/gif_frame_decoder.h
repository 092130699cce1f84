#pragma once
// Reads a GIF stream one frame at a time and composes each frame onto the logical screen as it
// is meant to be seen (offsets, transparency, disposal). Holds the screen and, for frames that
// restore what was under them, one copy of it: never more than two screens, however many frames.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace kv {

class GifFrameDecoder {
public:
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
    struct State;
    std::unique_ptr<State> m_state;
    QList<QRgb> m_globalPalette;
    qint64 m_pixelLimit = 0;
    int m_bits = 0;
    int m_loopCount = 0;
};

}  // namespace kv
