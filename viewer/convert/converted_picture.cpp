#include "viewer/convert/converted_picture.h"

#include <QFileInfo>
#include <QImage>
#include <QTransform>

#include "platform/files/safe_file_writer.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/resize_picture.h"
#include "platform/imaging/imaging_image.h"
#include "platform/imaging/imaging_memory.h"
#include "viewer/convert/conversion_plan.h"
#include "viewer/convert/photo_png_encoder.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {
namespace {

// The wizard writes with quality factor 2: JPEG quality 98.
constexpr int kQualityFactor = 2;
constexpr int kJpegQuality = 100 - kQualityFactor;

QString Stopped(const QString& path) { return QStringLiteral("Stopped before \"%1\" was converted").arg(path); }

// The picture between the steps: the bitmap the JPEG decoder gave for a photo that is shrunk,
// or the imaging component for everything else.
struct WorkPicture {
    QImage bitmap;  // the picture while it is not null
    bool grey = false;  // the bitmap holds a grey JPEG's values, written as grey
    TImagingImage image;
    // ImageMagick's room for the picture's remaining steps, taken before the first of them: the
    // pictures prepared at once share what ImageMagick allows the process.
    ImagingMemory::Admission admission;
    bool admitted = false;

    // The imaging component takes over the bitmap, for a step only it can do.
    bool toImaging(ConvertedPicture* picture, QString* error) {
        if (bitmap.isNull()) return true;
        QString reason;
        if (!image.SetImage(bitmap, 24, &reason)) {
            *error = QStringLiteral("Cannot convert \"%1\": %2").arg(picture->source, reason);
            return false;
        }
        image.SetFileName(picture->source);
        bitmap = QImage();
        return true;
    }
};

// The caches ImageMagick holds at once at the most demanding of the steps left, for a picture
// of `size` that it holds from now on, downscaled to `target` when `resized`. A resize holds the
// picture, its result and the pass between them; a quarter turn and the encoders hold the
// picture and up to two copies beside it (a copy in another type, and the PNG writer's own).
QList<qint64> PeakCaches(QSize size, QSize target, bool resized) {
    const QSize held = resized ? target : size;
    const qint64 result = ImagingMemory::CacheBytes(held.width(), held.height());
    const QList<qint64> encode{result, result, result};
    if (!resized || target == size) return encode;
    const QList<qint64> resize{
        ImagingMemory::CacheBytes(size.width(), size.height()), result,
        ImagingMemory::CacheBytes(std::max(size.width(), target.width()), std::max(size.height(), target.height()))};
    return 3 * result > resize[0] + resize[1] + resize[2] ? encode : resize;
}

// Waits, stoppably, until ImageMagick has room for the rest of the picture's work; once only.
bool Admit(const QList<qint64>& caches, ConvertedPicture* picture, WorkPicture* work, std::stop_token stop) {
    if (work->admitted) return true;
    QString reason;
    if (!ImagingMemory::Admit(caches, &work->admission, &reason, stop)) {
        picture->error = stop.stop_requested() ? Stopped(picture->source)
                                               : QStringLiteral("Cannot convert \"%1\": %2").arg(picture->source, reason);
        return false;
    }
    work->admitted = true;
    return true;
}

// The size a downscale will resize the picture to; the picture's own size when none is chosen
// or the box cannot be read (the downscale step reports that).
QSize TargetSize(const ConversionOptions& options, QSize source) {
    int boxWidth = 0, boxHeight = 0;
    if (!options.downscale || !ReadBoxSide(options.boxWidth, &boxWidth, nullptr) ||
        !ReadBoxSide(options.boxHeight, &boxHeight, nullptr))
        return source;
    return DownscaledSize(source.width(), source.height(), boxWidth, boxHeight);
}

// A JPEG that will be shrunk is decoded at the smallest eighth that still covers the result:
// the DCT does most of the shrinking at a fraction of a full decode's time and memory.
bool LoadScaledJpeg(const QString& path, QSize target, ConvertedPicture* picture, WorkPicture* work,
                    std::stop_token stop) {
    TJPEGImage jpeg;
    if (!jpeg.LoadFromFile(path, &picture->error)) return false;
    jpeg.SetScale(TJPEGImage::ScaleToCover(jpeg.Width(), jpeg.Height(), target.width(), target.height()));
    work->bitmap = jpeg.ToImage(&picture->error, stop);
    return !work->bitmap.isNull();
}

bool Load(const QString& path, const ConversionOptions& options, ConvertedPicture* picture, WorkPicture* work,
          std::stop_token stop) {
    TImagingImage& image = work->image;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("gif")) {
        TGIFImage gif;
        gif.SetFrameLimit(1);  // converted as its first frame
        if (!gif.LoadFromFile(path, &picture->error, stop)) return false;
        if (gif.Empty()) {
            picture->error = QStringLiteral("\"%1\" holds no picture").arg(path);
            return false;
        }
        const QImage frame = gif.Bitmap();
        if (!Admit(PeakCaches(frame.size(), TargetSize(options, frame.size()), options.downscale), picture, work, stop))
            return false;
        QString reason;
        if (!image.SetImage(frame, 8, &reason)) {
            picture->error = QStringLiteral("Cannot convert \"%1\": %2").arg(path, reason);
            return false;
        }
        image.SetFileName(path);
        picture->sourceFormat = kFormatGif;
        picture->sourceSize = QSize(image.Width(), image.Height());
        return true;
    }
    TImagingFileInfo info;
    if (!TImagingImage::GetFileInfo(path, &info, 0, &picture->error)) return false;
    picture->sourceFormat = info.Format;
    picture->pageCount = info.TotalPages;
    picture->sourceSize = QSize(info.Width, info.Height);
    const QSize target = TargetSize(options, picture->sourceSize);
    const bool photo = (info.Format == kFormatJpeg || info.Format == kFormatJpeg73) && !info.Grayscale;
    const bool shrunk =
        target.width() > 0 && target.height() > 0 && target.width() < info.Width && target.height() < info.Height;
    // A photo written as JPEG or PNG at its own size is decoded by the JPEG class too: both are
    // written from the bitmap, on every core at once, without ImageMagick's copies of it.
    const int output = OutputFormat(options.type, info.Format);
    const bool fromBitmap = output == kFormatJpeg || output == kFormatJpeg73 || output == kFormatPng;
    if (photo && (shrunk || (fromBitmap && target == picture->sourceSize)))
        return LoadScaledJpeg(path, shrunk ? target : picture->sourceSize, picture, work, stop);
    // A grey JPEG to PNG at its own size too, written as grey as ImageMagick would; a turn that is
    // not a quarter turn needs ImageMagick, which would take the bitmap as colour.
    const bool greyJpeg = (info.Format == kFormatJpeg || info.Format == kFormatJpeg73) && info.Grayscale;
    if (greyJpeg && output == kFormatPng && target == picture->sourceSize && options.rotation % 90 == 0) {
        work->grey = true;
        return LoadScaledJpeg(path, picture->sourceSize, picture, work, stop);
    }
    if (!Admit(PeakCaches(picture->sourceSize, target, options.downscale), picture, work, stop)) return false;
    return image.Load(path, 0, 0, 1, &picture->error, stop);
}

