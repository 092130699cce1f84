/*
 * Binds the explorer list to a shell folder and keeps its rows in step with that folder. Binding,
 * through SetDirectory, SetFolderandPIDL or PathComboChange, stops any listing and releases the
 * old folder and its watch. It then builds the columns, fills the list by enumerating the folder's
 * children through the filters, and watches the new folder. Entries live in the model's item list
 * and gain names, details, icons and thumbnails only when their rows come on screen:
 * ViewportAboutToPaint works out the visible range and fetches just those entries. RefreshView
 * compares a new enumeration with the rows held, removes the gone rows in runs and appends new
 * ones unsorted, and the running total size follows each removal and insertion.
 */
#include "explorer/listview/explorer_list_view.h"

#include "explorer/columns/column_width_fitter.h"
#include "explorer/columns/detail_texts.h"
#include "explorer/columns/report_columns_logic.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "explorer/listview/explorer_item_delegate.h"
#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/file_mask.h"
#include "explorer/listview/wizard_filter.h"
#include "explorer/pathcombo/path_combo_box.h"
#include "platform/shell/file_system_folder.h"
#include "platform/shell/native_path.h"
#include "platform/shell/pidl_manager.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/system_image_list.h"
#include "platform/winwidgets/widget_handles.h"

namespace kv::explorer {

using namespace kv::shell;

namespace {

// The hourglass while the shell is asked for a folder's children.
class BusyCursor {
public:
    BusyCursor() {
        // Only a widget application has an override cursor. Under a core application nothing is
        // set, and the destructor restores only what was set.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_active = true;
        }
    }
    ~BusyCursor() {
        if (m_active) QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_active = false;
};

// Uppercases only the ASCII letters a to z. Type-ahead matching therefore ignores case for those
// letters and compares every other character exactly.
QString UpperAscii(QString s) {
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return s;
}

}  // namespace

// The model is created with this view as its item-list owner and parent, and the item list pointer
// is taken from it before anything below uses it.
TGXExplorerListView::TGXExplorerListView(QWidget* parent)
    : TGXCustomListView(parent), m_model(new ExplorerListModel(this, this)), m_itemList(&m_model->ItemList()),
      // The masks change before the callback: a running listing keeps its own copy and is ended
      // before the list is filled again.
      m_filters([this] {
          StopIteration(true);
          FillView();
      }),
      m_thumbSource(std::make_shared<ShellIconThumbnailSource>()) {
    setObjectName(QStringLiteral("TGXExplorerListView"));
    SetupChangeNotification();
    InitShellIcons();
    const QFontMetrics metrics(ReportView()->font());
    const TextWidth textWidth = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    // The own columns are measured with the report view's font, so their captions fit from the
    // first paint.
    for (const ColumnSpec& own : OwnColumnSpecs(textWidth)) m_columns.append({own.caption, own.width, own.rightAligned});
    m_model->SetColumns(m_columns);
    UpdateLook();
    // An accepted in-place edit of a name reaches Edit with the row and the new text.
    connect(m_model, &ExplorerListModel::nameEdited, this, [this](int row, const QString& text) { Edit(row, text); });
    // Rows inserted by AppendItems or ShowAddedEntries add their sizes to the total through
    // RowsAppended. A reset by SetItemCount does not pass through this path.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { RowsAppended(first, last); });
    IconView()->setModel(m_model);
    ReportView()->setModel(m_model);
    // The own columns stand from the start, so the first folder keeps them: they need their widths now.
    for (int i = 0; i < m_columns.size(); ++i) ReportView()->header()->resizeSection(i, m_columns[i].width);
    // Both views share one selection model, so switching between the icon and report styles keeps
    // the selection and the current row. SelectedRows and SetSelectedRows read it through the icon
    // view.
    ReportView()->setSelectionModel(IconView()->selectionModel());
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(IconView()), static_cast<QAbstractItemView*>(ReportView())}) {
        // One delegate per view: a shared one would hand each view the other's editor to commit and close.
        view->setItemDelegate(new ExplorerItemDelegate(this));
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        QScrollBar* bar = view->verticalScrollBar();
        // With fast scrolling on, grabbing the scroll bar marks a drag. When the drag ends,
        // SetScrollDragging(false) refreshes the visible rows that still wait for their icons.
        connect(bar, &QScrollBar::sliderPressed, this, [this] { if (m_fastScroll) SetScrollDragging(true); });
        connect(bar, &QScrollBar::sliderReleased, this, [this] {
            // The rows at the final position paint with their placeholders first: the repaint
            // they asked for is already posted, this call queues behind it.
            QMetaObject::invokeMethod(this, [this] { SetThumbTracking(false); }, Qt::QueuedConnection);
        });
    }
    // Type-ahead in either view goes to KeyboardSearch, which searches the names of the whole list
    // and not only the rows fetched so far.
    IconView()->onKeyboardSearch = [this](const QString& text, bool fromNext) { KeyboardSearch(text, fromNext); };
    ReportView()->onKeyboardSearch = [this](const QString& text, bool fromNext) { KeyboardSearch(text, fromNext); };
    // Whether a row may be renamed is decided per row by CanEdit, whichever view asks.
    IconView()->canEdit = [this](const QModelIndex& index) { return CanEdit(index.row()); };
    ReportView()->canEdit = [this](const QModelIndex& index) { return CanEdit(index.row()); };
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(IconView()), static_cast<QAbstractItemView*>(ReportView())}) {
        // Only the platform edit key starts an in-place edit, so a double-click reaches DblClick
        // instead of opening an editor.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed);
        // The events of both views pass through this widget's eventFilter.
        view->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this] {
            // The context menu shows only when the option is on and at least one row is selected.
            if ((m_options & tvoContextMenu) && !SelectedRows().isEmpty()) ShowSelectionContextMenu();
        });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { DblClick(); });
    }
    // The signal comes from the shared selection model, so a change made in either view arrives
    // once.
    connect(IconView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TGXExplorerListView::SelectionChanged);
    // With uniform sizes, the icon view lays out every row from the delegate's single size hint,
    // which never depends on the row.
    IconView()->setUniformItemSizes(true);
    IconView()->setMovement(QListView::Static);
    IconView()->setResizeMode(QListView::Adjust);
    IconView()->setWrapping(true);
    IconView()->setViewMode(QListView::ListMode);
    SetupDropTarget();
    // The item list gets the thumbnail source before the blank cell is made, and the blank goes
    // into slot 0, which SetThumbnail never overwrites.
    m_itemList->SetThumbnailSource(m_thumbSource);
    AddBlankThumbnail();
    // No folder is bound yet, so BuildColumns returns at once. ApplyViewStyle then sets the icon
    // view's grid from CellSize.
    BuildColumns();
    ApplyViewStyle();
    SetupDragSource();
}

