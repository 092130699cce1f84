// The explorer list view's commands and its answers to the user: edit commands through the shell's
// verbs, new folder, rename, double-click and Enter, the shell menu, keyboard and mouse details,
// selection events, info tips, overlays and the visible range.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolTip>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/explorer_list_view.h"
#include "explorer/shellmenu/query_info.h"
#include "explorer/shellmenu/shell_id_list_array.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/system_image_list.h"
#include "platform/shellverbs/file_names.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"

namespace kv::explorer {

using namespace kv::shell;
using kv::shellmenu::TGXCommandStatus;

namespace {
constexpr DWORD kRenameFlags = 0x20;  // the flags the list hands a folder's SetNameOf

// A small mark in the icon's lower left corner: an arrow for a shortcut, a hand-like bar for a
// shared item.
void DrawOverlayMark(QPainter& painter, const QRect& icon, int overlayIndex) {
    const int side = std::max(8, icon.width() / 3);
    const QRect box(icon.left(), icon.bottom() - side + 1, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(overlayIndex == 1 ? QColor(0, 0, 160) : QColor(0, 110, 0), std::max(1, side / 6)));
    if (overlayIndex == 1) {
        const QPointF from(box.left() + side * 0.25, box.bottom() - side * 0.2);
        const QPointF to(box.right() - side * 0.2, box.top() + side * 0.25);
        painter.drawLine(from, to);
        painter.drawLine(to, QPointF(to.x() - side * 0.35, to.y()));
        painter.drawLine(to, QPointF(to.x(), to.y() + side * 0.35));
    } else {
        painter.drawLine(QPointF(box.left() + side * 0.2, box.bottom() - side * 0.3),
                         QPointF(box.right() - side * 0.2, box.bottom() - side * 0.3));
        painter.drawLine(QPointF(box.left() + side * 0.35, box.bottom() - side * 0.3),
                         QPointF(box.left() + side * 0.35, box.top() + side * 0.25));
    }
    painter.restore();
}
}  // namespace

// ---- addressing ------------------------------------------------------------------------------

bool TGXExplorerListView::ItemsOf(const QList<int>& rows, ShellFolderPtr& folder, QList<ItemIdList>& children) const {
    folder.reset();
    children.clear();
    if (rows.isEmpty()) return false;
    // Rows listed by one folder are reached through it (virtual folders included); rows of several
    // folders through the desktop and their absolute lists, so a same-named item elsewhere is
    // never hit.
    ShellFolderPtr common;
    QList<ItemIdList> absolutes;
    bool oneFolder = true;
    for (int row : rows) {
        const TGXItemData* entry = m_itemList->Items(row);
        if (!entry) return false;
        if (absolutes.isEmpty()) common = entry->ParentFolder;
        else if (entry->ParentFolder != common) oneFolder = false;
        absolutes.append(entry->AbsolutePIDL);
        children.append(entry->RelativePIDL);
    }
    if (oneFolder && common) {
        folder = common;
        return true;
    }
    children.clear();
    return SUCCEEDED(shellmenu::FolderAndChildrenOf(absolutes, folder, children)) && folder && !children.isEmpty();
}

QList<ItemIdList> TGXExplorerListView::SelectedPIDLs() const {
    QList<ItemIdList> pidls;
    for (int row : SelectedRows())
        if (const TGXItemData* entry = m_itemList->Items(row)) pidls.append(entry->AbsolutePIDL);
    return pidls;
}

HWND TGXExplorerListView::OwnerWindowHandle() const {
    QWidget* owner = parentWidget() ? parentWidget() : const_cast<TGXExplorerListView*>(this);
    return kv::HandleOf(owner);
}

// ---- permission tests and shell commands ------------------------------------------------------

bool TGXExplorerListView::SelectionHasAttributes(ULONG mask) const {
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    if (!ItemsOf(SelectedRows(), folder, children)) return false;
    return HasAttributes(mask, folder.get(), std::span<const ItemIdList>(children.constData(), size_t(children.size())));
}

bool TGXExplorerListView::CanCutSelected() const {
    return !IsEditing() && (m_options & tvoAllowCut) && SelectionHasAttributes(SFGAO_CANMOVE);
}

bool TGXExplorerListView::CanCopySelected() const {
    return !IsEditing() && (m_options & tvoAllowCopy) && SelectionHasAttributes(SFGAO_CANCOPY);
}

bool TGXExplorerListView::GetParentFolder(ShellFolderPtr& parent) const {
    parent.reset();
    if (m_folderPidl.isNull() || IsEmptyPIDL(m_folderPidl)) return false;
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    if (!desktop || FAILED(desktop->BindToObject(m_folderPidl.parent(), parent))) parent.reset();
    return bool(parent);
}

bool TGXExplorerListView::CanPasteIntoFolder() const {
    if (m_folderPidl.isNull()) return false;
    ShellFolderPtr parent;
    const bool dropOk = GetParentFolder(parent) ? HasAttributes(SFGAO_DROPTARGET, parent, m_folderPidl.last()) : true;
    return dropOk && !IsEditing() && (m_options & tvoAllowPaste);
}

bool TGXExplorerListView::InvokeSelectedVerb(const QString& verb) {
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    if (!ItemsOf(SelectedRows(), folder, children)) return false;
    return shellmenu::InvokeShellVerb(
        OwnerWindowHandle(), verb, folder, int(children.size()), children.constData(),
        [this](QObject* sender, const QString& command, TGXCommandStatus status, bool& execute) {
            DoContextCommand(sender, command, status, execute);
        });
}

bool TGXExplorerListView::CutSelected() { return CanCutSelected() && InvokeSelectedVerb(QStringLiteral("cut")); }

bool TGXExplorerListView::CopySelected() { return CanCopySelected() && InvokeSelectedVerb(QStringLiteral("copy")); }

bool TGXExplorerListView::DeleteSelected() {
    if (IsEditing() || !(m_options & tvoAllowDelete) || !SelectionHasAttributes(SFGAO_CANMOVE)) return false;
    const bool done = InvokeSelectedVerb(QStringLiteral("delete"));
    UnselectAllItems();
    return done;
}

bool TGXExplorerListView::ShowSelectedProperties() { return InvokeSelectedVerb(QStringLiteral("properties")); }

bool TGXExplorerListView::PasteIntoFolder() {
    if (!CanPasteIntoFolder()) return false;
    const auto callback = [this](QObject* sender, const QString& command, TGXCommandStatus status, bool& execute) {
        DoContextCommand(sender, command, status, execute);
    };
    if (IsEmptyPIDL(m_folderPidl)) {
        ShellFolderPtr folder;
        ItemIdList desktopDirectory;
        if (!GetTrueDesktopFolderandPIDL(folder, desktopDirectory)) return false;
        return shellmenu::InvokeShellVerb(OwnerWindowHandle(), QStringLiteral("paste"), folder, 1, &desktopDirectory,
                                          callback);
    }
    ShellFolderPtr parent;
    if (!GetParentFolder(parent)) return false;
    const ItemIdList target = m_folderPidl.last();
    return shellmenu::InvokeShellVerb(OwnerWindowHandle(), QStringLiteral("paste"), parent, 1, &target, callback);
}

void TGXExplorerListView::DoContextCommand(QObject*, const QString& command, TGXCommandStatus status, bool& execute) {
    shellmenu::ListViewContextCommand(this, OnContextCommand, OnCopyImg, command, status, execute);
}

void TGXExplorerListView::ShowSelectionContextMenu() { ShowSelectionContextMenu(QCursor::pos()); }

QPoint TGXExplorerListView::KeyboardMenuPoint() const {
    QAbstractItemView* view = CurrentView();
    const QRect inside = view->viewport()->rect();
    QModelIndex item = view->currentIndex();
    if (!item.isValid() || !view->selectionModel()->isRowSelected(item.row(), item.parent())) {
        const QList<int> rows = SelectedRows();
        if (!rows.isEmpty()) item = m_model->index(rows.first(), 0);
    }
    // A little inside the item's cell, as far as it shows; the view's corner when none does.
    const QRect cell = item.isValid() ? view->visualRect(item).intersected(inside) : QRect();
    const QPoint at = cell.isEmpty() ? inside.topLeft() + QPoint(4, 4)
                                     : cell.topLeft() + QPoint(std::min(cell.width(), 16), std::min(cell.height(), 16)) / 2;
    return view->viewport()->mapToGlobal(at);
}

void TGXExplorerListView::ShowSelectionContextMenu(const QPoint& screenPos) {
    const QList<int> rows = SelectedRows();
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    if (!ItemsOf(rows, folder, children)) {
        m_contextMenu2.reset();
        return;
    }
    const bool canRename = rows.size() == 1 && CanEdit(rows.first());
    shellmenu::ShowSelectionContextMenu(
        kv::HandleOf(this), OwnerWindowHandle(), screenPos, folder, children, canRename, m_contextMenu2,
        [this] { BeginRenameSelected(); },
        [this](QObject* sender, const QString& command, TGXCommandStatus status, bool& execute) {
            DoContextCommand(sender, command, status, execute);
        });
}

// ---- new items -------------------------------------------------------------------------------

int TGXExplorerListView::CreateNewFolder(const QString& baseName) {
    const QString parent = m_folderPidl.isNull() ? QString() : PathFromPIDL(m_folderPidl);
    if (parent.isEmpty()) return -1;
    // Our own new folder must not raise a watcher refresh while its row is being placed.
    PauseWatcher();
    auto restore = qScopeGuard([this] { RestoreWatcher(false); });
    // The first name no entry uses, file or folder: a file of the base name is passed over.
    const shellverbs::FileResult made = shellverbs::MakeNewFolder(parent, baseName);
    if (!made.ok()) throw ShellError(made.message);
    ItemIdList pidl;
    if (IsEmptyPIDL(m_folderPidl)) {
        pidl = GetFilePIDLOnDesktop(QFileInfo(made.path).fileName());
    } else {
        ShellFolderPtr desktop;
        SHGetDesktopFolder(desktop);
        if (!GetItemIDFromPath(kv::HandleOf(parentWidget() ? parentWidget() : this), desktop, made.path, pidl))
            pidl = {};
    }
    if (pidl.isNull()) return -1;  // listed at the next refresh
    AddNewItem(pidl);
    TGXItemData* entry = m_itemList->FindByAbsolutePIDL(pidl);
    if (!entry) return -1;
    const int row = m_itemList->IndexOf(entry);
    QAbstractItemView* view = CurrentView();
    if (!view->hasFocus()) view->setFocus();
    EditLabel(row);
    return row;
}

int TGXExplorerListView::AddNewItem(const ItemIdList& absolutePidl) {
    isValidPIDL(absolutePidl);
    const ItemIdList relative = absolutePidl.last();
    ShellFolderPtr desktop, sub;
    SHGetDesktopFolder(desktop);
    if (!desktop || FAILED(desktop->BindToObject(absolutePidl, sub))) sub.reset();
    ListedItem item = ListedItemOf(sub, relative, nullptr);
    const QString path = PathFromPIDL(item.absolutePidl);
    const bool unreportedFolder = item.kind == 1 && !path.isEmpty() && IsDirectory(path);
    if (unreportedFolder) {
        // A folder the shell does not report as one yet.
        item.kind = 0;
        item.sizeKB = 0;
    }
    m_model->AppendItems({item});  // the total follows the new row
    const int row = m_itemList->Count() - 1;
    if (unreportedFolder) {
        TGXItemData* entry = m_itemList->Items(row);
        entry->Pending = TGXItemData::kPendingName;
        entry->IconIndex = SysIconIndexOfPath(path, false);
    }
    RedrawRows(0, row);
    CurrentView()->scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
    return row;
}

// ---- label editing and renaming ---------------------------------------------------------------

bool TGXExplorerListView::IsEditing() const {
    return IconView()->IsEditing() || ReportView()->IsEditing();
}

bool TGXExplorerListView::CanEdit(int row) {
    if (!m_itemList->Items(row)) return true;
    bool allow = true;
    if (OnEditing) OnEditing(row, allow);
    if (!allow) return false;
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    return ItemsOf({row}, folder, children) && HasAttributes(SFGAO_CANRENAME, folder, children.first());
}

void TGXExplorerListView::BeginRenameSelected() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    EditLabel(rows.first());
}

