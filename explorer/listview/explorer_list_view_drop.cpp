// The list as a drop target: it finds the shell's drop target of the row under the cursor (or of
// the bound folder over empty space), hands it each drag event and highlights the row while the
// target would take the drop.
#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <stdexcept>

#include "explorer/listview/explorer_list_view.h"
#include "platform/shelldrop/drop_effects.h"
#include "platform/shelldrop/dragged_items.h"
#include "platform/shelldrop/drop_target_provider.h"

namespace kv::explorer {
using namespace kv::shelldrop;

void TGXExplorerListView::SetupDropTarget() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(IconView()), static_cast<QAbstractItemView*>(ReportView())}) {
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
    }
}

HRESULT TGXExplorerListView::HandleDropTarget(const QMimeData* data, DWORD keyState, bool drop, bool over,
                                              DWORD& effect, const QPoint& viewportPoint) {
    try {
        // A drop no longer carries the button; the target needs it to offer its menu.
        if (drop) keyState |= m_dragKeyState & (MK_LBUTTON | MK_RBUTTON);
        const QModelIndex index = CurrentView()->indexAt(viewportPoint);
        TGXItemData* entry = index.isValid() ? m_itemList->Items(index.row()) : nullptr;
        DropTargetPtr target;
        if (entry) GetDropTargetOf(entry->ParentFolder, OwnerWindowHandle(), entry->RelativePIDL, target);
        else if (m_folder && !m_folderPidl.isNull()) UIObjectOfPIDL(m_folderPidl, OwnerWindowHandle(), target);

        HRESULT result = S_OK;
        if (target) {
            // What the drag allows, narrowed to what its items allow; never widened.
            DWORD dataEffects = m_dragDataEffects;
            if (drop && FAILED(DataObjectEffects(data, dataEffects))) throw std::runtime_error("drop effects");
            effect &= dataEffects & kAllDropEffects;
            const QPoint screenPoint = CurrentView()->viewport()->mapToGlobal(viewportPoint);
            DWORD allowed = effect;
            result = target->DragEnter(data, keyState, screenPoint, effect);
            if (over) {
                effect = allowed;
                result = target->DragOver(keyState, screenPoint, effect);
            }
            if (drop) {
                effect = allowed;
                result = target->Drop(data, keyState, screenPoint, effect);
            } else {
                target->DragLeave();
            }
        } else {
            effect = DROPEFFECT_NONE;
        }
        TGXItemData* highlight = target && entry && (effect & kAllDropEffects) ? entry : nullptr;
        if (over && DragScroll(*CurrentView(), viewportPoint, m_lastDragScroll, *m_dragScrollClock))
            effect |= DROPEFFECT_SCROLL;
        m_itemList->SetDropTarget(highlight);
        return result;
    } catch (...) {
        effect = DROPEFFECT_NONE;
        return E_UNEXPECTED;
    }
}

bool TGXExplorerListView::ViewportDrag(QAbstractItemView* view, QEvent* event) {
    if (view != CurrentView()) return false;
    if (event->type() == QEvent::DragLeave) {
        m_dragData = nullptr;
        m_itemList->SetDropTarget(nullptr);
        return true;
    }
    auto* drag = static_cast<QDropEvent*>(event);
    const DWORD keyState = KeyStateOf(drag->buttons(), drag->modifiers());
    const QPoint point = drag->position().toPoint();
    DWORD effect = EffectsOf(drag->possibleActions());
    switch (event->type()) {
    case QEvent::DragEnter:
        DraggedItems::Forget(drag->mimeData());  // a new drag: its items are looked at afresh
        m_dragData = drag->mimeData();
        m_dragKeyState = keyState;
        if (FAILED(DataObjectEffects(drag->mimeData(), m_dragDataEffects))) m_dragDataEffects = DROPEFFECT_NONE;
        HandleDropTarget(drag->mimeData(), keyState, false, false, effect, point);
        // Entered even when the point takes nothing: another row may take it.
        drag->setDropAction(Qt::DropAction(effect & kAllDropEffects));
        drag->accept();
        return true;
    case QEvent::DragMove:
        HandleDropTarget(m_dragData ? m_dragData.data() : drag->mimeData(), keyState, false, true, effect, point);
        break;
    case QEvent::Drop:
        HandleDropTarget(drag->mimeData(), keyState, true, true, effect, point);
        DraggedItems::Forget(drag->mimeData());
        m_itemList->SetDropTarget(nullptr);
        break;
    default:
        return false;
    }
    if (effect & kAllDropEffects) {
        drag->setDropAction(Qt::DropAction(effect & kAllDropEffects));
        drag->accept();
    } else {
        drag->ignore();
    }
    return true;
}

}  // namespace kv::explorer
