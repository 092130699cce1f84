#pragma once
// The thumbnail worker of one item model and the queue it shares with the model.
//
// The model queues values (the row's serial and a copy of its absolute ID list, taken at queue
// time), so a worker never touches a row. The worker takes the queue in order, rows on screen
// first. A cell the source can make without decoding (a current cache entry) is made by the worker
// itself: handing a tenth of a millisecond of work to another thread costs more than doing it.
// The rest go to a process-wide decode pool, up to one per core. Finished cells gather in the
// queue and the model takes all that are there at once, finding each row by serial (a row gone
// meanwhile drops its cell), so a folder seen before costs the main thread a few wake-ups, not one
// per row. The worker decides to end under the queue's lock when it finds the queue empty and
// nothing in flight, so a request queued meanwhile either finds it still serving or starts a new
// worker.
//
// When its rows go (a folder change, the view closing) the model never waits for a worker: it
// requests stop, lets go of the queue, and starts over with a new one. The old worker and its
// renders finish in the background on the queue they hold and post nothing.
#include <QMutex>
#include <QRunnable>
#include <QSet>
#include <QImage>
#include <QSize>
#include <QWaitCondition>
#include <deque>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

#include "platform/shell/item_id_list.h"

class QThreadPool;

namespace kv::explorer {

class TGXItemDataList;
class ThumbnailSource;

// One queued thumbnail: which row wants it and the item it shows, as they were at queue time.
struct ThumbRequest {
    quint64 Serial = 0;
    shell::ItemIdList AbsolutePIDL;
};

// What a model and its workers share; every field under Lock.
struct ThumbQueue {
    QMutex Lock;
    QWaitCondition Changed;          // a render finished, a worker ended, or stop was requested
    std::deque<ThumbRequest> Pending;
    // Finished cells by serial, in the order they were made, until the model takes them.
    std::vector<std::pair<quint64, QImage>> Delivered;
    QSet<quint64> Visible;           // serials of queued rows on screen: taken before the rest
    bool WorkerRunning = false;      // a worker serves the queue
    int Rendering = 0;               // renders handed to the pool and not finished
    int Busy = 0;                    // workers, renders and requests in a worker's hand (for waits)
    TGXItemDataList* Receiver = nullptr;  // where cells go; null once the model let go
    std::stop_source Stop;
};

class TGXThumbThread : public QRunnable {
public:
    TGXThumbThread(std::shared_ptr<ThumbQueue> queue, std::shared_ptr<ThumbnailSource> source, QSize cell);

    // Runs a worker on the worker pool; the caller has marked the queue WorkerRunning and Busy.
    static void Start(std::shared_ptr<ThumbQueue> queue, std::shared_ptr<ThumbnailSource> source, QSize cell);
    // The pool the cells are rendered on, one thread per core, shared by every list view.
    static QThreadPool& DecodePool();

    void run() override;

private:
    // The next request, a row on screen first (under the lock; the queue is not empty).
    static ThumbRequest TakeNext(ThumbQueue& queue);
    static void Render(const std::shared_ptr<ThumbQueue>& queue, const std::shared_ptr<ThumbnailSource>& source,
                       const ThumbRequest& request, QSize cell, std::stop_token stop);
    // Hands a finished cell to the model: the first cell of a batch posts the call that takes
    // them all (under the lock).
    static void Deliver(const std::shared_ptr<ThumbQueue>& queue, quint64 serial, QImage image,
                        const std::stop_token& stop);

    std::shared_ptr<ThumbQueue> m_queue;
    std::shared_ptr<ThumbnailSource> m_source;
    const QSize m_cell;
};

}  // namespace kv::explorer
