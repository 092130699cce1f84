#include "platform/imaging/imaging_image.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <Magick++.h>

#include "platform/files/regular_file_reader.h"
#include "platform/files/safe_file_writer.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/gif_layout.h"
#include "platform/graphics/gif_stream_guard.h"
#include "platform/graphics/jpeg_stream_guard.h"
#include "platform/graphics/picture_file.h"
#include "platform/imaging/imaging_memory.h"
#include "platform/imaging/magick_setup.h"
#include "platform/imaging/png_row_decoder.h"
#include "platform/imaging/tiff_row_decoder.h"
#include "platform/imaging/tiff_strip_guard.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include <unistd.h>

namespace kv {
namespace {

// Only the coders of the formats this layer reads or writes may run, whatever a file claims to
// be: no delegates (external programs), no scripts or vector languages, no indirect file names.
// Applied on top of the system's policy, so what the administrator forbids stays forbidden.
constexpr const char* kSecurityPolicy = R"(<policymap>
  <policy domain="delegate" rights="none" pattern="*" />
  <policy domain="path" rights="none" pattern="@*" />
  <policy domain="module" rights="none" pattern="*" />
  <policy domain="module" rights="read | write" pattern="{BMP,BMP3,GIF,ICO,ICON,JPEG,JPG,PCD,PCX,PICT,PCT,PNG,PSD,TGA,TIFF,TIF,WMF}" />
</policymap>)";

void ensureMagick() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
        MagickCore::SetMagickSecurityPolicy(kSecurityPolicy, exception);
        MagickCore::DestroyExceptionInfo(exception);
    });
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString quoted(const QString& path) { return QStringLiteral("\"%1\"").arg(path); }

QString magickMessage(const std::exception& e) {
    QString text = QString::fromLocal8Bit(e.what());
    // Magick++ prefixes the program name ("Magick: ..."); the rest is the useful part.
    const int colon = text.indexOf(QLatin1String(": "));
    if (colon > 0 && colon < 24) text = text.mid(colon + 2);
    return text;
}

// The file's bytes and its format, or an error naming the file. A JPEG stream (by its content,
// whatever the file is called) passes the guard the JPEG class passes first: the decoder below
// reads JPEG with a libjpeg of its own that counts nothing. A GIF stream passes the GIF guard:
// for a first frame whose data is too short, this layer would reserve the frame's whole
// rectangle before the decoder below found the data short. `refused` says a guard refused it.
bool readPictureFile(const QString& path, QByteArray* bytes, int* format, QString* error, bool* refused = nullptr) {
    if (!ReadPictureFile(path, bytes, error)) return false;
    const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(*bytes);
    const GifStreamGuard::Verdict gif = GifStreamGuard::Check(*bytes);
    if (verdict.refused || gif.refused) {
        setError(error, QStringLiteral("Cannot load %1: %2.").arg(quoted(path), verdict.refused ? verdict.reason : gif.reason));
        if (refused) *refused = true;
        return false;
    }
    QString why;
    *format = SniffImagingFormat(bytes->left(4096), path, &why);
    if (*format == kFormatUnknown) {
        setError(error, QStringLiteral("Cannot load %1: %2.")
                            .arg(quoted(path), why.isEmpty()
                                                   ? QStringLiteral("it is not a picture in a format that can be read here")
                                                   : why));
        return false;
    }
    // A TIFF's JPEG strips pass the JPEG guard too: ImageMagick hands them to a libjpeg that
    // counts nothing.
    if (*format == kFormatTif) {
        const QString stripRefusal = TiffJpegStripsRefusal(*bytes);
        if (!stripRefusal.isEmpty()) {
            setError(error, QStringLiteral("Cannot load %1: %2.").arg(quoted(path), stripRefusal));
            if (refused) *refused = true;
            return false;
        }
    }
    return true;
}

bool isGray(const MagickCore::Image* image) {
    return image->colorspace == MagickCore::GRAYColorspace || image->colorspace == MagickCore::Rec601LumaColorspace ||
           image->colorspace == MagickCore::Rec709LumaColorspace;
}

int bitsOf(const MagickCore::Image* image) {
    if (image->storage_class == MagickCore::PseudoClass && image->colors > 0) {
        if (image->colors <= 2) return 1;
        if (image->colors <= 16) return 4;
        return 8;
    }
    if (isGray(image)) return 8;
    return image->matte ? 32 : 24;
}

// The decoder settings of one read, set to the format's coder (an explicit "CODER:" name makes
// the decoder that one, whatever the bytes say), and the exception record it reports into.
struct CoderRead {
    explicit CoderRead(int format) {
        MagickCore::CopyMagickString(imageInfo->filename,
                                     (std::string(FindImagingFormat(format)->coder) + ":").c_str(), MaxTextExtent);
        MagickCore::SetImageInfo(imageInfo, 0, exception);
    }
    ~CoderRead() {
        MagickCore::DestroyExceptionInfo(exception);
        MagickCore::DestroyImageInfo(imageInfo);
    }
    CoderRead(const CoderRead&) = delete;
    CoderRead& operator=(const CoderRead&) = delete;

