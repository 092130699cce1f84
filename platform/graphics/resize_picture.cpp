/*
 * Resizes a picture with three-lobed Lanczos through zimg. The picture is made Format_RGB32 and
 * split into three aligned 8-bit planes, then run through a filter graph built for the two sizes
 * and packed into a new Format_RGB32 image. Planes, scratch memory and graph are held by
 * unique_ptrs with deleters, so every early return frees them. Any failure gives a null image and,
 * if asked, the reason.
 */
#include "platform/graphics/resize_picture.h"

#include <zimg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace kv {
namespace {

// zimg reads and writes planes whose rows start on this boundary.
constexpr size_t kAlignment = 64;

// Rounds up to a multiple: RoundUp(100, 64) is (163 / 64) * 64 = 128.
size_t RoundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

struct FreeAligned {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using AlignedBytes = std::unique_ptr<uint8_t, FreeAligned>;

AlignedBytes AllocateAligned(size_t bytes) {
    // std::aligned_alloc wants a size that is a multiple of the alignment, hence the rounding. A
    // request of zero bytes still asks for 64, so a graph that needs no scratch memory gets a
    // non-null buffer that the out-of-memory check won't mistake for a failure.
    return AlignedBytes(static_cast<uint8_t*>(std::aligned_alloc(kAlignment, RoundUp(std::max<size_t>(bytes, 1), kAlignment))));
}

struct FreeGraph {
    void operator()(zimg_filter_graph* graph) const { zimg_filter_graph_free(graph); }
};

QString LastZimgError() {
    char message[256] = {};
    zimg_get_last_error(message, sizeof message);
    return QString::fromLocal8Bit(message);
}

void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

// Both ends use the same full-range 8-bit RGB format, so the graph only resamples and converts no
// colours.
zimg_image_format PlanarRgb(QSize size) {
    zimg_image_format format;
    zimg_image_format_default(&format, ZIMG_API_VERSION);
    format.width = unsigned(size.width());
    format.height = unsigned(size.height());
    format.pixel_type = ZIMG_PIXEL_BYTE;
    format.color_family = ZIMG_COLOR_RGB;
    format.pixel_range = ZIMG_RANGE_FULL;
    format.depth = 8;
    return format;
}

// Three planes (red, green, blue) of `size`, each row `stride` bytes.
struct Planes {
    // Each row is padded to 64 bytes so every row starts on the boundary: width 100 gives stride
    // 128. The three planes share one block, and plane p begins p * stride * height bytes in.
    explicit Planes(QSize size) : size(size), stride(RoundUp(size_t(size.width()), kAlignment)),
                         bytes(AllocateAligned(stride * size_t(size.height()) * 3)) {}
    uint8_t* plane(int p) const { return bytes.get() + stride * size_t(size.height()) * size_t(p); }
    uint8_t* row(int p, int y) const { return plane(p) + stride * size_t(y); }

    QSize size;
    size_t stride;
    AlignedBytes bytes;
};

}  // namespace

QImage ResizePicture(const QImage& source, QSize size, QString* error) {
    if (source.isNull() || size.isEmpty()) {
        SetError(error, QStringLiteral("Cannot resize a picture of %1 x %2 pixels to %3 x %4 pixels.")
                            .arg(source.width()).arg(source.height()).arg(size.width()).arg(size.height()));
        return {};
    }
    const QImage picture = source.format() == QImage::Format_RGB32 ? source
                                                                    : source.convertToFormat(QImage::Format_RGB32);
    // At the same size the converted picture is returned without resampling.
    if (picture.size() == size) return picture;

    const zimg_image_format from = PlanarRgb(picture.size()), to = PlanarRgb(size);
    zimg_graph_builder_params params;
    zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
    params.resample_filter = ZIMG_RESIZE_LANCZOS;
    // With Lanczos, parameter a is the number of lobes.
    params.filter_param_a = 3;
    const std::unique_ptr<zimg_filter_graph, FreeGraph> graph(zimg_filter_graph_build(&from, &to, &params));
    if (!graph) {
        SetError(error, QStringLiteral("Cannot resize the picture: %1").arg(LastZimgError()));
        return {};
    }
    size_t workBytes = 0;
    if (zimg_filter_graph_get_tmp_size(graph.get(), &workBytes) != ZIMG_ERROR_SUCCESS) {
        SetError(error, QStringLiteral("Cannot resize the picture: %1").arg(LastZimgError()));
        return {};
    }
    const Planes in(picture.size()), out(size);
    const AlignedBytes work = AllocateAligned(workBytes);
    QImage result(size, QImage::Format_RGB32);
    // One check after all four allocations reports running out of memory, whichever one failed.
    if (!in.bytes || !out.bytes || !work || result.isNull()) {
        SetError(error, QStringLiteral("Cannot resize a picture of %1 x %2 pixels to %3 x %4 pixels: not enough memory.")
                            .arg(picture.width()).arg(picture.height()).arg(size.width()).arg(size.height()));
        return {};
    }

    for (int y = 0; y < picture.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uint8_t *red = in.row(0, y), *green = in.row(1, y), *blue = in.row(2, y);
        for (int x = 0; x < picture.width(); ++x) {
            red[x] = uint8_t(qRed(pixels[x]));
            green[x] = uint8_t(qGreen(pixels[x]));
            blue[x] = uint8_t(qBlue(pixels[x]));
        }
    }
    zimg_image_buffer_const input{};
    input.version = ZIMG_API_VERSION;
    zimg_image_buffer output{};
    output.version = ZIMG_API_VERSION;
    for (int p = 0; p < 3; ++p) {
        // ZIMG_BUFFER_MAX says each buffer holds every row of its plane, not a few rows reused in
        // turn.
        input.plane[p] = {in.plane(p), ptrdiff_t(in.stride), ZIMG_BUFFER_MAX};
        output.plane[p] = {out.plane(p), ptrdiff_t(out.stride), ZIMG_BUFFER_MAX};
    }
    // No callbacks: whole planes are handed over at once, so no rows are unpacked or packed during
    // processing.
    if (zimg_filter_graph_process(graph.get(), &input, &output, work.get(), nullptr, nullptr, nullptr, nullptr) !=
        ZIMG_ERROR_SUCCESS) {
        SetError(error, QStringLiteral("Cannot resize the picture: %1").arg(LastZimgError()));
        return {};
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(result.scanLine(y));
        const uint8_t *red = out.row(0, y), *green = out.row(1, y), *blue = out.row(2, y);
        // qRgb sets alpha to 255, so the result is opaque whatever the source's transparency was.
        for (int x = 0; x < size.width(); ++x) pixels[x] = qRgb(red[x], green[x], blue[x]);
    }
    return result;
}

}  // namespace kv
