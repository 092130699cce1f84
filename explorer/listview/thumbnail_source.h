#pragma once
// What draws a thumbnail cell. The list model's worker renders several queued rows at once on a
// pool, so an implementation must be safe to call from several threads at a time and should
// return soon after stop is requested (the result is then dropped).
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <stop_token>

#include "platform/shell/item_id_list.h"

namespace kv::explorer {

class ThumbnailSource {
public:
    virtual ~ThumbnailSource() = default;
    // The cell of one item: absolutePidl names it, path is its file-system path (may be empty).
    virtual QImage renderCell(const shell::ItemIdList& absolutePidl, const QString& path, QSize cell,
                              std::stop_token stop) = 0;
    // The cell, when it can be had without decoding (a current cache entry): the worker calls
    // this itself, before handing the item to the decode pool for renderCell. False when it
    // cannot; the default never can.
    virtual bool cachedCell(const shell::ItemIdList& absolutePidl, const QString& path, QSize cell, QImage* out);
    // The item's file was rewritten: whatever is kept of its earlier picture (a cache entry,
    // which may carry the same coarse date) must not come back (main thread). The default keeps
    // nothing.
    virtual void forgetCell(const QString& path) { Q_UNUSED(path); }
    // The empty frame that stands for a row whose thumbnail has not arrived (main thread).
    virtual QImage blankCell(QSize cell);
    // The worker found the queue empty and ends (called on the worker, outside the queue's lock).
    virtual void queueEmpty() {}
    // The worker ends (called on the worker, as its last step).
    virtual void workerEnded() {}

    // Device pixels per pixel of the screen the cells are for: a source may draw its cells with
    // that many more pixels (marked with the ratio, so they still paint at the cell's size). Set
    // on the main thread, read by the workers.
    void setDeviceRatio(qreal ratio) { m_deviceRatio.store(ratio); }
    qreal deviceRatio() const { return m_deviceRatio.load(); }

private:
    std::atomic<double> m_deviceRatio{1.0};
};

// The cell with the item's shell icon, centred in a frame.
class ShellIconThumbnailSource : public ThumbnailSource {
public:
    QImage renderCell(const shell::ItemIdList& absolutePidl, const QString& path, QSize cell,
                      std::stop_token stop) override;
};

}  // namespace kv::explorer
