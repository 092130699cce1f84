#include "viewer/print/print_pictures.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

#include "platform/graphics/gif_image.h"
#include "platform/graphics/gif_stream_guard.h"
#include "platform/graphics/picture_file.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/imaging/imaging_image.h"

namespace kv::viewer {
namespace {

bool IsGifName(const QString& path) { return QFileInfo(path).suffix().toUpper() == QLatin1String("GIF"); }

// A GIF's size from its records, decoding nothing; false with the reason when no reader may
// decode it.
bool ReadGifSize(const QString& path, QSize* size, QString* error) {
    QByteArray bytes;
    if (!ReadPictureFile(path, &bytes, error)) return false;
    const GifStreamGuard::Verdict verdict = GifStreamGuard::Check(bytes);
    QString reason;
    if (!verdict.gif) reason = QStringLiteral("it is not a GIF picture");
    else if (verdict.refused) reason = verdict.reason;
    else if (verdict.screen.isEmpty()) reason = QStringLiteral("the picture has no pixels");
    else if (qint64(verdict.screen.width()) * verdict.screen.height() > TGIFImage::kDefaultPixelLimit)
        reason = TooManyPixelsReason(verdict.screen.width(), verdict.screen.height(), TGIFImage::kDefaultPixelLimit);
    if (!reason.isEmpty()) {
        if (error) *error = QStringLiteral("Cannot load \"%1\": %2.").arg(path, reason);
        return false;
    }
    *size = verdict.screen;
    return true;
}

bool IsJpegName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// Decodes at least `cover` (empty: full size); answers the file's own size in `full`.
QImage Decode(const QString& path, QSize cover, QSize* full, QString* error) {
    if (IsGifName(path)) {
        TGIFImage gif;
        gif.SetFrameLimit(1);
        gif.SetShownSize(cover);  // a few pixels on a huge screen cost the size printed
        if (!gif.LoadFromFile(path, error) || gif.Empty()) return QImage();
        *full = QSize(gif.Width(), gif.Height());
        QString reason;
        const QImage bitmap = gif.Bitmap(&reason);
        if (bitmap.isNull() && error) *error = QStringLiteral("Cannot load \"%1\": %2.").arg(path, reason);
        return bitmap;
    }
    if (IsJpegName(path)) {
        TJPEGImage jpeg;
        if (jpeg.LoadFromFile(path, error)) {
            *full = QSize(jpeg.Width(), jpeg.Height());
            if (!cover.isEmpty()) jpeg.SetScale(TJPEGImage::ScaleToCover(jpeg.Width(), jpeg.Height(), cover.width(), cover.height()));
            const QImage image = jpeg.ToImage(error);
            // A stream the decode guard refuses goes to no other reader.
            if (!image.isNull() || jpeg.Refused()) return image;
        }
    }
    TImagingImage image;
    if (!image.Load(path, 0, 0, 1, error)) return QImage();
    *full = QSize(image.Width(), image.Height());
    return image.ToImage();
}

}  // namespace

bool ReadPrintPicture(const QString& path, int thumbSize, PrintPicture* picture, QString* error) {
    QSize full;
    if (thumbSize <= 0) {
        // Singles need only the size now; the pixels are decoded when the page is drawn.
        if (IsJpegName(path)) {
            TJPEGImage jpeg;
            if (jpeg.LoadFromFile(path, nullptr)) {
                if (jpeg.Refused()) {
                    // Said now, rather than by an empty page.
                    QString reason;
                    jpeg.ToImage(&reason);
                    if (error) *error = reason;
                    return false;
                }
                picture->width = jpeg.Width();
                picture->height = jpeg.Height();
                return true;
            }
        }
        if (IsGifName(path)) {
            QSize size;
            if (!ReadGifSize(path, &size, error)) return false;
            picture->width = size.width();
            picture->height = size.height();
            return true;
        }
        TImagingFileInfo info;
        if (TImagingImage::GetFileInfo(path, &info, 0, error)) {
            picture->width = info.Width;
            picture->height = info.Height;
            return true;
        }
        if (info.Refused) return false;
    }
    const QImage image = Decode(path, thumbSize > 0 ? QSize(thumbSize, thumbSize) : QSize(), &full, error);
    if (image.isNull()) return false;
    picture->width = full.width();
    picture->height = full.height();
    // The aspect ratio is given up in the square bitmap and restored on paper.
    if (thumbSize > 0) picture->thumb = image.scaled(thumbSize, thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

QImage DecodeForPrint(const QString& path, QSize size) {
    QSize full;
    QString ignored;
    const QImage image = Decode(path, size, &full, &ignored);
    if (image.isNull() || (image.width() <= size.width() && image.height() <= size.height())) return image;
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void DrawPrintPage(const PrintPage& page, QPainter& painter, QPaintDevice& device, double dotsPerTenthMm) {
    auto toDevice = [dotsPerTenthMm](const QRect& r) {
        return QRectF(r.x() * dotsPerTenthMm, r.y() * dotsPerTenthMm, r.width() * dotsPerTenthMm, r.height() * dotsPerTenthMm);
    };
    QFont caption(QStringLiteral("Arial"));
    caption.setPointSizeF(7);
    for (const PrintItem& item : page.items) {
        const QRectF target = toDevice(item.rect);
        switch (item.kind) {
        case PrintItem::Text: {
            QFont title(QStringLiteral("Arial"));
            title.setPointSizeF(std::max<qreal>(1, item.pointSize));
            painter.setFont(title);
            painter.setPen(Qt::black);
            // A path longer than the page is wide keeps its start and its last folders.
            const QFontMetricsF metrics(title, &device);
            const QString text = metrics.elidedText(item.text, Qt::ElideMiddle, target.width());
            painter.drawText(QPointF(target.x(), target.y() + metrics.ascent()), text);
            break;
        }
        case PrintItem::Rule:
            painter.fillRect(target.adjusted(0, 0, 0, std::max(1.0, dotsPerTenthMm) - target.height()), Qt::black);
            break;
        case PrintItem::Picture: {
            const QImage image = item.image.isNull() ? DecodeForPrint(item.path, target.size().toSize()) : item.image;
            // A single that cannot be read leaves its page empty.
            if (!image.isNull()) painter.drawImage(target, image);
            break;
        }
        case PrintItem::Caption:
            painter.fillRect(target, QColor(0xC0, 0xC0, 0xC0));
            painter.setFont(caption);
            painter.setPen(Qt::black);
            painter.drawText(target, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.text);
            break;
        }
    }
}

void DrawPrintDocument(const TSPrint& document, QPainter& painter, QPagedPaintDevice& device, double dotsPerTenthMm) {
    bool first = true;
    for (const PrintPage& page : document.pages) {
        if (!first) device.newPage();
        first = false;
        DrawPrintPage(page, painter, device, dotsPerTenthMm);
    }
}

}  // namespace kv::viewer