QString OutOfMemory(const QString& path, QSize size) {
    return QStringLiteral("Cannot convert \"%1\": not enough memory for %2 x %3 pixels")
        .arg(path).arg(size.width()).arg(size.height());
}

bool Downscale(const ConversionOptions& options, ConvertedPicture* picture, WorkPicture* work) {
    int boxWidth = 0, boxHeight = 0;
    if (!ReadBoxSide(options.boxWidth, &boxWidth, &picture->error) ||
        !ReadBoxSide(options.boxHeight, &boxHeight, &picture->error))
        return false;
    // Fitted to the file's own size: a JPEG may have been decoded at a fraction of it.
    const QSize size = DownscaledSize(picture->sourceSize.width(), picture->sourceSize.height(), boxWidth, boxHeight);
    if (size.width() < 1 || size.height() < 1) {
        picture->error = QStringLiteral("Cannot resize \"%1\" to %2 x %3 pixels")
                             .arg(picture->source).arg(size.width()).arg(size.height());
        return false;
    }
    if (!work->bitmap.isNull()) {
        if (work->bitmap.size() == size) return true;
        QString reason;
        work->bitmap = ResizePicture(work->bitmap, size, &reason);
        if (work->bitmap.isNull())
            picture->error = QStringLiteral("Cannot resize \"%1\": %2").arg(picture->source, reason);
        return !work->bitmap.isNull();
    }
    TImagingImage& image = work->image;
    if (size == QSize(image.Width(), image.Height())) return true;
    return image.Size(size.width(), size.height(), TImagingImage::kResizeResample, &picture->error);
}

