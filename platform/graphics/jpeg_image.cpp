#include "platform/graphics/jpeg_image.h"

#include "platform/files/safe_file_writer.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/exif_orientation.h"
#include "platform/graphics/jpeg_stream_guard.h"
#include "platform/graphics/picture_file.h"
#include "platform/graphics/progressive_dc_decoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <jpeglib.h>

namespace kv {
namespace {

// libjpeg reports fatal errors by calling error_exit; the default exits the process. Ours keeps
// the message and jumps back to the call that started the work.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (corrupt data that the decoder steps over) are not worth a message on stderr.
void onMessage(j_common_ptr, int) {}

void installErrorManager(j_common_ptr cinfo, ErrorManager* manager) {
    cinfo->err = jpeg_std_error(&manager->pub);
    manager->pub.error_exit = onError;
    manager->pub.emit_message = onMessage;
    manager->message[0] = '\0';
}

// Called by libjpeg once per row of blocks while it reads a multi-scan stream into memory, so a
// caller that gave up on the picture does not wait for the rest of it, and once a scan's header
// is read, before its data, so that its work is counted first.
struct ProgressManager {
    jpeg_progress_mgr pub;
    std::stop_token stop;
    std::optional<DecodeWork> work;
    int scansCounted = 0;
    QString refusal;
};

// The blocks the current scan reads: one component's own, or whole MCUs of several.
qint64 scanBlocks(j_decompress_ptr cinfo) {
    if (cinfo->comps_in_scan == 1)
        return qint64(cinfo->cur_comp_info[0]->width_in_blocks) * cinfo->cur_comp_info[0]->height_in_blocks;
    return qint64(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan * cinfo->blocks_in_MCU;
}

void onProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    auto* progress = reinterpret_cast<ProgressManager*>(cinfo->progress);
    while (progress->scansCounted < d->input_scan_number) {
        ++progress->scansCounted;
        if (!progress->work->AddScan(scanBlocks(d), &progress->refusal)) {
            std::snprintf(manager->message, sizeof manager->message, "%s", qPrintable(progress->refusal));
            std::longjmp(manager->jump, 1);
        }
    }
    if (progress->stop.stop_requested()) {
        std::snprintf(manager->message, sizeof manager->message, "%s", qPrintable(DecodeBudget::StoppedReason()));
        std::longjmp(manager->jump, 1);
    }
}

qint64 roundUp(qint64 value, qint64 multiple) { return (value + multiple - 1) / multiple * multiple; }

// What libjpeg allocates for its own work once the output size is set: whole-picture coefficient
// arrays for a stream in several scans (progressive ones above all, whatever the output scale),
// and a few rows of blocks for every component.
qint64 decoderWorkMemory(j_decompress_ptr cinfo) {
    qint64 bytes = qint64(cinfo->image_width) * cinfo->num_components * cinfo->max_v_samp_factor * DCTSIZE * 4;
    if (cinfo->progressive_mode || cinfo->comps_in_scan < cinfo->num_components) {
        for (int c = 0; c < cinfo->num_components; ++c) {
            const jpeg_component_info& component = cinfo->comp_info[c];
            bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                     roundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
        }
    }
    return bytes;
}

QString nameOrDefault(const QString& name) {
    return name.isEmpty() ? QStringLiteral("the JPEG picture") : QStringLiteral("\"%1\"").arg(name);
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

struct HeaderJob {
    jpeg_decompress_struct cinfo;
    ErrorManager manager;
    int width = 0;
    int height = 0;
    int orientation = kOrientationAsStored;
};

// The EXIF segment's payload among the markers libjpeg kept; XMP and others share APP1.
QByteArray exifPayload(j_decompress_ptr cinfo) {
    static constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > sizeof kExifHeader &&
            std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) == 0)
            return QByteArray(reinterpret_cast<const char*>(marker->data), qsizetype(marker->data_length));
    }
    return {};
}

