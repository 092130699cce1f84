#include "platform/imaging/imaging_formats.h"

#include <QFileInfo>

#include "platform/graphics/jpeg_stream_guard.h"

#include <algorithm>

namespace kv {
namespace {

// BMP3 is the plain Windows bitmap that every reader understands.
constexpr ImagingFormatInfo kFormats[] = {
    {kFormatTif, "TIFF", "tif", true},    {kFormatBmp, "BMP3", "bmp", true},
    {kFormatJpeg, "JPEG", "jpg", true},   {kFormatBmp69, "BMP3", "bmp", true},
    {kFormatJpeg73, "JPEG", "jpg", true}, {kFormatPng, "PNG", "png", true},
    {kFormatGif, "GIF", "gif", true},     {kFormatPcx, "PCX", "pcx", true},
    {kFormatTga, "TGA", "tga", true},     {kFormatPsd, "PSD", "psd", true},
    {kFormatIco, "ICON", "ico", true},    {kFormatWmf, "WMF", "wmf", false},
    {kFormatPict, "PICT", "pct", true},   {kFormatPcd, "PCD", "pcd", false},
};

bool startsWith(const QByteArray& head, const char* signature, int length) {
    return head.size() >= length && std::equal(signature, signature + length, head.constData());
}

unsigned char byteAt(const QByteArray& head, int index) {
    return index < head.size() ? static_cast<unsigned char>(head[index]) : 0;
}

}  // namespace

const ImagingFormatInfo* FindImagingFormat(int number) {
    for (const ImagingFormatInfo& format : kFormats)
        if (format.number == number) return &format;
    return nullptr;
}

int SniffImagingFormat(const QByteArray& head, const QString& fileName, QString* unreadableReason) {
    if (unreadableReason) unreadableReason->clear();
    // As libjpeg takes a stream: whatever follows the start of image up to the next marker.
    if (JpegStreamGuard::IsJpegStream(head)) return kFormatJpeg;
    if (startsWith(head, "\x89PNG\r\n\x1A\n", 8)) return kFormatPng;
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6)) return kFormatGif;
    if (startsWith(head, "BM", 2) && head.size() >= 26) return kFormatBmp;
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4)) return kFormatTif;
    if (startsWith(head, "8BPS", 4)) return kFormatPsd;
    // Icons and cursors: reserved 0, type 1 or 2, at least one image.
    if (byteAt(head, 0) == 0 && byteAt(head, 1) == 0 && (byteAt(head, 2) == 1 || byteAt(head, 2) == 2) &&
        byteAt(head, 3) == 0 && (byteAt(head, 4) | byteAt(head, 5)) != 0 && head.size() >= 22)
        return kFormatIco;
    // PCX: manufacturer 10, a known version, RLE encoding, 1..8 bits per plane.
    if (byteAt(head, 0) == 0x0A && byteAt(head, 1) <= 5 && byteAt(head, 2) == 1 &&
        byteAt(head, 3) >= 1 && byteAt(head, 3) <= 8 && head.size() >= 128)
        return kFormatPcx;
    // Placeable metafile key, or a plain metafile header (type 1 or 2, header size 9 words).
    if (startsWith(head, "\xD7\xCD\xC6\x9A", 4) ||
        ((byteAt(head, 0) == 1 || byteAt(head, 0) == 2) && byteAt(head, 1) == 0 &&
         byteAt(head, 2) == 9 && byteAt(head, 3) == 0))
        return kFormatWmf;
    if (head.size() >= 2048 + 7 && head.mid(2048, 7) == "PCD_IPI") return kFormatPcd;

    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (startsWith(head, "\xC5\xD0\xD3\xC6", 4) || startsWith(head, "%!PS", 4)) {
        if (unreadableReason) *unreadableReason = QStringLiteral("PostScript pictures cannot be read here");
        return kFormatUnknown;
    }
    if (startsWith(head, "\x01\0\0\0", 4) && head.size() >= 44 && head.mid(40, 4) == " EMF") {
        if (unreadableReason) *unreadableReason = QStringLiteral("EMF pictures cannot be read here");
        return kFormatUnknown;
    }
    // No signature to go by: trust the extension, the decoder checks the header.
    if (extension == QLatin1String("TGA") && head.size() >= 18) return kFormatTga;
    if ((extension == QLatin1String("PCT") || extension == QLatin1String("PICT")) && head.size() >= 522)
        return kFormatPict;
    return kFormatUnknown;
}

}  // namespace kv