    MagickCore::ImageInfo* imageInfo = MagickCore::CloneImageInfo(nullptr);
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
};

// The number of pages, read from the headers alone. A GIF's frames are counted by walking its
// records: a decoder's ping of an animation would read and keep every frame.
// The directories of a TIFF file, followed from the header without reading any tag: one a page.
// A chain that loops, or runs outside the file, ends the count.
int countTiffPages(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 8) return 0;
    const bool little = data[0] == 'I';
    auto u16 = [&](qsizetype at) { return little ? qFromLittleEndian<quint16>(data + at) : qFromBigEndian<quint16>(data + at); };
    auto u32 = [&](qsizetype at) { return little ? qFromLittleEndian<quint32>(data + at) : qFromBigEndian<quint32>(data + at); };
    std::unordered_set<qsizetype> seen;
    int pages = 0;
    for (qsizetype at = u32(4); at != 0; ++pages) {
        if (at < 8 || at + 2 > size || !seen.insert(at).second) return pages;
        const qsizetype next = at + 2 + qsizetype(u16(at)) * 12;
        if (next + 4 > size) return pages;
        at = u32(next);
    }
    return pages;
}

int countPages(const QByteArray& bytes, int format) {
    // Counted from the file's own structure where a file may hold very many pictures: a ping
    // of every page keeps a record of each one.
    if (format == kFormatPsd) return 1;  // a PSD lists its layers after the merged picture; they are not pages
    if (format == kFormatGif) return TGIFImage::CountFrames(bytes);
    if (format == kFormatTif) return countTiffPages(bytes);
    if (format == kFormatIco) return bytes.size() >= 6 ? qFromLittleEndian<quint16>(bytes.constData() + 4) : 0;
    CoderRead read(format);
    MagickCore::Image* list = MagickCore::PingBlob(read.imageInfo, bytes.constData(), size_t(bytes.size()), read.exception);
    const int pages = list ? int(MagickCore::GetImageListLength(list)) : 0;
    if (list) MagickCore::DestroyImageList(list);
    return pages;
}

// The page picked out of what a decoder handed back for a read of that page alone: decoders
// hand back placeholders for the pages they skipped, so it is found by its scene number.
MagickCore::Image* pageOf(MagickCore::Image* list, int page) {
    for (MagickCore::Image* p = list; p; p = MagickCore::GetNextImageInList(p))
        if (p->scene == size_t(page) && p->columns > 0 && p->rows > 0) return p;
    if (page == 0 && list && list->columns > 0 && list->rows > 0) return list;
    return nullptr;
}

// The checks every header read makes before a picture's pixels are decoded: the pixel limit
// and the memory the general decoder would take.
bool withinLimits(const QString& path, qint64 columns, qint64 rows, qint64 pixelLimit, qint64 memoryLimit,
                  QString* error) {
    const qint64 pixels = columns * rows;
    if (pixels > pixelLimit) {
        setError(error, QStringLiteral("Cannot load %1: %2.").arg(quoted(path), TooManyPixelsReason(columns, rows, pixelLimit)));
        return false;
    }
    if (pixels * TImagingImage::kBytesPerDecodedPixel > memoryLimit) {
        setError(error, QStringLiteral("Cannot load %1: the picture would need %2 MB of memory (%3 x %4 "
                                       "pixels; at most %5 MB are allowed).")
                            .arg(quoted(path))
                            .arg(pixels * TImagingImage::kBytesPerDecodedPixel >> 20)
                            .arg(columns)
                            .arg(rows)
                            .arg(memoryLimit >> 20));
        return false;
    }
    return true;
}

void fillInfo(const QString& path, int format, int shownWidth, int shownHeight, int orientation, int bitsPerPixel,
              bool grayscale, int pages, qint64 sizeDisk, TImagingFileInfo* info) {
    info->FileName = path;
    info->Format = format;
    info->Width = shownWidth;
    info->Height = shownHeight;
    info->Orientation = orientation;
    info->BitsPerPixel = bitsPerPixel;
    info->Grayscale = grayscale;
    info->TotalPages = pages;
    info->SizeDisk = sizeDisk;
    info->SizeMem = (qint64(shownWidth) * bitsPerPixel + 31) / 32 * 4 * shownHeight;
}

