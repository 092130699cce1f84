#pragma once
// The explorer's folder tree: the shell namespace below one root folder, each node listed when it
// is first expanded and re-listed on later expansions, keeping the nodes that still exist.
#include <QColor>
#include <QPointer>
#include <functional>

#include "explorer/listview/gx_types.h"
#include "explorer/shellmenu/shell_context_menu.h"
#include "explorer/treeview/custom_tree_view.h"
#include "explorer/treeview/shell_tree_model.h"
#include "explorer/treeview/tree_linked_list.h"
#include "platform/shell/file_notifier.h"
#include "platform/shell/thread_file_notifier.h"
#include "platform/shell/shell_common.h"
#include "platform/shelldrop/drag_scroll.h"
#include "platform/shelldrop/drop_target.h"

class QMimeData;

namespace kv::explorer {

class DragGesture;

class TGXExplorerTreeView : public TGXCustomTreeView {
    Q_OBJECT
public:
    explicit TGXExplorerTreeView(QWidget* parent = nullptr);
    ~TGXExplorerTreeView() override;

    // Published properties.
    shell::TGXRootFolder RootFolder() const { return m_rootFolder; }
    void SetRootFolder(shell::TGXRootFolder root);
    const QString& CustomRootDirectory() const { return m_customRootDirectory; }
    void SetCustomRootDirectory(const QString& path);  // ShellError when the path does not parse
    const QString& RootAlias() const { return m_rootAlias; }
    void SetRootAlias(const QString& alias);
    TGXFolderTypes FolderTypes() const { return m_folderTypes; }
    void SetFolderTypes(TGXFolderTypes types);
    TGXETVOptions Options() const { return m_options; }
    void SetOptions(TGXETVOptions options);
    QColor CompressedColor() const { return m_model->CompressedColor; }
    void SetCompressedColor(const QColor& color);
    bool Checkmarks() const { return m_model->Checkmarks; }
    void SetCheckmarks(bool on);
    bool InfoTips() const { return m_infoTips; }
    void SetInfoTips(bool on) { m_infoTips = on; }
    bool AutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool on);
    // The shell's change notification (explorer_tree_view_notify.cpp); its notifier merges the
    // events of one folder, so a burst there arrives as one folder update.
    void FileChange(shell::TGXFileEvents events, const shell::ItemIdList& pidl1, const shell::ItemIdList& pidl2);
    shell::TGXFileNotifier& ShellNotifier() const { return *m_shellNotifier; }
    TreeLinkedList* ListView() const { return m_listView; }
    void SetListView(TreeLinkedList* list);

    // Drags of one node (explorer_tree_view_drag.cpp), from the left or the right button.
    void BeginOLEDrag(TGXTreeNode* node, bool right);
    // The copy, move and link effects the node's folder allows for it: all three when it cannot
    // say, link when it allows none.
    DWORD NodeDropEffects(TGXTreeNode* node) const;
    QImage NodeDragImage(TGXTreeNode* node) const;  // the node as the tree draws it
    shellmenu::TNotifyEvent OnStartOLEDrag;
    shellmenu::TNotifyEvent OnEndOLEDrag;

    // The namespace root the tree parses and binds through; tests put a fake folder there.
    void SetDesktopFolder(shell::ShellFolderPtr desktop);
    const shell::ShellFolderPtr& DesktopFolder() const { return m_desktop; }

    TGXShellTreeModel* Model() const { return m_model; }
    TGXTreeNode* RootNode() const { return m_model->Root(); }
    TGXTreeNode* Selected() const;
    void SetSelected(TGXTreeNode* node);
    bool IsExpanded(const TGXTreeNode* node) const;
    void Expand(TGXTreeNode* node);            // one level, as the user does
    void Collapse(TGXTreeNode* node, bool recursive);

    // Operations.
    void InitialLoad();  // ShellError when a custom root does not parse
    virtual void PopulateNode(TGXTreeNode* node);
    void ExpandObjectNode(TGXTreeNode* node);
    TGXTreeNode* AddNewNode(TGXTreeNode* parent, const shell::ItemIdList& absolutePidl);
    void AddNodeData(TGXTreeNode* node, shell::ShellFolderPtr folder, const shell::ItemIdList& relativePidl);
    TGXTreeNode* GetNodeFromPIDL(const shell::ItemIdList& absolutePidl, bool createMissing);
    TGXTreeNode* FindNodeByPIDL(const shell::ItemIdList& absolutePidl) const;
    // The local folders of the expanded nodes, watched so that a change made by any program shows.
    QStringList WatchedFolders() const;
    void SelectPath(const QString& path);
    void GetSelectedPath(QString& path) const;
    void SelectPIDLText(const QString& text);
    void SelectedPIDLText(QString& text) const;
    void NodeFolder(TGXTreeNode* node, shell::ShellFolderPtr& folder);  // ShellError "Invalid Folder"
    bool RenameNode(TGXTreeNode* node, const QString& newName);
    void SortChildren(TGXTreeNode* node);
    virtual void InvalidateNode(TGXTreeNode* node);

    bool CanExpand(TGXTreeNode* node);
    bool CanEdit(TGXTreeNode* node);
    // The class library's editing event: asked before a caption is edited (null allows).
    std::function<bool(TGXTreeNode*)> OnEditing;

