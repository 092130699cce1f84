#include "flyer/writer/flyer_picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <exception>
#include <memory>

#include "flyer/writer/flyer_picture_check.h"
#include "platform/graphics/exif_orientation.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/resize_picture.h"
#include "platform/imaging/imaging_image.h"

namespace kv::flyer {
namespace {

constexpr int kCaptionBandHeight = 15;

// A failure after the picture was read: the whole message, shown as "Error :" and the message.
struct PictureError {
    QString message;
};

bool LoadImageFile(TJPEGImage& picture, const QString& path, const FlyerPictureSettings& settings, QString* error) {
    QImage bitmap;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("gif")) {
        TGIFImage gif;
        gif.SetFrameLimit(1);  // a flyer shows the first frame only
        // At the size the flyer holds it: a few pixels on a huge screen cost no more than that.
        if (settings.heightLimit != 0)
            gif.SetShownSize([&settings](QSize screen) {
                return NeedsResize(settings, screen.width(), screen.height())
                           ? FitRect(settings, screen.width(), screen.height()).size()
                           : QSize();
            });
        if (!gif.LoadFromFile(path, error)) return false;
        QString reason;
        bitmap = gif.Bitmap(&reason);
        if (bitmap.isNull()) {
            if (error) *error = QStringLiteral("Cannot load \"%1\": %2.").arg(path, reason);
            return false;
        }
    } else {
        TImagingImage image;  // the file's own depth, first page
        if (!image.Load(path, 0, 0, -1, error)) return false;
        bitmap = image.ToImage();
    }
    // Taking a bitmap makes the picture compress itself when it is saved.
    picture.Assign(bitmap);
    return true;
}

bool LoadPicture(TJPEGImage& picture, const QString& path, const FlyerPictureSettings& settings, QString* error) {
    if (QFileInfo(path).suffix().toUpper() != QLatin1String("JPG")) return LoadImageFile(picture, path, settings, error);
    if (!picture.LoadFromFile(path, error)) return false;
    // A stream the decode guard refuses is kept off the flyer, even where it would go on it
    // undecoded: its player would refuse it too.
    if (picture.Refused()) {
        picture.ToImage(error);
        return false;
    }
    return true;
}

QImage Decode(TJPEGImage& picture, const QString& path) {
    QString error;
    QImage image = picture.ToImage(&error);
    if (image.isNull()) throw PictureError{QStringLiteral("Cannot decode \"%1\": %2").arg(path, error)};
    return image;
}

void ResizeImage(TJPEGImage& picture, const QString& path, const FlyerPictureSettings& settings) {
    const QRect fit = FitRect(settings, picture.Width(), picture.Height());
    // Decode at the smallest eighth that still covers the target, then resample to it.
    const int quality = picture.CompressionQuality();
    picture.SetScale(TJPEGImage::ScaleToCover(picture.Width(), picture.Height(), fit.width(), fit.height()));
    const QImage decoded = Decode(picture, path);
    picture.SetScale(8);
    QString error;
    const QImage resized = ResizePicture(decoded, fit.size(), &error);
    if (resized.isNull()) throw PictureError{QStringLiteral("Cannot resize \"%1\": %2").arg(path, error)};
    picture.Assign(resized);
    picture.SetCompressionQuality(quality);
}

// Re-encodes the picture at the flyer's chosen quality: decoded and taken back at its own size.
void CompressImage(TJPEGImage& picture, const QString& path, int quality) {
    picture.Assign(Decode(picture, path));
    picture.SetCompressionQuality(quality);
}

void DrawCaptionBand(TJPEGImage& picture, const QString& path, int position) {
    const int quality = picture.CompressionQuality();
    QImage bitmap = Decode(picture, path).convertToFormat(QImage::Format_RGB32);
    {
        QPainter canvas(&bitmap);
        canvas.fillRect(QRect(0, 0, bitmap.width(), kCaptionBandHeight), Qt::white);
        QFont font = canvas.font();
        font.setPixelSize(11);
        canvas.setFont(font);
        canvas.setPen(Qt::black);
        const QString text = QStringLiteral("%1: %2").arg(position + 1).arg(QFileInfo(path).fileName());
        canvas.drawText(QRect(1, 1, bitmap.width() - 1, kCaptionBandHeight - 1),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    picture.Assign(bitmap);
    picture.SetCompressionQuality(quality);  // compressed once more, as it stood
}

QByteArray Encode(TJPEGImage& picture, const QString& path) {
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    QString error;
    if (!picture.SaveToStream(stream, &error))
        throw PictureError{QStringLiteral("Cannot encode \"%1\": %2").arg(path, error)};
    return stream.data();
}

}  // namespace

bool NeedsResize(const FlyerPictureSettings& settings, int width, int height) {
    return width > settings.widthLimit || height > settings.heightLimit;
}

QRect FitRect(const FlyerPictureSettings& settings, int width, int height) {
    if (width <= 0 || height <= 0) return QRect(0, 0, width, height);
    const qint64 w = width, h = height;
    qint64 right, bottom;
    // widthLimit / w >= heightLimit / h, compared exactly.
    if (qint64(settings.widthLimit) * h >= qint64(settings.heightLimit) * w) {
        right = w * settings.heightLimit / h;
        bottom = settings.heightLimit;
    } else {
        right = settings.widthLimit;
        bottom = h * settings.widthLimit / w;
    }
    // A very narrow picture still keeps one pixel.
    return QRect(0, 0, int(std::max<qint64>(1, right)), int(std::max<qint64>(1, bottom)));
}

PreparedFlyerPicture PrepareFlyerPicture(const QString& path, int position, const FlyerPictureSettings& settings) {
    PreparedFlyerPicture prepared;
    TJPEGImage picture;
    try {
        if (!LoadPicture(picture, path, settings, &prepared.error)) {
            // A stream the guard refuses is told with the guard's reason, as its player would.
            prepared.outcome = picture.Refused() ? PreparedFlyerPicture::Outcome::Refused
                                                 : PreparedFlyerPicture::Outcome::Unreadable;
            return prepared;
        }
        if (settings.heightLimit != 0 && NeedsResize(settings, picture.Width(), picture.Height()))
            ResizeImage(picture, path, settings);
        if (settings.quality != 0) CompressImage(picture, path, settings.quality);
        if (settings.showFilenames) DrawCaptionBand(picture, path, position);
        // A photo tagged to be turned goes on the flyer turned, so the player shows it as it is
        // seen here whatever it makes of the tag. The steps above decode it turned and at its
        // smaller size already; only a stream kept as it was is still to be turned, which is part
        // of reading it.
        if (picture.Orientation() != kOrientationAsStored) {
            const QImage shown = picture.ToImage(&prepared.error);
            if (shown.isNull()) {
                prepared.outcome = PreparedFlyerPicture::Outcome::Unreadable;
                return prepared;
            }
            picture.Assign(shown);
        }
        prepared.jpeg = Encode(picture, path);
        // A stream kept as it was goes to the player unread: it is judged here as the player
        // will judge it, so that a flyer never holds a picture its player refuses.
        const FlyerPictureVerdict verdict = JudgeFlyerPicture(prepared.jpeg);
        if (!verdict.showable) {
            prepared.jpeg.clear();
            prepared.error = QStringLiteral("Its player would refuse it: it %1.").arg(verdict.problem);
            prepared.outcome = PreparedFlyerPicture::Outcome::Refused;
            return prepared;
        }
        prepared.outcome = PreparedFlyerPicture::Outcome::Ready;
    } catch (const PictureError& error) {
        prepared.error = error.message;
    } catch (const std::exception& error) {
        prepared.error = QString::fromLocal8Bit(error.what());
    }
    return prepared;
}

}  // namespace kv::flyer