void TGXExplorerListView::EditLabel(int row) {
    // A row not painted yet (a new folder's) has not fetched its name: the editor would open empty.
    if (TGXItemData* entry = m_itemList->Items(row)) m_itemList->FetchName(*entry);
    const QModelIndex index = m_model->index(row, 0);
    QAbstractItemView* view = CurrentView();
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->edit(index);
    // The whole name is selected, so typing replaces it.
    if (auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index))) editor->selectAll();
}

void TGXExplorerListView::Edit(int row, const QString& newName) {
    TGXItemData* entry = m_itemList->Items(row);
    if (!entry) return;
    const QString caption = m_model->data(m_model->index(row, 0), Qt::EditRole).toString();
    if (newName == caption || !RenameItem(row, newName)) {
        RedrawRows(row, row);  // shows the unchanged name again
        return;
    }
    QString edited = newName;
    if (OnEdited) OnEdited(row, edited);
    RedrawRows(row, row);
}

bool TGXExplorerListView::RenameItem(int row, const QString& newName) {
    if (!(m_options & tvoAllowRename)) return false;
    TGXItemData* entry = m_itemList->Items(row);
    if (!entry || !entry->ParentFolder) return false;
    ItemIdList renamed;
    PauseWatcher();
    auto restore = qScopeGuard([this] { RestoreWatcher(true); });
    const QString path = entry->EntryPath();
    if (!path.isEmpty() && entry->RelativePIDL.isSingle()) {
        // A file-system item: renamed in its own folder without ever replacing another entry.
        const shellverbs::FileResult result = shellverbs::RenameFile(path, newName);
        if (!result.ok()) {
            kv::MessageDlg(result.message, kv::MsgDlgType::Error, kv::mbOK);
            return false;
        }
        renamed = ItemIdList::fromItem(entry->RelativePIDL.kind(), newName);
    } else {
        if (!shellverbs::InvalidNameReason(newName).isEmpty()) return false;
        if (FAILED(entry->ParentFolder->SetNameOf(kv::HandleOf(this), entry->RelativePIDL, newName, kRenameFlags, &renamed)) ||
            renamed.isNull())
            return false;
    }
    // The row keeps its own folder: after a multi-folder listing that need not be the bound one.
    entry->AbsolutePIDL = entry->AbsolutePIDL.parent() + renamed;
    entry->RelativePIDL = renamed;
    entry->Pending = TGXItemData::kPendingIcon;
    entry->DisplayName = newName;
    ShellFolderPtr sub;
    if (FAILED(entry->ParentFolder->BindToObject(renamed, sub))) sub.reset();
    entry->SubFolder = sub;
    return true;
}