// Reads the header of page `page` alone, without decoding pixels, and fills its information;
// withPageCount also counts the pages.
bool pingFile(const QString& path, const QByteArray& bytes, int format, int page, qint64 pixelLimit,
              qint64 memoryLimit, bool withPageCount, TImagingFileInfo* info, QString* error) {
    const ImagingFormatInfo* entry = FindImagingFormat(format);
    if (page < 0) {
        setError(error, QStringLiteral("Cannot load %1: it has no page %2.").arg(quoted(path)).arg(page + 1));
        return false;
    }
    CoderRead read(format);
    MagickCore::ExceptionInfo* exception = read.exception;
    read.imageInfo->scene = size_t(page);
    read.imageInfo->number_scenes = 1;
    MagickCore::Image* list = MagickCore::PingBlob(read.imageInfo, bytes.constData(), size_t(bytes.size()), exception);
    bool ok = false;
    int pages = 0;
    if (!list && page > 0 && page >= (pages = countPages(bytes, format))) {
        setError(error, QStringLiteral("Cannot load %1: it has no page %2 (%3 pages).")
                            .arg(quoted(path))
                            .arg(page + 1)
                            .arg(pages));
    } else if (!list && exception->reason && std::strstr(exception->reason, "exceeds limit")) {
        setError(error, QStringLiteral("Cannot load %1: the picture is too large (its width or height "
                                       "exceeds the limit).")
                            .arg(quoted(path)));
    } else if (!list) {
        const QString reason = exception->reason ? QString::fromLocal8Bit(exception->reason)
                                                 : QStringLiteral("the header cannot be read");
        setError(error, QStringLiteral("Cannot load %1: it is not a valid %2 picture (%3).")
                            .arg(quoted(path), QString::fromLatin1(entry->extension).toUpper(), reason));
    } else {
        const MagickCore::Image* image = format != kFormatPsd ? pageOf(list, page) : page == 0 ? list : nullptr;
        if (withPageCount || !image) pages = countPages(bytes, format);
        if (!image && page >= pages) {
            setError(error, QStringLiteral("Cannot load %1: it has no page %2 (%3 pages).")
                                .arg(quoted(path))
                                .arg(page + 1)
                                .arg(pages));
        } else if (!image || image->columns == 0 || image->rows == 0) {
            setError(error, QStringLiteral("Cannot load %1: the picture has no pixels.").arg(quoted(path)));
        } else if (withinLimits(path, qint64(image->columns), qint64(image->rows), pixelLimit, memoryLimit, error)) {
            const int orientation = image->orientation >= MagickCore::TopLeftOrientation &&
                                            image->orientation <= MagickCore::LeftBottomOrientation
                                        ? int(image->orientation)
                                        : 1;
            const bool swapped = orientation >= 5;
            fillInfo(path, format, int(swapped ? image->rows : image->columns),
                     int(swapped ? image->columns : image->rows), orientation, bitsOf(image), isGray(image), pages,
                     bytes.size(), info);
            ok = true;
        }
        MagickCore::DestroyImageList(list);
    }
    return ok;
}

// Decodes page `page` alone. The decoders hand back placeholders for the pages they skipped,
// so the page is picked from the list by its scene number.
// The decoders report their progress row by row; answering false ends the decode there.
MagickCore::MagickBooleanType continueUnlessStopped(const char*, const MagickCore::MagickOffsetType,
                                                    const MagickCore::MagickSizeType, void* stop) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? MagickCore::MagickFalse
                                                                      : MagickCore::MagickTrue;
}

MagickCore::Image* readPage(const QByteArray& bytes, int format, int page, const QString& path, QString* error,
                            std::stop_token stop) {
    CoderRead read(format);
    MagickCore::ExceptionInfo* exception = read.exception;
    read.imageInfo->scene = size_t(page);
    read.imageInfo->number_scenes = 1;
    MagickCore::SetImageInfoProgressMonitor(read.imageInfo, continueUnlessStopped, &stop);
    MagickCore::Image* list =
        MagickCore::BlobToImage(read.imageInfo, bytes.constData(), size_t(bytes.size()), exception);
    if (stop.stop_requested()) {
        if (list) MagickCore::DestroyImageList(list);
        setError(error, QStringLiteral("Cannot load %1: %2.").arg(quoted(path), DecodeBudget::StoppedReason()));
        return nullptr;
    }
    MagickCore::Image* result = pageOf(list, page);
    if (result) {
        // Detach the page; what is left of the list is freed below.
        MagickCore::Image* neighbour = result;
        result = MagickCore::RemoveImageFromList(&neighbour);
        list = neighbour ? MagickCore::GetFirstImageInList(neighbour) : nullptr;
    }
    if (!result) {
        const QString reason = exception->reason ? QString::fromLocal8Bit(exception->reason)
                                                 : QStringLiteral("the picture cannot be decoded");
        setError(error, QStringLiteral("Cannot load %1: %2").arg(quoted(path), reason));
    }
    if (list) MagickCore::DestroyImageList(list);
    // The page keeps the read's progress monitor, which points at this call's stop token: later
    // work on the picture (rotate, resize, save) must not call into it.
    if (result) MagickCore::SetImageProgressMonitor(result, nullptr, nullptr);
    return result;
}