// Reads only the header: the picture's size, how it is to be turned, and whether it is a JPEG
// stream at all.
bool runReadHeader(HeaderJob* job, const QByteArray& bytes) {
    j_decompress_ptr cinfo = &job->cinfo;
    installErrorManager(reinterpret_cast<j_common_ptr>(cinfo), &job->manager);
    if (setjmp(job->manager.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    job->width = static_cast<int>(cinfo->image_width);
    job->height = static_cast<int>(cinfo->image_height);
    job->orientation = ExifOrientation(exifPayload(cinfo));
    jpeg_destroy_decompress(cinfo);
    return true;
}

bool readHeader(const QByteArray& bytes, int* width, int* height, int* orientation, QString* message) {
    auto job = std::make_unique<HeaderJob>();
    if (!runReadHeader(job.get(), bytes)) {
        *message = QString::fromLocal8Bit(job->manager.message);
        return false;
    }
    *width = job->width;
    *height = job->height;
    *orientation = job->orientation;
    return true;
}

// CMYK streams (mostly from print workflows) cannot be decoded straight into BGRX; convert each
// row. Adobe's encoders store the inks inverted, and they are the ones that write CMYK.
void cmykRowToRgb32(const unsigned char* in, QRgb* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// Whether every component's DC coefficients are complete in the scans read so far. A scan's
// header marks its bits as present before its data is read, so this holds once the scan that
// brought them has been read to its end.
bool DcComplete(j_decompress_ptr cinfo) {
    for (int c = 0; c < cinfo->num_components; ++c)
        if (cinfo->coef_bits[c][0] != 0) return false;
    return true;
}

// Reads a progressive stream (in buffered-image mode) scan by scan until the DC coefficients of
// every component are complete, or the stream ends. The progress monitor (scan work, stop
// request) is asked before each row of blocks, as a full decode asks it.
void ConsumeUntilDcComplete(j_decompress_ptr cinfo) {
    while (true) {
        (*cinfo->progress->progress_monitor)(reinterpret_cast<j_common_ptr>(cinfo));
        const int status = jpeg_consume_input(cinfo);
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED) return;
        if (status == JPEG_SCAN_COMPLETED && DcComplete(cinfo)) return;
    }
}

// Whether libjpeg's eighth-size decode shows each block's DC value alone. It gives a component
// sampled at half the luma's rate both ways (4:2:0 chroma) two pixels a block, from its first AC
// coefficients.
bool EighthShowsDcAlone(j_decompress_ptr cinfo) {
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& component = cinfo->comp_info[c];
        const int h = cinfo->max_h_samp_factor / component.h_samp_factor;
        const int v = cinfo->max_v_samp_factor / component.v_samp_factor;
        if (h % 2 == 0 && v % 2 == 0) return false;
    }
    return true;
}

// Whether the DC reader's picture is as good as libjpeg's for what is shown. It gives every
// component one pixel a block and spreads a subsampled one over its luma pixels without
// libjpeg's filtering; that loses nothing only when the picture is to be shrunk to no more than
// that component's blocks anyway (`shown`, when the caller knows it).
bool DcReaderSuffices(j_decompress_ptr cinfo, QSize shown) {
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& component = cinfo->comp_info[c];
        if (component.h_samp_factor == cinfo->max_h_samp_factor &&
            component.v_samp_factor == cinfo->max_v_samp_factor)
            continue;
        if (shown.isEmpty() || qint64(component.width_in_blocks) < shown.width() ||
            qint64(component.height_in_blocks) < shown.height())
            return false;
    }
    return true;
}

// Everything a decode changes lives here, outside the frame that calls setjmp, so nothing is
// left indeterminate when libjpeg jumps back on an error.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    ErrorManager manager;
    ProgressManager progress;
    DecodeBudget::Reservation memory;
    QImage image;
    std::vector<unsigned char> cmykRow;
    QString message;
    TJPEGImage::CountedWork counted;  // by whichever reader decoded the stream
    QString refusal;                  // the decode's own count refused the stream: why
};

