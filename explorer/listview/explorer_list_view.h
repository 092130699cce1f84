#pragma once
// The explorer's file list: shows the children of one shell folder (or, during a multi-folder
// listing, of many folders one after the other) from its own item model, fetching each row's
// name, icon and details only when the row is shown.
#include <QColor>
#include <QItemSelection>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

#include "explorer/columns/report_columns_logic.h"
#include "explorer/listview/folder_listing.h"
#include "explorer/listview/custom_list_view.h"
#include "explorer/listview/item_data_list.h"
#include "explorer/listview/item_list_owner.h"
#include "explorer/listview/listed_item.h"
#include "explorer/listview/notifying_string_list.h"
#include "explorer/listview/report_column.h"
#include "explorer/shellmenu/shell_context_menu.h"
#include "platform/shelldrop/drag_scroll.h"
#include "platform/shell/file_notifier.h"
#include "platform/shell/thread_file_notifier.h"
#include "platform/shell/shell_folder.h"
#include "platform/win/wintypes.h"
#include "platform/win/worker_thread.h"

class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPainter;
class QTimer;

namespace kv::explorer {

// Told of each folder a multi-folder listing is about to list, and of an empty folder at its end.
using TGXIterationProgress = std::function<void(QString folder)>;

class DragGesture;
class ExplorerListModel;
class TGXPathComboBox;
class WindowEventRelay;

class TGXExplorerListView : public TGXCustomListView, public ItemListOwner {
    Q_OBJECT
public:
    explicit TGXExplorerListView(QWidget* parent = nullptr);
    ~TGXExplorerListView() override;

    // Binding.
    QString Directory() const;
    // ShellError "Directory does not exist" for a path that is not an existing directory; the
    // list keeps its folder and rows then. An empty path changes nothing.
    void SetDirectory(const QString& path);
    void SetFolderandPIDL(const shell::ShellFolderPtr& folder, const shell::ItemIdList& absolutePidl);
    virtual void ReleaseFolder(bool clear);
    virtual void ClearItems();
    void FillView();
    void RefreshList() { FillView(); }
    void RefreshView();
    void RefreshDetails();
    // The file of the row was rewritten: its thumbnail is made again from the file, never from
    // what was kept of its earlier picture.
    void RefreshThumbnail(int row);
    // The same for a file by its path, listed or not (a writer of the list's files calls it
    // before the list reads the folder again).
    void ForgetThumbnail(const QString& path);
    const shell::ShellFolderPtr& Folder() const { return m_folder; }
    const shell::ItemIdList& FolderPIDL() const { return m_folderPidl; }
    bool FileSystemFolder() const { return m_fileSystemFolder; }

    // The address box that follows this list's folder and binds the list to the folder the user
    // picks or types there; null unlinks. The box may be destroyed first.
    TGXPathComboBox* PathComboBox() const;
    void SetPathComboBox(TGXPathComboBox* combo);
    // Binds the folder the linked box shows.
    void PathComboChange();

    // Listing rules.
    NotifyingStringList& Filters() { return m_filters; }
    void SetFilters(const QStringList& lines);
    TGXFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TGXFilterOptions options);
    const QList<TWizardFilterLine>& WizardFilters() const { return m_wizardFilters; }
    void SetWizardFilters(const QList<TWizardFilterLine>& lines);
    TGXFolderTypes FolderTypes() const { return m_folderTypes; }
    void SetFolderTypes(TGXFolderTypes types);
    bool MatchFilter(const shell::ItemIdList& child, const shell::FindData* findData = nullptr) const;
    bool MatchWizardFilter(const shell::ItemIdList& child, const shell::FindData* findData = nullptr) const;
    virtual void GetItemData(const shell::ShellFolderPtr& subFolder, const shell::ItemIdList& child, TGXItemData& entry,
                             const shell::FindData* findData = nullptr);

    // Rows.
    TGXItemDataList& ItemList() { return *m_itemList; }
    const TGXItemDataList& ItemList() const { return *m_itemList; }
    ExplorerListModel* Model() const { return m_model; }
    virtual void FetchRange(int first, int last);
    void RemoveItem(int index);
    // Type-ahead: the first row from startIndex (then from 0 with wrap) whose name begins with
    // the text (ASCII letters without case); -1.
    int OwnerDataFind(const QString& findString, int startIndex, bool wrap);
    // The rows the current view shows now (first > last when none).
    void VisibleRange(int& first, int& last) const;
    qint64 TotalSize() const { return m_totalSize; }