TGXExplorerListView::~TGXExplorerListView() {
    // Teardown runs in order: the listing is aborted before the entries go, the path box is
    // unhooked so it cannot call back, and the column layout is saved while the folder is still
    // known. The entries are cleared before the models are detached from the views.
    AbortIteration();
    if (m_pathComboBox) m_pathComboBox->SetChangeCallback({});
    if (m_folder && m_fileSystemFolder) SaveColumnLayout();
    m_itemList->Clear();
    IconView()->setModel(nullptr);
    ReportView()->setModel(nullptr);
}

// ---- binding ---------------------------------------------------------------------------------

QString TGXExplorerListView::Directory() const { return m_folderPidl.isNull() ? QString() : PathFromPIDL(m_folderPidl); }

// A listing counts as running while m_iterating is set or an iteration object exists.
bool TGXExplorerListView::IterationRunning() const { return m_iterating || m_iteration; }

void TGXExplorerListView::SetDirectory(const QString& path) {
    if (path.isEmpty()) return;
    // Any running listing is stopped first, so a path that is not a directory throws ShellError
    // only after that.
    StopIteration(true);
    if (!IsDirectory(path)) throw ShellError(QStringLiteral("Directory does not exist"));
    if (m_clearBeforeFill) ReleaseFolder(false);
    ShellFolderPtr desktop, folder;
    SHGetDesktopFolder(desktop);
    ItemIdList pidl;
    // An empty PIDL is the desktop itself. A failed lookup or bind leaves folder null;
    // SetFolderandPIDL still records the PIDL, and FillView then lists nothing.
    if (GetItemIDFromPath(kv::HandleOf(window()), desktop, path, pidl)) {
        if (pidl.isEmpty()) folder = desktop;
        else if (FAILED(desktop->BindToObject(pidl, folder))) folder.reset();
    }
    SetFolderandPIDL(folder, pidl);
}

void TGXExplorerListView::SetFolderandPIDL(const ShellFolderPtr& folder, const ItemIdList& absolutePidl) {
    StopIteration(true);
    // ReleaseBoundFolder(true) empties the rows only when m_clearBeforeFill is set, since
    // ClearItems checks it.
    ReleaseBoundFolder(true);
    m_folder = folder;
    m_folderPidl = PidlManager().CopyPIDL(absolutePidl, QStringLiteral("SetFolderandPIDL"));
    // m_folderHasPath later decides how the children's paths are built and whether the folder is
    // unwatched on release.
    m_folderHasPath = !m_folderPidl.isNull() && SHGetPathFromIDList(m_folderPidl, m_folderPath);
    // The file-system test comes before BuildColumns, which is given its result, and both come
    // before the fill that uses them.
    DetectFileSystemFolder();
    BuildColumns();
    FillView();
    ShowFolderInPathCombo();
    WatchBoundFolder();
    emit folderChanged();
}

TGXPathComboBox* TGXExplorerListView::PathComboBox() const { return m_pathComboBox; }

void TGXExplorerListView::SetPathComboBox(TGXPathComboBox* combo) {
    // The box left behind must not call into this list any more.
    if (m_pathComboBox && m_pathComboBox != combo) m_pathComboBox->SetChangeCallback({});
    m_pathComboBox = combo;
    if (!combo) return;
    ShowFolderInPathCombo();
    combo->SetChangeCallback([this] { PathComboChange(); });
}

void TGXExplorerListView::ShowFolderInPathCombo() {
    if (!m_pathComboBox || m_folderPidl.isNull()) return;
    try {
        m_pathComboBox->SetPIDL(m_folderPidl);  // nothing when the box shows it already
    } catch (const ShellError&) {
        // A folder the box has no place for: the list is bound all the same, the box keeps its
        // selection.
    }
}

void TGXExplorerListView::PathComboChange() {
    if (!m_pathComboBox) return;
    const ItemIdList pidl = m_pathComboBox->CurrentPIDL();
    // A null PIDL means the box has nothing to offer; an empty one is the desktop.
    if (pidl.isNull()) return;
    ShellFolderPtr desktop, folder;
    SHGetDesktopFolder(desktop);
    if (pidl.isEmpty()) folder = desktop;
    else if (FAILED(desktop->BindToObject(pidl, folder))) folder.reset();
    SetFolderandPIDL(folder, pidl);
}

void TGXExplorerListView::DetectFileSystemFolder() {
    m_fileSystemFolder = false;
    if (m_folderPidl.isNull() || m_folderPidl.isEmpty()) return;  // the desktop is never one here
    ShellFolderPtr desktop, parent;
    SHGetDesktopFolder(desktop);
    const ItemIdList parentPidl = m_folderPidl.parent();
    if (parentPidl.isEmpty()) parent = desktop;
    else if (FAILED(desktop->BindToObject(parentPidl, parent))) return;
    // A folder counts as a file-system folder when its parent reports SFGAO_FILESYSTEM for its
    // last ID. A parent that fails to bind leaves the flag false, and mask filtering then stays
    // off.
    m_fileSystemFolder = HasAttributes(SFGAO_FILESYSTEM, parent, m_folderPidl.last());
}

void TGXExplorerListView::ReleaseFolder(bool clear) {
    StopIteration(true);
    ReleaseBoundFolder(clear);
}

void TGXExplorerListView::ReleaseBoundFolder(bool clear) {
    // The layout is saved while m_folderPidl still names the folder it belongs to, before the PIDL
    // is freed below.
    SaveColumnLayout();
    if (m_folderHasPath) m_watcher->UnwatchFolder(m_folderPath);
    if (clear) ClearItems();
    m_totalSize = 0;
    PidlManager().FreePIDL(m_folderPidl);
    m_folder.reset();
    m_folderPath.clear();
    m_folderHasPath = false;
    // The criteria recorded by the last listing go with the folder, so a refresh of the next
    // folder falls back to the masks.
    m_listedCriteria.clear();
}

