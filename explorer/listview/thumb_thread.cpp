#include "explorer/listview/thumb_thread.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

#include "explorer/listview/item_data_list.h"
#include "explorer/listview/thumbnail_source.h"
#include "platform/shell/shell_common.h"

namespace kv::explorer {
namespace {

struct Pools {
    Pools() {
        decode.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        // Stopped workers may still be finishing a render; a new list view never waits for them.
        workers.setMaxThreadCount(1024);
    }
    QThreadPool decode;
    QThreadPool workers;  // declared last: at exit the workers are waited for before the decoders
};

Pools& ThePools() {
    static Pools pools;
    return pools;
}

}  // namespace

TGXThumbThread::TGXThumbThread(std::shared_ptr<ThumbQueue> queue, std::shared_ptr<ThumbnailSource> source, QSize cell)
    : m_queue(std::move(queue)), m_source(std::move(source)), m_cell(cell) {
    setAutoDelete(true);
}

void TGXThumbThread::Start(std::shared_ptr<ThumbQueue> queue, std::shared_ptr<ThumbnailSource> source, QSize cell) {
    ThePools().workers.start(new TGXThumbThread(std::move(queue), std::move(source), cell));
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
    while (true) {
        ThumbRequest request;
        bool empty = false;
        {
            QMutexLocker lock(&queue.Lock);
            // Keep one render per core in flight; with the queue drained, wait for the last ones,
            // since a row they deliver may queue more.
            while (!stop.stop_requested() &&
                   (queue.Rendering >= parallel || (queue.Pending.empty() && queue.Rendering > 0)))
                queue.Changed.wait(&queue.Lock);
            if (stop.stop_requested()) break;
            if (queue.Pending.empty()) {
                // Ends in the same locked step that found the queue empty.
                queue.WorkerRunning = false;
                empty = true;
            } else {
                request = TakeNext(queue);
                ++queue.Rendering;
                ++queue.Busy;
            }
        }
        if (empty) {
            m_source->queueEmpty();
            break;
        }
        DecodePool().start([queue = m_queue, source = m_source, request = std::move(request), cell = m_cell, stop] {
            Render(queue, source, request, cell, stop);
        });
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
    QMutexLocker lock(&queue->Lock);
    // Posted under the lock, so the model cannot let go of the queue and vanish in between.
    if (TGXItemDataList* receiver = queue->Receiver; receiver && !stop.stop_requested()) {
        const quint64 serial = request.Serial;
        QMetaObject::invokeMethod(
            receiver, [receiver, serial, image = std::move(image)] { receiver->DeliverThumbnail(serial, image); },
            Qt::QueuedConnection);
    }
    --queue->Rendering;
    --queue->Busy;
    queue->Changed.wakeAll();
}

}  // namespace kv::explorer
