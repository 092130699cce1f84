#include "explorer/listview/thumb_thread.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

#include "explorer/listview/item_data_list.h"
#include "explorer/listview/thumbnail_source.h"
#include "platform/shell/shell_common.h"
#include "platform/win/worker_pools.h"

namespace kv::explorer {
namespace {

// The pools' owner joins them before anything their tasks use is destroyed. The workers only
// end once their list view stops them; the decoders end with the picture at hand.
struct Pools {
    // Stopped workers may still be finishing a render; a new list view never waits for them.
    QThreadPool& workers = WorkerPools::Add(1024);
    QThreadPool& decode = WorkerPools::Add(std::max(1, QThread::idealThreadCount()));
};

Pools& ThePools() {
    static Pools* const pools = new Pools;  // never destroyed: the pools' owner joins them
    return *pools;
}

}  // namespace

TGXThumbThread::TGXThumbThread(std::shared_ptr<ThumbQueue> queue, std::shared_ptr<ThumbnailSource> source, QSize cell)
    : m_queue(std::move(queue)), m_source(std::move(source)), m_cell(cell) {
    setAutoDelete(true);
}

void TGXThumbThread::Start(std::shared_ptr<ThumbQueue> queue, std::shared_ptr<ThumbnailSource> source, QSize cell) {
    auto worker = std::make_shared<TGXThumbThread>(queue, std::move(source), cell);
    if (!WorkerPools::Start(ThePools().workers, [worker] { worker->run(); })) {  // the process is ending
        QMutexLocker lock(&queue->Lock);
        queue->WorkerRunning = false;
        --queue->Busy;
        queue->Changed.wakeAll();
    }
}

QThreadPool& TGXThumbThread::DecodePool() { return ThePools().decode; }

ThumbRequest TGXThumbThread::TakeNext(ThumbQueue& queue) {
    auto it = queue.Pending.begin();
    if (!queue.Visible.isEmpty()) {
        const auto visible = std::find_if(queue.Pending.begin(), queue.Pending.end(),
                                          [&](const ThumbRequest& r) { return queue.Visible.contains(r.Serial); });
        if (visible != queue.Pending.end()) it = visible;
    }
    ThumbRequest request = std::move(*it);
    queue.Pending.erase(it);
    queue.Visible.remove(request.Serial);
    return request;
}

void TGXThumbThread::run() {
    ThumbQueue& queue = *m_queue;
    const std::stop_token stop = queue.Stop.get_token();
    const int parallel = std::max(1, DecodePool().maxThreadCount());
    bool waitForSlot = false;  // the request at the head needs decoding and every slot was taken
    while (true) {
        ThumbRequest request;
        bool empty = false;
        {
            QMutexLocker lock(&queue.Lock);
            // Wait for a free render slot when the head of the queue needs one; with the queue
            // drained, wait for the last renders, since a row they deliver may queue more.
            while (!stop.stop_requested() && ((waitForSlot && queue.Rendering >= parallel) ||
                                              (queue.Pending.empty() && queue.Rendering > 0)))
                queue.Changed.wait(&queue.Lock);
            if (stop.stop_requested()) break;
            if (queue.Pending.empty()) {
                // Ends in the same locked step that found the queue empty.
                queue.WorkerRunning = false;
                empty = true;
            } else {
                request = TakeNext(queue);
                ++queue.Busy;
            }
        }
        waitForSlot = false;
        if (empty) {
            m_source->queueEmpty();
            break;
        }
        const QString path = shell::PathFromPIDL(request.AbsolutePIDL);
        QImage image;
        bool cached = false;
        try {
            cached = m_source->cachedCell(request.AbsolutePIDL, path, m_cell, &image);
        } catch (...) {
            cached = false;  // the decode pool tries it the long way
        }
        if (cached) {
            Deliver(m_queue, request.Serial, std::move(image), stop);
            QMutexLocker lock(&queue.Lock);
            --queue.Busy;
            queue.Changed.wakeAll();
            continue;
        }
        {
            QMutexLocker lock(&queue.Lock);
            if (stop.stop_requested()) {
                --queue.Busy;
                queue.Changed.wakeAll();
                break;
            }
            if (queue.Rendering >= parallel) {
                // One render per core: the request goes back to the head of the queue until a
                // render ends, so rows scrolled onto the screen meanwhile still come first.
                queue.Pending.push_front(std::move(request));
                --queue.Busy;
                waitForSlot = true;
                continue;
            }
            ++queue.Rendering;
        }
        const bool started = WorkerPools::Start(
            DecodePool(), [queue = m_queue, source = m_source, request, cell = m_cell, stop] {
                Render(queue, source, request, cell, stop);
            });
        if (!started) {  // the process is ending
            QMutexLocker lock(&queue.Lock);
            --queue.Rendering;
            --queue.Busy;
            queue.Changed.wakeAll();
            break;
        }
    }
    m_source->workerEnded();
    QMutexLocker lock(&queue.Lock);
    --queue.Busy;
    queue.Changed.wakeAll();
}

void TGXThumbThread::Render(const std::shared_ptr<ThumbQueue>& queue, const std::shared_ptr<ThumbnailSource>& source,
                            const ThumbRequest& request, QSize cell, std::stop_token stop) {
    QImage image;
    if (!stop.stop_requested()) {
        try {
            image = source->renderCell(request.AbsolutePIDL, shell::PathFromPIDL(request.AbsolutePIDL), cell, stop);
        } catch (...) {
            image = QImage();  // an empty cell: the row shows the blank frame
        }
    }
    Deliver(queue, request.Serial, std::move(image), stop);
    QMutexLocker lock(&queue->Lock);
    --queue->Rendering;
    --queue->Busy;
    queue->Changed.wakeAll();
}

void TGXThumbThread::Deliver(const std::shared_ptr<ThumbQueue>& queue, quint64 serial, QImage image,
                             const std::stop_token& stop) {
    QMutexLocker lock(&queue->Lock);
    // Posted under the lock, so the model cannot let go of the queue and vanish in between.
    TGXItemDataList* receiver = queue->Receiver;
    if (!receiver || stop.stop_requested()) return;
    queue->Delivered.emplace_back(serial, std::move(image));
    if (queue->Delivered.size() > 1) return;  // the call that takes the batch is on its way
    QMetaObject::invokeMethod(
        receiver, [receiver, queue] { receiver->TakeDeliveredThumbnails(queue); }, Qt::QueuedConnection);
}

}  // namespace kv::explorer
