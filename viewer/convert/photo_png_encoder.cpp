/*
 * Turns a decoded Format_RGB32 photo into PNG bytes in memory. EncodePhotoPng checks the input and
 * sizes a row buffer, then PngWrite creates libpng's structures with one Sink as both error and
 * output target. WriteRows sets the header and writes each packed row; WriteBytes appends libpng's
 * output to the sink's array. A libpng error goes through OnError, which keeps its text and jumps
 * back to WriteRows' setjmp, so any failure ends as an empty array with a message.
 */
#include "viewer/convert/photo_png_encoder.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

namespace kv::viewer {
namespace {

constexpr int kZlibLevel = 6;

struct Sink {
    QByteArray* bytes;
    QString message;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    // png_set_write_fn made the Sink the I/O pointer, the same object libpng holds as its error
    // pointer.
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    bool full = false;
    try {
        sink->bytes->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (const std::bad_alloc&) {
        full = true;
    }
    // Outside the handler: libpng leaves by longjmp.
    if (full) png_error(png, "not enough memory for the file");
}

void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
    // Never returns: the text is kept for EncodePhotoPng's message, then control jumps to the
    // setjmp in WriteRows.
    static_cast<Sink*>(png_get_error_ptr(png))->message = QString::fromUtf8(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Owns libpng's write structures; no C++ object with a destructor lives between setjmp and a
// longjmp from libpng except the ones made before it.
class PngWrite {
public:
    explicit PngWrite(Sink* sink) {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
    }
    // Either pointer may be null when creation failed; libpng is then given null in its place.
    ~PngWrite() { png_destroy_write_struct(m_png ? &m_png : nullptr, m_info ? &m_info : nullptr); }
    PngWrite(const PngWrite&) = delete;
    PngWrite& operator=(const PngWrite&) = delete;
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Packs one RGB32 row into the PNG's row: R, G, B bytes, or the grey value alone.
void PackRow(const QRgb* source, int width, bool grey, png_byte* row) {
    if (grey) {
        for (int x = 0; x < width; ++x) row[x] = png_byte(qRed(source[x]));
        return;
    }
    for (int x = 0; x < width; ++x, row += 3) {
        const QRgb pixel = source[x];
        row[0] = png_byte(qRed(pixel));
        row[1] = png_byte(qGreen(pixel));
        row[2] = png_byte(qBlue(pixel));
    }
}

// libpng's part; false with the sink's message set when it fails.
bool WriteRows(PngWrite& write, const QImage& picture, bool grey, std::vector<png_byte>& row, bool* stopped,
               std::stop_token stop) {
    png_structp png = write.png();
    png_infop info = write.info();
    // Nonzero only on OnError's jump back, and the write is then abandoned with false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, kZlibLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < picture.height(); ++y) {
        // Checked every 64 rows: at rows 0, 64, 128 and so on, 19 checks for a picture 1200 rows
        // high.
        if ((y & 63) == 0 && stop.stop_requested()) {
            *stopped = true;
            return false;
        }
        PackRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), picture.width(), grey, row.data());
        png_write_row(png, row.data());
    }
    // Writes the trailing chunks; the file is not complete without them.
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

QByteArray EncodePhotoPng(const QImage& picture, bool grey, QString* error, std::stop_token stop) {
    const auto fail = [error](const QString& message) {
        if (error) *error = message;
        return QByteArray();
    };
    // PackRow reads each scan line as QRgb values, so other formats are refused rather than
    // misread.
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return fail(QStringLiteral("the picture is not a decoded photo"));
    QByteArray bytes;
    Sink sink{&bytes, {}};
    std::vector<png_byte> row;
    try {
        // Width bytes for grey, three times that for RGB: an 800 x 600 RGB photo gives a 2400-byte
        // row and reserves 2400 x 600 x 3 / 4 = 1080000 bytes.
        row.resize(size_t(picture.width()) * (grey ? 1 : 3));
        // Deflate without filters keeps a photo at about two thirds of its raw size.
        bytes.reserve(qsizetype(row.size()) * picture.height() * 3 / 4);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("not enough memory for %1 x %2 pixels").arg(picture.width()).arg(picture.height()));
    }
    PngWrite write(&sink);
    if (!write.png() || !write.info()) return fail(QStringLiteral("libpng could not start"));
    png_set_write_fn(write.png(), &sink, WriteBytes, Flush);
    bool stopped = false;
    if (!WriteRows(write, picture, grey, row, &stopped, stop))
        return fail(stopped ? QStringLiteral("stopped") : QStringLiteral("libpng: %1").arg(sink.message));
    return bytes;
}

}  // namespace kv::viewer
