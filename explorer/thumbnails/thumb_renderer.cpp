#include "explorer/thumbnails/thumb_renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "platform/routines/orvanta_routines.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/imaging/imaging_image.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/system_image_list.h"
#include "platform/files/user_folders.h"

namespace kv::explorer {
namespace {

// Transparent parts show white in the cached JPEG, as they would on a page.
QImage Flattened(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

QImage ScaledTo(const QImage& picture, QSize target) {
    if (picture.size() == target) return picture;
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize Times(QSize size, qreal ratio) { return {std::max(1, qRound(size.width() * ratio)), std::max(1, qRound(size.height() * ratio))}; }

// Reads the first bytes only of a regular file, without waiting on a pipe swapped in meanwhile.
bool StartsLikeJpeg(const QString& fileName) {
    const int fd = ::open(kv::shell::PathToBytes(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    unsigned char head[3] = {};
    const bool jpeg = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, 3) == 3 &&
                      head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    ::close(fd);
    return jpeg;
}

qint64 ModifiedMSecs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000; }

}  // namespace

TGXThumbRenderer::TGXThumbRenderer(const TGXCellColors& colors) : m_colors(colors) {}

double TGXThumbRenderer::FitScale(int Width, int Height, int MaxWidth, int MaxHeight) {
    const double byWidth = double(MaxWidth) / Width;
    const double byHeight = double(MaxHeight) / Height;
    return byHeight < byWidth ? byHeight : byWidth;
}

QSize TGXThumbRenderer::FittedSize(int Width, int Height) {
    if (Width <= 0 || Height <= 0) return {};
    const double f = FitScale(Width, Height, kFitSize, kFitSize);
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const int w = std::max(1, int(std::nearbyint(Width * f)));
    const int h = std::max(1, int(std::nearbyint(Height * f)));
    return QSize(w, h);
}

bool TGXThumbRenderer::IsPictureFile(const QString& FileName, struct stat* st) {
    // Only regular files are read: a named pipe would wait for a writer forever, a device never ends.
    if (FileName.isEmpty() || !shell::StatPath(FileName, *st) || !S_ISREG(st->st_mode)) return false;
    return OrvantaRoutines::IsImageFile(FileName);
}

bool TGXThumbRenderer::LoadFromCache(const QString& FileName, const struct stat& st) {
    // A lookup needs no folder made: an entry can only be there when its folders are.
    Cache.CacheFolder = TDiskCache::CacheFolderOf(files::UserCacheFolder());
    QVariant data;
    if (Cache.LoadCurrent(FileName, data, ModifiedMSecs(st)) != S_OK || data.isNull()) return false;
    if (DecodeCacheEntry(data)) {
        LastOutcome = Outcome::CacheHit;
        return true;
    }
    // An entry that does not decode is worth nothing: drop it and make it again.
    Cache.Remove(FileName);
    return false;
}

void TGXThumbRenderer::RenderThumb(const QString& FileName, const shell::ItemIdList& ItemPIDL,
                                   std::stop_token stop) {
    Thumb = QImage();
    Picture = QImage();
    PictureSize = QSize();
    LastError.clear();
    LastOutcome = Outcome::ShellIcon;

    struct stat st {};
    if (!IsPictureFile(FileName, &st)) {
        ShellIcon(ItemPIDL);
        return;
    }
    const bool cached = LoadFromCache(FileName, st);
    if (cached && PictureCoversCell()) return;
    if (stop.stop_requested()) return;
    const QImage cachedPicture = Picture;
    const QSize cachedSize = PictureSize;

    // Taken before the decode: a picture changed meanwhile leaves an entry that is already stale.
    const QDateTime stamp = OrvantaRoutines::FileDateOf(ModifiedMSecs(st));
    QString error;
    if (!DecodePicture(FileName, &error, stop)) {
        if (stop.stop_requested()) return;  // superseded: the cell is dropped anyway
        if (cached) {  // the entry, softer than wanted, is still the picture
            Picture = cachedPicture;
            PictureSize = cachedSize;
            return;
        }
        LastError = error;
        ShellIcon(ItemPIDL);
        return;
    }
    LastOutcome = Outcome::Decoded;
    if (cached) return;  // the entry is current; only this cell needed more pixels than it has
    // The entry keeps its 150 x 150 form whatever the screen.
    const QByteArray jpeg = TJPEGImage::Encode(ScaledTo(Picture, PictureSize), kCacheQuality);
    if (jpeg.isEmpty()) return;
    Cache.SetCacheFolder(files::UserCacheFolder());
    Cache.Store(FileName, QVariant(jpeg), stamp);  // a failed store only costs speed
}

bool TGXThumbRenderer::DecodeCacheEntry(const QVariant& data) {
    // Entries are written without waiting for the disk: one cut short by a power loss lacks the
    // end marker, and would otherwise decode to a picture grey at the bottom.
    const QByteArray bytes = data.toByteArray();
    if (!bytes.endsWith(QByteArrayView("\xFF\xD9", 2))) return false;
    TJPEGImage jpeg;
    if (!jpeg.LoadFromBytes(bytes)) return false;
    // An entry is at most 150 x 150; anything else is not one of ours.
    if (jpeg.Width() > kFitSize || jpeg.Height() > kFitSize) return false;
    const QImage image = jpeg.ToImage();
    if (image.isNull()) return false;
    Picture = image;
    PictureSize = image.size();
    return true;
}

bool TGXThumbRenderer::DecodePicture(const QString& FileName, QString* error, std::stop_token stop) {
    // Only the exact extension ".gif" goes to the GIF picture class.
    if (OrvantaRoutines::ExtractFileExt(FileName) == QLatin1String(".gif")) {
        TGIFImage gif;
        gif.SetFrameLimit(1);  // a thumbnail shows the first frame only
        // A screen far larger than its frames is then composed at the cell's size, not its own.
        gif.SetShownSize(Times(QSize(kFitSize, kFitSize), std::max<qreal>(1.0, Ratio)));
        if (!gif.LoadFromFile(FileName, error, stop)) return false;
        QString reason;
        const QImage bitmap = gif.Bitmap(&reason);
        if (bitmap.isNull()) {
            if (error) *error = QStringLiteral("Cannot load \"%1\": %2.").arg(FileName, reason);
            return false;
        }
        SetFittedPicture(bitmap, gif.Width(), gif.Height());
        return !Picture.isNull();
    }
    if (StartsLikeJpeg(FileName)) {
        // Decode at the smallest eighth that still covers the final size; the DCT does most of
        // the shrinking far cheaper than any resample would.
        TJPEGImage jpeg;
        if (!jpeg.LoadFromFile(FileName, error)) return false;
        const QSize target = Times(FittedSize(jpeg.Width(), jpeg.Height()), std::max<qreal>(1.0, Ratio));
        jpeg.SetScale(TJPEGImage::ScaleToCover(jpeg.Width(), jpeg.Height(), target.width(), target.height()));
        jpeg.SetShownSize(target);
        const QImage decoded = jpeg.ToImage(error, stop);
        if (decoded.isNull()) return false;
        SetFittedPicture(decoded, jpeg.Width(), jpeg.Height());
        return true;
    }
    // Decoded no larger than the cell shows it where the format allows (PNG, TIFF, an icon's PNG).
    TImagingShownPicture shown;
    const auto cellPixels = [this](QSize full) {
        return Times(FittedSize(full.width(), full.height()), std::max<qreal>(1.0, Ratio));
    };
    if (!TImagingImage::LoadShown(FileName, cellPixels, &shown, error, stop)) return false;
    SetFittedPicture(Flattened(shown.Image), shown.Width, shown.Height);
    return true;
}

void TGXThumbRenderer::SetFittedPicture(const QImage& decoded, int Width, int Height) {
    PictureSize = FittedSize(Width, Height);
    Picture = PictureSize.isEmpty() ? QImage() : ScaledTo(decoded, Times(PictureSize, std::max<qreal>(1.0, Ratio)));
}

bool TGXThumbRenderer::PictureCoversCell() const {
    if (Ratio <= 1.0 || !m_cell.isValid() || Picture.isNull()) return true;
    const QRect shown = ThumbPictureRect(PictureSize, m_cell.width(), m_cell.height());
    // A pixel of rounding is no loss.
    return Picture.width() + 1 >= shown.width() * Ratio && Picture.height() + 1 >= shown.height() * Ratio;
}

void TGXThumbRenderer::ShellIcon(const shell::ItemIdList& ItemPIDL) {
    LastOutcome = Outcome::ShellIcon;
    Picture = QImage();
    if (ItemPIDL.isNull()) return;
    const int index = shell::SysIconIndexOfPIDL(ItemPIDL, false);
    if (index < 0) return;
    Picture = shell::SystemImageList::instance().image(index, shell::SystemImageList::kLarge);
    PictureSize = Picture.size();
}

void TGXThumbRenderer::DrawThumb(int W, int H) {
    Thumb = DrawThumbCell(Picture, Picture.isNull() ? QSize() : PictureSize, W, H, m_colors, Ratio);
}

bool TGXThumbRenderer::RenderCachedCell(const QString& FileName, QSize cell) {
    Thumb = QImage();
    Picture = QImage();
    LastError.clear();
    LastOutcome = Outcome::None;
    m_cell = cell;
    struct stat st {};
    // An entry with too few pixels for this screen's cell leaves the cell to the decoder.
    if (!IsPictureFile(FileName, &st) || !LoadFromCache(FileName, st) || !PictureCoversCell()) {
        Picture = QImage();
        return false;
    }
    DrawThumb(cell.width(), cell.height());
    return true;
}

QImage TGXThumbRenderer::RenderCell(const QString& FileName, const shell::ItemIdList& ItemPIDL, QSize cell,
                                    std::stop_token stop) {
    m_cell = cell;
    RenderThumb(FileName, ItemPIDL, stop);
    DrawThumb(cell.width(), cell.height());
    return Thumb;
}

}  // namespace kv::explorer
