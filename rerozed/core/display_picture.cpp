#include "rerozed/core/display_picture.h"

#include <QFileInfo>

#include "platform/graphics/gif_animation.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/imaging/imaging_image.h"

namespace kv::rerozed {
namespace {

bool IsJpegName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe");
}

QImage Shrunk(const QImage& image, QSize shown) {
    if (shown.isEmpty() || (image.width() <= shown.width() && image.height() <= shown.height())) return image;
    return image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// `refused`: the decode guard refused the stream, which no other reader may then take.
bool LoadJpeg(const QString& path, const std::function<QSize(QSize)>& shownSize, DisplayPicture* picture,
              QString* error, bool* refused) {
    TJPEGImage jpeg;
    if (!jpeg.LoadFromFile(path, error)) return false;
    picture->width = jpeg.Width();
    picture->height = jpeg.Height();
    picture->bitsPerPixel = 24;
    const QSize shown = shownSize ? shownSize(QSize(jpeg.Width(), jpeg.Height())) : QSize();
    // The DCT does most of the shrinking; a smooth pass takes it the rest of the way.
    if (!shown.isEmpty()) jpeg.SetScale(TJPEGImage::ScaleToCover(jpeg.Width(), jpeg.Height(), shown.width(), shown.height()));
    const QImage image = jpeg.ToImage(error);
    // Refused by the guard at load, or by the decode's own count.
    *refused = jpeg.Refused();
    if (image.isNull()) return false;
    picture->image = Shrunk(image, shown);
    return true;
}

}  // namespace

bool TakesGifPath(const QString& path) {
    // The extension alone: "card.gif.jpg" is a JPEG.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot).toLower().contains(QLatin1String(".gif"));
}

bool LoadDisplayPicture(const QString& path, const std::function<QSize(QSize)>& shownSize,
                        DisplayPicture* picture, QString* error) {
    *picture = DisplayPicture();
    if (TakesGifPath(path)) {
        // The still is the first frame; the frames of an animation are decoded as they play.
        // Both at the size they are shown: a few pixels on a huge screen cost what is shown.
        TGIFImage gif;
        gif.SetFrameLimit(1);
        if (shownSize) gif.SetShownSize(shownSize);
        if (!gif.LoadFromFile(path, error)) return false;
        picture->width = gif.Width();
        picture->height = gif.Height();
        picture->bitsPerPixel = gif.BitsPerPixel();
        picture->image = gif.Frame(0);
        if (gif.StreamFrames() < 2) return true;
        auto animation = std::make_shared<GifAnimation>();
        if (animation->open(path, nullptr, picture->image.size()) && animation->frameCount() > 1) {
            picture->animated = true;
            picture->animation = std::move(animation);
        }
        return true;
    }
    if (IsJpegName(path)) {
        QString jpegError;
        bool refused = false;
        if (LoadJpeg(path, shownSize, picture, &jpegError, &refused)) return true;
        if (refused) {
            if (error) *error = jpegError;
            return false;
        }
        // A file named .jpg may hold another format: the imaging layer reads it by content.
    }
    // PNG and TIFF come out shrunk by a whole factor while decoding; the smooth pass finishes.
    TImagingShownPicture shown;
    if (!TImagingImage::LoadShown(path, shownSize, &shown, error)) return false;
    picture->width = shown.Width;
    picture->height = shown.Height;
    picture->bitsPerPixel = shown.BitsPerPixel;
    picture->image = Shrunk(shown.Image, shownSize ? shownSize(QSize(shown.Width, shown.Height)) : QSize());
    return true;
}

}  // namespace kv::rerozed
