// The list view as a drag source: the selection leaves as shell items, file URIs and text, with
// the effects its folder allows; items dragged out of the trash and moved go back home.
#include "explorer/listview/explorer_list_view.h"

#include "explorer/dragdrop/drag_data.h"
#include "explorer/dragdrop/drag_gesture.h"
#include "explorer/dragdrop/drag_image.h"
#include "explorer/dragdrop/drag_service.h"
#include "explorer/dragdrop/trash_drag.h"
#include "explorer/listview/explorer_list_model.h"
#include "platform/shell/shell_common.h"
#include "platform/win/message_dialog.h"

namespace kv::explorer {

using namespace kv::shell;
using shelldrop::DROPEFFECT_MOVE;
using shelldrop::DROPEFFECT_NONE;

void TGXExplorerListView::SetupDragSource() {
    m_iconGesture = new DragGesture(IconView()->viewport());
    m_reportGesture = new DragGesture(ReportView()->viewport());
    IconView()->onStartDrag = [this] {
        m_iconGesture->DragStarted();
        BeginOLEDrag(m_iconGesture->RightButtonDrag());
    };
    ReportView()->onStartDrag = [this] {
        m_reportGesture->DragStarted();
        BeginOLEDrag(m_reportGesture->RightButtonDrag());
    };
    SetOptions(m_options);
}

void TGXExplorerListView::SetOptions(TGXETVOptions options) {
    m_options = options;
    IconView()->setDragEnabled(options & tvoDragDrop);
    ReportView()->setDragEnabled(options & tvoDragDrop);
}

HRESULT TGXExplorerListView::SelectionDropEffects(DWORD& effects) const {
    effects = DROPEFFECT_NONE;
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    if (!ItemsOf(SelectedRows(), folder, children)) return SelectedRows().isEmpty() ? S_OK : E_FAIL;
    ULONG attributes = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    const HRESULT hr = folder->GetAttributesOf(std::span<const ItemIdList>(children.constData(), size_t(children.size())),
                                               attributes);
    if (FAILED(hr)) return hr;
    effects = attributes & (SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK);
    return S_OK;
}

void TGXExplorerListView::BuildDragImage() {
    m_dragImage = QImage();
    const QList<int> rows = SelectedRows();
    if (rows.size() == 1) {
        m_dragImage = ItemCellDragImage(*CurrentView(), m_model->index(rows.first(), 0));
        return;
    }
    m_dragImage = MultiItemDragImage(int(rows.size()), CurrentView()->font(), CurrentView()->palette().color(QPalette::Text));
}

void TGXExplorerListView::BeginOLEDrag(bool right) {
    // A drag reports no failure: whatever cannot be had ends it quietly.
    const QList<ItemIdList> items = SelectedPIDLs();
    DWORD effects = DROPEFFECT_NONE;
    if (items.isEmpty() || FAILED(SelectionDropEffects(effects))) return;
    DragRequest request;
    request.source = CurrentView();
    request.data = BuildDragData(items);
    if (!request.data) return;
    request.allowedEffects = effects;
    request.button = right ? 1 : 0;
    // Items of the trash carry their places in it, so a move can send them home afterwards.
    const QStringList trashed = isRecycleBin(m_folderPidl) ? DragPaths(items) : QStringList();

    if (OnStartOLEDrag) OnStartOLEDrag(this);
    BuildDragImage();
    request.image = QPixmap::fromImage(m_dragImage);
    // The drag runs its own event loop, in which the window may close.
    const QPointer<TGXExplorerListView> alive(this);
    const DWORD effect = Dragger().run(request);
    if (alive && OnEndOLEDrag) OnEndOLEDrag(this);
    // Other moves leave the list through change notification; the trash's entries are settled
    // here, also when the list has gone meanwhile.
    if (effect != DROPEFFECT_MOVE || trashed.isEmpty()) return;
    const QStringList problems = FinishTrashMove(trashed);
    // The trash is not watched (it is no folder of the disk): what left it leaves the list now.
    if (alive && isRecycleBin(m_folderPidl)) RefreshView();
    if (!problems.isEmpty()) kv::MessageDlg(problems.join(QLatin1Char('\r')), kv::MsgDlgType::Error, kv::mbOK, 0);
}

}  // namespace kv::explorer