Magick::Color colorFromColorRef(std::uint32_t colorRef) {
    return Magick::ColorRGB((colorRef & 0xFF) / 255.0, ((colorRef >> 8) & 0xFF) / 255.0,
                            ((colorRef >> 16) & 0xFF) / 255.0);
}

// Reduces a picture to a palette of at most `colors` entries.
void quantizeTo(Magick::Image& image, size_t colors, bool dither) {
    image.quantizeColors(colors);
    image.quantizeDither(dither);
    image.quantizeDitherMethod(MagickCore::FloydSteinbergDitherMethod);
    image.quantize();
    image.classType(MagickCore::PseudoClass);
}

// Converts a picture to one of the depths the programs name.
void convertTo(Magick::Image& image, int bitsPerPixel, bool dither) {
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        quantizeTo(image, size_t(1) << bitsPerPixel, dither);
        break;
    case 32:
        image.type(MagickCore::TrueColorMatteType);
        break;
    default:
        image.type(MagickCore::TrueColorType);
        break;
    }
}

// A picture file opened as the decoders open it (regular files within the size cap, without
// blocking), with its format judged from its first bytes.
class OpenedPicture {
public:
    OpenedPicture() = default;
    ~OpenedPicture() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenedPicture(const OpenedPicture&) = delete;
    OpenedPicture& operator=(const OpenedPicture&) = delete;

