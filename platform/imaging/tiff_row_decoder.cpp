/*
 * Decodes a TIFF for showing, row by row, straight into a RowShrinker, for the layouts handled
 * here. These are 8-bit contiguous strips as grey, RGB or RGB with unassociated alpha, and
 * JPEG-compressed strips, each decoded through TJPEGImage at a DCT scale. DecodeTiffShrunk opens
 * the file on a duplicate of the request's descriptor, with libtiff handlers that record errors in
 * a local TiffMessages. It then picks the JPEG path, the plain path, or returns NotHandled so the
 * caller can use the general decoder. Both paths read size and orientation, stop there on a
 * header-only request, reserve decode memory through ReserveShrunkDecode before reading rows, and
 * end in FinishShrunkDecode.
 */
#include "platform/imaging/tiff_row_decoder.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/picture_file.h"
#include "platform/imaging/row_shrinker.h"

namespace kv {
namespace {

// Holds libtiff's first error, reached through the handlers' data pointer. Later errors are
// dropped, so the message gives the first cause.
struct TiffMessages {
    QString error;
};

// Errors are kept for the message and never reach the process-wide handlers (ImageMagick
// installs its own there); warnings are dropped.
int onError(TIFF*, void* data, const char*, const char* format, va_list args) {
    // A message longer than 255 bytes is cut off by vsnprintf rather than overrunning the buffer.
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    auto* messages = static_cast<TiffMessages*>(data);
    if (messages->error.isEmpty()) messages->error = QString::fromUtf8(text);
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Deleters that let unique_ptr close the TIFF handle and free the open options on every return
// path of DecodeTiffShrunk.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The general decoder reads these the same way; they are the ones decoded here.
enum class Layout { Unsupported, Grey, Rgb, RgbAlpha };

// Anything tiled, not 8 bits, not unsigned integer, planar, or lacking a photometric tag is
// Unsupported. PHOTOMETRIC uses TIFFGetField, not the defaulted form, so a missing tag fails here.
// Of the rest, only three sample arrangements qualify. For example, RGB with an associated
// (premultiplied) alpha is Unsupported and left to the general decoder.
Layout layoutOf(TIFF* tiff) {
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, sampleFormat = SAMPLEFORMAT_UINT;
    if (TIFFIsTiled(tiff) || !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 8 ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat) || sampleFormat != SAMPLEFORMAT_UINT ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) || planar != PLANARCONFIG_CONTIG)
        return Layout::Unsupported;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (photometric == PHOTOMETRIC_MINISBLACK && samples == 1 && extraCount == 0) return Layout::Grey;
    if (photometric == PHOTOMETRIC_RGB && samples == 3 && extraCount == 0) return Layout::Rgb;
    if (photometric == PHOTOMETRIC_RGB && samples == 4 && extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA)
        return Layout::RgbAlpha;
    return Layout::Unsupported;
}

// Expands one row into the 4-byte B, G, R, A order RowShrinker takes. out must hold 4 * width
// bytes. Grey and RGB rows become opaque, and Unsupported writes nothing.
void toBgra(Layout layout, const uchar* in, uchar* out, int width) {
    switch (layout) {
    case Layout::Grey:
        for (int x = 0; x < width; ++x, out += 4) out[0] = out[1] = out[2] = in[x], out[3] = 0xFF;
        break;
    case Layout::Rgb:
        for (int x = 0; x < width; ++x, in += 3, out += 4) out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 0xFF;
        break;
    case Layout::RgbAlpha:
        for (int x = 0; x < width; ++x, in += 4, out += 4) out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
        break;
    case Layout::Unsupported:
        break;
    }
}

// Strips compressed as JPEG, in the layouts whose streams libjpeg turns into RGB by itself.
bool hasJpegStrips(TIFF* tiff, bool* grey) {
    uint16_t compression = 0, bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFIsTiled(tiff) || !TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression) ||
        compression != COMPRESSION_JPEG || !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 8 ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) || planar != PLANARCONFIG_CONTIG)
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    *grey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1;
    // libjpeg outputs RGB from both YCbCr and RGB streams, so either passes with three samples.
    // Grey needs exactly one sample, and any extra sample, such as alpha, leaves the file to
    // layoutOf.
    return extraCount == 0 && (*grey || ((photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_RGB) && samples == 3));
}

QString notValid(const QString& reason) { return QStringLiteral("it is not a valid TIF picture (%1)").arg(reason); }