    // Shell menus and verbs on nodes. The root has no parent folder here: no menu, no verb.
    bool InvokeNodeCommand(TGXTreeNode* node, const QString& verb);
    void ShowNodeContextMenu(TGXTreeNode* node);
    void ShowNodeContextMenu(TGXTreeNode* node, const QPoint& screenPos);
    void DoContextCommand(QObject* sender, const QString& command, shellmenu::TGXCommandStatus status, bool& execute);
    void BeginRenameSelected();
    HWND OwnerWindowHandle() const;
    // Raised before (may cancel) and after each command run on a node.
    shellmenu::TGXContextCommand OnContextCommand;
    // The node drawn drop-highlighted (while its menu is up); null for none.
    TGXTreeNode* DropTarget() const { return m_dropTarget; }
    // The menu handler while a node's shell menu is up; empty otherwise.
    const shellmenu::ContextMenu2Ptr& ContextMenu2() const { return m_contextMenu2; }

    // Drops (explorer_tree_view_drop.cpp): each drag event goes to the shell's drop target of the
    // node under the point (none over empty space); the node is highlighted while it takes the drop.
    HRESULT HandleDropTarget(const QMimeData* data, DWORD keyState, bool drop, bool over, DWORD& effect,
                             const QPoint& viewportPoint);
    HRESULT NodeDropTarget(TGXTreeNode* node, shelldrop::DropTargetPtr& target) const;
    void SetDragScrollClock(const shelldrop::DragScrollClock* clock) { m_dragScrollClock = clock; }

    // Icons and tips as the control asks for them.
    int GetImageIndex(TGXTreeNode* node);
    int GetSelectedIndex(TGXTreeNode* node);
    QString InfoTip(TGXTreeNode* node) const;

signals:
    void OnChange(kv::explorer::TGXTreeNode* node);
    void OnClick();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AnswerDrag(QDropEvent* event, DWORD effect);
    void Click();
    void Change(TGXTreeNode* node);
    void Expanded(const QModelIndex& index);
    void GetParentFolder(TGXTreeNode* node);
    // Selects the node of an absolute list when the tree has it already, scrolled to the top.
    void SelectListedNode(const shell::ItemIdList& absolutePidl);
    DWORD EnumerationFlags() const;
    bool Listed(const shell::ItemIdList& absolutePidl) const;  // the ftIncludeSystem rule
    bool IsDriveNode(TGXTreeNode* node) const;
    bool DriveNeedsMedium(TGXTreeNode* node) const;  // a drive root that is not ready
    QVariant NodeData(TGXTreeNode* node, int role);
    QIcon IconFor(int index, int overlay);
    void ShowError(const QString& message) const;
    TGXTreeNode* NextVisible(TGXTreeNode* node, bool up) const;
    shell::ShellFolderPtr MenuFolderOf(const TGXTreeNode* node) const;
    TGXTreeNode* NodeAtLabel(const QPoint& viewportPos) const;
    void ShowKeyboardNodeMenu(TGXTreeNode* node);
    void ShowHighlightedNodeMenu(TGXTreeNode* node, const QPoint& screenPos);
    void SetDropTarget(TGXTreeNode* node);
    QList<shell::ItemIdList> FoldersChangedBy(const QString& verb, const TGXTreeNode* node) const;
    // What a node's command changes: the folders it will change, noted before it runs, and
    // whether it ran; the caller relists them afterwards.
    struct CommandEffect {
        QList<shell::ItemIdList> changed;
        bool ran = false;
    };
    // The view's own callbacks for a command on the node, filling `effect` as the command runs.
    shellmenu::TGXContextCommand WatchedCommand(TGXTreeNode* node, CommandEffect& effect);
    void RefreshFolders(const QList<shell::ItemIdList>& folders);
    void SetupChangeNotification();
    // The child of node that is, or holds, the item; null when node has none.
    TGXTreeNode* ChildOnPath(TGXTreeNode* node, const shell::ItemIdList& absolutePidl) const;
    // Expanded nodes come and go: the folders watched follow them once the event is handled.
    void ScheduleWatchSync();
    void SyncWatchedFolders();
    QList<TGXTreeNode*> ExpandedNodes() const;
    QString WatchPathOf(const TGXTreeNode* node) const;  // the folder whose changes the node shows
    void WatchedFolderChanged(const QString& path, bool gone);
    void SetupDragSource();
    void DeleteNodeOfEvent(TGXTreeNode* node);

    TGXShellTreeModel* m_model;
    shell::ShellFolderPtr m_desktop;
    shell::TGXRootFolder m_rootFolder = shell::rDesktop;
    QString m_customRootDirectory;
    QString m_rootAlias;
    TGXFolderTypes m_folderTypes = TGXFolderTypes(ftFolders) | ftIncludeSystem;
    TGXETVOptions m_options;
    bool m_infoTips = false;
    bool m_autoRefresh = true;
    TreeLinkedList* m_listView = nullptr;
    bool m_busy = false;
    bool m_upKeyDown = false;
    bool m_changing = false;
    bool m_expanding = false;
    DragGesture* m_dragGesture = nullptr;  // a child of the viewport
    QHash<qint64, QIcon> m_icons;
    shellmenu::ContextMenu2Ptr m_contextMenu2;
    TGXTreeNode* m_dropTarget = nullptr;
    shell::TGXFileNotifier* m_shellNotifier = nullptr;  // a child
    shell::TGXThreadFileNotifier* m_folderWatcher = nullptr;  // a child
    bool m_watchSyncPending = false;
    // The drag over the tree: its data and key state from its entry, the effects its items allow.
    QPointer<const QMimeData> m_dragData;
    DWORD m_dragKeyState = 0;
    DWORD m_dragDataEffects = 0;
    qint64 m_lastDragScroll = 0;
    const shelldrop::DragScrollClock* m_dragScrollClock = &shelldrop::DragScrollClock::System();
};

}  // namespace kv::explorer
