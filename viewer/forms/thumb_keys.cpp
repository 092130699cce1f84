#include "viewer/forms/thumb_keys.h"

#include <QKeyEvent>

#include <algorithm>

#include "explorer/listview/explorer_list_view.h"
#include "viewer/core/thumb_selection.h"
#include "viewer/forms/fm_viewer.h"

namespace kv::viewer {

using namespace kv::explorer;

namespace {

ThumbSelection SelectionOf(const TfmViewer& w) {
    ThumbSelection s{w.AnchorIndex, w.FocusIndex,
                     std::vector<bool>(size_t(qMax(0, w.ExplorerListView->ItemList().Count())), false)};
    for (int row : w.ExplorerListView->SelectedRows())
        if (row >= 0 && row < s.Count()) s.selected[size_t(row)] = true;
    return s;
}

QList<int> RowsOf(const ThumbSelection& s) {
    QList<int> rows;
    for (int i = 0; i < s.Count(); ++i)
        if (s.selected[size_t(i)]) rows.append(i);
    return rows;
}

}  // namespace

ThumbKeys::ThumbKeys(TfmViewer& window) : QObject(&window), w(window) {
    // Installed after the list's own filter, so it sees the keys first.
    w.ExplorerListView->IconView()->installEventFilter(this);
    w.ExplorerListView->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers modifiers, int x, int y) {
        ExplorerListViewMouseDown(modifiers, x, y);
    };
}

bool ThumbKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ExplorerListViewKeyDown(key->key(), key->modifiers())) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        ExplorerListViewKeyUp();
    }
    return QObject::eventFilter(watched, event);
}

bool ThumbKeys::ExplorerListViewKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    w.ShiftDown = shift;
    TGXExplorerListView* list = w.ExplorerListView;
    if (list->ViewStyleEx() != gvsThumb) return false;
    static const std::pair<int, int> arrows[] = {
        {Qt::Key_Left, tkLeft}, {Qt::Key_Up, tkUp}, {Qt::Key_Right, tkRight}, {Qt::Key_Down, tkDown}};
    int arrow = 0;
    for (const auto& [qtKey, thumbKey] : arrows)
        if (key == qtKey) arrow = thumbKey;
    // Enter and other keys keep their own handling; only arrows are steered here.
    if (!arrow) return false;
    ThumbSelection s = SelectionOf(w);
    const int perRow = list->ThumbsPerRow();  // as drawn, the same count a Shift+click uses
    const int target = ThumbKeyDown(s, arrow, shift, ctrl, perRow);
    if (target < 0) return true;
    {
        BusySwitch::Off busy(w.PreviewEvents);
        list->SetSelectedRows(RowsOf(s));
    }
    w.FocusIndex = s.focus;
    // The cell moved to is selected as a click would: preview and status, and the anchor
    // follows it unless Shift is held.
    if (s.selected[size_t(target)]) w.ExplorerListViewSelectItem(target, true);
    w.FocusIndex = s.focus;
    // The list's own keys (Home, End, a Shift range of them) go on from the cell reached.
    SetCursor(target);
    ScrollIntoView(target);
    return true;
}

void ThumbKeys::ExplorerListViewKeyUp() { w.ShiftDown = false; }

void ThumbKeys::ExplorerListViewMouseDown(Qt::KeyboardModifiers modifiers, int x, int y) {
    if (!(modifiers & Qt::ShiftModifier)) return;
    ThumbSelection s = SelectionOf(w);
    const int index = w.ExplorerListView->ThumbIndexAt(x, y);
    if (index < 0) return;
    if (ThumbShiftClick(s, index)) {
        BusySwitch::Off busy(w.PreviewEvents);
        w.ExplorerListView->SetSelectedRows(RowsOf(s));
        ScrollIntoView(index);
    }
    w.FocusIndex = s.focus;
    SetCursor(index);
}

void ThumbKeys::SetCursor(int row) {
    auto* view = w.ExplorerListView->IconView();
    QAbstractItemModel* model = view->model();
    if (!model) return;
    if (row < 0 || row >= model->rowCount()) return;
    view->SetCursor(model->index(std::clamp(w.AnchorIndex, 0, model->rowCount() - 1), 0), model->index(row, 0));
}

void ThumbKeys::ScrollIntoView(int row) {
    auto* view = w.ExplorerListView->IconView();
    if (view->model()) view->scrollTo(view->model()->index(row, 0));
}

}  // namespace kv::viewer
