#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

#include "platform/imaging/imaging_formats.h"

namespace Magick {
class Image;
}

namespace kv {

// What a picture file holds, read from its header without decoding the pixels. Width and
// Height are those of the picture as shown: turned as its EXIF or TIFF orientation says.
struct TImagingFileInfo {
    QString FileName;
    int Format = kFormatUnknown;  // ImagingFormat
    int Width = 0;
    int Height = 0;
    int Orientation = 1;          // the file's orientation tag, 1 to 8 (1: as stored or none)
    int BitsPerPixel = 0;         // 1, 4, 8, 24 or 32
    bool Grayscale = false;
    int TotalPages = 0;
    qint64 SizeDisk = 0;          // bytes of the file
    qint64 SizeMem = 0;           // bytes of the picture once loaded at BitsPerPixel
    // Set when GetFileInfo fails because a decode guard refused the file's stream (a JPEG
    // stream cut off, or with more scans or work than allowed; a GIF stream without a whole
    // frame): no reader may take the file, and it is not to be passed on unread as a file this
    // layer merely cannot read.
    bool Refused = false;
};

// A picture decoded to be painted: no larger than it will be shown, and turned as its file says.
struct TImagingShownPicture {
    QImage Image;                 // Format_RGB32, or Format_ARGB32 with transparency
    int Width = 0;                // the picture's own size as shown
    int Height = 0;
    int BitsPerPixel = 0;         // as the file information reports it
    int Format = kFormatUnknown;  // ImagingFormat
};

// The imaging component: one picture in memory that can be loaded from any format this layer
// reads, resized, rotated, reduced in colour, saved in the format numbers the programs use, and
// copied to a QImage for painting. A picture is loaded as it is to be seen: turned and mirrored
// as its orientation tag says, and saved that way with the tag set to 1. Every decode is bounded: the header is read first and a
// picture over the pixel limit is refused before any pixel is decoded. Untrusted files only
// ever reach the decoders of the formats listed in imaging_formats.h.
//
// Thread-safe as far as one object is used by one thread at a time.
class TImagingImage {
public:
    static constexpr qint64 kDefaultPixelLimit = 100'000'000;
    // What one decoded page may take in memory (ImageMagick keeps 8 bytes a pixel).
    static constexpr qint64 kDefaultMemoryLimit = qint64(1) << 30;
    static constexpr qint64 kBytesPerDecodedPixel = 8;

    // Resize flags.
    static constexpr int kResizeNormal = 0;    // nearest pixel
    static constexpr int kResizeResample = 2;  // a smooth filter
    // Rotation flags.
    static constexpr int kRotateResize = 1;    // the picture area grows to hold the whole picture

    TImagingImage();
    ~TImagingImage();
    TImagingImage(const TImagingImage& other);
    TImagingImage& operator=(const TImagingImage& other);

    // Reads the header of page `page` (0-based). False with an error naming the file for a file
    // that is missing, not a picture, in a format without a reader here, or over the pixel or
    // memory limit. A JPEG stream (by content) passes JpegStreamGuard first, and a GIF stream
    // GifStreamGuard, here and in every other call that reads a file; a refusal sets info->Refused.
    static bool GetFileInfo(const QString& path, TImagingFileInfo* info, int page = 0,
                            QString* error = nullptr, qint64 pixelLimit = kDefaultPixelLimit);

    // Loads page `page` of the file. bitsPerPixel 0 keeps the file's own depth; 1, 4, 8, 24 or 32
    // converts the picture to it. pageCount is accepted for symmetry and only one page is held.
    // Only that page's header is read before decoding; the decode's memory is reserved from the
    // process's decode budget, and a stop request ends it before decoding or wherever the
    // format's decoder reports progress (between rows for most; between passes for PNG).
    bool Load(const QString& path, int bitsPerPixel = 0, int page = 0, int pageCount = -1,
              QString* error = nullptr, std::stop_token stop = {});

