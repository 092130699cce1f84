// The tree view's half of change notification: nodes follow the shell's events, a burst of
// events in one folder arriving merged as one update of that folder.
#include "explorer/treeview/explorer_tree_view.h"

#include <QTimer>

#include <utility>

#include "platform/shell/shell_namespace.h"

namespace kv::explorer {

using namespace kv::shell;

namespace {
// Each watched folder costs an inotify instance of the user's few; a deep tree stops here, and
// its further levels are read again whenever they are expanded.
constexpr int kMaxWatchedFolders = 24;
}  // namespace

void TGXExplorerTreeView::SetupChangeNotification() {
    m_shellNotifier = new TGXFileNotifier(this);
    m_shellNotifier->SetConcatenateEvents(true);
    m_shellNotifier->OnFileChange = [this](TGXFileEvents events, const ItemIdList& p1, const ItemIdList& p2) {
        FileChange(events, p1, p2);
    };
    // Other programs tell the shell nothing: the expanded folders are watched, as the list's is.
    m_folderWatcher = new TGXThreadFileNotifier(this);
    m_folderWatcher->OnFolderChange = [this](QObject*, TGXFolderChanges changes, const QString& path) {
        const TGXFolderChanges listed = (m_folderTypes & ftNonFolders) ? (fcDirName | fcFileName) : fcDirName;
        if (changes & listed) WatchedFolderChanged(path, false);
    };
    m_folderWatcher->OnFolderGone = [this](QObject*, TGXFolderChanges, const QString& path) {
        WatchedFolderChanged(path, true);
    };
    connect(this, &QTreeView::expanded, this, &TGXExplorerTreeView::ScheduleWatchSync);
    connect(this, &QTreeView::collapsed, this, &TGXExplorerTreeView::ScheduleWatchSync);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TGXExplorerTreeView::ScheduleWatchSync);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TGXExplorerTreeView::ScheduleWatchSync);
}

void TGXExplorerTreeView::SetAutoRefresh(bool on) {
    m_autoRefresh = on;
    m_shellNotifier->SetActive(on);
    m_folderWatcher->SetActive(on);
    ScheduleWatchSync();
}

void TGXExplorerTreeView::ScheduleWatchSync() {
    if (std::exchange(m_watchSyncPending, true)) return;
    // After the events already waiting, the paints among them: watching a folder with many
    // entries takes a while, and a folder just opened should show first.
    QTimer::singleShot(0, this, [this] { SyncWatchedFolders(); });
}

QList<TGXTreeNode*> TGXExplorerTreeView::ExpandedNodes() const {
    QList<TGXTreeNode*> nodes;
    std::function<void(TGXTreeNode*)> walk = [&](TGXTreeNode* node) {
        if (!IsExpanded(node)) return;
        nodes.append(node);
        for (int i = 0; i < node->Count(); ++i) walk(node->Item(i));
    };
    if (RootNode()) walk(RootNode());
    return nodes;
}

QString TGXExplorerTreeView::WatchPathOf(const TGXTreeNode* node) const {
    // The Recycle Bin has no path, but its items live in the trash's files folder.
    if (isRecycleBin(node->AbsolutePIDL)) return TrashFilesDirectory();
    return PathFromPIDL(node->AbsolutePIDL);
}

void TGXExplorerTreeView::SyncWatchedFolders() {
    m_watchSyncPending = false;
    if (!m_autoRefresh) return;
    QStringList wanted;
    for (TGXTreeNode* node : ExpandedNodes()) {
        const QString path = WatchPathOf(node);
        if (!path.isEmpty() && !wanted.contains(path)) wanted.append(path);
        if (wanted.size() == kMaxWatchedFolders) break;
    }
    const QStringList watched = WatchedFolders();
    for (const QString& path : watched)
        if (!wanted.contains(path)) m_folderWatcher->UnwatchFolder(path);
    for (const QString& path : wanted)
        if (!watched.contains(path)) m_folderWatcher->WatchFolder(path);
}

QStringList TGXExplorerTreeView::WatchedFolders() const { return m_folderWatcher->WatchedPaths(); }

void TGXExplorerTreeView::WatchedFolderChanged(const QString& path, bool gone) {
    for (TGXTreeNode* node : ExpandedNodes()) {
        if (WatchPathOf(node) != path) continue;
        if (gone) DeleteNodeOfEvent(node);
        else ExpandObjectNode(node);
        break;
    }
    ScheduleWatchSync();
}

void TGXExplorerTreeView::DeleteNodeOfEvent(TGXTreeNode* node) {
    TGXTreeNode* parent = node->Parent();
    if (!parent) return;  // the root stays
    const bool wasSelected = Selected() == node;
    if (wasSelected) {
        // The node above takes the selection first, so a linked list moves with it.
        TGXTreeNode* above = NextVisible(node, true);
        SetSelected(above && above != node ? above : parent);
    }
    m_model->RemoveChild(parent, node->Index());
    if (wasSelected && Selected()) Change(Selected());
}

void TGXExplorerTreeView::FileChange(TGXFileEvents events, const ItemIdList& p1, const ItemIdList& p2) {
    const bool nonFolders = m_folderTypes & ftNonFolders;
    if (events.contains(feRenameFolder) || (events.contains(feRenameItem) && nonFolders)) {
        const ItemIdList from = p1.parent(), to = p2.parent();
        if (from == to) {
            if (TGXTreeNode* node = FindNodeByPIDL(from)) ExpandObjectNode(node);
        } else {
            if (TGXTreeNode* node = FindNodeByPIDL(p1)) DeleteNodeOfEvent(node);
            if (TGXTreeNode* node = FindNodeByPIDL(to)) ExpandObjectNode(node);
        }
    }
    if (events.contains(feDriveRemoved) || events.contains(feRmDir) || (events.contains(feDelete) && nonFolders)) {
        if (TGXTreeNode* node = FindNodeByPIDL(p1)) DeleteNodeOfEvent(node);
    }
    if (events.contains(feMkDir) || events.contains(feDriveAddGUI) || (events.contains(feCreate) && nonFolders)) {
        if (!FindNodeByPIDL(p1)) {
            if (TGXTreeNode* parent = FindNodeByPIDL(p1.parent())) {
                if (IsExpanded(parent)) {
                    AddNewNode(parent, p1);
                } else if (!parent->HasChildren) {
                    parent->HasChildren = true;
                    m_model->NodeChanged(parent);
                }
            }
        }
    }
    for (TGXFileEvent media : {feMediaRemoved, feMediaInserted}) {
        if (!events.contains(media)) continue;
        TGXTreeNode* node = FindNodeByPIDL(p1);
        if (!node || !IsDriveRoot(node->AbsolutePIDL)) continue;
        node->ImageIndex = SysIconIndexOfPIDL(node->AbsolutePIDL, false);
        node->SelectedIndex = SysIconIndexOfPIDL(node->AbsolutePIDL, true);
        DisplayNameOfPIDL(node->AbsolutePIDL, node->Text);
        m_model->NodeChanged(node);
    }
    for (TGXFileEvent update : {feFreeSpace, feUpdateDir}) {
        if (!events.contains(update)) continue;
        TGXTreeNode* node = FindNodeByPIDL(p1);
        if (node && isValidPIDL(node->AbsolutePIDL)) ExpandObjectNode(node);
    }
}

}  // namespace kv::explorer