// Each strip is a JPEG stream of its own (abbreviated: the tables, when the file has them, are in
// the JPEGTables tag). Each goes, with the tables, through the JPEG class: the decode guard walks
// it as it walks a JPEG file, so its work is bounded by its bytes, and libjpeg decodes it scaled
// in the DCT to a half, quarter or eighth where the picture is shown that much smaller. The rows
// then go on to the shrinker.
ShrunkDecodeOutcome decodeJpegStrips(TIFF* tiff, bool grey, const ShrunkDecodeRequest& request,
                                     ShrunkDecodeResult* result, TiffMessages& messages) {
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // An orientation outside 1 to 8 is treated as the plain top-left one rather than refused.
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) orientation = ORIENTATION_TOPLEFT;
    // A zero in either dimension is reported as no pixels; only sizes past 65,500 get the
    // strip-size reason.
    if (width == 0 || height == 0 || width > 65500 || height > 65500) {
        result->error = ShrunkDecodeError(request.path, width && height ? notValid(QStringLiteral("JPEG strips wider or longer than 65,500 pixels"))
                                                                        : QStringLiteral("the picture has no pixels"));
        return ShrunkDecodeOutcome::Failed;
    }
    const int w = int(width), h = int(height);
    // A RowsPerStrip beyond the height, as with the tag's default, means a single strip of h rows.
    const int stripRows = int(std::min(rowsPerStrip, height));
    result->bitsPerPixel = grey ? 8 : 24;
    result->grayscale = grey;
    // A header-only request ends here, before the pixel limit, the tables or any reservation.
    if (request.headerOnly) {
        SetShrunkDecodeHeader(w, h, orientation, result);
        result->pages = int(TIFFNumberOfDirectories(tiff));
        return ShrunkDecodeOutcome::Decoded;
    }
    if (qint64(w) * h > request.pixelLimit) {
        result->error = ShrunkDecodeError(request.path, TooManyPixelsReason(w, h, request.pixelLimit));
        return ShrunkDecodeOutcome::Failed;
    }
    // The DCT takes what it can of the factor, as long as every strip but the last shrinks to
    // whole rows; the shrinker takes the rest.
    const int factor = ShrinkFactorFor(w, h, orientation, request.shownSize);
    // For example, factor 8 with 48-row strips takes dct 8 and leaves rest 1. Factor 6 with 48-row
    // strips takes dct 4 and leaves rest 1, since 6 / 4 rounds down. Factor 8 with 20-row strips
    // takes dct 4 and leaves rest 2.
    int dct = 1;
    for (const int d : {8, 4, 2})
        if (factor >= d && stripRows % d == 0) {
            dct = d;
            break;
        }
    // The scaled size rounds up: a 641-pixel width at dct 8 gives 81.
    const int scaledWidth = (w + dct - 1) / dct, scaledHeight = (h + dct - 1) / dct;
    const int rest = std::max(1, factor / dct);
    uint32_t tablesLength = 0;
    const uchar* tablesData = nullptr;
    QByteArray tables;
    // Tables shorter than 4 bytes are ignored, and each strip is then decoded on its own.
    if (TIFFGetField(tiff, TIFFTAG_JPEGTABLES, &tablesLength, &tablesData) && tablesData && tablesLength >= 4) {
        tables = QByteArray(reinterpret_cast<const char*>(tablesData), int(tablesLength));
        if (tables.endsWith(QByteArrayView("\xFF\xD9", 2))) tables.chop(2);  // the strip's own end follows
    }
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    uint64_t* byteCounts = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &byteCounts) || !byteCounts) {
        result->error = ShrunkDecodeError(request.path, notValid(QStringLiteral("the strips' sizes are missing")));
        return ShrunkDecodeOutcome::Failed;
    }
    qint64 largestStrip = 0;
    // Every strip's declared size must fit inside the file before any buffer is sized from it, so
    // raw is never resized past the file's length.
    for (uint32_t i = 0; i < strips; ++i) largestStrip = std::max<qint64>(largestStrip, qint64(byteCounts[i]));
    if (largestStrip > request.fileSize) {
        result->error = ShrunkDecodeError(request.path, notValid(QStringLiteral("a strip is larger than the file")));
        return ShrunkDecodeOutcome::Failed;
    }
    // A strip's bytes, its stream with the tables, and its decode (which reserves its own).
    DecodeBudget::Reservation memory;
    if (!ReserveShrunkDecode(request, scaledWidth, scaledHeight, rest, orientation != ORIENTATION_TOPLEFT,
                             2 * largestStrip + tables.size(), &memory, result))
        return ShrunkDecodeOutcome::Failed;
    RowShrinker shrinker(scaledWidth, scaledHeight, rest, false);
    if (!shrinker.IsValid()) {
        result->error = ShrunkDecodeError(request.path, QStringLiteral("not enough memory to decode it"));
        return ShrunkDecodeOutcome::Failed;
    }
    QByteArray raw;
    // Strips are counted by the rows they must cover, so a file with fewer strips than its height
    // needs fails as "missing". Multiplying by qint64 keeps strip * stripRows from overflowing.
    for (uint32_t strip = 0; strip * qint64(stripRows) < h; ++strip) {
        auto failed = [&](const QString& reason) {
            result->error = ShrunkDecodeError(request.path, notValid(QStringLiteral("strip %1: %2").arg(strip + 1).arg(reason)));
            return ShrunkDecodeOutcome::Failed;
        };
        // The stop token is checked once per strip, and again inside the JPEG decode.
        if (request.stop.stop_requested()) {
            result->error = ShrunkDecodeError(request.path, DecodeBudget::StoppedReason());
            return ShrunkDecodeOutcome::Failed;
        }
        if (strip >= strips) return failed(QStringLiteral("it is missing"));
        raw.resize(qsizetype(byteCounts[strip]));
        const tmsize_t got = TIFFReadRawStrip(tiff, strip, raw.data(), tmsize_t(raw.size()));
        // Fewer than 4 bytes cannot hold both a start and an end marker. libtiff's first error, if
        // it gave one, is used as the reason.
        if (got < 4) return failed(messages.error.isEmpty() ? QStringLiteral("it cannot be read") : messages.error);
        raw.truncate(qsizetype(got));
        // A strip that begins with its own SOI has it dropped and the tables put in front. The
        // tables keep their SOI and lost their EOI above, making one stream: SOI, tables, the
        // strip's frame, then its EOI.
        const QByteArray stream = tables.isEmpty() || !raw.startsWith(QByteArrayView("\xFF\xD8", 2)) ? raw : tables + raw.mid(2);
        TJPEGImage jpeg;
        QString reason;
        if (!jpeg.LoadFromBytes(stream, &reason)) return failed(reason);
        const int rows = std::min(stripRows, h - int(strip) * stripRows);
        // Each strip's frame must be the full width and exactly the rows it covers. With 500 rows
        // in 48-row strips, the eleventh strip must hold 500 - 480 = 20 rows.
        if (jpeg.Width() != w || jpeg.Height() != rows)
            return failed(QStringLiteral("it holds %1 x %2 pixels, not %3 x %4").arg(jpeg.Width()).arg(jpeg.Height()).arg(w).arg(rows));
        // SetScale takes eighths: dct 8 passes 1 for an eighth of the size, dct 1 passes 8 for
        // full size.
        jpeg.SetScale(8 / dct);
        const QImage decoded = jpeg.ToImage(&reason, request.stop);
        if (decoded.isNull()) return failed(reason);
        // The shrinker was built for scaledWidth and reads 4-byte rows, so any other width or
        // format is refused rather than fed in.
        if (decoded.width() != scaledWidth || decoded.format() != QImage::Format_RGB32)
            return failed(QStringLiteral("it decodes to an unexpected size"));
        for (int y = 0; y < decoded.height(); ++y) shrinker.AddRow(decoded.constScanLine(y));
    }
    FinishShrunkDecode(shrinker.Take(), w, h, orientation, result);
    return ShrunkDecodeOutcome::Decoded;
}

}  // namespace