    // Decodes page 1 of the file for painting. `shownSize` is asked with the picture's size as
    // shown and answers the device pixels it will be painted with (an empty size, or no function:
    // the full size). PNG and the usual TIFF layouts are decoded row by row and shrunk while they
    // are read, by the largest whole factor that keeps them at least that large, so the full-size
    // picture is never held and the caller's smooth scale has little left to do; other formats
    // are loaded whole (as Load) and handed over at their full size. The same checks as Load: the
    // format from the file's bytes, the pixel limit before any pixel, the decode budget, `stop`.
    static bool LoadShown(const QString& path, const std::function<QSize(QSize)>& shownSize,
                          TImagingShownPicture* picture, QString* error = nullptr, std::stop_token stop = {},
                          qint64 pixelLimit = kDefaultPixelLimit);

    // Saves in the format with that number at bitsPerPixel (0: the picture's own). Quality factor:
    // 2 means JPEG quality 98, higher factors mean lower quality (quality = 100 - factor).
    // Written through a temporary file and a rename.
    bool Save(const QString& path, int format, int bitsPerPixel = 0, int qualityFactor = 2,
              QString* error = nullptr) const;
    // The bytes Save would write; `path` only names the file in error texts.
    bool Encode(int format, int bitsPerPixel, int qualityFactor, QByteArray* bytes, QString* error = nullptr,
                const QString& path = QString()) const;

    bool Size(int width, int height, int flags = kResizeResample, QString* error = nullptr);
    // Turns the picture clockwise (as seen on screen) by hundredths of a degree; the uncovered
    // area gets fillColorRef (0x00BBGGRR).
    bool Rotate(int hundredths, int flags = kRotateResize, std::uint32_t fillColorRef = 0,
                QString* error = nullptr);
    // Reduces the picture to 2^bitsPerPixel colours (or `colors` when above 0), dithered when
    // ditherFlags is not 0. bitsPerPixel 24 or 32 makes it true colour again.
    bool ColorRes(int bitsPerPixel, int paletteFlags = 1, int ditherFlags = 1, int colors = 0,
                  QString* error = nullptr);
    bool Grayscale(int bitsPerPixel = 8, QString* error = nullptr);

    // Comment `type` of a file: 0 artist, 1 copyright, 2 date and time ("YYYY:MM:DD hh:mm:ss"),
    // 3 description, 4 host computer, 5 camera make, 6 camera model, 7 document name,
    // 8 page name, 9 software, 10 the file's own comment text. Answers the comment's length
    // (0 when the file has none of that type), or -1 with an error when the file cannot be read
    // or the type is not one of these.
    static int ReadComment(const QString& path, int type, QString* text, QString* error = nullptr);
    static constexpr int kCommentTypeCount = 11;

    // The picture as Format_RGB32 (Format_ARGB32 when it has transparency) for painting.
    QImage ToImage() const;
    // The picture becomes this bitmap (bitsPerPixel 0: 32 with transparency, else 24). False,
    // with the picture unchanged, when it is over the pixel limit or larger than ImageMagick can
    // hold; `error` then says why ("the picture of 16000 x 9000 pixels is too large: ..."), for
    // the caller to tell after what failed and on which file.
    bool SetImage(const QImage& picture, int bitsPerPixel = 0, QString* error = nullptr);

    bool Empty() const;
    void Free();
    int Width() const;
    int Height() const;
    int BitsPerPixel() const { return m_bitsPerPixel; }
    int Format() const { return m_format; }  // of the file it was loaded from
    // The file the picture is of, named in the error texts of the edits: the one it was loaded
    // from, or the one a caller names for a bitmap it set.
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& path) { m_fileName = path; }

    void SetPixelLimit(qint64 pixels) { m_pixelLimit = pixels; }
    qint64 PixelLimit() const { return m_pixelLimit; }
    void SetMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }
    qint64 MemoryLimit() const { return m_memoryLimit; }

private:
    bool convertDepth(int bitsPerPixel, QString* error);
    QString subject() const;  // "the picture", or the file's name in quotes

    std::unique_ptr<Magick::Image> m_image;
    int m_bitsPerPixel = 0;
    int m_format = kFormatUnknown;
    qint64 m_pixelLimit = kDefaultPixelLimit;
    qint64 m_memoryLimit = kDefaultMemoryLimit;
    QString m_fileName;
};

}  // namespace kv
