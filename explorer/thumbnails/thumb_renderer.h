#pragma once
// Renders the thumbnail of one item: the picture from the disk cache when its entry is current,
// else decoded, fitted into 150 x 150 pixels (smaller pictures enlarged) and stored in the cache;
// the item's shell icon for anything that is not a picture or cannot be decoded. Then drawn into
// a framed cell. One renderer serves one thread at a time.
#include <QImage>
#include <QSize>
#include <QString>
#include <stop_token>

#include <sys/stat.h>

#include "explorer/thumbnails/disk_cache.h"
#include "explorer/thumbnails/thumb_cell.h"
#include "platform/shell/item_id_list.h"

namespace kv::explorer {

class TGXThumbRenderer {
public:
    static constexpr int kFitSize = 150;
    static constexpr int kCacheQuality = 90;

    enum class Outcome { None, CacheHit, Decoded, ShellIcon };

    explicit TGXThumbRenderer(const TGXCellColors& colors = TGXCellColors());

    // Device pixels per pixel of the screen the cells are for. Above 1 a cell gets that many more
    // pixels; the cache entry stays the 150 x 150 picture, and where it has too few pixels for
    // the cell the picture itself is decoded for it.
    qreal Ratio = 1.0;
    // The decoded and fitted picture of the current item, or its shell icon; null when neither.
    // It may hold more pixels than the size it stands for (PictureSize) when Ratio is above 1.
    QImage Picture;
    QSize PictureSize;
    // The finished cell.
    QImage Thumb;
    TDiskCache Cache;
    // How the last item was served, and why it fell back to its icon (empty otherwise).
    Outcome LastOutcome = Outcome::None;
    QString LastError;

    // Fills Picture for one item. FileName may be empty (an item without a file-system path).
    void RenderThumb(const QString& FileName, const shell::ItemIdList& ItemPIDL,
                     std::stop_token stop = {});
    // Draws Picture into Thumb, a W x H framed cell (null when W or H is 0).
    void DrawThumb(int W, int H);
    // Both, for the list view's worker.
    QImage RenderCell(const QString& FileName, const shell::ItemIdList& ItemPIDL, QSize cell,
                      std::stop_token stop = {});
    // The cell from the picture's current cache entry, drawn into Thumb as RenderCell would;
    // false, with nothing drawn, when the item is no picture or has no such entry (a stale or
    // broken entry is dropped on the way, as RenderThumb would).
    bool RenderCachedCell(const QString& FileName, QSize cell);

    // The smaller of MaxWidth / Width and MaxHeight / Height.
    static double FitScale(int Width, int Height, int MaxWidth, int MaxHeight);
    // A Width x Height picture fitted into 150 x 150, each side rounded to the nearest integer
    // with halves to even.
    static QSize FittedSize(int Width, int Height);

private:
    // Whether the item is a regular file whose extension is in the image list; its status then.
    static bool IsPictureFile(const QString& FileName, struct stat* st);
    // Picture from the entry when it is current (LastOutcome CacheHit); a broken entry is removed.
    bool LoadFromCache(const QString& FileName, const struct stat& st);
    bool DecodeCacheEntry(const QVariant& data);
    bool DecodePicture(const QString& FileName, QString* error, std::stop_token stop);
    // Whether Picture has the pixels the cell needs at Ratio (always at Ratio 1 or without a cell).
    bool PictureCoversCell() const;
    // The picture fitted into 150 x 150 (PictureSize), with Ratio times the pixels when above 1.
    void SetFittedPicture(const QImage& decoded, int Width, int Height);
    void ShellIcon(const shell::ItemIdList& ItemPIDL);

    TGXCellColors m_colors;
    QSize m_cell;  // the cell being rendered, when known
};

}  // namespace kv::explorer