    bool open(const QString& path, QString* error) {
        files::RegularFileReader reader;
        if (!reader.open(path, kMaxPictureFileBytes)) {
            setError(error, QStringLiteral("Cannot read %1: %2.").arg(quoted(path), reader.reason()));
            return false;
        }
        m_size = reader.size();
        m_fd = reader.release();
        QByteArray head(int(std::min<qint64>(m_size, 4096)), Qt::Uninitialized);
        if (::pread(m_fd, head.data(), size_t(head.size()), 0) != ssize_t(head.size())) {
            setError(error, QStringLiteral("Cannot read %1: %2.")
                                .arg(quoted(path), QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        m_format = SniffImagingFormat(head, path);
        return true;
    }
    // PNG and the usual TIFF layouts, which the row-by-row decoders read.
    bool rowByRow() const { return m_format == kFormatPng || m_format == kFormatTif; }
    ShrunkDecodeOutcome decode(const ShrunkDecodeRequest& request, ShrunkDecodeResult* result) const {
        return m_format == kFormatPng ? DecodePngShrunk(request, result) : DecodeTiffShrunk(request, result);
    }
    // An icon's first picture, the general decoder's first page, when it is a PNG: where it lies
    // in the file. Such a picture may be thousands of pixels a side; the PNG decoder reads it
    // row by row from there.
    bool iconPng(qint64* offset, qint64* length) const {
        if (m_format != kFormatIco) return false;
        uchar entry[22];
        if (::pread(m_fd, entry, sizeof entry, 0) != ssize_t(sizeof entry) || qFromLittleEndian<quint16>(entry + 4) == 0)
            return false;
        *length = qFromLittleEndian<quint32>(entry + 6 + 8);
        *offset = qFromLittleEndian<quint32>(entry + 6 + 12);
        uchar signature[8];
        return *offset >= 22 && *length > 8 && *offset + *length <= m_size &&
               ::pread(m_fd, signature, sizeof signature, *offset) == ssize_t(sizeof signature) &&
               std::memcmp(signature, "\x89PNG\r\n\x1A\n", 8) == 0;
    }
    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }
    int format() const { return m_format; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
    int m_format = kFormatUnknown;
};

}  // namespace

void EnsureMagick() { ensureMagick(); }

TImagingImage::TImagingImage() = default;
TImagingImage::~TImagingImage() = default;

TImagingImage::TImagingImage(const TImagingImage& other)
    : m_image(other.m_image ? std::make_unique<Magick::Image>(*other.m_image) : nullptr),
      m_bitsPerPixel(other.m_bitsPerPixel),
      m_format(other.m_format),
      m_pixelLimit(other.m_pixelLimit),
      m_memoryLimit(other.m_memoryLimit),
      m_fileName(other.m_fileName) {}

TImagingImage& TImagingImage::operator=(const TImagingImage& other) {
    if (this != &other) {
        m_image = other.m_image ? std::make_unique<Magick::Image>(*other.m_image) : nullptr;
        m_bitsPerPixel = other.m_bitsPerPixel;
        m_format = other.m_format;
        m_pixelLimit = other.m_pixelLimit;
        m_memoryLimit = other.m_memoryLimit;
        m_fileName = other.m_fileName;
    }
    return *this;
}

bool TImagingImage::GetFileInfo(const QString& path, TImagingFileInfo* info, int page, QString* error,
                                qint64 pixelLimit) {
    info->Refused = false;
    if (page == 0) {
        // The header alone, read from the file: a 24 MP PNG or TIFF is 40 to 70 MB that the
        // general decoder's ping would read whole.
        OpenedPicture file;
        if (!file.open(path, error)) return false;
        if (file.rowByRow()) {
            ShrunkDecodeRequest request{file.fd(), file.size(), path, {}, pixelLimit, {}, true};
            ShrunkDecodeResult header;
            if (file.decode(request, &header) == ShrunkDecodeOutcome::Decoded) {
                const bool swapped = header.orientation >= 5;
                const int columns = swapped ? header.height : header.width, rows = swapped ? header.width : header.height;
                if (!withinLimits(path, columns, rows, pixelLimit, kDefaultMemoryLimit, error)) return false;
                fillInfo(path, file.format(), header.width, header.height, header.orientation, header.bitsPerPixel,
                         header.grayscale, header.pages, file.size(), info);
                return true;
            }
            // A layout left to the general decoder, or a damaged header, which it describes.
        }
    }
    ensureMagick();
    QByteArray bytes;
    int format = kFormatUnknown;
    if (!readPictureFile(path, &bytes, &format, error, &info->Refused)) return false;
    if (!pingFile(path, bytes, format, page, pixelLimit, kDefaultMemoryLimit, true, info, error)) return false;
    // A GIF picture is its logical screen, whatever part of it the frame read above covers.
    if (format == kFormatGif) {
        const QSize screen = ReadGifLayout(bytes, 1).screen;
        if (!screen.isEmpty())
            fillInfo(path, format, screen.width(), screen.height(), info->Orientation, info->BitsPerPixel,
                     info->Grayscale, info->TotalPages, info->SizeDisk, info);
    }
    return true;
}

bool TImagingImage::Load(const QString& path, int bitsPerPixel, int page, int /*pageCount*/, QString* error,
                         std::stop_token stop) {
    ensureMagick();
    QByteArray bytes;
    int format = kFormatUnknown;
    TImagingFileInfo info;
    if (!readPictureFile(path, &bytes, &format, error)) return false;
    if (!pingFile(path, bytes, format, page, m_pixelLimit, m_memoryLimit, false, &info, error)) return false;
    // The decoded page, and its turned copy while it is turned: ImageMagick must have room for
    // them, or its decoder fails somewhere inside.
    const qint64 cache = ImagingMemory::CacheBytes(info.Width, info.Height);
    QString tooLarge;
    if (!ImagingMemory::Fits(info.Width, info.Height, &tooLarge) ||
        !ImagingMemory::FitsAlone(info.Orientation != 1 ? QList<qint64>{cache, cache} : QList<qint64>{cache}, &tooLarge)) {
        setError(error, QStringLiteral("Cannot load %1: %2.").arg(quoted(path), tooLarge));
        return false;
    }
    if (stop.stop_requested()) {
        setError(error, QStringLiteral("Cannot load %1: %2.").arg(quoted(path), DecodeBudget::StoppedReason()));
        return false;
    }
    // The decoded page, and for a JPEG the coefficients a progressive stream keeps of the whole
    // picture while it is read.
    const qint64 pixels = qint64(info.Width) * info.Height;
    const qint64 need = pixels * (kBytesPerDecodedPixel + (format == kFormatJpeg ? 6 : 0)) +
                        (info.Orientation != 1 ? pixels * kBytesPerDecodedPixel : 0);  // the turned copy
    DecodeBudget::Reservation memory;
    QString refusal;
    if (!DecodeBudget::Reserve(need, &memory, &refusal, stop)) {
        setError(error, QStringLiteral("Cannot load %1: %2.").arg(quoted(path), refusal));
        return false;
    }
    MagickCore::Image* decoded = readPage(bytes, format, page, path, error, stop);
    if (!decoded) return false;
    try {
        auto image = std::make_unique<Magick::Image>(decoded);  // takes ownership
        image->repage();
        // Seen as the file says: the pixels turned, and the orientation (which the encoders
        // write into the EXIF or TIFF tag) reset to 1, so a save looks the same everywhere.
        image->autoOrient();
        if (bitsPerPixel != 0 && bitsPerPixel != info.BitsPerPixel) convertTo(*image, bitsPerPixel, true);
        m_image = std::move(image);
        m_bitsPerPixel = bitsPerPixel != 0 ? bitsPerPixel : info.BitsPerPixel;
        m_format = format;
        m_fileName = path;
        return true;
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("Cannot load %1: %2").arg(quoted(path), magickMessage(e)));
        return false;
    }
}

bool TImagingImage::LoadShown(const QString& path, const std::function<QSize(QSize)>& shownSize,
                              TImagingShownPicture* picture, QString* error, std::stop_token stop, qint64 pixelLimit) {
    *picture = TImagingShownPicture();
    OpenedPicture file;
    if (!file.open(path, error)) return false;
    qint64 iconOffset = 0, iconLength = 0;
    const bool iconPng = file.iconPng(&iconOffset, &iconLength);
    if (file.rowByRow() || iconPng) {
        ShrunkDecodeRequest request{file.fd(), file.size(), path, shownSize, pixelLimit, stop};
        if (iconPng) {
            request.offset = iconOffset;
            request.fileSize = iconOffset + iconLength;
        }
        ShrunkDecodeResult result;
        const ShrunkDecodeOutcome outcome = iconPng ? DecodePngShrunk(request, &result) : file.decode(request, &result);
        if (outcome == ShrunkDecodeOutcome::Failed) {
            setError(error, result.error);
            return false;
        }
        if (outcome == ShrunkDecodeOutcome::Decoded) {
            if (result.image.isNull()) {
                setError(error, QStringLiteral("Cannot load %1: not enough memory for the picture.").arg(quoted(path)));
                return false;
            }
            picture->Image = std::move(result.image);
            picture->Width = result.width;
            picture->Height = result.height;
            picture->BitsPerPixel = result.bitsPerPixel;
            picture->Format = file.format();
            return true;
        }
    }
    // Everything else through ImageMagick, whole.
    TImagingImage image;
    image.SetPixelLimit(pixelLimit);
    if (!image.Load(path, 0, 0, 1, error, stop)) return false;
    picture->Image = image.ToImage();
    if (picture->Image.isNull()) {
        setError(error, QStringLiteral("Cannot load %1: not enough memory for the picture.").arg(quoted(path)));
        return false;
    }
    picture->Width = image.Width();
    picture->Height = image.Height();
    picture->BitsPerPixel = image.BitsPerPixel();
    picture->Format = image.Format();
    return true;
}

bool TImagingImage::Save(const QString& path, int format, int bitsPerPixel, int qualityFactor,
                         QString* error) const {
    QByteArray bytes;
    if (!Encode(format, bitsPerPixel, qualityFactor, &bytes, error, path)) return false;
    QString writeError;
    if (!files::WriteFileSafely(path, bytes, &writeError)) {
        setError(error, writeError);
        return false;
    }
    return true;
}

bool TImagingImage::Encode(int format, int bitsPerPixel, int qualityFactor, QByteArray* bytes, QString* error,
                           const QString& path) const {
    const ImagingFormatInfo* entry = FindImagingFormat(format);
    if (Empty()) {
        setError(error, QStringLiteral("Cannot save %1: there is no picture.").arg(quoted(path)));
        return false;
    }
    if (!entry || !entry->writable) {
        setError(error, QStringLiteral("Cannot save %1: format %2 cannot be written.").arg(quoted(path)).arg(format));
        return false;
    }
    // The encoders work on up to two copies of the picture beside it: one in the type written,
    // and the PNG writer's own.
    const qint64 cache = ImagingMemory::CacheBytes(Width(), Height());
    QString tooLarge;
    if (!ImagingMemory::FitsAlone({cache, cache, cache}, &tooLarge)) {
        setError(error, QStringLiteral("Cannot save %1: %2").arg(quoted(path), tooLarge));
        return false;
    }
    ensureMagick();
    try {
        Magick::Image image(*m_image);
        const int bits = bitsPerPixel != 0 ? bitsPerPixel : m_bitsPerPixel;
        const bool jpeg = format == kFormatJpeg || format == kFormatJpeg73;
        if (jpeg) {
            // JPEG holds 8-bit grey or 24-bit colour only.
            if (bits <= 8) image.type(MagickCore::GrayscaleType);
            else image.type(MagickCore::TrueColorType);
            image.quality(size_t(std::clamp(100 - qualityFactor, 1, 100)));
        } else if (bits != bitsOf(image.constImage())) {
            convertTo(image, bits, true);
        }
        image.magick(entry->coder);
        Magick::Blob blob;
        image.write(&blob, entry->coder);
        *bytes = QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
        return true;
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("Cannot save %1: %2").arg(quoted(path), magickMessage(e)));
        return false;
    }
}

