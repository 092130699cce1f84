#pragma once
// The thumbnail worker: takes the head of an item model's thumbnail queue, renders its cell and
// hands it back on the main thread, until it finds the queue empty, which it decides under the
// model's queue lock so that a request queued meanwhile either keeps it running or starts a new
// worker. Owned by whoever starts it; it never frees itself.
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QThread>
#include <atomic>
#include <functional>

#include "explorer/thumbnails/thumb_renderer.h"
#include "platform/shell/item_id_list.h"

namespace kv::explorer {

class TGXThumbThread;

// What the worker needs of the item model. Every call but QueueLock and QueueCount is made on
// the main thread; QueueCount and ThreadEnded are made while QueueLock is held.
class TGXThumbQueue {
public:
    virtual ~TGXThumbQueue() = default;
    // A copy of the absolute ID list of the queue's head; nil when the queue is empty. The head
    // stays queued.
    virtual shell::ItemIdList GetNextPIDL() = 0;
    virtual QSize ThumbSize() const = 0;
    // The cell of the head (null for a zero-sized cell); the head leaves the queue.
    virtual void DeliverThumb(const QImage& Thumb) = 0;
    virtual QMutex& QueueLock() = 0;
    virtual int QueueCount() const = 0;
    // The worker is ending because the queue is empty: the model forgets it (ThumbThread := nil).
    virtual void ThreadEnded(TGXThumbThread* worker) = 0;
};

class TGXThumbThread : public QThread {
    Q_OBJECT
public:
    static constexpr char kLogSource[] = "GX_SHellNew";
    static constexpr char kLogRoutine[] = "thumb.execute";

    explicit TGXThumbThread(TGXThumbQueue* DataList, const TGXCellColors& colors = TGXCellColors::FromPalette(),
                            QObject* parent = nullptr);
    ~TGXThumbThread() override;

    // Asks the worker to stop after the item in hand; its cell is not delivered.
    void Terminate();
    // Waits on the main thread until the worker has ended, serving its calls to the main thread
    // meanwhile.
    void WaitFor();

    // Runs fn on the main thread and waits for it (directly when already there).
    static void Synchronize(const std::function<void()>& fn);

protected:
    void run() override;

private:
    TGXThumbQueue* m_dataList;
    TGXThumbRenderer m_renderer;
    std::atomic_bool m_terminated{false};
};

}  // namespace kv::explorer
