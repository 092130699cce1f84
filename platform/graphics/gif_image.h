#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>

#include <stop_token>

class QIODevice;

namespace kv {

// A GIF picture over giflib. Loading reads every frame and composes each one onto the logical
// screen as the frame is meant to be seen (offsets, transparency, disposal), so Frame(i) is a
// whole picture. Saving writes 8 bits per pixel: frames with more than 256 colours are reduced
// (median cut) first. A load walks the stream's records first: a stream without a whole frame
// is refused before anything is made; else it reserves the canvas (the part of the screen the
// frames paint) and every frame it keeps from the process's decode budget before decoding any.
// It stops between frames when asked.
class TGIFImage {
public:
    // Pictures with a larger logical screen or frame are refused before any frame is read.
    static constexpr qint64 kDefaultPixelLimit = 250'000'000;

    bool LoadFromFile(const QString& path, QString* error = nullptr, std::stop_token stop = {});
    bool LoadFromBytes(const QByteArray& bytes, QString* error = nullptr, std::stop_token stop = {});
    // Loads keep at most this many frames (0: all). Whoever shows only the first frame (a
    // thumbnail, a still copy) sets 1 and neither decodes nor holds the rest.
    void SetFrameLimit(int frames) { m_frameLimit = std::max(frames, 0); }
    // The box the caller fits the picture into when it knows it (a thumbnail's). When the logical
    // screen is larger than that, a load hands the frames over at the screen's size fitted into
    // the box, aspect kept, composed as their rows arrive on a canvas no larger than needed, and
    // never makes a screen-sized picture; Width() and Height() stay the screen's. Empty (the
    // default): frames at the screen's size.
    void SetShownSize(QSize box) {
        m_shownSize = box;
        m_shownSizeFor = nullptr;
    }
    // The same for a caller that lays the picture out by its size: asked with the logical
    // screen's size, answers the device pixels it will be painted with (empty: the full size).
    void SetShownSize(std::function<QSize(QSize)> shownSizeFor) {
        m_shownSize = QSize();
        m_shownSizeFor = std::move(shownSizeFor);
    }
    // The frames of a GIF stream, counted from its records without decoding any (0 when it is not one).
    static int CountFrames(const QByteArray& bytes);
    void Clear();

    bool Empty() const { return m_frames.isEmpty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The largest colour depth of the header's and the frames' colour maps (1..8).
    int BitsPerPixel() const { return m_bitsPerPixel; }
    int FrameCount() const { return int(m_frames.size()); }
    // The whole frames the stream holds, kept or not (SetFrameLimit), counted without decoding.
    int StreamFrames() const { return m_streamFrames; }
    // Frame i composed on the logical screen, Format_ARGB32 (transparent where nothing was drawn);
    // at the screen's size unless SetShownSize made it smaller.
    const QImage& Frame(int index) const { return m_frames.at(index); }
    int FrameDelay(int index) const { return m_delays.at(index); }  // milliseconds
    int LoopCount() const { return m_loopCount; }                    // 0 = for ever
    // The global colour map (empty when the file has none).
    const QList<QRgb>& Palette() const { return m_palette; }
    // The first frame over the background colour, Format_RGB32: what a bitmap of the GIF shows
    // (the first frame's size). The copy is reserved from the decode budget while it is made
    // (with the frame it is drawn from); a null image, with the reason, when it cannot be.
    QImage Bitmap(QString* reason = nullptr) const;

    // The picture becomes this one bitmap (one frame, no delay).
    void Assign(const QImage& picture);
    // Appends a frame of the logical screen's size (the first frame sets the size).
    void AddFrame(const QImage& picture, int delayMs = 0);
    void SetLoopCount(int count) { m_loopCount = count; }

    void SetPixelLimit(qint64 pixels) { m_pixelLimit = pixels; }

    bool SaveToStream(QIODevice& out, QString* error = nullptr) const;
    // Through a temporary file and a rename, so a failed save leaves an existing file intact.
    bool SaveToFile(const QString& path, QString* error = nullptr) const;

private:
    bool load(const QByteArray& bytes, const QString& name, QString* error, std::stop_token stop);
    QByteArray encode(QString* message) const;

    QList<QImage> m_frames;
    QList<int> m_delays;
    QList<QRgb> m_palette;
    QRgb m_background = qRgb(255, 255, 255);
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_loopCount = 0;
    qint64 m_pixelLimit = kDefaultPixelLimit;
    int m_frameLimit = 0;
    int m_streamFrames = 0;
    QSize m_shownSize;
    std::function<QSize(QSize)> m_shownSizeFor;
};

}  // namespace kv
