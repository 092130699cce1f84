// The tree as a drop target: it finds the shell's drop target of the node under the cursor,
// hands it each drag event and highlights the node while the target would take the drop.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <stdexcept>

#include "explorer/treeview/explorer_tree_view.h"
#include "platform/shelldrop/drop_effects.h"
#include "platform/shelldrop/drop_target_provider.h"
#include "platform/shelldrop/dragged_items.h"

namespace kv::explorer {
using namespace kv::shelldrop;

HRESULT TGXExplorerTreeView::NodeDropTarget(TGXTreeNode* node, DropTargetPtr& target) const {
    target.reset();
    if (!node) return E_INVALIDARG;
    if (node->Parent() && node->ParentFolder)
        return GetDropTargetOf(node->ParentFolder, OwnerWindowHandle(), node->RelativePIDL, target);
    // The root: the desktop's own folder, or the item its list names.
    if (node->AbsolutePIDL.isNull()) return E_FAIL;
    if (node->AbsolutePIDL.isEmpty()) return DesktopDropTarget(OwnerWindowHandle(), target);
    return UIObjectOfPIDL(node->AbsolutePIDL, OwnerWindowHandle(), target);
}

HRESULT TGXExplorerTreeView::HandleDropTarget(const QMimeData* data, DWORD keyState, bool drop, bool over,
                                              DWORD& effect, const QPoint& viewportPoint) {
    try {
        // A drop no longer carries the button; the target needs it to offer its menu.
        if (drop) keyState |= m_dragKeyState & (MK_LBUTTON | MK_RBUTTON);
        TGXTreeNode* node = m_model->NodeOf(indexAt(viewportPoint));
        DropTargetPtr target;
        if (node) NodeDropTarget(node, target);
        if (target) {
            // What the drag allows, narrowed to what its items allow; never widened.
            DWORD dataEffects = m_dragDataEffects;
            if (drop && FAILED(DataObjectEffects(data, dataEffects))) throw std::runtime_error("drop effects");
            effect &= dataEffects & kAllDropEffects;
            const QPoint screenPoint = viewport()->mapToGlobal(viewportPoint);
            const DWORD allowed = effect;
            target->DragEnter(data, keyState, screenPoint, effect);
            if (over) {
                effect = allowed;
                target->DragOver(keyState, screenPoint, effect);
            }
            if (drop) {
                effect = allowed;
                target->Drop(data, keyState, screenPoint, effect);
            } else {
                target->DragLeave();
            }
        } else {
            effect = DROPEFFECT_NONE;
        }
        TGXTreeNode* highlight = target && (effect & kAllDropEffects) ? node : nullptr;
        if (over && DragScroll(*this, viewportPoint, m_lastDragScroll, *m_dragScrollClock)) effect |= DROPEFFECT_SCROLL;
        SetDropTarget(highlight);
        return S_OK;
    } catch (...) {
        effect = DROPEFFECT_NONE;
        return E_UNEXPECTED;
    }
}

void TGXExplorerTreeView::AnswerDrag(QDropEvent* event, DWORD effect) {
    if (effect & kAllDropEffects) {
        event->setDropAction(Qt::DropAction(effect & kAllDropEffects));
        event->accept();
    } else {
        event->ignore();
    }
}

void TGXExplorerTreeView::dragEnterEvent(QDragEnterEvent* event) {
    DraggedItems::Forget(event->mimeData());  // a new drag: its items are looked at afresh
    m_dragData = event->mimeData();
    m_dragKeyState = KeyStateOf(event->buttons(), event->modifiers());
    if (FAILED(DataObjectEffects(event->mimeData(), m_dragDataEffects))) m_dragDataEffects = DROPEFFECT_NONE;
    DWORD effect = EffectsOf(event->possibleActions());
    HandleDropTarget(event->mimeData(), m_dragKeyState, false, false, effect, event->position().toPoint());
    // Entered even when the point takes nothing: another node may take it.
    event->setDropAction(Qt::DropAction(effect & kAllDropEffects));
    event->accept();
}

void TGXExplorerTreeView::dragMoveEvent(QDragMoveEvent* event) {
    DWORD effect = EffectsOf(event->possibleActions());
    HandleDropTarget(m_dragData ? m_dragData.data() : event->mimeData(), KeyStateOf(event->buttons(), event->modifiers()),
                     false, true, effect, event->position().toPoint());
    AnswerDrag(event, effect);
}

void TGXExplorerTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    m_dragData = nullptr;
    SetDropTarget(nullptr);
    event->accept();
}

void TGXExplorerTreeView::dropEvent(QDropEvent* event) {
    DWORD effect = EffectsOf(event->possibleActions());
    HandleDropTarget(event->mimeData(), KeyStateOf(event->buttons(), event->modifiers()), true, true, effect,
                     event->position().toPoint());
    DraggedItems::Forget(event->mimeData());
    SetDropTarget(nullptr);
    AnswerDrag(event, effect);
}

}  // namespace kv::explorer
