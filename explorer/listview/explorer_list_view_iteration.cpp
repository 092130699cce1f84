// The list view's multi-folder listing: a worker binds and lists each folder of a folder list in
// turn under a copy of the list's rules and queues what it finds; the GUI thread takes the queue
// in order, calls the progress handler, binds and adds the rows. The worker never waits for the
// GUI thread and never touches the view or its model.
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTimer>

#include <climits>
#include <mutex>
#include <vector>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/explorer_list_view.h"
#include "platform/shell/pidl_manager.h"
#include "platform/winwidgets/widget_handles.h"
#include "platform/win/worker_thread.h"

namespace kv::explorer {

using namespace kv::shell;

namespace {
// Rows go over in batches, so a large folder never holds the GUI thread for long.
constexpr int kRowBatch = 1024;
// How long new rows may wait before the views are told of them: longer as the list grows, since
// the views lay out every row each time.
int RowSyncIntervalMs(int rows) { return std::max(100, rows / 200); }
// The longest the GUI thread takes the queue at a time.
constexpr int kDrainSliceMs = 8;
}  // namespace

// The running multi-folder listing: what passes from its worker to the GUI thread, and the GUI
// thread's view of the run.
struct TGXExplorerListView::TIterationThread {
    struct Delivery {
        enum Kind { Progress, Rows, End } kind = End;
        int folder = -1;  // index in the folder list
        QString path;
        std::shared_ptr<const BoundFolder> bound;
        bool first = false;  // the folder's first rows: bind it
        ListedItems items;
    };
    std::mutex mutex;
    std::vector<Delivery> queue;
    bool wakePosted = false;
    // 1: end after the folder at hand; 2: end at once, inside the folder at hand.
    std::atomic<int> stop{0};
    // GUI thread only.
    TGXIterationProgress progress;
    int folderAtHand = -1;
    int stopAfter = INT_MAX;  // deliveries of later folders are dropped
    bool quiet = false;       // the list is going away: its end tells nobody
};

void TGXExplorerListView::IterateFolders(const TFolderList& folders) {
    StopIteration(true);
    // The owner may have marked a listing being prepared: the list is emptied all the same.
    m_clearBeforeFill = true;
    ReleaseBoundFolder(true);
    m_clearBeforeFill = false;
    m_iterating = true;
    m_folderTypes = ftNonFolders;  // only files; stays so after the listing
    const ListingRules rules{m_filters.lines(), m_filterOptions, m_folderTypes, m_wizardFilters};
    auto channel = std::make_shared<TIterationThread>();
    channel->progress = OnIterationProgress;
    m_iteration = channel;
    const HWND owner = kv::HandleOf(window());
    const bool reports = bool(channel->progress);
    m_iterationWorker = std::make_unique<WorkerThread>([this, folders, rules, channel, owner, reports](std::stop_token) {
        auto push = [this, &channel](TIterationThread::Delivery&& delivery) {
            bool post = false;
            {
                std::lock_guard lock(channel->mutex);
                channel->queue.push_back(std::move(delivery));
                post = !std::exchange(channel->wakePosted, true);
            }
            if (post) QMetaObject::invokeMethod(this, [this, channel] { DrainIteration(channel); }, Qt::QueuedConnection);
        };
        for (int index = 0; index < folders.size(); ++index) {
            if (channel->stop.load() != 0) break;
            const QString& folder = folders[index];
            if (folder.isEmpty()) continue;
            try {
                if (reports) push({TIterationThread::Delivery::Progress, index, folder, {}, false, {}});
                BoundFolder found;
                if (!BindFolderForListing(owner, folder, found)) continue;  // skipped silently
                auto bound = std::make_shared<const BoundFolder>(std::move(found));
                bool first = true;
                auto deliver = [&](ListedItems&& items) {
                    push({TIterationThread::Delivery::Rows, index, {}, bound, std::exchange(first, false), std::move(items)});
                };
                ListFolderChildren(owner, *bound, rules, kRowBatch, deliver, [&channel] { return channel->stop.load() == 2; });
                if (first) push({TIterationThread::Delivery::Rows, index, {}, bound, true, {}});
            } catch (...) {
                // A folder that fails is skipped; the listing goes on with the next one.
            }
        }
        push({});  // the end
    });
}

void TGXExplorerListView::DrainIteration(const std::shared_ptr<TIterationThread>& channel, bool all) {
    if (channel != m_iteration) return;  // a listing already ended
    std::vector<TIterationThread::Delivery> deliveries;
    {
        std::lock_guard lock(channel->mutex);
        deliveries.swap(channel->queue);
        channel->wakePosted = false;
    }
    QElapsedTimer busy;
    busy.start();
    bool ended = false;
    size_t taken = 0;
    {
        QScopedValueRollback<bool> inCall(m_inIterationCall, true);
        for (; taken < deliveries.size(); ++taken) {
            TIterationThread::Delivery& delivery = deliveries[taken];
            if (delivery.kind == TIterationThread::Delivery::End) {
                ended = true;
                break;
            }
            // The event loop gets its turn between slices of a long queue.
            if (!all && busy.elapsed() >= kDrainSliceMs) break;
            if (delivery.folder > channel->stopAfter) continue;
            channel->folderAtHand = delivery.folder;
            if (delivery.kind == TIterationThread::Delivery::Progress) {
                if (channel->progress) channel->progress(delivery.path);
            } else {
                BindListedFolder(*delivery.bound, delivery.first);
                AddListedEntries(delivery.items);
            }
        }
    }
    if (ended) {
        FinishIteration();
    } else if (taken < deliveries.size()) {
        {
            std::lock_guard lock(channel->mutex);
            channel->queue.insert(channel->queue.begin(), std::make_move_iterator(deliveries.begin() + qsizetype(taken)),
                                  std::make_move_iterator(deliveries.end()));
            channel->wakePosted = true;
        }
        QMetaObject::invokeMethod(this, [this, channel] { DrainIteration(channel); }, Qt::QueuedConnection);
    }
}

void TGXExplorerListView::AddListedEntries(const ListedItems& items) {
    // The entries join the list at once (its count is exact for the progress calls); the views
    // hear of them in bulk a little later, since each time they do they lay out every row anew.
    for (const ListedItem& item : items) ExplorerListModel::FillEntry(item, *m_itemList->Add());
    if (!m_rowSyncTimer) {
        m_rowSyncTimer = new QTimer(this);
        m_rowSyncTimer->setSingleShot(true);
        connect(m_rowSyncTimer, &QTimer::timeout, this, [this] { m_model->ShowAddedEntries(); });
    }
    if (!m_rowSyncTimer->isActive()) m_rowSyncTimer->start(RowSyncIntervalMs(m_model->ItemCount()));
}

void TGXExplorerListView::BindListedFolder(const BoundFolder& bound, bool first) {
    if (!first) return;
    const bool kindChanged = !m_folder || m_fileSystemFolder != bound.fileSystemFolder;
    m_folder = bound.folder;
    m_folderPidl = PidlManager().CopyPIDL(bound.pidl, QStringLiteral("SetFolderandPIDL"));
    m_folderPath = bound.path;
    m_folderHasPath = !bound.path.isEmpty();
    m_fileSystemFolder = bound.fileSystemFolder;
    m_shellColumns = !m_fileSystemFolder;
    if (kindChanged) BuildColumns();
}

void TGXExplorerListView::StopIteration(bool wait) {
    const std::shared_ptr<TIterationThread> channel = m_iteration;
    if (!channel) return;
    // Asked to stop from a progress call, the listing finishes the folder at hand; a caller who
    // waits for the end (Stop Scanning, a new binding) has the worker stop inside the folder, so
    // the wait is short however large that folder is.
    if (wait) channel->stop.store(2);
    else if (channel->stop.load() == 0) channel->stop.store(1);
    // What the worker queued beyond the folder at hand is dropped.
    channel->stopAfter = std::min(channel->stopAfter, channel->folderAtHand);
    // Inside a call of the listing the queue is being taken: it ends once that call is done.
    if (!wait || m_inIterationCall) return;
    m_iterationWorker->join();
    DrainIteration(channel, true);  // the rest of the folder at hand, then the end
    if (m_iteration == channel) FinishIteration();
}

void TGXExplorerListView::AbortIteration() {
    if (!m_iteration) return;
    // The owner may be going away too: a listing ended this way reports to nobody.
    m_iteration->progress = nullptr;
    m_iteration->stop.store(2);
    m_iteration->stopAfter = -1;
    m_iteration->quiet = true;
    StopIteration(true);
}

void TGXExplorerListView::FinishIteration() {
    const std::shared_ptr<TIterationThread> channel = std::exchange(m_iteration, nullptr);
    if (!channel) return;
    m_iterationWorker->join();  // its last act was to queue the end
    m_iterationWorker.reset();
    m_clearBeforeFill = true;
    m_iterating = false;
    // The criteria end with the listing; its last folder stays bound and keeps them for its refreshes.
    m_listedCriteria = std::exchange(m_wizardFilters, {});
    if (m_rowSyncTimer) m_rowSyncTimer->stop();
    m_model->ShowAddedEntries();
    // During the list's destruction its owner may be half gone: no signal, no watch, no call.
    if (channel->quiet) return;
    if (m_folder) {
        WatchBoundFolder();
        emit folderChanged();
    }
    emit totalSizeChange();
    if (channel->progress) channel->progress(QString());
}

void TGXExplorerListView::BeginMultiFolderListing() {
    StopIteration(true);
    m_clearBeforeFill = false;
    m_iterating = true;
}

void TGXExplorerListView::EndMultiFolderListing() {
    StopIteration(true);
    m_iterating = false;
    m_clearBeforeFill = true;
}

}  // namespace kv::explorer
