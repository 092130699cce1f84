#include "viewer/convert/converted_picture.h"

#include <QFileInfo>

#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/imaging/imaging_image.h"
#include "viewer/convert/conversion_plan.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {
namespace {

QString Stopped(const QString& path) { return QStringLiteral("Stopped before \"%1\" was converted").arg(path); }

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
bool LoadScaledJpeg(const QString& path, QSize target, ConvertedPicture* picture, std::stop_token stop) {
    TJPEGImage jpeg;
    if (!jpeg.LoadFromFile(path, &picture->error)) return false;
    jpeg.SetScale(TJPEGImage::ScaleToCover(jpeg.Width(), jpeg.Height(), target.width(), target.height()));
    const QImage decoded = jpeg.ToImage(&picture->error, stop);
    if (decoded.isNull()) return false;
    picture->image->SetImage(decoded, 24);
    return true;
}

bool Load(const QString& path, const ConversionOptions& options, ConvertedPicture* picture, std::stop_token stop) {
    TImagingImage& image = *picture->image;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("gif")) {
        TGIFImage gif;
        gif.SetFrameLimit(1);  // converted as its first frame
        if (!gif.LoadFromFile(path, &picture->error, stop)) return false;
        if (gif.Empty()) {
            picture->error = QStringLiteral("\"%1\" holds no picture").arg(path);
            return false;
        }
        image.SetImage(gif.Bitmap(), 8);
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
    if ((info.Format == kFormatJpeg || info.Format == kFormatJpeg73) && !info.Grayscale &&
        target.width() > 0 && target.height() > 0 && target.width() < info.Width && target.height() < info.Height)
        return LoadScaledJpeg(path, target, picture, stop);
    return image.Load(path, 0, 0, 1, &picture->error, stop);
}

bool Downscale(const ConversionOptions& options, ConvertedPicture* picture) {
    int boxWidth = 0, boxHeight = 0;
    if (!ReadBoxSide(options.boxWidth, &boxWidth, &picture->error) ||
        !ReadBoxSide(options.boxHeight, &boxHeight, &picture->error))
        return false;
    TImagingImage& image = *picture->image;
    // Fitted to the file's own size: a JPEG may have been decoded at a fraction of it.
    const QSize size = DownscaledSize(picture->sourceSize.width(), picture->sourceSize.height(), boxWidth, boxHeight);
    if (size.width() < 1 || size.height() < 1) {
        picture->error = QStringLiteral("Cannot resize \"%1\" to %2 x %3 pixels")
                             .arg(picture->source).arg(size.width()).arg(size.height());
        return false;
    }
    if (size == QSize(image.Width(), image.Height())) return true;
    return image.Size(size.width(), size.height(), TImagingImage::kResizeResample, &picture->error);
}

}  // namespace

ConvertedPicture PrepareConvertedPicture(const QString& source, const ConversionOptions& options,
                                         std::stop_token stop) {
    ConvertedPicture picture;
    picture.source = source;
    picture.image = std::make_shared<TImagingImage>();
    if (!kv::shell::IsRegularFilePath(source)) {
        picture.error = QStringLiteral("File not found: \"%1\"").arg(source);
        return picture;
    }
    if (!Load(source, options, &picture, stop)) {
        if (picture.error.isEmpty()) picture.error = QStringLiteral("Cannot read \"%1\"").arg(source);
        return picture;
    }
    if (stop.stop_requested()) {
        picture.error = Stopped(source);
        return picture;
    }
    if (options.downscale && !Downscale(options, &picture)) return picture;
    if (stop.stop_requested()) {
        picture.error = Stopped(source);
        return picture;
    }
    // The fill colour only shows if a turn is not a quarter turn; 1 is the class's own value.
    if (options.rotation != 0 &&
        !picture.image->Rotate(options.rotation * 100, TImagingImage::kRotateResize, 1, &picture.error))
        return picture;
    return picture;
}

bool WriteConvertedPicture(const ConvertedPicture& picture, const ConversionOptions& options,
                           const QString& destination, QString* error) {
    const int format = OutputFormat(options.type, picture.sourceFormat);
    if (format == kFormatGif) {
        // GIF holds 256 colours: reduce a copy so the prepared picture stays as it was.
        TImagingImage reduced(*picture.image);
        if (!reduced.ColorRes(8, 1, 1, 0, error)) return false;
        return reduced.Save(destination, kFormatGif, 8, 2, error);
    }
    return picture.image->Save(destination, format, picture.image->BitsPerPixel(), 2, error);
}

}  // namespace kv::viewer
