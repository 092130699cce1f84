#pragma once
// The list view's thumbnail source: each cell is the picture from the disk cache, or decoded
// and cached, or the item's shell icon, in the framed cell; each rendered item adds its line to
// the trace log. Install it with TGXExplorerListView::SetThumbnailSource.
#include "explorer/listview/thumbnail_source.h"
#include "explorer/thumbnails/thumb_cell.h"

namespace kv::explorer {

class TGXThumbnailSource : public ThumbnailSource {
public:
    // Source and routine of the worker's trace lines.
    static constexpr char kLogSource[] = "GX_SHellNew";
    static constexpr char kLogRoutine[] = "thumb.execute";

    // Takes the cell colours from the application's palette: construct it on the main thread.
    TGXThumbnailSource();
    explicit TGXThumbnailSource(const TGXCellColors& colors);

    QImage renderCell(const shell::ItemIdList& absolutePidl, const QString& path, QSize cell,
                      std::stop_token stop) override;
    // A current cache entry, drawn and logged as renderCell would.
    bool cachedCell(const shell::ItemIdList& absolutePidl, const QString& path, QSize cell, QImage* out) override;
    // Removes the file's cache entry.
    void forgetCell(const QString& path) override;
    QImage blankCell(QSize cell) override;
    // The worker's trace lines: "faPIDL = nil" for each empty queue it finds, "terminated" at its end.
    void queueEmpty() override;
    void workerEnded() override;

private:
    TGXCellColors m_colors;
};

}  // namespace kv::explorer