void TGXExplorerListView::ClearItems() {
    // Without m_clearBeforeFill, the old rows stay and a fill adds to them.
    if (!m_clearBeforeFill) return;
    if (IconView()->selectionModel()) IconView()->selectionModel()->clear();
    m_selectionMark = -1;
    m_model->SetItemCount(0);  // the views let go of the rows before the entries go
    m_itemList->Clear();
    m_totalSize = 0;
    // The thumbnail cells are reset to the blank alone in the thumbnail style, or whenever the
    // store holds anything other than exactly one cell.
    if (m_viewStyle == gvsThumb || m_model->ThumbImageCount() != 1) m_model->ResetThumbnails(BlankThumbCell());
}

DWORD TGXExplorerListView::EnumerationFlags() const { return EnumerationFlagsOf(m_folderTypes); }

bool TGXExplorerListView::ChildHasPath(const ItemIdList& child) const {
    // A folder without a path can still hold children with one (My Computer's volumes, the trash's files).
    if (!m_folderHasPath) return !m_folderPidl.isNull() && !PathFromPIDL(m_folderPidl + child).isEmpty();
    // The same answer as PathFromPIDL of the combined list, without building the path.
    if (!child.isSingle()) return false;
    // A child of a file-system folder has a plain path only when it is a single file or folder ID
    // whose name bytes, after the first byte, form a plain entry name.
    const BYTE kind = child.kind();
    if (kind != kKindFolder && kind != kKindFile) return false;
    return IsPlainEntryName(child.firstIdPayload().sliced(1));
}

QString TGXExplorerListView::ChildPath(const ItemIdList& child) const {
    return ChildPathIn(m_folderHasPath ? m_folderPath : QString(), m_folderPidl, child);
}