// ---- double-click and Enter ------------------------------------------------------------------

void TGXExplorerListView::DblClick() {
    if (OnDblClick) OnDblClick();
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) {
        ShowSelectedProperties();
        return;
    }
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    const int row = rows.first();
    const TGXItemData* entry = m_itemList->Items(row);
    if (!entry) return;
    if (entry->Kind == 0) {
        // Copies: binding the folder frees the row.
        ShellFolderPtr folder = entry->SubFolder;
        const ItemIdList absolute = entry->AbsolutePIDL;
        if (!folder) {
            ShellFolderPtr desktop;
            SHGetDesktopFolder(desktop);
            if (!desktop || FAILED(desktop->BindToObject(absolute, folder))) return;
        }
        SetFolderandPIDL(folder, absolute);
        return;
    }
    bool run = true;
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    if (ItemsOf({row}, folder, children) && HasAttributes(SFGAO_LINK, folder, children.first())) {
        const QString target = QFileInfo(entry->EntryPath()).canonicalFilePath();
        if (!target.isEmpty() && IsDirectory(target)) {
            run = false;
            SetDirectory(target);
        }
    }
    if ((m_options & tvoAllowExecute) && run && !children.isEmpty())
        shellmenu::InvokeShellVerb(OwnerWindowHandle(), QStringLiteral("open"), folder, 1, children.constData(), {});
}

