#include "explorer/thumbnails/thumbnail_source.h"

#include "explorer/thumbnails/disk_cache.h"
#include "explorer/thumbnails/logger.h"
#include "explorer/thumbnails/thumb_renderer.h"
#include "platform/files/user_folders.h"

namespace kv::explorer {

TGXThumbnailSource::TGXThumbnailSource() : m_colors(TGXCellColors::FromPalette()) {}

TGXThumbnailSource::TGXThumbnailSource(const TGXCellColors& colors) : m_colors(colors) {}

QImage TGXThumbnailSource::renderCell(const shell::ItemIdList& absolutePidl, const QString& path, QSize cell,
                                      std::stop_token stop) {
    // A renderer holds no more than the cache folder, so each call (and each worker) has its own.
    TGXThumbRenderer renderer(m_colors);
    renderer.Ratio = deviceRatio();
    const QImage thumb = renderer.RenderCell(path, absolutePidl, cell, stop);
    WriteLog(true, QString::fromLatin1(kLogSource), QString::fromLatin1(kLogRoutine),
             QStringLiteral("renderThumb: ") + path);
    return thumb;
}

bool TGXThumbnailSource::cachedCell(const shell::ItemIdList&, const QString& path, QSize cell, QImage* out) {
    TGXThumbRenderer renderer(m_colors);
    renderer.Ratio = deviceRatio();
    if (!renderer.RenderCachedCell(path, cell)) return false;
    *out = renderer.Thumb;
    WriteLog(true, QString::fromLatin1(kLogSource), QString::fromLatin1(kLogRoutine),
             QStringLiteral("renderThumb: ") + path);
    return true;
}

QImage TGXThumbnailSource::blankCell(QSize cell) {
    return DrawBlankCell(cell.width(), cell.height(), m_colors, deviceRatio());
}
void TGXThumbnailSource::forgetCell(const QString& path) {
    if (path.isEmpty()) return;
    TDiskCache cache;
    cache.CacheFolder = TDiskCache::CacheFolderOf(files::UserCacheFolder());
    cache.Remove(path);
}


void TGXThumbnailSource::queueEmpty() {
    WriteLog(true, QString::fromLatin1(kLogSource), QString::fromLatin1(kLogRoutine),
             QStringLiteral("faPIDL = nil"));
}

void TGXThumbnailSource::workerEnded() {
    WriteLog(true, QString::fromLatin1(kLogSource), QString::fromLatin1(kLogRoutine),
             QStringLiteral("terminated"));
}

}  // namespace kv::explorer
