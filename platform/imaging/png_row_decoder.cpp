#include "platform/imaging/png_row_decoder.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/imaging/row_shrinker.h"

namespace kv {
namespace {

// Everything that outlives a libpng error: libpng reports errors by longjmp back into
// decodeRows, so no object with a destructor may live in the frames it jumps over.
struct PngDecode {
    const ShrunkDecodeRequest* request = nullptr;
    // The file read in large blocks: libpng asks for a few bytes at a time.
    std::vector<uchar> buffer = std::vector<uchar>(256 * 1024);
    size_t bufferStart = 0;
    size_t bufferEnd = 0;
    qint64 fileOffset = 0;
    char message[256] = {};
    // What the decode makes, set up between the header and the rows.
    std::vector<uchar> row;
    QImage whole;  // interlaced files only
    std::unique_ptr<RowShrinker> shrinker;
    DecodeBudget::Reservation memory;
    int width = 0;
    int height = 0;
    // Shown as stored: an eXIf chunk's orientation is not applied, by the general decoder either.
    int orientation = 1;
    bool handled = true;
    bool stopped = false;
    bool refused = false;  // result->error is already set
};

void onError(png_structp png, png_const_charp text) {
    auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(decode->message, sizeof decode->message, "%s", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, size_t length) {
    auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    while (length > 0) {
        if (decode->bufferStart == decode->bufferEnd) {
            const qint64 left = decode->request->fileSize - decode->fileOffset;
            const size_t want = size_t(std::min<qint64>(left, qint64(decode->buffer.size())));
            ssize_t got = 0;
            if (want > 0) {
                do got = ::pread(decode->request->fd, decode->buffer.data(), want, decode->fileOffset);
                while (got < 0 && errno == EINTR);
            }
            if (got <= 0) png_error(png, got < 0 ? "the file cannot be read" : "the file ends too early");
            decode->fileOffset += got;
            decode->bufferStart = 0;
            decode->bufferEnd = size_t(got);
        }
        const size_t take = std::min(length, decode->bufferEnd - decode->bufferStart);
        std::memcpy(out, decode->buffer.data() + decode->bufferStart, take);
        decode->bufferStart += take;
        out += take;
        length -= take;
    }
}

// The depth the file information reports for this header, as the general decoder does: the
// palette's size for opaque palette pictures, 8 for grey, 32 with transparency, 24 otherwise.
int bitsPerPixelOf(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &palette, &entries);
        return entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
    }
    if (!(colorType & PNG_COLOR_MASK_COLOR)) {
        if (colorType & PNG_COLOR_MASK_ALPHA || depth > 8) return 8;
        return depth == 1 ? 1 : depth <= 4 ? 4 : 8;
    }
    return (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS) ? 32 : 24;  // palette too
}

// Reads the header, sets up the transforms to 8-bit B, G, R, A rows, and feeds every row to the
// shrinker. Only plain locals here: a libpng error lands back at the setjmp.
bool decodeRows(png_structp png, png_infop info, PngDecode* decode, ShrunkDecodeResult* result) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, decode, readBytes);
    png_read_info(png, info);
    decode->width = int(png_get_image_width(png, info));
    decode->height = int(png_get_image_height(png, info));
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    result->bitsPerPixel = bitsPerPixelOf(png, info);
    result->grayscale = !(colorType & PNG_COLOR_MASK_COLOR);
    if (decode->request->headerOnly) return true;

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(decode->width) * 4) {
        decode->handled = false;  // a layout the transforms above do not bring to 4 bytes a pixel
        return false;
    }

    const int factor = ShrinkFactorFor(decode->width, decode->height, decode->orientation, decode->request->shownSize);
    const qint64 rowBytes = qint64(decode->width) * 4;
    if (!ReserveShrunkDecode(*decode->request, decode->width, decode->height, factor, false,
                             interlaced ? rowBytes * decode->height : rowBytes, &decode->memory, result)) {
        decode->refused = true;
        return false;
    }
    decode->shrinker = std::make_unique<RowShrinker>(decode->width, decode->height, factor, alpha);
    if (!decode->shrinker->IsValid()) png_error(png, "not enough memory for the picture");
    const std::stop_token& stop = decode->request->stop;
    if (!interlaced) {
        decode->row.resize(size_t(rowBytes));
        for (int y = 0; y < decode->height; ++y) {
            if (y % 64 == 0 && stop.stop_requested()) {
                decode->stopped = true;
                return false;
            }
            png_read_row(png, decode->row.data(), nullptr);
            decode->shrinker->AddRow(decode->row.data());
        }
    } else {
        // Each pass fills in pixels all over the picture: it is assembled whole, then shrunk.
        decode->whole = QImage(decode->width, decode->height, QImage::Format_ARGB32);
        if (decode->whole.isNull()) png_error(png, "not enough memory for the picture");
        for (int pass = 0; pass < passes; ++pass) {
            if (stop.stop_requested()) {
                decode->stopped = true;
                return false;
            }
            for (int y = 0; y < decode->height; ++y) png_read_row(png, decode->whole.scanLine(y), nullptr);
        }
        for (int y = 0; y < decode->height; ++y) decode->shrinker->AddRow(decode->whole.constScanLine(y));
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

ShrunkDecodeOutcome DecodePngShrunk(const ShrunkDecodeRequest& request, ShrunkDecodeResult* result) {
    PngDecode decode;
    decode.request = &request;
    decode.fileOffset = request.offset;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result->error = ShrunkDecodeError(request.path, QStringLiteral("not enough memory to decode it"));
        return ShrunkDecodeOutcome::Failed;
    }
    const bool decoded = decodeRows(png, info, &decode, result);
    png_destroy_read_struct(&png, &info, nullptr);
    if (decoded && request.headerOnly) {
        SetShrunkDecodeHeader(decode.width, decode.height, decode.orientation, result);
        return ShrunkDecodeOutcome::Decoded;
    }
    if (decoded) {
        FinishShrunkDecode(decode.shrinker->Take(), decode.width, decode.height, decode.orientation, result);
        return ShrunkDecodeOutcome::Decoded;
    }
    if (!decode.handled) return ShrunkDecodeOutcome::NotHandled;
    if (decode.stopped) result->error = ShrunkDecodeError(request.path, DecodeBudget::StoppedReason());
    else if (!decode.refused)
        result->error = ShrunkDecodeError(
            request.path, QStringLiteral("it is not a valid PNG picture (%1)").arg(QString::fromUtf8(decode.message)));
    return ShrunkDecodeOutcome::Failed;
}

}  // namespace kv
