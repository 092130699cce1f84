// The list view's half of change notification: the shell's events for the namespace and the
// watcher of the bound folder keep the rows in step with the disk.
#include <QApplication>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/explorer_list_view.h"
#include "explorer/listview/window_event_relay.h"
#include "platform/shell/file_system_folder.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"

namespace kv::explorer {

using namespace kv::shell;

namespace {

const char* WatchStatusOf(WatchFailure failure) {
    switch (failure) {
    case WatchFailure::WatchLimit:
        return "This folder is not being watched (the limit of watched folders is reached).";
    case WatchFailure::CannotWatch:
        return "This folder is not being watched.";
    case WatchFailure::None:
    case WatchFailure::NotLocal:
        break;
    }
    return "";
}

}  // namespace

void TGXExplorerListView::SetupChangeNotification() {
    m_shellNotifier = new TGXFileNotifier(this);
    m_shellNotifier->OnFileChange = [this](TGXFileEvents events, const ItemIdList& p1, const ItemIdList& p2) {
        FileChange(events, p1, p2);
    };
    m_watcher = new TGXThreadFileNotifier(this);
    m_watcher->OnFolderChange = [this](QObject* sender, TGXFolderChanges changes, const QString& path) {
        WatchedFolderChanged(sender, changes, path);
    };
    m_watcher->OnFolderGone = [this](QObject* sender, TGXFolderChanges changes, const QString& path) {
        WatchedFolderGone(sender, changes, path);
    };
    m_ownerWindowRelay = new WindowEventRelay(this, [this](QEvent::Type type) {
        if (type == QEvent::WindowActivate) {
            if (m_refreshOnActivate && m_folder && !m_iterating && !OwnerBlocked()) {
                ++m_changeRefreshes;
                RefreshView();
            }
            return;
        }
        // Unblocked or enabled: the event comes before the state settles, so look once it has.
        QMetaObject::invokeMethod(this, [this] { ApplyHeldChanges(); }, Qt::QueuedConnection);
    });
}

void TGXExplorerListView::SetAutoRefreshType(TGXRefreshType type) {
    m_autoRefreshType = type;
    m_shellNotifier->SetActive(type != rtNone);
    m_watcher->SetActive(type == rtAggressive);
    if (type == rtAggressive && m_watcher->WatchCount() == 0) WatchBoundFolder();
}

void TGXExplorerListView::SetWatchStatus(const QString& text) {
    if (text == m_watchStatus) return;
    m_watchStatus = text;
    emit watchStatusChanged(text);
}

void TGXExplorerListView::WatchBoundFolder() {
    m_refreshOnActivate = false;
    m_ownerWindowRelay->Watch(window());
    if (m_autoRefreshType != rtAggressive || !m_folderHasPath || m_folderPath.isEmpty()) {
        SetWatchStatus({});
        return;
    }
    if (m_watcher->WatchFolder(m_folderPath)) {
        SetWatchStatus({});
        return;
    }
    // Not watched: our own operations still arrive through the shell's events (a failed watch
    // does not count, so they are not left to a watcher), and the window's activation reads the
    // folder again for everybody else's.
    const WatchFailure failure = m_watcher->LastFailure();
    m_refreshOnActivate = failure == WatchFailure::WatchLimit || failure == WatchFailure::CannotWatch;
    SetWatchStatus(QString::fromUtf8(WatchStatusOf(failure)));
}

void TGXExplorerListView::SetWatcherActive(bool active) {
    if (active == m_watcher->Active()) return;
    m_watcher->SetActive(active);
    if (!active || m_autoRefreshType != rtAggressive) return;
    if (m_folder) WatchBoundFolder();
    RefreshView();
    RefreshDetails();
}

void TGXExplorerListView::PauseWatcher() {
    if (m_watcher->Active()) SetWatcherActive(false);
}

void TGXExplorerListView::RestoreWatcher(bool always) {
    // The folder is watched again without a refresh: the command has placed its own row.
    m_watcher->SetActive(always || m_autoRefreshType == rtAggressive);
    if (m_folder && m_watcher->Active() && m_watcher->WatchCount() == 0 &&
        (always || m_autoRefreshType == rtAggressive)) {
        const TGXRefreshType saved = m_autoRefreshType;
        m_autoRefreshType = rtAggressive;
        WatchBoundFolder();
        m_autoRefreshType = saved;
    }
}

bool TGXExplorerListView::OwnerBlocked() const {
    const QWidget* owner = window();
    if (!owner->isEnabled()) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != owner;
}

void TGXExplorerListView::WatchedFolderChanged(QObject*, TGXFolderChanges changes, const QString&) {
    // A multi-folder listing binds its folders in passing: a refresh would mix in another listing.
    if (m_iterating) return;
    if (OwnerBlocked()) {
        // Kept, not dropped: applied once the dialog over the window is gone.
        m_heldChanges |= changes;
        m_ownerWindowRelay->Watch(window());
        return;
    }
    ApplyFolderChanges(changes);
}

void TGXExplorerListView::ApplyHeldChanges() {
    if (!m_heldChanges || m_iterating || OwnerBlocked()) return;
    const TGXFolderChanges held = std::exchange(m_heldChanges, 0);
    if (m_folder) ApplyFolderChanges(held);
}

void TGXExplorerListView::ApplyFolderChanges(TGXFolderChanges changes) {
    if (changes & (fcFileName | fcDirName)) {
        ++m_changeRefreshes;
        RefreshView();
    } else if (changes & (fcSize | fcAttributes | fcLastWrite)) {
        // Under scan criteria a changed size or date may let a file in or out, as it would a new one.
        if (JudgedByContent()) {
            ++m_changeRefreshes;
            RefreshView();
        }
        RefreshDetails();
    }
}

void TGXExplorerListView::WatchedFolderGone(QObject*, TGXFolderChanges, const QString&) {
    m_heldChanges = 0;
    ReleaseFolder(true);
}

bool TGXExplorerListView::AdmitsChild(const ItemIdList& child) const {
    if (child.isNull() || child.isEmpty()) return false;
    const QString path = ChildPath(child);
    FindData found;
    const FindData* data = !path.isEmpty() && FileSystemShellFolder::FindDataOfPath(path, found) ? &found : nullptr;
    const bool isFolder = data ? (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : child.kind() == kKindFolder;
    if (!(m_folderTypes & (isFolder ? ftFolders : ftNonFolders))) return false;
    if (!(m_folderTypes & ftIncludeHidden) && child.nameUtf8At(child.count() - 1).startsWith('.')) return false;
    const bool masked = !m_wizardFilters.isEmpty() || !m_listedCriteria.isEmpty() ||
                        (m_fileSystemFolder && m_filters.Count() > 0);
    if (masked) return MatchRefreshRules(child, data);
    if (m_folderTypes & ftIncludeSystem) return true;
    return ChildHasPath(child);
}

void TGXExplorerListView::RemoveEntryOfEvent(TGXItemData* entry) {
    const int row = m_itemList->IndexOf(entry);
    if (row < 0) return;
    if (SelectedRows().contains(row) && OnSelectItem) OnSelectItem(-1, true);
    RemoveItem(row);
    emit totalSizeChange();
}

void TGXExplorerListView::FileChange(TGXFileEvents events, const ItemIdList& p1, const ItemIdList& p2) {
    if (!m_folder || m_folderPidl.isNull() || m_iterating) return;
    // A watched folder reports its own changes; the shell's item events would apply them twice.
    const bool own = !((m_fileSystemFolder || m_folderPidl.isEmpty()) && m_watcher->WatchCount() > 0);
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);

    if (own && (events.contains(feRenameFolder) || (events.contains(feRenameItem) && (m_folderTypes & ftNonFolders)))) {
        if (p1 == m_folderPidl) {
            // The bound folder itself got a new name.
            m_folderPidl = p2;
            ShellFolderPtr renamed;
            if (desktop && SUCCEEDED(desktop->BindToObject(p2, renamed))) m_folder = renamed;
            m_folderHasPath = SHGetPathFromIDList(m_folderPidl, m_folderPath);
            FillView();
            return;
        }
        if (TGXItemData* entry = m_itemList->FindByAbsolutePIDL(p1)) {
            if (p2.parent() == m_folderPidl) {
                // A new name within the bound folder: the row keeps its place.
                entry->RelativePIDL = p2.last();
                entry->AbsolutePIDL = p2;
                ShellFolderPtr sub;
                if (!desktop || FAILED(desktop->BindToObject(p2, sub))) sub.reset();
                entry->SubFolder = entry->Kind == 0 ? sub : nullptr;
                GetDisplayName(m_folder, entry->RelativePIDL, entry->DisplayName);
                entry->Pending |= TGXItemData::kPendingName;
                if (entry->Kind == 1) entry->Pending |= TGXItemData::kPendingIcon;
                const int row = m_itemList->IndexOf(entry);
                RedrawRows(row, row);
            } else {
                RemoveEntryOfEvent(entry);  // moved out of the bound folder
            }
            return;
        }
        if (p2.parent() == m_folderPidl) {
            // Moved in by a name change.
            if (!m_itemList->FindByAbsolutePIDL(p2) && AdmitsChild(p2.last())) AddNewItem(p2);
            return;
        }
    }
    if (events.contains(feUpdateItem) && own && p1.parent() == m_folderPidl) {
        ++m_changeRefreshes;
        RefreshView();
    }
    if (events.contains(feUpdateDir) && own && !(p1.isEmpty() && IsEditing()) && p1.parent() == m_folderPidl) {
        ++m_changeRefreshes;
        RefreshView();
    }
    if (events.contains(feDriveRemoved) || (own && (events.contains(feDelete) || events.contains(feRmDir)))) {
        if (TGXItemData* entry = m_itemList->FindByAbsolutePIDL(p1)) RemoveEntryOfEvent(entry);
    }
    if (events.contains(feDriveAddGUI) || (own && (events.contains(feCreate) || events.contains(feMkDir)))) {
        // Admitted as a listing would admit it: the list's types, masks and path rule hold.
        if (p1.parent() == m_folderPidl && !m_itemList->FindByAbsolutePIDL(p1) && AdmitsChild(p1.last()))
            AddNewItem(p1);
    }
    if (events.contains(feMediaRemoved) || events.contains(feMediaInserted)) {
        if (TGXItemData* entry = m_itemList->FindByAbsolutePIDL(p1); entry && IsDriveRoot(entry->AbsolutePIDL)) {
            entry->IconIndex = SysIconIndexOfPIDL(entry->AbsolutePIDL, false);
            DisplayNameOfPIDL(entry->AbsolutePIDL, entry->DisplayName);
            const int row = m_itemList->IndexOf(entry);
            if (events.contains(feMediaRemoved) && SelectedRows().contains(row) && OnSelectItem) OnSelectItem(-1, true);
            RedrawRows(row, row);
        }
    }
    if (events.contains(feFreeSpace) && isRecycleBin(m_folderPidl)) {
        ++m_changeRefreshes;
        RefreshView();
    }
}

}  // namespace kv::explorer
