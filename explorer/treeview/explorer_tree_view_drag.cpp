// The tree view as a drag source: one node leaves as a shell item, a file URI and text, with
// the effects its folder allows.
#include "explorer/treeview/explorer_tree_view.h"

#include "explorer/dragdrop/drag_data.h"
#include "explorer/dragdrop/drag_gesture.h"
#include "explorer/dragdrop/drag_image.h"
#include "explorer/dragdrop/drag_service.h"
#include "platform/shell/shell_namespace.h"

namespace kv::explorer {

using shell::ItemIdList;
using shell::ShellFolderPtr;

void TGXExplorerTreeView::SetupDragSource() {
    m_dragGesture = new DragGesture(viewport());
    SetOptions(m_options);
}

void TGXExplorerTreeView::startDrag(Qt::DropActions) {
    if (!(m_options & tvoDragDrop)) return;
    m_dragGesture->DragStarted();
    QModelIndex index = indexAt(m_dragGesture->PressPos());
    if (!index.isValid()) index = currentIndex();
    TGXTreeNode* node = m_model->NodeOf(index);
    if (!node) return;
    // The dragged node shows highlighted while it drags; the desktop never leaves.
    SetDropTarget(node);
    const QPointer<TGXExplorerTreeView> alive(this);
    if (!node->AbsolutePIDL.isEmpty()) BeginOLEDrag(node, m_dragGesture->RightButtonDrag());
    if (alive) SetDropTarget(nullptr);
}

DWORD TGXExplorerTreeView::NodeDropEffects(TGXTreeNode* node) const {
    constexpr ULONG kEffects = shell::SFGAO_CANCOPY | shell::SFGAO_CANMOVE | shell::SFGAO_CANLINK;
    if (!node) return kEffects;
    ShellFolderPtr folder = node->ParentFolder;
    ItemIdList item = node->RelativePIDL;
    if (!node->Parent() && node->AbsolutePIDL.isEmpty()) {
        // The desktop is no item of a folder; its directory stands for it, asked of its parent.
        ItemIdList directory;
        folder.reset();
        if (FAILED(shell::SHGetSpecialFolderLocation(0, shell::CSIDL_DESKTOPDIRECTORY, directory)) || directory.isEmpty())
            return kEffects;
        item = directory.last();
        if (directory.parent().isEmpty()) folder = m_desktop;
        else if (m_desktop) m_desktop->BindToObject(directory.parent(), folder);
    }
    if (!folder || item.isNull()) return kEffects;
    ULONG attributes = kEffects;
    if (FAILED(folder->GetAttributesOf(std::span<const ItemIdList>(&item, 1), attributes))) return kEffects;
    attributes &= kEffects;
    return attributes ? attributes : shelldrop::DROPEFFECT_LINK;
}

QImage TGXExplorerTreeView::NodeDragImage(TGXTreeNode* node) const {
    return node ? ItemCellDragImage(*this, m_model->IndexOf(node)) : QImage();
}

void TGXExplorerTreeView::BeginOLEDrag(TGXTreeNode* node, bool right) {
    if (!node) return;
    DragRequest request;
    request.source = this;
    request.data = BuildDragData({node->AbsolutePIDL});
    if (!request.data) return;
    request.allowedEffects = NodeDropEffects(node);
    request.button = right ? 1 : 0;
    request.image = QPixmap::fromImage(NodeDragImage(node));
    if (OnStartOLEDrag) OnStartOLEDrag(this);
    // What the drop did shows in the tree through change notification. The drag runs its own
    // event loop, in which the window may close.
    const QPointer<TGXExplorerTreeView> alive(this);
    Dragger().run(request);
    if (alive && OnEndOLEDrag) OnEndOLEDrag(this);
}

}  // namespace kv::explorer