bool TImagingImage::Size(int width, int height, int flags, QString* error) {
    if (Empty()) {
        setError(error, QStringLiteral("Cannot resize: there is no picture."));
        return false;
    }
    if (width <= 0 || height <= 0 || qint64(width) * height > m_pixelLimit) {
        setError(error, QStringLiteral("Cannot resize %1 to %2 x %3 pixels.").arg(subject()).arg(width).arg(height));
        return false;
    }
    // The picture, the result, and the pass between them (the new width at the old height).
    QString tooLarge;
    if (!ImagingMemory::Fits(width, height, &tooLarge) ||
        !ImagingMemory::FitsAlone({ImagingMemory::CacheBytes(Width(), Height()), ImagingMemory::CacheBytes(width, height),
                                   ImagingMemory::CacheBytes(std::max(width, Width()), std::max(height, Height()))},
                                  &tooLarge)) {
        setError(error, QStringLiteral("Cannot resize %1 to %2 x %3 pixels: %4.").arg(subject()).arg(width).arg(height).arg(tooLarge));
        return false;
    }
    try {
        Magick::Geometry geometry{size_t(width), size_t(height)};
        geometry.aspect(true);  // exactly this size
        if (flags & kResizeResample) {
            m_image->filterType(MagickCore::LanczosFilter);
            m_image->resize(geometry);
        } else {
            m_image->sample(geometry);
        }
        return true;
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("Cannot resize %1: %2").arg(subject(), magickMessage(e)));
        return false;
    }
}