// ---- selection -------------------------------------------------------------------------------

void TGXExplorerListView::SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (!OnSelectItem) return;
    const QItemSelectionModel* selection = IconView()->selectionModel();
    if (!selection) return;
    auto rowsOf = [](const QItemSelection& ranges) {
        QList<int> rows;
        for (const QItemSelectionRange& range : ranges)
            for (int row = range.top(); row <= range.bottom(); ++row) rows << row;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    };
    QList<int> unselected;
    for (int row : rowsOf(deselected))
        if (!selection->isRowSelected(row, {})) unselected << row;
    // Deselecting the last selected row raises nothing. A range that empties the selection at
    // once reports its rows as a walk over them one at a time would: all but the last.
    if (!selection->hasSelection() && !unselected.isEmpty()) unselected.removeLast();
    for (int row : unselected) OnSelectItem(row, false);
    for (int row : rowsOf(selected)) OnSelectItem(row, true);
}

// Both change the selection as one range: row by row, each change merges into or splits the
// ranges so far, which grows with the square of the rows.
void TGXExplorerListView::SelectAllItems() {
    QItemSelectionModel* selection = IconView()->selectionModel();
    const int rows = m_model->ItemCount();
    if (!selection || rows == 0) return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(rows - 1, m_model->columnCount() - 1));
    selection->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TGXExplorerListView::UnselectAllItems() {
    QItemSelectionModel* selection = IconView()->selectionModel();
    if (!selection || !selection->hasSelection()) return;
    selection->select(selection->selection(), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

QString TGXExplorerListView::GetSelectedPath() const {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return {};
    const TGXItemData* entry = m_itemList->Items(rows.first());
    return entry ? PathFromPIDL(entry->AbsolutePIDL) : QString();
}

QString TGXExplorerListView::GetItemPath(int row) const {
    const TGXItemData* entry = m_itemList->Items(row);
    if (!entry) throw ShellError(QStringLiteral("List index out of bounds (%1)").arg(row));
    return PathFromPIDL(entry->AbsolutePIDL);
}

bool TGXExplorerListView::IsFolderItem(int row) const {
    const TGXItemData* entry = m_itemList->Items(row);
    return entry && entry->Kind == 0;
}

// ---- thumbnail cells, visible range, overlays, info tips -----------------------------------------

int TGXExplorerListView::ThumbsPerRow() const {
    const int count = m_model->ItemCount();
    if (count == 0) return 1;
    // What the view's own layout made of its viewport (with or without room for a scroll bar):
    // the column of the last cell of the first line. A single short line counts its cells, which
    // moves Up and Down to the same ends as the full width would.
    const ExplorerIconView* view = IconView();
    const int firstTop = view->visualRect(m_model->index(0, 0)).top();
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (view->visualRect(m_model->index(mid, 0)).top() == firstTop) lo = mid;
        else hi = mid - 1;
    }
    return lo + 1;
}

int TGXExplorerListView::ThumbIndexAt(int x, int y) const {
    const int cellWidth = m_thumbWidth + m_thumbSpaceWidth;
    const int cellHeight = CellSize().height();  // taller than the spacing asks when the font needs it
    if (x < 0 || y < 0 || cellWidth <= 0 || cellHeight <= 0 || m_model->ItemCount() == 0) return -1;
    const QRect first = IconView()->visualRect(m_model->index(0, 0));  // scrolled with the view
    const int perRow = ThumbsPerRow();
    const int left = x - first.left(), top = y - first.top();
    if (left < 0 || top < 0) return -1;
    const int column = left / cellWidth;
    if (column >= perRow) return -1;  // right of the last cell of a line
    const qint64 index = qint64(top / cellHeight) * perRow + column;
    return index < m_itemList->Count() ? int(index) : -1;
}

int TGXExplorerListView::FirstVisibleIndex() const {
    int first = 0, last = -1;
    VisibleRange(first, last);
    return first <= last ? first : -1;
}

int TGXExplorerListView::LastVisibleIndex() const {
    int first = 0, last = -1;
    VisibleRange(first, last);
    return first <= last ? last : -1;
}

void TGXExplorerListView::RefreshVisibleRange(int first, int last) {
    if (first < 0) return;
    last = std::min(last, m_itemList->Count() - 1);
    if (last < first) return;
    for (int row = first; row <= last; ++row) m_itemList->FetchItem(*m_itemList->Items(row));
    RedrawRows(first, last);
}

void TGXExplorerListView::DrawItemOverlay(QPainter& painter, int row, const QRect& iconRect) const {
    const TGXItemData* entry = m_itemList->Items(row);
    if (!entry || entry->OverlayIndex < 0) return;
    const bool large = m_viewStyle == gvsIcon || m_viewStyle == gvsThumb;
    const int size = large ? SystemImageList::kLarge : SystemImageList::kSmall;
    const QPoint at = large ? QPoint(iconRect.left() + (iconRect.width() - size) / 2,
                                     iconRect.top() + (iconRect.height() - size) / 2)
                            : iconRect.topLeft();
    const QRect icon(at, QSize(size, size));
    // In the device pixels of the screen, as the icon under it.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(icon.topLeft(), SystemImageList::instance().image(entry->IconIndex, size, ratio));
    DrawOverlayMark(painter, icon, entry->OverlayIndex);
}

QString TGXExplorerListView::GetItemInfoTip(int row) const {
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    if (!m_itemList->Items(row) || !ItemsOf({row}, folder, children)) return {};
    shellmenu::QueryInfoPtr info;
    if (shellmenu::GetQueryInfoOf(folder, kv::HandleOf(const_cast<TGXExplorerListView*>(this)), children.first(), info) !=
            S_OK ||
        !info)
        return {};
    char16_t* tip = nullptr;
    if (info->GetInfoTip(0, &tip) != S_OK || !tip) return {};
    const QString text = QString::fromUtf16(tip);
    SHGetMalloc().Free(tip);
    return text;
}

// ---- messages, keys and mouse ----------------------------------------------------------------

bool TGXExplorerListView::event(QEvent* event) {
    if (event->type() == QEvent::FontChange) ApplyViewStyle();  // the cells follow the captions' font
    if (event->type() == kv::WindowMessageEvent::eventType()) {
        auto* message = static_cast<kv::WindowMessageEvent*>(event);
        switch (message->msg) {
        case shellmenu::WM_CONTEXTMENU:
            if ((m_options & tvoContextMenu) && !SelectedRows().isEmpty()) ShowSelectionContextMenu();
            return true;
        case shellmenu::WM_INITMENUPOPUP:
        case shellmenu::WM_MEASUREITEM:
        case shellmenu::WM_DRAWITEM:
        case shellmenu::WM_MENUCHAR:
        case shellmenu::WM_MENUSELECT:
            // The menu's own drawing goes to its handler while it is up; a selection sets the hint.
            shellmenu::HandleShellMenuMessage(m_contextMenu2, *message);
            return true;
        default:
            break;
        }
    }
    return TGXCustomListView::event(event);
}

bool TGXExplorerListView::ViewKeyPress(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (key->key() == Qt::Key_Plus && (mods & Qt::ControlModifier) && (mods & Qt::KeypadModifier)) {
        if (m_viewStyle != gvsReport || IsEditing()) return false;
        AutoSizeColumns();
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !IsEditing()) {
        DblClick();
        return true;
    }
    // The menu keys open the selection's menu on the current item, wherever the mouse is.
    const bool menuKey = (key->key() == Qt::Key_Menu && !(mods & ~Qt::KeypadModifier)) ||
                         (key->key() == Qt::Key_F10 && (mods & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    if (menuKey && !IsEditing()) {
        if ((m_options & tvoContextMenu) && !SelectedRows().isEmpty()) ShowSelectionContextMenu(KeyboardMenuPoint());
        return true;
    }
    return false;
}

bool TGXExplorerListView::ViewportMouse(QAbstractItemView*, QMouseEvent* mouse) {
    if (mouse->button() != Qt::LeftButton) return false;
    const bool shift = mouse->modifiers() & Qt::ShiftModifier;
    // A plain click toggles a row as a Ctrl+click does.
    if (m_stickySelect && !shift && mouse->type() != QEvent::MouseButtonDblClick)
        mouse->setModifiers(mouse->modifiers() | Qt::ControlModifier);
    if (mouse->type() == QEvent::MouseButtonPress && m_viewStyle == gvsThumb && shift) {
        // The host extends the range itself; the control does not get the click.
        if (OnMouseDown) OnMouseDown(Qt::LeftButton, Qt::ShiftModifier, int(mouse->position().x()), int(mouse->position().y()));
        return true;
    }
    return false;
}

bool TGXExplorerListView::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* viewOfViewport = watched == IconView()->viewport()     ? static_cast<QAbstractItemView*>(IconView())
                                        : watched == ReportView()->viewport() ? static_cast<QAbstractItemView*>(ReportView())
                                                                              : nullptr;
    switch (event->type()) {
    case QEvent::KeyPress:
        if ((watched == IconView() || watched == ReportView()) && ViewKeyPress(static_cast<QKeyEvent*>(event))) return true;
        break;
    case QEvent::ContextMenu:
        // The window system's menu request for the Menu key comes beside the key itself, which
        // opens the menu (ViewKeyPress): one menu, on the current item.
        if ((watched == IconView() || watched == ReportView()) &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (viewOfViewport && ViewportMouse(viewOfViewport, static_cast<QMouseEvent*>(event))) return true;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        if (viewOfViewport) return ViewportDrag(viewOfViewport, event);
        break;
    case QEvent::ToolTip:
        if (viewOfViewport && m_infoTips) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = viewOfViewport->indexAt(help->pos());
            const QString tip = index.isValid() ? GetItemInfoTip(index.row()) : QString();
            if (tip.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), tip, viewOfViewport->viewport());
            return true;
        }
        break;
    default:
        break;
    }
    return TGXCustomListView::eventFilter(watched, event);
}

}  // namespace kv::explorer
