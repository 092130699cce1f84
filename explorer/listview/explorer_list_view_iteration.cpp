// The list view's multi-folder listing: a worker binds and lists each folder of a folder list in
// turn under a copy of the list's rules; the rows, the binding and the progress calls are carried
// out on the GUI thread, so the worker never touches the view or its model.
#include <QScopedValueRollback>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/explorer_list_view.h"
#include "platform/shell/pidl_manager.h"
#include "platform/win/gui_thread_calls.h"
#include "platform/win/window_handles.h"
#include "platform/win/worker_thread.h"

namespace kv::explorer {

using namespace kv::shell;

namespace {
// Rows go over in batches, so a large folder never holds the GUI thread for long.
constexpr int kRowBatch = 256;
}  // namespace

void TGXExplorerListView::IterateFolders(const QStringList& folders) {
    StopIteration(true);
    // The owner may have marked a listing being prepared: the list is emptied all the same.
    m_clearBeforeFill = true;
    ReleaseBoundFolder(true);
    m_clearBeforeFill = false;
    m_iterating = true;
    m_folderTypes = ftNonFolders;  // only files; stays so after the listing
    ListingRules rules{m_filters.lines(), m_filterOptions, m_folderTypes, m_wizardFilters};
    m_iterationProgress = OnIterationProgress;
    m_iterationStop = std::make_shared<std::atomic<int>>(0);
    const quint64 run = ++m_iterationRun;
    const HWND owner = kv::HandleOf(window());
    auto stop = m_iterationStop;
    const bool reports = bool(m_iterationProgress);
    m_iterationWorker = std::make_unique<WorkerThread>([this, folders, rules, stop, run, owner, reports](std::stop_token) {
        // Runs one call on the GUI thread and waits for it: the progress handler may stop the
        // listing, and the rows of a folder are in the list before the next folder starts.
        auto onGui = [this](const std::function<void()>& call) {
            (void)Synchronize([this, &call] {
                QScopedValueRollback<bool> inCall(m_inIterationCall, true);
                call();
            });
        };
        for (const QString& folder : folders) {
            if (stop->load() != 0) break;
            if (folder.isEmpty()) continue;
            try {
                if (reports) onGui([this, &folder] {
                    if (m_iterationProgress) m_iterationProgress(folder);
                });
                BoundFolder bound;
                if (!BindFolderForListing(owner, folder, bound)) continue;  // skipped silently
                bool first = true;
                auto deliver = [&](ListedItems&& items) {
                    onGui([&] {
                        BindListedFolder(bound, std::exchange(first, false));
                        m_model->AppendItems(items);
                    });
                };
                ListFolderChildren(owner, bound, rules, kRowBatch, deliver, [&stop] { return stop->load() == 2; });
                if (first) onGui([&] { BindListedFolder(bound, true); });
            } catch (const std::exception&) {
                // A folder that fails is skipped; the listing goes on with the next one.
            }
        }
        // Posted, not waited for: the end joins this thread.
        QMetaObject::invokeMethod(this, [this, run] { FinishIteration(run); }, Qt::QueuedConnection);
    });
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
    if (!m_iterationWorker) return;
    if (m_iterationStop->load() == 0) m_iterationStop->store(1);
    // Inside a call of the worker the worker waits for this thread: waiting here would never end.
    if (!wait || m_inIterationCall) return;
    m_iterationWorker->join();
    FinishIteration(m_iterationRun);
}

void TGXExplorerListView::FinishIteration(quint64 run) {
    if (run != m_iterationRun || !m_iterationWorker) return;
    m_iterationWorker->join();  // its last act was to post this end
    m_iterationWorker.reset();
    m_iterationStop.reset();
    m_clearBeforeFill = true;
    m_iterating = false;
    m_wizardFilters.clear();
    if (m_model->ItemCount() != m_itemList->Count()) m_model->SetItemCount(m_itemList->Count());
    const auto progress = std::exchange(m_iterationProgress, nullptr);
    if (m_folder) {
        WatchBoundFolder();
        emit folderChanged();
    }
    emit totalSizeChange();
    if (progress) progress(QString());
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