bool TImagingImage::Rotate(int hundredths, int flags, std::uint32_t fillColorRef, QString* error) {
    if (Empty()) {
        setError(error, QStringLiteral("Cannot rotate: there is no picture."));
        return false;
    }
    // The turned picture's box; a turn off the quarters shears through pictures of that size.
    const double radians = hundredths / 100.0 * M_PI / 180.0;
    const bool quarter = hundredths % 9000 == 0;
    const qint64 turnedWidth = qint64(std::ceil(std::abs(Width() * std::cos(radians)) + std::abs(Height() * std::sin(radians))));
    const qint64 turnedHeight = qint64(std::ceil(std::abs(Width() * std::sin(radians)) + std::abs(Height() * std::cos(radians))));
    const qint64 turned = ImagingMemory::CacheBytes(turnedWidth, turnedHeight);
    QString tooLarge;
    if (!ImagingMemory::Fits(turnedWidth, turnedHeight, &tooLarge) ||
        !ImagingMemory::FitsAlone(quarter ? QList<qint64>{ImagingMemory::CacheBytes(Width(), Height()), turned}
                                          : QList<qint64>{ImagingMemory::CacheBytes(Width(), Height()), turned, turned},
                                  &tooLarge)) {
        setError(error, QStringLiteral("Cannot rotate %1: %2.").arg(subject(), tooLarge));
        return false;
    }
    try {
        const size_t width = m_image->columns(), height = m_image->rows();
        m_image->backgroundColor(colorFromColorRef(fillColorRef));
        // Positive angles turn clockwise on screen, which is the direction of rotate().
        m_image->rotate(hundredths / 100.0);
        m_image->repage();
        if (!(flags & kRotateResize)) {
            m_image->extent(Magick::Geometry(width, height), colorFromColorRef(fillColorRef),
                            MagickCore::CenterGravity);
            m_image->repage();
        }
        return true;
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("Cannot rotate %1: %2").arg(subject(), magickMessage(e)));
        return false;
    }
}

bool TImagingImage::ColorRes(int bitsPerPixel, int /*paletteFlags*/, int ditherFlags, int colors, QString* error) {
    if (Empty()) {
        setError(error, QStringLiteral("Cannot reduce the colours: there is no picture."));
        return false;
    }
    try {
        if (bitsPerPixel >= 24) {
            convertTo(*m_image, bitsPerPixel, false);
        } else {
            const int count = colors > 0 ? std::min(colors, 256) : 1 << std::clamp(bitsPerPixel, 1, 8);
            quantizeTo(*m_image, size_t(count), ditherFlags != 0);
        }
        m_bitsPerPixel = bitsPerPixel;
        return true;
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("Cannot reduce the colours of %1: %2").arg(subject(), magickMessage(e)));
        return false;
    }
}

bool TImagingImage::Grayscale(int bitsPerPixel, QString* error) {
    if (Empty()) {
        setError(error, QStringLiteral("Cannot make the picture grey: there is no picture."));
        return false;
    }
    try {
        m_image->type(MagickCore::GrayscaleType);
        m_bitsPerPixel = bitsPerPixel;
        return true;
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("Cannot make %1 grey: %2").arg(subject(), magickMessage(e)));
        return false;
    }
}