// NotHandled means the file was not judged here: no options, no descriptor, or a layout left to
// the general decoder. Failed carries a message naming the path. Decoded fills the result, or only
// its header on a header-only request.
ShrunkDecodeOutcome DecodeTiffShrunk(const ShrunkDecodeRequest& request, ShrunkDecodeResult* result) {
    TiffMessages messages;
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return ShrunkDecodeOutcome::NotHandled;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, nullptr);
    // Caps any single libtiff allocation at 256 MiB, so a header asking for more fails inside
    // libtiff with an error.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(256) << 20);
    // libtiff closes the descriptor it is given: it gets a copy. "m": read, never map the file.
    const int fd = ::dup(request.fd);
    if (fd < 0) return ShrunkDecodeOutcome::NotHandled;
    const QByteArray name = request.path.toUtf8();
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFFdOpenExt(fd, name.constData(), "rm", options.get()));
    if (!tiff) {
        ::close(fd);
        result->error = ShrunkDecodeError(
            request.path, QStringLiteral("it is not a valid TIF picture (%1)")
                              .arg(messages.error.isEmpty() ? QStringLiteral("the header cannot be read") : messages.error));
        return ShrunkDecodeOutcome::Failed;
    }
    bool grey = false;
    // JPEG strips are tested first, because layoutOf does not look at compression. Past this
    // point, rows of any compression that libtiff reads go through TIFFReadScanline.
    if (hasJpegStrips(tiff.get(), &grey)) return decodeJpegStrips(tiff.get(), grey, request, result, messages);
    const Layout layout = layoutOf(tiff.get());
    if (layout == Layout::Unsupported) return ShrunkDecodeOutcome::NotHandled;
    uint32_t width = 0, height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) orientation = ORIENTATION_TOPLEFT;
    // Width is bounded by INT_MAX / 4, so the 4-byte BGRA row length fits in an int, and both
    // sizes fit the int casts below.
    if (width == 0 || height == 0 || width > uint32_t(INT_MAX / 4) || height > uint32_t(INT_MAX)) {
        result->error = ShrunkDecodeError(request.path, QStringLiteral("the picture has no pixels"));
        return ShrunkDecodeOutcome::Failed;
    }
    result->bitsPerPixel = layout == Layout::Grey ? 8 : layout == Layout::Rgb ? 24 : 32;
    result->grayscale = layout == Layout::Grey;
    const int w = int(width), h = int(height);
    if (request.headerOnly) {
        SetShrunkDecodeHeader(w, h, orientation, result);
        result->pages = int(TIFFNumberOfDirectories(tiff.get()));
        return ShrunkDecodeOutcome::Decoded;
    }
    // On this path there is no DCT step, so the shrinker takes the whole factor.
    const int factor = ShrinkFactorFor(w, h, orientation, request.shownSize);
    const qint64 scanline = TIFFScanlineSize64(tiff.get());
    DecodeBudget::Reservation memory;
    // The extra bytes reserved are the two row buffers below: one libtiff scanline and one BGRA
    // row of 4 * w.
    if (!ReserveShrunkDecode(request, w, h, factor, orientation != ORIENTATION_TOPLEFT, scanline + qint64(w) * 4,
                             &memory, result))
        return ShrunkDecodeOutcome::Failed;
    RowShrinker shrinker(w, h, factor, layout == Layout::RgbAlpha);
    // in is at least one byte per channel per pixel for grey or RGB, even when libtiff reports a
    // shorter scanline. The check below refuses an RgbAlpha scanline shorter than 4 * w.
    std::vector<uchar> in(size_t(std::max<qint64>(scanline, qint64(w) * (layout == Layout::Grey ? 1 : 3)))),
        out(size_t(w) * 4);
    if (!shrinker.IsValid() || in.size() < size_t(w) * (layout == Layout::RgbAlpha ? 4 : layout == Layout::Rgb ? 3 : 1)) {
        result->error = ShrunkDecodeError(request.path, QStringLiteral("not enough memory to decode it"));
        return ShrunkDecodeOutcome::Failed;
    }
    for (int y = 0; y < h; ++y) {
        // The stop token is checked every 64 rows, so a stopped decode ends within 64 rows without
        // a check on each row.
        if (y % 64 == 0 && request.stop.stop_requested()) {
            result->error = ShrunkDecodeError(request.path, DecodeBudget::StoppedReason());
            return ShrunkDecodeOutcome::Failed;
        }
        // Rows are read strictly in order, which libtiff's scanline reading of compressed strips
        // requires.
        if (TIFFReadScanline(tiff.get(), in.data(), uint32_t(y), 0) < 0) {
            result->error = ShrunkDecodeError(
                request.path, QStringLiteral("it is not a valid TIF picture (%1)")
                                  .arg(messages.error.isEmpty() ? QStringLiteral("row %1 cannot be read").arg(y)
                                                                : messages.error));
            return ShrunkDecodeOutcome::Failed;
        }
        toBgra(layout, in.data(), out.data(), w);
        shrinker.AddRow(out.data());
    }
    FinishShrunkDecode(shrinker.Take(), w, h, orientation, result);
    return ShrunkDecodeOutcome::Decoded;
}

}  // namespace kv
