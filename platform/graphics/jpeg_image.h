#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stop_token>

class QIODevice;

namespace kv {

// How a bitmap is encoded beyond its quality.
struct JpegEncodeOptions {
    bool fullChroma = false;      // colour kept at full resolution (4:4:4) rather than halved both ways
    bool optimizeCoding = false;  // Huffman tables made for this picture: a smaller file for one more pass
};

// A JPEG picture over libjpeg-turbo. A loaded picture keeps its original bytes, so an untouched
// picture is written back byte for byte; decoding can be scaled by M/8 in the DCT, which is far
// cheaper than decoding at full size and shrinking afterwards. A picture assigned from a bitmap
// is encoded at CompressionQuality when saved.
//
// A stream whose EXIF Orientation tag says the pixels are to be turned is seen turned: Width,
// Height and every decode are as the tag says it is shown, and a re-encoded picture holds the
// turned pixels (with no tag), so it looks the same everywhere.
class TJPEGImage {
public:
    // Pictures with more pixels than this (taken from the header) are refused before decoding.
    static constexpr qint64 kDefaultPixelLimit = 250'000'000;
    static constexpr int kDefaultQuality = 90;

    bool LoadFromFile(const QString& path, QString* error = nullptr);
    bool LoadFromBytes(const QByteArray& bytes, QString* error = nullptr);

    // Whether the decode guard (JpegStreamGuard) refuses the loaded stream: cut off, more scans
    // than allowed or more work than its size pays for. The load succeeds (the header is a JPEG
    // picture's), every decode fails with the guard's reason, and no other reader may take the
    // stream instead. A decode whose own count of the scans refuses the stream makes it refused
    // from then on, just the same.
    bool Refused() const { return !m_refusal.isEmpty(); }

    bool Empty() const;
    int Width() const { return m_width; }    // of the full picture as shown
    int Height() const { return m_height; }  // of the full picture as shown
    // The stream's EXIF Orientation tag (1 to 8; 1 when it has none); 1 after Assign.
    int Orientation() const { return m_orientation; }

    // Decode scaled by eighths/8 (1..8; 8 = full size). Values outside are clamped.
    void SetScale(int eighths);
    int Scale() const { return m_scale; }
    // The smallest M (1..8) for which an M/8 decode of width x height is still at least
    // minWidth x minHeight; 8 when even the full size is smaller.
    static int ScaleToCover(int width, int height, int minWidth, int minHeight);
    // The size the caller shrinks the decoded picture to, when it knows it: a decode may leave
    // out detail finer than that (an eighth-size decode of a progressive picture then reads its
    // DC scans alone). Empty (the default): the scaled decode has all the detail libjpeg gives it.
    void SetShownSize(QSize size) { m_shownSize = size; }
    // The size of an M/8 decode of width x height (rounded up, as the decoder does).
    static QSize ScaledSize(int width, int height, int eighths);

    // The scans and blocks a decode that gave a picture counted against the stream's size
    // (DecodeWork); zero for one that failed.
    struct CountedWork {
        int scans = 0;
        qint64 blocks = 0;
    };

    // Decodes at the current scale into a QImage::Format_RGB32 picture turned as shown; a null
    // image on failure.
    // The memory the decode needs is reserved from the process's decode budget first; a stop
    // request ends the decode between rows. `counted`, when given, receives the decode's count.
    QImage ToImage(QString* error = nullptr, std::stop_token stop = {}, CountedWork* counted = nullptr) const;

    // The picture becomes this bitmap; the original bytes are dropped.
    void Assign(const QImage& picture);

    int CompressionQuality() const { return m_quality; }
    // 1..100; a change on a loaded picture means it is re-encoded when saved.
    void SetCompressionQuality(int quality);
    bool Modified() const { return m_modified; }

    const QByteArray& OriginalBytes() const { return m_bytes; }
    // The file the picture was loaded from (used in error messages); empty otherwise.
    const QString& SourceName() const { return m_sourceName; }

    void SetPixelLimit(qint64 pixels) { m_pixelLimit = pixels; }
    qint64 PixelLimit() const { return m_pixelLimit; }

    // Untouched: the original bytes byte for byte; else the picture encoded at the quality.
    bool SaveToStream(QIODevice& out, QString* error = nullptr) const;
    // Through a temporary file and a rename, so a failed save leaves an existing file intact.
    bool SaveToFile(const QString& path, QString* error = nullptr) const;

    // Encodes a bitmap as a baseline colour JPEG stream; an empty array on failure.
    static QByteArray Encode(const QImage& picture, int quality, QString* error = nullptr,
                             JpegEncodeOptions options = {});

private:
    bool load(const QByteArray& bytes, const QString& name, QString* error);
    QString describe() const;
    bool encodedBytes(QByteArray* bytes, QString* error) const;

    QByteArray m_bytes;   // the original JPEG stream (empty after Assign)
    QImage m_bitmap;      // the assigned bitmap (null while the picture is the original stream)
    QString m_sourceName;
    mutable QString m_refusal;  // the guard's reason, or a decode's, when either refuses m_bytes
    int m_width = 0;
    int m_height = 0;
    int m_orientation = 1;
    int m_scale = 8;
    QSize m_shownSize;
    int m_quality = kDefaultQuality;
    bool m_modified = false;
    qint64 m_pixelLimit = kDefaultPixelLimit;
};

}  // namespace kv
