#include "viewer/convert/converted_picture.h"

#include <QFileInfo>

#include "platform/graphics/gif_image.h"
#include "platform/imaging/imaging_image.h"
#include "viewer/convert/conversion_plan.h"

namespace kv::viewer {
namespace {

QString Stopped(const QString& path) { return QStringLiteral("Stopped before \"%1\" was converted").arg(path); }

bool Load(const QString& path, ConvertedPicture* picture, std::stop_token stop) {
    TImagingImage& image = *picture->image;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("gif")) {
        TGIFImage gif;
        if (!gif.LoadFromFile(path, &picture->error, stop)) return false;
        if (gif.Empty()) {
            picture->error = QStringLiteral("\"%1\" holds no picture").arg(path);
            return false;
        }
        image.SetImage(gif.Bitmap(), 8);
        picture->sourceFormat = kFormatGif;
        return true;
    }
    TImagingFileInfo info;
    if (!TImagingImage::GetFileInfo(path, &info, 0, &picture->error)) return false;
    if (!image.Load(path, 0, 0, 1, &picture->error, stop)) return false;
    picture->sourceFormat = info.Format;
    picture->pageCount = info.TotalPages;
    return true;
}

bool Downscale(const ConversionOptions& options, ConvertedPicture* picture) {
    int boxWidth = 0, boxHeight = 0;
    if (!ReadBoxSide(options.boxWidth, &boxWidth, &picture->error) ||
        !ReadBoxSide(options.boxHeight, &boxHeight, &picture->error))
        return false;
    TImagingImage& image = *picture->image;
    const QSize size = DownscaledSize(image.Width(), image.Height(), boxWidth, boxHeight);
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
    if (!QFileInfo(source).isFile()) {
        picture.error = QStringLiteral("File not found: \"%1\"").arg(source);
        return picture;
    }
    if (!Load(source, &picture, stop)) {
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