bool Rotate(const ConversionOptions& options, ConvertedPicture* picture, WorkPicture* work) {
    if (!work->bitmap.isNull() && options.rotation % 90 == 0) {
        // A quarter turn moves whole pixels: nothing to fill, nothing to resample.
        work->bitmap = work->bitmap.transformed(QTransform().rotate(options.rotation));
        if (work->bitmap.isNull()) picture->error = OutOfMemory(picture->source, picture->sourceSize);
        return !work->bitmap.isNull();
    }
    if (!work->toImaging(picture, &picture->error)) return false;
    // The fill colour only shows if a turn is not a quarter turn; 1 is the class's own value.
    return work->image.Rotate(options.rotation * 100, TImagingImage::kRotateResize, 1, &picture->error);
}

// The result's file content, made here on the worker so that the writes in list order only
// move bytes. A failure is kept for the moment the picture is to be written.
void Encode(const ConversionOptions& options, ConvertedPicture* picture, WorkPicture* work, std::stop_token stop) {
    const QString destination = OutputPath(picture->source, options);
    const int format = OutputFormat(options.type, picture->sourceFormat);
    picture->outputFormat = format;
    if (!work->bitmap.isNull() && (format == kFormatJpeg || format == kFormatJpeg73)) {
        // Colour at full resolution and Huffman tables of its own, as the imaging layer writes
        // JPEG at this quality.
        QString reason;
        picture->encoded = TJPEGImage::Encode(work->bitmap, kJpegQuality, &reason, {true, true});
        if (picture->encoded.isEmpty())
            picture->encodeError = QStringLiteral("Cannot save \"%1\": %2").arg(destination, reason);
        return;
    }
    if (!work->bitmap.isNull() && format == kFormatPng) {
        // 24-bit colour, as the imaging layer writes a photo, or grey for a grey JPEG.
        QString reason;
        picture->encoded = EncodePhotoPng(work->bitmap, work->grey, &reason, stop);
        if (picture->encoded.isEmpty())
            picture->encodeError = stop.stop_requested()
                                       ? Stopped(picture->source)
                                       : QStringLiteral("Cannot save \"%1\": %2").arg(destination, reason);
        return;
    }
    if (!work->bitmap.isNull() && !Admit(PeakCaches(work->bitmap.size(), work->bitmap.size(), false), picture, work, stop))
        return;
    if (!work->toImaging(picture, &picture->encodeError)) return;
    if (format == kFormatGif) {
        // GIF holds 256 colours.
        if (!work->image.ColorRes(8, 1, 1, 0, &picture->encodeError)) return;
        work->image.Encode(kFormatGif, 8, kQualityFactor, &picture->encoded, &picture->encodeError, destination);
        return;
    }
    work->image.Encode(format, work->image.BitsPerPixel(), kQualityFactor, &picture->encoded, &picture->encodeError,
                       destination);
}

}  // namespace

ConvertedPicture PrepareConvertedPicture(const QString& source, const ConversionOptions& options,
                                         std::stop_token stop) {
    ConvertedPicture picture;
    picture.source = source;
    if (!kv::shell::IsRegularFilePath(source)) {
        picture.error = QStringLiteral("File not found: \"%1\"").arg(source);
        return picture;
    }
    WorkPicture work;
    if (!Load(source, options, &picture, &work, stop)) {
        if (picture.error.isEmpty()) picture.error = QStringLiteral("Cannot read \"%1\"").arg(source);
        return picture;
    }
    if (stop.stop_requested()) {
        picture.error = Stopped(source);
        return picture;
    }
    if (options.downscale && !Downscale(options, &picture, &work)) return picture;
    if (stop.stop_requested()) {
        picture.error = Stopped(source);
        return picture;
    }
    if (options.rotation != 0 && !Rotate(options, &picture, &work)) return picture;
    if (stop.stop_requested()) {
        picture.error = Stopped(source);
        return picture;
    }
    Encode(options, &picture, &work, stop);
    return picture;
}

bool WriteConvertedPicture(const ConvertedPicture& picture, const QString& destination, QString* error) {
    if (!picture.encodeError.isEmpty()) {
        if (error) *error = picture.encodeError;
        return false;
    }
    if (picture.encoded.isEmpty()) {
        if (error) *error = QStringLiteral("Cannot save \"%1\": there is no picture.").arg(destination);
        return false;
    }
    return files::WriteFileSafely(destination, picture.encoded, error);
}

}  // namespace kv::viewer