    // Look.
    TGXViewStyle ViewStyleEx() const override { return m_viewStyle; }
    void SetViewStyleEx(TGXViewStyle style);
    int ThumbWidth() const { return m_thumbWidth; }
    int ThumbHeight() const { return m_thumbHeight; }
    int ThumbSpaceWidth() const { return m_thumbSpaceWidth; }
    int ThumbSpaceHeight() const { return m_thumbSpaceHeight; }
    void SetThumbSize(int width, int height, int spaceWidth, int spaceHeight);
    // The cell of a row in the current style (the row's height in the report): its designed size,
    // made taller where the view's font needs more room for the caption, so a large desktop font
    // never cuts a caption off.
    QSize CellSize() const;
    bool ShowImages() const override { return m_showImages; }
    void SetShowImages(bool show);
    bool AlwaysShowExtension() const { return m_alwaysShowExtension; }
    void SetAlwaysShowExtension(bool show);
    QColor CompressedColor() const { return m_compressedColor; }
    void SetCompressedColor(const QColor& color);
    bool FastScroll() const { return m_fastScroll; }
    void SetFastScroll(bool on) { m_fastScroll = on; }
    bool SortByExtension() const override { return m_sortByExtension; }
    void SetSortByExtension(bool on);
    TGXRefreshType AutoRefreshType() const { return m_autoRefreshType; }
    void SetAutoRefreshType(TGXRefreshType type);
    TGXSizeStyle SizeStyle() const { return m_sizeStyle; }
    void SetSizeStyle(TGXSizeStyle style);
    TGXETVOptions Options() const { return m_options; }
    void SetOptions(TGXETVOptions options);  // tvoDragDrop lets drags start from the rows
    bool ColumnDragDrop() const { return m_columnDragDrop; }
    void SetColumnDragDrop(bool on);
    bool InfoTips() const { return m_infoTips; }
    void SetInfoTips(bool on) { m_infoTips = on; }
    bool StickySelect() const { return m_stickySelect; }
    void SetStickySelect(bool on) { m_stickySelect = on; }

    // Events. OnSelectItem(row, selected) is not raised when the last selected row is deselected;
    // OnMouseDown comes from a Shift+click in the thumbnail view, which selects nothing itself.
    shellmenu::TGXContextCommand OnContextCommand;
    shellmenu::TNotifyEvent OnCopyImg;
    std::function<void(int row, bool selected)> OnSelectItem;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void()> OnDblClick;
    std::function<void(int row, bool& allowEdit)> OnEditing;
    std::function<void(int row, QString& newName)> OnEdited;