// Decodes the whole stream at scale/8 straight into the scanlines of a Format_RGB32 image
// (BGRX in memory on this little-endian platform).
bool runDecode(DecodeJob* job, const QByteArray& bytes, int scale, QSize shownSize, int orientation,
               qint64 pixelLimit, const QString& name, std::stop_token stop) {
    j_decompress_ptr cinfo = &job->cinfo;
    installErrorManager(reinterpret_cast<j_common_ptr>(cinfo), &job->manager);
    if (setjmp(job->manager.jump)) {
        job->message = QStringLiteral("Cannot decode %1: %2.")
                           .arg(nameOrDefault(name), QString::fromLocal8Bit(job->manager.message));
        job->refusal = job->progress.refusal;
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    job->progress.pub.progress_monitor = onProgress;
    job->progress.stop = stop;
    job->progress.work.emplace(bytes.size());
    cinfo->progress = &job->progress.pub;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);

    const qint64 pixels = qint64(cinfo->image_width) * cinfo->image_height;
    if (pixels > pixelLimit) {
        job->message = QStringLiteral("Cannot decode %1: %2.")
                           .arg(nameOrDefault(name),
                                TooManyPixelsReason(cinfo->image_width, cinfo->image_height, pixelLimit));
        jpeg_destroy_decompress(cinfo);
        return false;
    }

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    cinfo->scale_num = static_cast<unsigned>(scale);
    cinfo->scale_denom = 8;
    jpeg_calc_output_dimensions(cinfo);

    const int width = static_cast<int>(cinfo->output_width);
    const int height = static_cast<int>(cinfo->output_height);
    const qint64 work = decoderWorkMemory(cinfo) + (cmyk ? qint64(width) * 4 : 0);
    // Turning the decoded picture as its tag says takes a second copy for a moment.
    const qint64 copies = orientation != kOrientationAsStored ? 2 : 1;
    // An eighth of a progressive picture is read from its DC scans alone where that shows all
    // the caller shows, without libjpeg's whole-picture coefficient store (libjpeg below remains
    // for the streams that reader leaves).
    const bool dcOnly = cinfo->progressive_mode && scale == 1;
    const QSize shownAsStored = OrientationSwapsSides(orientation) ? shownSize.transposed() : shownSize;
    const bool dcReadable = !cinfo->arith_code && cinfo->data_precision == 8 &&
                            ((cinfo->jpeg_color_space == JCS_YCbCr && cinfo->num_components == 3) ||
                             (cinfo->jpeg_color_space == JCS_GRAYSCALE && cinfo->num_components == 1));
    if (dcOnly && dcReadable && DcReaderSuffices(cinfo, shownAsStored)) {
        const qint64 need = ProgressiveDcDecoder::MemoryNeeded(int(cinfo->image_width), int(cinfo->image_height));
        if (DecodeBudget::Reserve(need + qint64(width) * height * 4 * copies, &job->memory, nullptr, stop)) {
            const ProgressiveDcDecoder::Result dc = ProgressiveDcDecoder::Decode(bytes, &job->image, stop);
            job->counted = {dc.scans, dc.blocks};
            if (dc.outcome == ProgressiveDcDecoder::Outcome::Decoded) {
                jpeg_destroy_decompress(cinfo);
                return true;
            }
            if (dc.outcome == ProgressiveDcDecoder::Outcome::Refused) {
                // Read scan by scan as libjpeg reads it, the stream would be refused there too.
                if (!stop.stop_requested()) job->refusal = dc.reason;
                job->message = QStringLiteral("Cannot decode %1: %2.").arg(nameOrDefault(name), dc.reason);
                jpeg_destroy_decompress(cinfo);
                return false;
            }
        }
        job->memory.Release();
        if (stop.stop_requested()) {
            job->message = QStringLiteral("Cannot decode %1: %2.").arg(nameOrDefault(name), DecodeBudget::StoppedReason());
            jpeg_destroy_decompress(cinfo);
            return false;
        }
    }
    if (!DecodeBudget::Reserve(qint64(width) * height * 4 * copies + work, &job->memory, &job->message, stop)) {
        job->message = QStringLiteral("Cannot decode %1: %2.").arg(nameOrDefault(name), job->message);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // Should the estimate ever fall short, libjpeg fails rather than take more than was granted
    // (with no backing store, running out of its allowance is an error).
    cinfo->mem->max_memory_to_use = long(std::min<qint64>(work + (qint64(16) << 20), LONG_MAX));
    // An eighth-size decode shows each block's DC coefficient alone (but for 4:2:0 chroma, which
    // libjpeg gives two pixels a block). In a progressive stream the DC is complete after its
    // first scans, long before the AC scans that make up most of the data end, so the rest of the
    // stream is not read: the picture is the same, at a fraction of the work.
    const bool dcComplete = dcOnly && EighthShowsDcAlone(cinfo);
    if (dcComplete) {
        cinfo->buffered_image = TRUE;
        cinfo->do_block_smoothing = FALSE;
    }
    jpeg_start_decompress(cinfo);
    if (dcComplete) {
        ConsumeUntilDcComplete(cinfo);
        jpeg_start_output(cinfo, cinfo->input_scan_number);
    }

    job->image = QImage(width, height, QImage::Format_RGB32);
    if (job->image.isNull()) {
        job->message = QStringLiteral("Cannot decode %1: not enough memory for %2 x %3 pixels.")
                           .arg(nameOrDefault(name))
                           .arg(width)
                           .arg(height);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    if (cmyk) job->cmykRow.resize(size_t(width) * 4);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (stop.stop_requested()) {
            job->message = QStringLiteral("Cannot decode %1: %2.").arg(nameOrDefault(name), DecodeBudget::StoppedReason());
            jpeg_destroy_decompress(cinfo);
            job->image = QImage();
            return false;
        }
        const int y = static_cast<int>(cinfo->output_scanline);
        if (cmyk) {
            JSAMPROW row = job->cmykRow.data();
            jpeg_read_scanlines(cinfo, &row, 1);
            cmykRowToRgb32(job->cmykRow.data(), reinterpret_cast<QRgb*>(job->image.scanLine(y)),
                           width, cinfo->saw_Adobe_marker);
        } else {
            JSAMPROW row = job->image.scanLine(y);
            jpeg_read_scanlines(cinfo, &row, 1);
        }
    }
    job->counted = {job->progress.work->Scans(), job->progress.work->Blocks()};
    // A DC-only decode leaves the rest of the stream unread on purpose.
    if (dcComplete) jpeg_abort_decompress(cinfo);
    else jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

// Decodes and turns the picture as `orientation` says, within the decode's memory reservation.
// `refusal`, when given, receives why the decode's own count refused the stream.
bool decode(const QByteArray& bytes, int scale, QSize shownSize, int orientation, qint64 pixelLimit,
            const QString& name, QImage* result, QString* message, std::stop_token stop = {},
            TJPEGImage::CountedWork* counted = nullptr, QString* refusal = nullptr) {
    auto job = std::make_unique<DecodeJob>();
    const bool decoded = runDecode(job.get(), bytes, scale, shownSize, orientation, pixelLimit, name, stop);
    if (counted) *counted = job->counted;
    if (!decoded) {
        *message = job->message;
        if (refusal) *refusal = job->refusal;
        return false;
    }
    *result = OrientedPicture(job->image, orientation);
    if (result->isNull()) {
        *message = QStringLiteral("Cannot decode %1: not enough memory to turn the picture.").arg(nameOrDefault(name));
        return false;
    }
    return true;
}

struct EncodeJob {
    jpeg_compress_struct cinfo;
    ErrorManager manager;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~EncodeJob() { std::free(buffer); }
};

bool runEncode(EncodeJob* job, const QImage& picture, int quality, JpegEncodeOptions options) {
    j_compress_ptr cinfo = &job->cinfo;
    installErrorManager(reinterpret_cast<j_common_ptr>(cinfo), &job->manager);
    if (setjmp(job->manager.jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &job->buffer, &job->size);
    cinfo->image_width = static_cast<JDIMENSION>(picture.width());
    cinfo->image_height = static_cast<JDIMENSION>(picture.height());
    cinfo->input_components = 4;
    cinfo->in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    if (options.fullChroma) {
        for (int c = 0; c < cinfo->num_components; ++c) {
            cinfo->comp_info[c].h_samp_factor = 1;
            cinfo->comp_info[c].v_samp_factor = 1;
        }
    }
    cinfo->optimize_coding = options.optimizeCoding ? TRUE : FALSE;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg only reads through the row pointer; constScanLine keeps the image shared.
        JSAMPROW row =
            const_cast<uchar*>(picture.constScanLine(static_cast<int>(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

bool encode(const QImage& source, int quality, JpegEncodeOptions options, QByteArray* out, QString* message) {
    const QImage picture = source.format() == QImage::Format_RGB32
                               ? source
                               : source.convertToFormat(QImage::Format_RGB32);
    auto job = std::make_unique<EncodeJob>();
    if (!runEncode(job.get(), picture, quality, options)) {
        *message = QString::fromLocal8Bit(job->manager.message);
        return false;
    }
    *out = QByteArray(reinterpret_cast<const char*>(job->buffer), static_cast<qsizetype>(job->size));
    return true;
}

}  // namespace

bool TJPEGImage::LoadFromFile(const QString& path, QString* error) {
    QByteArray bytes;
    return ReadPictureFile(path, &bytes, error) && load(bytes, path, error);
}

bool TJPEGImage::LoadFromBytes(const QByteArray& bytes, QString* error) {
    return load(bytes, QString(), error);
}

bool TJPEGImage::load(const QByteArray& bytes, const QString& name, QString* error) {
    int width = 0, height = 0, orientation = kOrientationAsStored;
    QString message;
    if (bytes.isEmpty()) {
        message = QStringLiteral("the stream is empty");
    } else if (!readHeader(bytes, &width, &height, &orientation, &message)) {
        // message says why
    } else if (width <= 0 || height <= 0) {
        message = QStringLiteral("the picture has no pixels");
    }
    if (!message.isEmpty()) {
        setError(error, QStringLiteral("Cannot load %1: it is not a valid JPEG picture (%2).")
                            .arg(nameOrDefault(name), message));
        return false;
    }
    if (qint64(width) * height > m_pixelLimit) {
        setError(error, QStringLiteral("Cannot load %1: %2.")
                            .arg(nameOrDefault(name), TooManyPixelsReason(width, height, m_pixelLimit)));
        return false;
    }
    // The guard every reader of JPEG passes, at load so that a caller can tell a refusal from a
    // stream that is no JPEG picture; every decode of a refused stream fails with its reason.
    const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(bytes);
    m_refusal = verdict.refused ? verdict.reason : QString();
    m_bytes = bytes;
    m_bitmap = QImage();
    m_sourceName = name;
    m_orientation = orientation;
    const bool swapped = OrientationSwapsSides(orientation);
    m_width = swapped ? height : width;
    m_height = swapped ? width : height;
    m_modified = false;
    return true;
}

bool TJPEGImage::Empty() const { return m_width <= 0 || m_height <= 0; }

void TJPEGImage::SetScale(int eighths) { m_scale = std::clamp(eighths, 1, 8); }

QSize TJPEGImage::ScaledSize(int width, int height, int eighths) {
    eighths = std::clamp(eighths, 1, 8);
    return QSize(int((qint64(width) * eighths + 7) / 8), int((qint64(height) * eighths + 7) / 8));
}

int TJPEGImage::ScaleToCover(int width, int height, int minWidth, int minHeight) {
    for (int m = 1; m < 8; ++m) {
        const QSize size = ScaledSize(width, height, m);
        if (size.width() >= minWidth && size.height() >= minHeight) return m;
    }
    return 8;
}

QImage TJPEGImage::ToImage(QString* error, std::stop_token stop, CountedWork* counted) const {
    if (counted) *counted = {};
    if (Empty()) {
        setError(error, QStringLiteral("Cannot decode %1: the picture is empty.").arg(describe()));
        return {};
    }
    if (!m_bitmap.isNull()) {
        QImage picture = m_bitmap.convertToFormat(QImage::Format_RGB32);
        if (m_scale == 8) return picture;
        return picture.scaled(ScaledSize(m_width, m_height, m_scale), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    }
    if (Refused()) {
        setError(error, QStringLiteral("Cannot decode %1: %2.").arg(describe(), m_refusal));
        return {};
    }
    QImage picture;
    QString message;
    QString refusal;
    if (!decode(m_bytes, m_scale, m_shownSize, m_orientation, m_pixelLimit, m_sourceName, &picture, &message, stop,
                counted, &refusal)) {
        // Refused by the decode's count: refused for good, whatever reads the stream next.
        if (!refusal.isEmpty()) m_refusal = refusal;
        setError(error, message);
        return {};
    }
    return picture;
}

void TJPEGImage::Assign(const QImage& picture) {
    m_bytes.clear();
    m_refusal.clear();
    m_bitmap = picture;
    m_orientation = kOrientationAsStored;
    m_width = picture.width();
    m_height = picture.height();
    m_modified = true;
}

void TJPEGImage::SetCompressionQuality(int quality) {
    quality = std::clamp(quality, 1, 100);
    if (quality == m_quality) return;
    m_quality = quality;
    if (!Empty()) m_modified = true;
}

QString TJPEGImage::describe() const { return nameOrDefault(m_sourceName); }

bool TJPEGImage::encodedBytes(QByteArray* bytes, QString* error) const {
    if (Empty()) {
        setError(error, QStringLiteral("Cannot save %1: the picture is empty.").arg(describe()));
        return false;
    }
    if (!m_modified && !m_bytes.isEmpty()) {
        *bytes = m_bytes;
        return true;
    }
    QImage picture = m_bitmap;
    if (picture.isNull()) {
        // A loaded picture whose quality changed: decode it at full size and encode it again.
        if (Refused()) {
            setError(error, QStringLiteral("Cannot decode %1: %2.").arg(describe(), m_refusal));
            return false;
        }
        QString message, refusal;
        if (!decode(m_bytes, 8, QSize(), m_orientation, m_pixelLimit, m_sourceName, &picture, &message, {}, nullptr,
                    &refusal)) {
            if (!refusal.isEmpty()) m_refusal = refusal;
            setError(error, message);
            return false;
        }
    }
    QString message;
    *bytes = Encode(picture, m_quality, &message);
    if (bytes->isEmpty()) {
        setError(error, QStringLiteral("Cannot encode %1: %2").arg(describe(), message));
        return false;
    }
    return true;
}

bool TJPEGImage::SaveToStream(QIODevice& out, QString* error) const {
    QByteArray bytes;
    if (!encodedBytes(&bytes, error)) return false;
    if (out.write(bytes) != bytes.size()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(describe(), out.errorString()));
        return false;
    }
    return true;
}

bool TJPEGImage::SaveToFile(const QString& path, QString* error) const {
    QByteArray bytes;
    if (!encodedBytes(&bytes, error)) return false;
    return files::WriteFileSafely(path, bytes, error);
}

QByteArray TJPEGImage::Encode(const QImage& picture, int quality, QString* error, JpegEncodeOptions options) {
    if (picture.isNull()) {
        setError(error, QStringLiteral("the picture is empty"));
        return {};
    }
    QByteArray bytes;
    QString message;
    if (!encode(picture, std::clamp(quality, 1, 100), options, &bytes, &message)) {
        setError(error, message);
        return {};
    }
    return bytes;
}

}  // namespace kv