int TImagingImage::ReadComment(const QString& path, int type, QString* text, QString* error) {
    // The keys under which the decoders publish each kind of comment, most specific first.
    static const char* const kKeys[kCommentTypeCount][3] = {
        {"exif:Artist", "tiff:artist", nullptr},
        {"exif:Copyright", "tiff:copyright", nullptr},
        {"exif:DateTime", "exif:DateTimeOriginal", "tiff:timestamp"},
        {"exif:ImageDescription", nullptr, nullptr},
        {"exif:HostComputer", "tiff:hostcomputer", nullptr},
        {"exif:Make", "tiff:make", nullptr},
        {"exif:Model", "tiff:model", nullptr},
        {"exif:DocumentName", "tiff:document", nullptr},
        {"exif:PageName", "tiff:pagename", nullptr},
        {"exif:Software", "tiff:software", nullptr},
        {"comment", nullptr, nullptr},
    };
    if (text) text->clear();
    if (type < 0 || type >= kCommentTypeCount) {
        setError(error, QStringLiteral("Comment type %1 is not known.").arg(type));
        return -1;
    }
    ensureMagick();
    QByteArray bytes;
    int format = kFormatUnknown;
    if (!readPictureFile(path, &bytes, &format, error)) return -1;
    try {
        Magick::Image image;
        image.quiet(true);
        image.subImage(0);
        image.subRange(1);
        image.magick(FindImagingFormat(format)->coder);
        image.ping(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        for (const char* key : kKeys[type]) {
            if (!key) break;
            const std::string value = image.attribute(key);
            if (!value.empty()) {
                const QString comment = QString::fromUtf8(value.c_str()).trimmed();
                if (text) *text = comment;
                return int(comment.size());
            }
        }
        return 0;
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("Cannot read the comments of %1: %2").arg(quoted(path), magickMessage(e)));
        return -1;
    }
}

QImage TImagingImage::ToImage() const {
    if (Empty()) return {};
    try {
        const bool alpha = m_image->matte();
        QImage picture(int(m_image->columns()), int(m_image->rows()),
                       alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (picture.isNull()) return {};
        // 32-bit QImage rows have no padding, so the pixels go straight into its buffer.
        m_image->write(0, 0, m_image->columns(), m_image->rows(), "BGRA", Magick::CharPixel, picture.bits());
        return picture;
    } catch (const std::exception&) {
        return {};
    }
}

bool TImagingImage::SetImage(const QImage& picture, int bitsPerPixel, QString* error) {
    if (picture.isNull()) {
        Free();
        return true;
    }
    // Checked before ImageMagick sees the size: making a picture it has no room for aborts the
    // process inside ImageMagick instead of failing.
    const qint64 width = picture.width(), height = picture.height();
    QString reason;
    if (width * height > m_pixelLimit) {
        setError(error, TooManyPixelsReason(width, height, m_pixelLimit));
        return false;
    }
    if (!ImagingMemory::Fits(width, height, &reason)) {
        setError(error, reason);
        return false;
    }
    const bool alpha = picture.hasAlphaChannel();
    const QImage source = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (source.isNull()) {
        setError(error, QStringLiteral("there is not enough memory for the picture of %1 x %2 pixels").arg(width).arg(height));
        return false;
    }
    ensureMagick();
    // The picture's cache is made first, where a refusal is an error, and then filled.
    MagickCore::ImageInfo* info = MagickCore::AcquireImageInfo();
    MagickCore::Image* made = MagickCore::AcquireImage(info);
    MagickCore::DestroyImageInfo(info);
    made->matte = alpha ? MagickCore::MagickTrue : MagickCore::MagickFalse;
    made->depth = 8;  // as the bitmap's samples, which the encoders write
    if (!MagickCore::SetImageExtent(made, size_t(width), size_t(height)) ||
        !MagickCore::ImportImagePixels(made, 0, 0, size_t(width), size_t(height), alpha ? "BGRA" : "BGRP",
                                       MagickCore::CharPixel, source.constBits())) {
        setError(error, QStringLiteral("ImageMagick cannot hold the picture of %1 x %2 pixels (%3)")
                            .arg(width).arg(height)
                            .arg(made->exception.reason ? QString::fromLocal8Bit(made->exception.reason)
                                                        : QStringLiteral("no reason given")));
        MagickCore::DestroyImage(made);
        return false;
    }
    try {
        auto image = std::make_unique<Magick::Image>(made);  // takes ownership
        if (bitsPerPixel != 0 && bitsPerPixel != (alpha ? 32 : 24)) convertTo(*image, bitsPerPixel, true);
        m_image = std::move(image);
    } catch (const std::exception& e) {
        setError(error, magickMessage(e));
        return false;
    }
    m_bitsPerPixel = bitsPerPixel != 0 ? bitsPerPixel : (alpha ? 32 : 24);
    m_format = kFormatUnknown;
    m_fileName.clear();
    return true;
}

bool TImagingImage::Empty() const { return !m_image || m_image->columns() == 0 || m_image->rows() == 0; }

QString TImagingImage::subject() const {
    return m_fileName.isEmpty() ? QStringLiteral("the picture") : quoted(m_fileName);
}

void TImagingImage::Free() {
    m_image.reset();
    m_fileName.clear();
    m_bitsPerPixel = 0;
    m_format = kFormatUnknown;
}

int TImagingImage::Width() const { return m_image ? int(m_image->columns()) : 0; }
int TImagingImage::Height() const { return m_image ? int(m_image->rows()) : 0; }

}  // namespace kv