    // Edit commands: each answers true when the shell reported success. Every command reaches the
    // selected rows through their own folders, also after a multi-folder listing.
    bool CutSelected();
    bool CopySelected();
    bool PasteIntoFolder();
    bool DeleteSelected();
    bool ShowSelectedProperties();
    bool InvokeSelectedVerb(const QString& verb);
    bool SelectionHasAttributes(ULONG mask) const;
    bool CanCutSelected() const;
    bool CanCopySelected() const;
    bool CanPasteIntoFolder() const;
    bool GetParentFolder(shell::ShellFolderPtr& parent) const;
    // Creates the first free "<base>", "<base> (2)", ... (no file or folder of that name) in the
    // bound folder, adds its row and opens its name for editing. ShellError (naming the folder)
    // when it cannot be created; nothing without a file-system folder. The new row, or -1.
    int CreateNewFolder(const QString& baseName);
    int AddNewItem(const shell::ItemIdList& absolutePidl);
    // Renames the row's item without ever replacing another entry; "/", "", "." and ".." are
    // refused. The name comparison is case-sensitive.
    bool RenameItem(int row, const QString& newName);
    // The end of an in-place edit: renames when the text differs from the caption.
    void Edit(int row, const QString& newName);
    bool CanEdit(int row);
    bool IsEditing() const;
    void BeginRenameSelected();
    void DblClick();
    void SelectAllItems();
    void UnselectAllItems();
    QString GetSelectedPath() const;
    QString GetItemPath(int row) const;  // ShellError for a row outside the list
    bool IsFolderItem(int row) const;
    int ThumbIndexAt(int x, int y) const;
    // How many cells a line of the thumbnail grid holds as the view draws it (at least 1): the
    // one count that arrow keys and clicks both step by.
    int ThumbsPerRow() const;
    QString GetItemInfoTip(int row) const;
    int FirstVisibleIndex() const;
    int LastVisibleIndex() const;
    void RefreshVisibleRange(int first, int last);
    // Draws the row's shell icon again with its overlay (shared, shortcut) over what the row
    // painted; iconRect is where the row's icon or thumbnail lies.
    void DrawItemOverlay(QPainter& painter, int row, const QRect& iconRect) const;
    bool ThumbTracking() const { return m_scrollDragging; }
    void SetThumbTracking(bool value) { SetScrollDragging(value); }
    // The absolute ID lists of the selected rows, in row order.
    QList<shell::ItemIdList> SelectedPIDLs() const;
    // Drags of the selection (explorer_list_view_drag.cpp), from the left or the right button.
    void BeginOLEDrag(bool right);
    // The picture under the cursor: the row's own cell for one row, the paper stack with
    // "N objects" for several.
    virtual void BuildDragImage();
    const QImage& DragImage() const { return m_dragImage; }
    // The copy, move and link effects that all selected items allow, asked of their folder at
    // once; 0 without a selection.
    HRESULT SelectionDropEffects(DWORD& effects) const;
    shellmenu::TNotifyEvent OnStartOLEDrag;
    shellmenu::TNotifyEvent OnEndOLEDrag;
    virtual HWND OwnerWindowHandle() const;
    void DoContextCommand(QObject* sender, const QString& command, shellmenu::TGXCommandStatus status, bool& execute);
    // The selection's shell menu at the mouse pointer (a click), or at `screenPos`.
    void ShowSelectionContextMenu();
    void ShowSelectionContextMenu(const QPoint& screenPos);
    // Where the menu opens from the keyboard (the Menu key, Shift+F10): on the current item,
    // or the first selected one, in screen coordinates.
    QPoint KeyboardMenuPoint() const;
    const shellmenu::ContextMenu2Ptr& ContextMenu2() const { return m_contextMenu2; }

    // Thumbnails: image 0 is the blank frame.
    void SetThumbnailSource(std::shared_ptr<ThumbnailSource> source);
    const QImage& ThumbImage(int index) const;
    int ThumbImageCount() const;
    virtual void AddBlankThumbnail();

    // Report columns (built by the column machinery of explorer/columns).
    virtual void BuildColumns();
    void ApplyColumnLayout();
    void SaveColumnLayout();
    void AutoSizeColumns();
    const QList<ReportColumn>& Columns() const { return m_columns; }
    bool ShellColumns() const override { return m_shellColumns; }
    void SetShellColumns(bool on) { m_shellColumns = on; }

    // Listing a folder first empties the list unless a multi-folder listing appends.
    bool ClearBeforeFill() const { return m_clearBeforeFill; }
    void SetClearBeforeFill(bool clear) { m_clearBeforeFill = clear; }
    // Multi-folder listing: a worker lists each folder in turn (files only, under a copy of the
    // masks, folder types and scan criteria taken now) and appends its rows, unsorted, on the GUI
    // thread; the list ends bound to the last folder listed. A running listing is stopped and
    // waited for first. OnIterationProgress is called on the GUI thread with each folder before
    // it is listed, and once with an empty folder after every way out of the listing (a stop
    // included), when the flags are back and the scan criteria cleared.
    void IterateFolders(const TFolderList& folders);
    // Asks a running listing to end after the folder at hand; with wait, also waits for it (its
    // progress calls are served meanwhile) and ends it. From inside a progress call it never waits.
    void StopIteration(bool wait);
    TGXIterationProgress OnIterationProgress;
    // Tests and old callers: mark a listing made by binding folders one after the other.
    void BeginMultiFolderListing();
    void EndMultiFolderListing();
    // The owner marks a listing being prepared (a folder walk) before IterateFolders.
    void SetIterating(bool iterating) { m_iterating = iterating; }
    bool Iterating() const { return m_iterating; }

    // Selection mark (the anchor of range selection).
    int SelectionMark() const override { return m_selectionMark; }
    void SetSelectionMark(int row) override { m_selectionMark = row; }