void TGXExplorerListView::FillView() {
    // m_busy blocks re-entry, for example a filter callback firing during a fill. The rollback
    // clears it on every exit, including an early return.
    if (m_busy) return;
    QScopedValueRollback<bool> busy(m_busy, true);
    BusyCursor cursor;
    ClearItems();
    // Whatever happens below, the control shows as many rows as the model holds.
    auto syncCount = qScopeGuard([this] {
        if (m_model->ItemCount() != m_itemList->Count()) m_model->SetItemCount(m_itemList->Count());
    });
    // Masks apply only in file-system folders, where children have paths to match against.
    const bool filterActive = m_fileSystemFolder && m_filters.Count() > 0;
    std::unique_ptr<IEnumIDList> children;
    if (!m_folder || FAILED(m_folder->EnumObjects(kv::HandleOf(window()), EnumerationFlags(), children)) || !children)
        return;
    ItemIdList child;
    FindData found;
    while (children->Next(child, &found) == S_OK) {
        // The enumerator marks missing find data with INVALID_FILE_ATTRIBUTES. Those children go
        // on without it, and their kind and size are then asked of the folder.
        const FindData* data = found.dwFileAttributes != INVALID_FILE_ATTRIBUTES ? &found : nullptr;
        ShellFolderPtr sub;
        // An entry the enumeration saw as a file cannot be bound as a folder: no need to ask.
        if (!data || (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            if (FAILED(m_folder->BindToObject(child, sub))) sub.reset();
        bool keep;
        // With wizard filters, a child must also match the masks. Otherwise the masks alone decide
        // when active; failing that, every child is kept when system items are included, and only
        // children with a path otherwise.
        if (!m_wizardFilters.isEmpty()) keep = MatchFilter(child, data) && MatchWizardFilter(child, data);
        else if (filterActive) keep = MatchFilter(child, data);
        else if (m_folderTypes & ftIncludeSystem) keep = true;
        else keep = ChildHasPath(child);  // virtual items are dropped
        if (keep) GetItemData(sub, child, *m_itemList->Add(), data);
    }
    // While m_iterating is set, the entries are left in enumeration order.
    if (!m_iterating) m_itemList->Sort();
    // One reset shows the whole folder at once, instead of one insertion per child.
    m_model->SetItemCount(m_itemList->Count());
    qint64 total = 0;
    for (int i = 0; i < m_itemList->Count(); ++i) {
        const TGXItemData* entry = m_itemList->Items(i);
        // Entries of this folder that fail the masks, checked here without find data, are left out
        // of the total; entries whose parent is another folder always count.
        if (filterActive && entry->ParentFolder == m_folder && !MatchFilter(entry->RelativePIDL)) continue;
        total += entry->SizeKB;
    }
    m_totalSize = total;
    emit totalSizeChange();
    // After a fill, shell columns are used exactly when the folder is not a file-system one.
    m_shellColumns = !m_fileSystemFolder;
}

// Without find data, the directory bit is read from the disk by path.
bool TGXExplorerListView::MatchFilter(const ItemIdList& child, const FindData* findData) const {
    const QString path = ChildPath(child);
    const bool isDirectory = findData ? (findData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                      : HasFileAttribute(path, FILE_ATTRIBUTE_DIRECTORY);
    return MatchesMaskLines(m_filters.lines(), m_filterOptions, path, isDirectory);
}

bool TGXExplorerListView::MatchWizardFilter(const ItemIdList& child, const FindData* findData) const {
    return MatchesWizardLines(m_wizardFilters, WizardFactsOf(ChildPath(child), findData));
}

bool TGXExplorerListView::MatchRefreshRules(const ItemIdList& child, const FindData* findData) const {
    // The live wizard filters win; without them, the criteria of the last listing apply. With
    // neither, the masks judge in a file-system folder and everything passes elsewhere.
    const QList<TWizardFilterLine>& criteria = m_wizardFilters.isEmpty() ? m_listedCriteria : m_wizardFilters;
    if (!criteria.isEmpty())
        return MatchFilter(child, findData) && MatchesWizardLines(criteria, WizardFactsOf(ChildPath(child), findData));
    return !(m_fileSystemFolder && m_filters.Count() > 0) || MatchFilter(child, findData);
}

void TGXExplorerListView::GetItemData(const ShellFolderPtr& subFolder, const ItemIdList& child, TGXItemData& entry,
                                      const FindData* findData) {
    ExplorerListModel::FillEntry(ListedItemOf(subFolder, child, findData), entry);
}

ListedItem TGXExplorerListView::ListedItemOf(const ShellFolderPtr& subFolder, const ItemIdList& child,
                                             const FindData* findData) const {
    ListedItem item;
    item.subFolder = subFolder;
    item.relativePidl = child;
    item.absolutePidl = PidlManager().CombinePIDLs(m_folderPidl, child, QStringLiteral("GetItemData"));
    item.parentFolder = m_folder;
    // Kind 0 is a folder and 1 is anything else. It is read from the find data when present, else
    // from the folder's SFGAO_FOLDER attribute.
    if (findData) item.kind = (findData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    else item.kind = HasAttributes(SFGAO_FOLDER, m_folder, child) ? 0 : 1;
    // Find data comes only with file-system items; it is kept for the details and the sort.
    if (findData && ChildHasPath(child)) item.findData = *findData;
    ReadItemSize(item, findData);
    return item;
}

void TGXExplorerListView::ReadItemSize(ListedItem& item, const FindData* findData) const {
    // Only files with a path get a size; every other item keeps the size the ListedItem starts
    // with.
    if (item.kind != 1 || !ChildHasPath(item.relativePidl)) return;
    // Find data comes only with file-system items; otherwise the folder is asked.
    if (!findData && !HasAttributes(SFGAO_FILESYSTEM, m_folder, item.relativePidl)) return;
    qint64 bytes = 0;
    FindData own;
    if (findData) bytes = findData->nFileSize;
    else if (FileSystemShellFolder::FindDataOfPath(ChildPath(item.relativePidl), own)) bytes = own.nFileSize;
    item.sizeKB = ListedSizeKB(bytes);
}

void TGXExplorerListView::RefreshView() {
    BusyCursor cursor;
    std::unique_ptr<IEnumIDList> children;
    if (!m_folder || FAILED(m_folder->EnumObjects(kv::HandleOf(window()), EnumerationFlags(), children)) || !children)
        return;
    // Each child enumerated now, with a flag set once a held row has claimed it.
    struct Found {
        ItemIdList id;
        FindData data;
        bool taken = false;
    };
    std::vector<Found> found;
    QHash<QByteArray, size_t> byFirstId;  // first item ID bytes -> first enumerated position
    {
        ItemIdList child;
        FindData data;
        while (children->Next(child, &data) == S_OK) {
            // Children are matched to rows by the bytes of their first ID. Only the first position
            // per key is kept, and taken marks it used, so of two rows with the same key only one
            // can match and the other goes.
            const QByteArray key = child.firstIdPayload().toByteArray();
            if (!byFirstId.contains(key)) byFirstId.insert(key, found.size());
            found.push_back({child, data});
        }
    }
    bool changed = false;
    QList<int> goneRows;  // descending
    // Walking from the last row down makes goneRows descending, which is the order RemoveRows
    // needs.
    for (int index = m_itemList->Count() - 1; index >= 0; --index) {
        TGXItemData* entry = m_itemList->Items(index);
        // After a multi-folder listing the rows of the other folders are not this folder's to judge.
        if (entry->AbsolutePIDL.parent() != m_folderPidl) continue;
        auto it = byFirstId.constFind(entry->RelativePIDL.firstIdPayload().toByteArray());
        bool gone = it == byFirstId.constEnd() || found[*it].taken;
        if (!gone) {
            Found& match = found[*it];
            match.taken = true;
            if (!(m_folderTypes & ftIncludeSystem)) {
                FindData data;
                // Without the system option, an item that has since become a system file leaves.
                SHGetDataFromIDList(m_folder, match.id, data);  // zero-filled when it fails
                if (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) gone = true;
            }
            // Under scan criteria a listed file is judged again, by the rule a new one meets: one
            // that grew or shrank past a bound goes.
            const bool found = match.data.dwFileAttributes != INVALID_FILE_ATTRIBUTES;
            if (!gone && JudgedByContent() && !MatchRefreshRules(match.id, found ? &match.data : nullptr)) gone = true;
            // A file replaced under its name (written aside, then renamed over) keeps its row.
            if (!gone && found && entry->Listed) NoteFileData(index, match.data);
        }
        if (!gone) continue;
        // The sizes of gone rows leave the total here. New rows add theirs through rowsInserted
        // and RowsAppended.
        m_totalSize -= entry->SizeKB;
        goneRows.append(index);
        changed = true;
    }
    // Gone rows leave in runs: a folder emptied at once costs one removal, not one per row (the
    // selection forgets removed rows by itself).
    RemoveRows(goneRows);
    ListedItems added;
    // Children that no row claimed are new. They must pass the same rules a refresh applies, and
    // those that are folders or lack find data are bound as sub-folders.
    for (Found& item : found) {
        if (item.taken) continue;
        const FindData* data = item.data.dwFileAttributes != INVALID_FILE_ATTRIBUTES ? &item.data : nullptr;
        if (!MatchRefreshRules(item.id, data)) continue;
        ShellFolderPtr sub;
        if (!data || (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            if (FAILED(m_folder->BindToObject(item.id, sub))) sub.reset();
        added.append(ListedItemOf(sub, item.id, data));
    }
    m_model->AppendItems(added);  // new rows at the end, unsorted; their sizes join the total
    // When rows were added, RowsAppended has already announced the total, so only a pure removal
    // needs this signal.
    if (changed && added.isEmpty()) emit totalSizeChange();
}

void TGXExplorerListView::NoteFileData(int row, const FindData& now) {
    TGXItemData* entry = m_itemList->Items(row);
    if (!entry) return;
    // Only a file the listing had read counts as changed, and only when its size or write time
    // differs. The new data is stored either way, so the next comparison starts from now.
    const bool changed = entry->Kind == 1 && entry->Listed &&
                         (entry->ListedBytes != now.nFileSize || entry->ListedModified != now.ftLastWriteTime);
    entry->Listed = true;
    entry->ListedAttributes = now.dwFileAttributes;
    entry->ListedBytes = now.nFileSize;
    entry->ListedModified = now.ftLastWriteTime;
    if (changed) {
        // The details and the thumbnail become pending, so both are fetched again when the row is
        // painted.
        entry->Pending |= TGXItemData::kPendingDetails;
        RefreshThumbnail(row);
    }
}

void TGXExplorerListView::RefreshThumbnail(int row) {
    TGXItemData* entry = m_itemList->Items(row);
    if (!entry) return;
    // The source forgets its cell for the path first, or the next fetch would return the stale
    // render.
    ForgetThumbnail(entry->EntryPath());
    entry->Pending |= TGXItemData::kPendingThumbnail;
    RedrawRows(row, row);  // a row on screen asks for its thumbnail as it is painted
}

void TGXExplorerListView::ForgetThumbnail(const QString& path) {
    if (!path.isEmpty()) m_thumbSource->forgetCell(path);
}

void TGXExplorerListView::RowsAppended(int first, int last) {
    for (int row = first; row <= last; ++row)
        if (const TGXItemData* entry = m_itemList->Items(row)) m_totalSize += entry->SizeKB;
    emit totalSizeChange();
}

void TGXExplorerListView::RemoveRows(const QList<int>& descendingRows) {
    // Groups the descending rows into consecutive runs and removes each run as one range from its
    // lowest row: {9, 8, 7, 4} becomes 7..9, then 4..4. Removing the higher runs first keeps the
    // lower row numbers valid.
    for (qsizetype i = 0; i < descendingRows.size();) {
        qsizetype j = i;
        while (j + 1 < descendingRows.size() && descendingRows[j + 1] == descendingRows[j] - 1) ++j;
        m_model->RemoveItems(descendingRows[j], descendingRows[i]);
        i = j + 1;
    }
    // A list emptied this way also drops the selection mark and the thumbnail cells, as ClearItems
    // does when m_clearBeforeFill allows.
    if (!descendingRows.isEmpty() && m_itemList->Count() == 0) ClearItems();
}

void TGXExplorerListView::RemoveItem(int index) {
    if (index < 0 || index >= m_itemList->Count()) return;
    RemoveRows({index});
}

void TGXExplorerListView::RefreshDetails() {
    // What the listing read is stale now: the files are read again, and a picture rewritten in
    // place shows its new content.
    for (int i = 0; i < m_itemList->Count(); ++i) {
        TGXItemData* entry = m_itemList->Items(i);
        // Every entry becomes pending. Those still on disk have their find data compared, and
        // those that vanished lose their listed data.
        entry->Pending |= TGXItemData::kPendingDetails;
        FindData now;
        const QString path = entry->Listed ? entry->EntryPath() : QString();
        if (!path.isEmpty() && FileSystemShellFolder::FindDataOfPath(path, now)) NoteFileData(i, now);
        else entry->Listed = false;
    }
    // Only the report style shows details, so only there are the visible rows fetched now, each
    // redrawn only if its texts changed.
    if (m_itemList->Count() == 0 || m_viewStyle != gvsReport) return;
    int first = 0, last = -1;
    VisibleRange(first, last);
    for (int row = first; row <= last; ++row) {
        TGXItemData* entry = m_itemList->Items(row);
        if (!entry) continue;
        const QStringList before = entry->Details;
        entry->Pending &= ~TGXItemData::kPendingDetails;
        FetchDetails(*entry);
        if (entry->Details != before) RedrawRows(row, row);
    }
}

// ---- rows ------------------------------------------------------------------------------------

void TGXExplorerListView::FetchRange(int first, int last) {
    // In the thumbnail style, any pending bit triggers a fetch. In the other styles, an entry
    // waiting only for its thumbnail is skipped, because no thumbnail shows there.
    const bool thumb = m_viewStyle == gvsThumb;
    for (int row = std::max(first, 0); row <= last && row < m_itemList->Count(); ++row) {
        TGXItemData* entry = m_itemList->Items(row);
        const quint8 pending = entry->Pending;
        if ((thumb && pending != 0) || (!thumb && pending != 0 && pending != TGXItemData::kPendingThumbnail))
            m_itemList->FetchItem(*entry);
    }
}

void TGXExplorerListView::VisibleRange(int& first, int& last) const {
    first = 0;
    last = -1;
    const int n = m_model->ItemCount();
    if (n == 0) return;
    QAbstractItemView* view = CurrentView();
    const int height = view->viewport()->height();
    const int width = view->viewport()->width();
    // In the report style, the rows under the viewport's top and bottom edges bound the range;
    // empty space below the last row counts as running to the end.
    if (ReportStyle()) {
        const QModelIndex top = view->indexAt(QPoint(1, 1));
        const QModelIndex bottom = view->indexAt(QPoint(1, height - 1));
        first = top.isValid() ? top.row() : 0;
        last = bottom.isValid() ? bottom.row() : n - 1;
        return;
    }
    // Uniform cells in lines: find how many cells a line holds, then which lines are on screen.
    const bool leftToRight = IconView()->flow() == QListView::LeftToRight;
    const QRect r0 = view->visualRect(m_model->index(0, 0));
    // Without a valid rectangle for row 0, the whole list counts as visible.
    if (!r0.isValid()) {
        last = n - 1;
        return;
    }
    auto lineOf = [&](int row) {
        const QRect r = view->visualRect(m_model->index(row, 0));
        return leftToRight ? r.top() : r.left();
    };
    // Binary search for the last row on row 0's line. For example, with 5 cells per line the
    // search ends at lo = 4, giving perLine = 5.
    int lo = 0, hi = n - 1;  // the last row on the first line
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (lineOf(mid) == lineOf(0)) lo = mid;
        else hi = mid - 1;
    }
    const int perLine = lo + 1;
    const int lineExtent = std::max(1, leftToRight ? r0.height() : r0.width());
    const int start = leftToRight ? r0.top() : r0.left();
    const int extent = leftToRight ? height : width;
    const int firstLine = std::max(0, (0 - start) / lineExtent);
    const int lastLine = std::max(firstLine, (extent - 1 - start) / lineExtent);
    first = std::min(n - 1, firstLine * perLine);
    // The range ends with the last visible line, clamped to the last row; the product is taken in
    // 64 bits.
    last = int(std::min<qint64>(n - 1, qint64(lastLine + 1) * perLine - 1));
}

void TGXExplorerListView::ViewportAboutToPaint(QAbstractItemView* view) {
    // Only the view on show fetches, and only its visible entries, just before Qt paints them, so
    // data() finds names and icons ready.
    if (view != CurrentView() || m_itemList->Count() == 0) return;
    int first = 0, last = -1;
    VisibleRange(first, last);
    if (first >= 0 && last <= m_itemList->Count() - 1 && first <= last) FetchRange(first, last);
    // The thumbnail list learns the visible rows before painting; ViewportPainted starts its
    // thread afterwards.
    if (m_viewStyle == gvsThumb) m_itemList->SetVisibleThumbnailRows(first, last);
}

void TGXExplorerListView::ViewportPainted(QAbstractItemView* view) {
    if (view == CurrentView() && m_viewStyle == gvsThumb) m_itemList->StartThumbnailThread();
}

void TGXExplorerListView::SetScrollDragging(bool dragging) {
    if (dragging == m_scrollDragging) return;
    m_scrollDragging = dragging;
    if (dragging) return;
    // The real icons and thumbnails of the rows shown while dragging follow now.
    const int first = FirstVisibleIndex(), last = std::min(LastVisibleIndex(), m_itemList->Count() - 1);
    // Ending a drag refreshes the visible range once, and only if some visible row still waits for
    // its icon.
    if (first < 0 || last < first) return;
    for (int row = first; row <= last; ++row)
        if (m_itemList->Items(row)->Pending & TGXItemData::kPendingIcon) {
            RefreshVisibleRange(first, last);
            return;
        }
}

int TGXExplorerListView::OwnerDataFind(const QString& findString, int startIndex, bool wrap) {
    BusyCursor cursor;
    const int n = m_itemList->Count();
    // Every name is fetched first, because rows never shown may still lack a display name. This
    // touches the whole list under the busy cursor.
    for (int i = 0; i < n; ++i) m_itemList->FetchName(*m_itemList->Items(i));
    if (n == 0) return -1;
    const QString wanted = UpperAscii(findString);
    // A start outside the list, such as one past the last row, begins at row 0.
    if (startIndex < 0 || startIndex >= n) startIndex = 0;
    auto matches = [&](int row) { return UpperAscii(m_itemList->Items(row)->DisplayName).startsWith(wanted); };
    for (int row = startIndex; row < n; ++row)
        if (matches(row)) return row;
    if (wrap)
        for (int row = 0; row < startIndex; ++row)
            if (matches(row)) return row;
    return -1;
}

void TGXExplorerListView::KeyboardSearch(const QString& text, bool fromNext) {
    if (text.isEmpty()) return;
    const QModelIndex current = CurrentView()->currentIndex();
    // With fromNext, the search begins one row past the current one, so the current row itself is
    // found only after wrapping round.
    const int start = current.isValid() ? current.row() + (fromNext ? 1 : 0) : 0;  // past the end wraps to 0
    const int row = OwnerDataFind(text, start, true);
    if (row < 0) return;
    const QModelIndex target = m_model->index(row, 0);
    CurrentView()->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(target);
}

// ---- look ------------------------------------------------------------------------------------

QSize TGXExplorerListView::CellSize() const {
    // Each style has a base cell, whose height then grows to what the style needs for the picture
    // and caption in the view's font.
    QSize cell(220, 22), icon(16, 16);
    int lines = 1;
    switch (m_viewStyle) {
    case gvsThumb:
        cell = QSize(m_thumbWidth + m_thumbSpaceWidth, m_thumbHeight + m_thumbSpaceHeight);
        icon = QSize(m_thumbWidth, m_thumbHeight);
        break;
    case gvsIcon:
        cell = QSize(84, 72);
        icon = QSize(SystemImageList::kLarge, SystemImageList::kLarge);
        lines = 2;  // a caption with spaces wraps once
        break;
    case gvsSmallIcon: cell = QSize(180, 22); break;
    case gvsList: break;
    // Width 0 in the report style: the delegate widens report rows to the option's width.
    case gvsReport: cell = QSize(0, 22); break;
    }
    // What the style needs for the picture and one line of caption in the view's font.
    const QAbstractItemView* view = CurrentView();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = icon;
    option.decorationPosition = lines == 2 || m_viewStyle == gvsThumb ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
    // A sample with both tall and descending letters yields the full height of a line.
    option.text = QStringLiteral("Xg");
    const QSize needed = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
    // In the icon style, the second caption line adds one line spacing to the single-line size.
    const int height = needed.height() + (lines - 1) * option.fontMetrics.lineSpacing();
    return QSize(cell.width(), std::max(cell.height(), height));
}

void TGXExplorerListView::ApplyViewStyle() {
    ShowReport(m_viewStyle == gvsReport);
    if (m_viewStyle == gvsReport) {
        ReportView()->doItemsLayout();  // its rows follow the font
        return;
    }
    ExplorerIconView* view = IconView();
    // The list style flows down in columns and the others across in rows; all of them wrap.
    view->setFlow(m_viewStyle == gvsList ? QListView::TopToBottom : QListView::LeftToRight);
    view->setWrapping(true);
    switch (m_viewStyle) {
    case gvsThumb: view->setIconSize(QSize(m_thumbWidth, m_thumbHeight)); break;
    case gvsIcon: view->setIconSize(QSize(SystemImageList::kLarge, SystemImageList::kLarge)); break;
    default: view->setIconSize(QSize(SystemImageList::kSmall, SystemImageList::kSmall)); break;
    }
    // The grid equals the cell size, and spacing is 0 because the grid already holds the gaps.
    view->setGridSize(CellSize());
    view->setSpacing(0);
    view->doItemsLayout();
}

void TGXExplorerListView::UpdateLook() {
    ExplorerListModel::Look look;
    look.style = m_viewStyle;
    look.showImages = m_showImages;
    look.alwaysShowExtension = m_alwaysShowExtension;
    m_model->SetLook(look);
}

void TGXExplorerListView::SetViewStyleEx(TGXViewStyle style) {
    if (style == m_viewStyle) return;
    const bool wasThumb = m_viewStyle == gvsThumb;
    m_viewStyle = style;
    // The model's look changes before the views are laid out, so the first paint in the new style
    // draws the right decoration.
    UpdateLook();
    if (wasThumb && style != gvsThumb) {
        // Leaving the thumbnail style: queued thumbnails are not wanted any more.
        while (m_itemList->QueueCount() > 0) m_itemList->Dequeue(0);
    }
    ApplyViewStyle();
    CurrentView()->viewport()->update();
}

void TGXExplorerListView::SetThumbSize(int width, int height, int spaceWidth, int spaceHeight) {
    // Widths and heights are kept at 1 or more and spaces at 0 or more; a requested width of 0
    // becomes 1, and only a real change in width or height counts as a resize.
    const bool resized = std::max(1, width) != m_thumbWidth || std::max(1, height) != m_thumbHeight;
    m_thumbWidth = std::max(1, width);
    m_thumbHeight = std::max(1, height);
    m_thumbSpaceWidth = std::max(0, spaceWidth);
    m_thumbSpaceHeight = std::max(0, spaceHeight);
    if (m_viewStyle == gvsThumb) ApplyViewStyle();
    if (!resized) return;  // spacing alone changes no cell
    // Cells rendered at the old size are no use: the folder is listed again at the new size, so
    // every row renders anew when it shows (now or after coming back to the thumbnail view).
    m_model->ResetThumbnails(BlankThumbCell());
    // The list is refilled only when a folder is bound and old rows are cleared before a fill.
    if (m_folder && m_clearBeforeFill) FillView();
}

void TGXExplorerListView::SetShowImages(bool show) {
    if (show == m_showImages) return;
    m_showImages = show;
    UpdateLook();
    // The list is refilled only once the widget has been created.
    if (testAttribute(Qt::WA_WState_Created)) FillView();
    CurrentView()->viewport()->update();
}

void TGXExplorerListView::SetSizeStyle(TGXSizeStyle style) {
    if (style == m_sizeStyle) return;
    m_sizeStyle = style;
    if (testAttribute(Qt::WA_WState_Created)) FillView();  // the size texts are read again
}

void TGXExplorerListView::SetAlwaysShowExtension(bool show) {
    m_alwaysShowExtension = show;
    UpdateLook();
    CurrentView()->viewport()->update();
}

void TGXExplorerListView::SetCompressedColor(const QColor& color) {
    if (color == m_compressedColor) return;
    m_compressedColor = color;
    CurrentView()->viewport()->update();
}

void TGXExplorerListView::SetColumnDragDrop(bool on) {
    m_columnDragDrop = on;
    ReportView()->header()->setSectionsMovable(on);
}

void TGXExplorerListView::SetFilters(const QStringList& lines) {
    StopIteration(true);
    m_filters.Assign(lines);
}

void TGXExplorerListView::SetWizardFilters(const QList<TWizardFilterLine>& lines) {
    // A running listing clears the criteria as it ends: it must end before the new ones are set.
    StopIteration(true);
    m_wizardFilters = lines;
}

void TGXExplorerListView::SetFilterOptions(TGXFilterOptions options) {
    StopIteration(true);
    if (options == m_filterOptions) return;
    m_filterOptions = options;
    if (m_filters.Count() > 0) FillView();
}

void TGXExplorerListView::SetFolderTypes(TGXFolderTypes types) {
    StopIteration(true);
    if (types == m_folderTypes) return;
    m_folderTypes = types;
    if (m_folder) RefreshView();
}

void TGXExplorerListView::SetSortByExtension(bool on) {
    if (on == m_sortByExtension) return;
    m_sortByExtension = on;
    // Only a file-system folder sorted by its Type column changes order with this option, so only
    // then are the entries sorted again and the visible rows redrawn.
    if (m_fileSystemFolder && ColumnCaption(SortColumn()) == QLatin1String("Type")) {
        m_itemList->Sort();
        int first = 0, last = -1;
        VisibleRange(first, last);
        RedrawRows(first, last);
    }
}

void TGXExplorerListView::UpdateSortArrows() {
    // The item list takes the sort column and direction before the visible rows are redrawn with
    // them.
    m_itemList->SetSortColumn(SortColumn());
    m_itemList->SetSortDirection(SortDirection());
    int first = 0, last = -1;
    VisibleRange(first, last);
    RedrawRows(first, last);
    ReportView()->header()->viewport()->update();
    TGXCustomListView::UpdateSortArrows();
}

void TGXExplorerListView::SetThumbnailSource(std::shared_ptr<ThumbnailSource> source) {
    // A null source falls back to the shell-icon source, so m_thumbSource is never null.
    m_thumbSource = source ? std::move(source) : std::make_shared<ShellIconThumbnailSource>();
    m_itemList->SetThumbnailSource(m_thumbSource);
    // Rows without their thumbnail show the new source's blank frame.
    m_model->SetBlankThumbnail(BlankThumbCell());
    CurrentView()->viewport()->update();
}

QImage TGXExplorerListView::BlankThumbCell() {
    // Cells are drawn for the screen the list is on: sharp on a high-density one.
    m_thumbSource->setDeviceRatio(devicePixelRatioF());
    return m_thumbSource->blankCell(ThumbCellSize());
}

const QImage& TGXExplorerListView::ThumbImage(int index) const { return m_model->ThumbImage(index); }

int TGXExplorerListView::ThumbImageCount() const { return m_model->ThumbImageCount(); }

void TGXExplorerListView::AddBlankThumbnail() { m_model->AddThumbnail(BlankThumbCell()); }

int TGXExplorerListView::SetThumbnail(int index, const QImage& cell) { return m_model->SetThumbnail(index, cell); }

void TGXExplorerListView::BuildColumns() {
    if (!m_folder) return;
    QList<ColumnSpec> columns;
    for (const ReportColumn& column : m_columns) columns.append({column.caption, column.width, column.rightAligned});
    const int charWidth = ReportView()->fontMetrics().horizontalAdvance(QLatin1Char('e'));
    const QFontMetrics metrics(ReportView()->font());
    const TextWidth textWidth = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    // BuildFolderColumns works on a copy of the current columns. The model and the header widths
    // are rebuilt only when it reports a new set.
    if (BuildFolderColumns(m_folder, m_folderPidl, m_fileSystemFolder, charWidth, columns, m_shellColumns, textWidth)) {
        m_columns.clear();
        for (const ColumnSpec& column : columns) m_columns.append({column.caption, column.width, column.rightAligned});
        m_model->SetColumns(m_columns);
        for (int i = 0; i < m_columns.size(); ++i) ReportView()->header()->resizeSection(i, m_columns[i].width);
    }
    ApplyColumnLayout();
    // A sort column past the new last column is pulled back to the last one.
    if (SortColumn() > m_columns.size() - 1) SetSortColumn(int(m_columns.size()) - 1);
    TGXCustomListView::UpdateSortArrows();
    emit columnCreate();
}

void TGXExplorerListView::ApplyColumnLayout() {
    int sortColumn = SortColumn();
    TGXSortDirection sortDirection = SortDirection();
    // Without a folder, or when no layout was stored for it, the sort and the header are left as
    // they are.
    if (m_folderPidl.isNull() || !ApplyHeaderLayout(*ReportView()->header(), m_folderPidl, sortColumn, sortDirection)) return;
    // Writing the same sort column again would reverse the direction.
    if (sortColumn != SortColumn()) SetSortColumn(sortColumn);
    SetSortDirection(sortDirection);
}

void TGXExplorerListView::SaveColumnLayout() {
    if (!m_folderPidl.isNull()) SaveHeaderLayout(*ReportView()->header(), m_folderPidl, SortColumn(), SortDirection());
}

void TGXExplorerListView::AutoSizeColumns() {
    BusyCursor cursor;
    const QFontMetrics metrics(ReportView()->font());
    ColumnWidthFitter fitter(int(m_columns.size()), [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    // The name and any pending details are fetched for every entry, so the widths fit the whole
    // list and not only the rows seen so far.
    for (int i = 0; i < m_itemList->Count(); ++i) {
        TGXItemData& entry = *m_itemList->Items(i);
        m_itemList->FetchName(entry);
        if (entry.Pending & TGXItemData::kPendingDetails) {
            entry.Pending &= ~TGXItemData::kPendingDetails;
            FetchDetails(entry);
        }
        fitter.Add(entry.DisplayName, entry.Details);
    }
    SetHeaderWidths(*ReportView()->header(), fitter.Widths());
}

QString TGXExplorerListView::ColumnCaption(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].caption : QString();
}

DetailRequest TGXExplorerListView::DetailRequestOf(const TGXItemData& entry) const {
    DetailRequest request;
    request.listFolder = m_folder;
    request.listFolderPidl = m_folderPidl;
    request.fileSystemFolder = m_fileSystemFolder;
    request.parentFolder = entry.ParentFolder;
    request.relativePidl = entry.RelativePIDL;
    request.absolutePidl = entry.AbsolutePIDL;
    request.kind = entry.Kind;
    request.compressed = entry.Compressed;
    request.columnCount = int(m_columns.size());
    request.sizeStyle = m_sizeStyle;
    if (entry.Listed) request.listed = FindData{entry.ListedAttributes, entry.ListedBytes, entry.ListedModified};
    return request;
}

void TGXExplorerListView::FetchDetails(TGXItemData& entry) {
    const EntryDetails details = FetchEntryDetails(DetailRequestOf(entry));
    entry.Details = details.texts;
    entry.DetailDate = details.modified;
    // The size and the cut flag are taken only when the detail read reports that it read the size.
    if (details.sizeRead) {
        entry.SizeKB = details.size;
        if (details.cut) entry.Cut = true;
    }
}

QString TGXExplorerListView::SortText(TGXItemData& entry, int column) {
    // index is the detail slot: column 1 reads Details[0].
    const int index = column - 1;
    if (entry.Pending & TGXItemData::kPendingDetails) {
        // The type and the attribute letters of a file the listing read hang on its name and
        // attributes alone: a sort by them builds no other text of its row.
        const bool plainChild = entry.RelativePIDL.isSingle() &&
                                (entry.RelativePIDL.kind() == kKindFile || entry.RelativePIDL.kind() == kKindFolder);
        // Here indexes 1 and 3 are the type and attribute texts of the own columns. They are built
        // from the listed name bytes and attributes without touching the disk.
        if (!m_shellColumns && m_fileSystemFolder && entry.Listed && plainChild && (index == 1 || index == 3)) {
            const QByteArrayView name = entry.RelativePIDL.firstIdPayload().sliced(1);
            if (index == 3) {
                const DWORD attributes = entry.ListedAttributes;
                return AttributeLetters(attributes & FILE_ATTRIBUTE_READONLY,
                                        (attributes & FILE_ATTRIBUTE_HIDDEN) || name.startsWith('.'),
                                        (attributes & FILE_ATTRIBUTE_COMPRESSED) || entry.Compressed);
            }
            if (entry.Kind == 1 && entry.RelativePIDL.kind() == kKindFile) return FileTypeText(name, entry.AbsolutePIDL);
        }
        // An own column other than the date of a file the listing read: that text alone, without
        // reading the file or writing its date (the row's details stay pending for its display).
        if (!m_shellColumns && entry.Listed && index != 2) {
            DetailRequest request = DetailRequestOf(entry);
            request.dateText = false;
            const QStringList texts = FetchEntryDetails(request).texts;
            return index >= 0 && index < texts.size() ? texts[index] : QString();
        }
        // Otherwise the full details are fetched and kept, and the pending bit is cleared so the
        // display does not fetch them again.
        entry.Pending &= ~TGXItemData::kPendingDetails;
        FetchDetails(entry);
    }
    return index >= 0 && index < entry.Details.size() ? entry.Details[index] : QString();
}

// ---- selection -------------------------------------------------------------------------------

QList<int> TGXExplorerListView::SelectedRows() const {
    QList<int> rows;
    const QItemSelectionModel* selection = IconView()->selectionModel();
    if (!selection) return rows;
    // Selection ranges can overlap, so the rows are sorted and duplicates dropped.
    for (const QItemSelectionRange& range : selection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TGXExplorerListView::SetSelectedRows(const QList<int>& rows) {
    QItemSelectionModel* selection = IconView()->selectionModel();
    if (!selection) return;
    QItemSelection ranges;
    const int lastColumn = m_model->columnCount() - 1;
    // Expects ascending rows. Each run of consecutive rows becomes one range across all columns,
    // so {2, 3, 4, 8} selects two blocks.
    for (int i = 0; i < rows.size();) {
        int j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        ranges.select(m_model->index(rows[i], 0), m_model->index(rows[j], lastColumn));
        i = j + 1;
    }
    // ClearAndSelect replaces the whole previous selection, and an empty list clears it.
    selection->select(ranges, QItemSelectionModel::ClearAndSelect);
}

void TGXExplorerListView::ClearFocus() {
    if (QItemSelectionModel* selection = IconView()->selectionModel()) selection->clearCurrentIndex();
}

void TGXExplorerListView::RedrawRows(int first, int last) { m_model->RowsChanged(first, last); }

void TGXExplorerListView::EntriesAboutToBeReordered() { m_model->AboutToReorder(); }

void TGXExplorerListView::EntriesReordered(const std::vector<int>& newRowOfOld) { m_model->Reordered(newRowOfOld); }

}  // namespace kv::explorer
