#include "explorer/thumbnails/thumb_renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "explorer/routines/orvanta_routines.h"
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

QImage Fitted(const QImage& picture, int width, int height) {
    const QSize target = TGXThumbRenderer::FittedSize(width, height);
    if (picture.size() == target) return picture;
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Reads the first bytes only of a regular file, without waiting on a pipe swapped in meanwhile.
bool StartsLikeJpeg(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
    // The extension with its dot must occur in the image list; a name without one never does.
    const QString ext = OrvantaRoutines::ExtractFileExt(FileName).toUpper();
    return !ext.isEmpty() && QString::fromLatin1(OrvantaRoutines::kImageMasks).contains(ext) &&
           OrvantaRoutines::IsImageFile(FileName);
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
    LastError.clear();
    LastOutcome = Outcome::ShellIcon;

    struct stat st {};
    if (!IsPictureFile(FileName, &st)) {
        ShellIcon(ItemPIDL);
        return;
    }
    if (LoadFromCache(FileName, st)) return;
    if (stop.stop_requested()) return;

    // Taken before the decode: a picture changed meanwhile leaves an entry that is already stale.
    const QDateTime stamp = OrvantaRoutines::FileDateOf(ModifiedMSecs(st));
    QString error;
    if (!DecodePicture(FileName, &error, stop)) {
        if (stop.stop_requested()) return;  // superseded: the cell is dropped anyway
        LastError = error;
        ShellIcon(ItemPIDL);
        return;
    }
    LastOutcome = Outcome::Decoded;
    const QByteArray jpeg = TJPEGImage::Encode(Picture, kCacheQuality);
    if (jpeg.isEmpty()) return;
    Cache.SetCacheFolder(files::UserCacheFolder());
    Cache.Store(FileName, QVariant(jpeg), stamp);  // a failed store only costs speed
}

bool TGXThumbRenderer::DecodeCacheEntry(const QVariant& data) {
    TJPEGImage jpeg;
    if (!jpeg.LoadFromBytes(data.toByteArray())) return false;
    // An entry is at most 150 x 150; anything else is not one of ours.
    if (jpeg.Width() > kFitSize || jpeg.Height() > kFitSize) return false;
    const QImage image = jpeg.ToImage();
    if (image.isNull()) return false;
    Picture = image;
    return true;
}

bool TGXThumbRenderer::DecodePicture(const QString& FileName, QString* error, std::stop_token stop) {
    // Only the exact extension ".gif" goes to the GIF picture class.
    if (OrvantaRoutines::ExtractFileExt(FileName) == QLatin1String(".gif")) {
        TGIFImage gif;
        if (!gif.LoadFromFile(FileName, error, stop)) return false;
        Picture = Fitted(gif.Bitmap(), gif.Width(), gif.Height());
        return !Picture.isNull();
    }
    if (StartsLikeJpeg(FileName)) {
        // Decode at the smallest eighth that still covers the final size; the DCT does most of
        // the shrinking far cheaper than any resample would.
        TJPEGImage jpeg;
        if (!jpeg.LoadFromFile(FileName, error)) return false;
        const QSize target = FittedSize(jpeg.Width(), jpeg.Height());
        jpeg.SetScale(TJPEGImage::ScaleToCover(jpeg.Width(), jpeg.Height(), target.width(), target.height()));
        const QImage decoded = jpeg.ToImage(error, stop);
        if (decoded.isNull()) return false;
        Picture = Fitted(decoded, jpeg.Width(), jpeg.Height());
        return true;
    }
    TImagingFileInfo info;
    if (!TImagingImage::GetFileInfo(FileName, &info, 0, error)) return false;
    TImagingImage image;
    if (!image.Load(FileName, 0, 0, -1, error, stop)) return false;
    const QImage decoded = image.ToImage();
    if (decoded.isNull()) {
        if (error) *error = QStringLiteral("Cannot decode \"%1\".").arg(FileName);
        return false;
    }
    Picture = Fitted(Flattened(decoded), info.Width, info.Height);
    return true;
}

void TGXThumbRenderer::ShellIcon(const shell::ItemIdList& ItemPIDL) {
    LastOutcome = Outcome::ShellIcon;
    Picture = QImage();
    if (ItemPIDL.isNull()) return;
    const int index = shell::SysIconIndexOfPIDL(ItemPIDL, false);
    if (index < 0) return;
    Picture = shell::SystemImageList::instance().image(index, shell::SystemImageList::kLarge);
}

void TGXThumbRenderer::DrawThumb(int W, int H) { Thumb = DrawThumbCell(Picture, W, H, m_colors); }

bool TGXThumbRenderer::RenderCachedCell(const QString& FileName, QSize cell) {
    Thumb = QImage();
    Picture = QImage();
    LastError.clear();
    LastOutcome = Outcome::None;
    struct stat st {};
    if (!IsPictureFile(FileName, &st) || !LoadFromCache(FileName, st)) {
        Picture = QImage();
        return false;
    }
    DrawThumb(cell.width(), cell.height());
    return true;
}

QImage TGXThumbRenderer::RenderCell(const QString& FileName, const shell::ItemIdList& ItemPIDL, QSize cell,
                                    std::stop_token stop) {
    RenderThumb(FileName, ItemPIDL, stop);
    DrawThumb(cell.width(), cell.height());
    return Thumb;
}

}  // namespace kv::explorer