    // ItemListOwner.
    bool ScrollDragging() const override { return m_scrollDragging; }
    void SetScrollDragging(bool dragging);
    QString ColumnCaption(int column) const override;
    bool IterationRunning() const override;
    QSize ThumbCellSize() const override { return QSize(m_thumbWidth, m_thumbHeight); }
    QList<int> SelectedRows() const override;
    void SetSelectedRows(const QList<int>& rows) override;
    void ClearFocus() override;
    void RedrawRows(int first, int last) override;
    void EntriesAboutToBeReordered() override;
    void EntriesReordered(const std::vector<int>& newRowOfOld) override;
    void FetchDetails(TGXItemData& entry) override;
    QString SortText(TGXItemData& entry, int column) override;
    int SetThumbnail(int index, const QImage& cell) override;

    // Change notification (explorer_list_view_notify.cpp): the shell's events and the watcher of
    // the bound folder keep the rows in step with the disk.
    void FileChange(shell::TGXFileEvents events, const shell::ItemIdList& pidl1, const shell::ItemIdList& pidl2);
    void WatchedFolderChanged(QObject* sender, shell::TGXFolderChanges changes, const QString& path);
    void WatchedFolderGone(QObject* sender, shell::TGXFolderChanges changes, const QString& path);
    void SetWatcherActive(bool active);
    int WatchCount() const { return m_watcher->WatchCount(); }
    shell::TGXFileNotifier& ShellNotifier() const { return *m_shellNotifier; }
    shell::TGXThreadFileNotifier& Watcher() const { return *m_watcher; }
    // Whether a child of the bound folder would be listed (types, hidden, masks, path rule).
    bool AdmitsChild(const shell::ItemIdList& child) const;
    // Why the bound folder is not watched, for the status bar; empty while it is.
    QString WatchStatusText() const { return m_watchStatus; }
    // How many re-listings change notification caused.
    int ChangeRefreshCount() const { return m_changeRefreshes; }

    // Drops (explorer_list_view_drop.cpp): each drag event goes to the shell's drop target of the
    // row under the point, or of the bound folder over empty space; effect comes in as what the
    // drag allows and goes out as what the target makes of it. The clock paces auto-scroll.
    HRESULT HandleDropTarget(const QMimeData* data, DWORD keyState, bool drop, bool over, DWORD& effect,
                             const QPoint& viewportPoint);
    void SetDragScrollClock(const shelldrop::DragScrollClock* clock) { m_dragScrollClock = clock; }

signals:
    void watchStatusChanged(const QString& text);
    void totalSizeChange();
    void columnCreate();
    void folderChanged();  // another folder is bound (also by a double-click on a folder)

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateSortArrows() override;
    void ViewportAboutToPaint(QAbstractItemView* view) override;
    void ViewportPainted(QAbstractItemView* view) override;

private:
    // Opens the row's in-place editor on its name, selected.
    void EditLabel(int row);
    // The blank cell for the screen the list is on (the thumbnail source learns its ratio here).
    QImage BlankThumbCell();
    void DetectFileSystemFolder();
    DWORD EnumerationFlags() const;
    void ReadItemSize(ListedItem& item, const shell::FindData* findData) const;
    // A child of the bound folder as the listing hands it to the model.
    ListedItem ListedItemOf(const shell::ShellFolderPtr& subFolder, const shell::ItemIdList& child,
                            const shell::FindData* findData) const;
    // Whether a child that a refresh or a shell event brings may join the list: the masks and the
    // scan criteria in force, as a listing of the folder applies them.
    bool MatchRefreshRules(const shell::ItemIdList& child, const shell::FindData* findData) const;
    // Scan criteria are in force: a file's size or date decides whether it is listed.
    bool JudgedByContent() const { return !m_wizardFilters.isEmpty() || !m_listedCriteria.isEmpty(); }
    QString ChildPath(const shell::ItemIdList& child) const;
    bool ChildHasPath(const shell::ItemIdList& child) const;
    DetailRequest DetailRequestOf(const TGXItemData& entry) const;
    void ApplyViewStyle();
    void UpdateLook();
    void RowsAppended(int first, int last);
    void RemoveRows(const QList<int>& descendingRows);
    // Takes the file's find data as read now; a row whose size or last write changed gets its
    // thumbnail made again.
    void NoteFileData(int row, const shell::FindData& now);
    struct TIterationThread;
    // Takes the listing's queue in order (a slice at a time unless all).
    void DrainIteration(const std::shared_ptr<TIterationThread>& channel, bool all = false);
    void FinishIteration();
    void AbortIteration();
    void BindListedFolder(const BoundFolder& bound, bool first);
    void AddListedEntries(const ListedItems& items);
    void ReleaseBoundFolder(bool clear);
    void SetupDragSource();
    void KeyboardSearch(const QString& text, bool fromNext);
    void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    bool ViewKeyPress(QKeyEvent* key);
    bool ViewportMouse(QAbstractItemView* view, QMouseEvent* mouse);
    void SetupChangeNotification();
    void WatchBoundFolder();
    void PauseWatcher();
    void RestoreWatcher(bool always);
    bool OwnerBlocked() const;
    void ApplyHeldChanges();
    void ApplyFolderChanges(shell::TGXFolderChanges changes);
    void RemoveEntryOfEvent(TGXItemData* entry);
    void SetWatchStatus(const QString& text);
    void ShowFolderInPathCombo();
    void SetupDropTarget();
    bool ViewportDrag(QAbstractItemView* view, QEvent* event);
    // The folder and child lists through which a shell call reaches exactly these items.
    bool ItemsOf(const QList<int>& rows, shell::ShellFolderPtr& folder, QList<shell::ItemIdList>& children) const;

