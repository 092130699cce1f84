#include "viewer/rotate/rotate_picture.h"

#include <QFileInfo>
#include <QTransform>

#include "platform/graphics/gif_image.h"
#include "platform/imaging/imaging_image.h"

namespace kv::viewer {

int AngleOf(int choice) {
    switch (choice) {
    case kChoice0: return 0;
    case kChoice90: return 9000;
    case kChoice180: return 18000;
    case kChoice270: return 27000;
    default: return -1;
    }
}

RotatePicture::RotatePicture() : m_image(std::make_unique<TImagingImage>()) {}
RotatePicture::~RotatePicture() = default;

bool RotatePicture::load(const QString& path, QString* error) {
    m_path = path;
    if (m_image->Load(path, 0, 0, 1, error)) return true;
    if (QFileInfo(path).suffix().toUpper() != QLatin1String("GIF")) return false;
    TGIFImage gif;
    gif.SetFrameLimit(1);  // rotated and written as its first frame
    QString gifError;
    if (!gif.LoadFromFile(path, &gifError) || gif.Empty()) {
        if (error) *error = gifError;
        return false;
    }
    QString reason;
    if (!m_image->SetImage(gif.Bitmap(), 8, &reason)) {
        if (error) *error = QStringLiteral("Cannot load \"%1\": %2.").arg(path, reason);
        return false;
    }
    m_image->SetFileName(path);
    return true;
}

int RotatePicture::format() const { return m_image->Format(); }
int RotatePicture::bitsPerPixel() const { return m_image->BitsPerPixel(); }
bool RotatePicture::isGrayscale() const { return m_image->ToImage().isGrayscale(); }

QImage RotatePicture::preview(int angle, QSize bound) const {
    // A quarter turn swaps width and height: shrink into the swapped box so the turned picture fits.
    const bool quarter = angle == 9000 || angle == 27000;
    const QImage picture =
        m_image->ToImage().scaled(quarter ? bound.transposed() : bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A turn of the shrunk picture looks the same as a shrunk turn, at a fraction of the cost.
    return angle > 0 ? picture.transformed(QTransform().rotate(angle / 100.0)) : picture;
}

bool RotatePicture::save(const QString& path, int angle, int jfifBits, QString* error) const {
    TImagingImage turned(*m_image);
    if (angle > 0 && !turned.Rotate(angle, TImagingImage::kRotateResize, 0, error)) return false;
    if (jfifBits > 0) return turned.Save(path, kFormatJpeg, jfifBits, 2, error);
    const int format = m_image->Format() > 1 ? m_image->Format() : kFormatJpeg;
    return turned.Save(path, format, m_image->BitsPerPixel(), 2, error);
}

bool OffersJfifRepair(const QString& path, int format) {
    return format <= 1 && QFileInfo(path).suffix().toLower() == QLatin1String("jpg");
}

}  // namespace kv::viewer