    shell::ShellFolderPtr m_folder;
    shell::ItemIdList m_folderPidl;
    QString m_folderPath;  // file-system path of the bound folder; empty when it has none
    bool m_folderHasPath = false;
    bool m_fileSystemFolder = false;
    bool m_shellColumns = false;
    qint64 m_totalSize = 0;
    ExplorerListModel* m_model;    // a child: owns the rows
    TGXItemDataList* m_itemList;   // the model's rows
    bool m_clearBeforeFill = true;
    bool m_iterating = false;
    std::unique_ptr<WorkerThread> m_iterationWorker;
    std::shared_ptr<TIterationThread> m_iteration;  // the running listing's queue and state
    bool m_inIterationCall = false;  // a call of the running listing runs on this thread
    QTimer* m_rowSyncTimer = nullptr;  // a child: tells the views of the listing's new rows
    QPointer<TGXPathComboBox> m_pathComboBox;
    NotifyingStringList m_filters;
    TGXFilterOptions m_filterOptions;
    QList<TWizardFilterLine> m_wizardFilters;
    // The criteria of the multi-folder listing that filled the list: its last folder stays bound,
    // and what a refresh adds there must pass them as the listed files did. Gone with the folder.
    QList<TWizardFilterLine> m_listedCriteria;
    TGXFolderTypes m_folderTypes = ftFolders | ftNonFolders | ftIncludeSystem;
    TGXViewStyle m_viewStyle = gvsIcon;
    int m_thumbWidth = 60, m_thumbHeight = 80, m_thumbSpaceWidth = 40, m_thumbSpaceHeight = 40;
    bool m_showImages = true;
    bool m_alwaysShowExtension = false;
    QColor m_compressedColor = QColor(Qt::black);
    bool m_fastScroll = true;
    bool m_scrollDragging = false;
    bool m_sortByExtension = false;
    TGXRefreshType m_autoRefreshType = rtAggressive;
    TGXSizeStyle m_sizeStyle = ssAbbreviated;
    TGXETVOptions m_options;
    bool m_columnDragDrop = false;
    bool m_infoTips = false;
    bool m_stickySelect = false;
    std::shared_ptr<ThumbnailSource> m_thumbSource;
    QList<ReportColumn> m_columns;
    int m_selectionMark = -1;
    QImage m_dragImage;  // kept until the next drag
    DragGesture* m_iconGesture = nullptr;    // children of the viewports
    DragGesture* m_reportGesture = nullptr;
    bool m_busy = false;  // guards against re-entry while listing
    shellmenu::ContextMenu2Ptr m_contextMenu2;  // set only while a shell menu of the list is up
    shell::TGXFileNotifier* m_shellNotifier = nullptr;        // a child
    shell::TGXThreadFileNotifier* m_watcher = nullptr;       // a child
    WindowEventRelay* m_ownerWindowRelay = nullptr;          // a child
    shell::TGXFolderChanges m_heldChanges = 0;  // reports that came while the owner was blocked
    bool m_refreshOnActivate = false;           // the folder could not be watched
    QString m_watchStatus;
    int m_changeRefreshes = 0;
    // The drag over the list: its data and key state from its entry, the effects its items allow.
    QPointer<const QMimeData> m_dragData;
    DWORD m_dragKeyState = 0;
    DWORD m_dragDataEffects = 0;
    qint64 m_lastDragScroll = 0;
    const shelldrop::DragScrollClock* m_dragScrollClock = &shelldrop::DragScrollClock::System();
};

}  // namespace kv::explorer
