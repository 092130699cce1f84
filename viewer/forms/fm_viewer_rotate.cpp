// The main window's rotate command: the rotate dialog on the selected picture, and the written
// picture shown again in the list, the preview and the status line.
#include <QAction>

#include "explorer/listview/explorer_list_view.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/preview_pane.h"
#include "viewer/rotate/frm_rotate.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

using namespace kv::explorer;

void TfmViewer::btRotateClick() {
    const FocusReturn focusReturn;
    QString written;
    if (RunRotateCommand(this, ExplorerListView->GetSelectedPath(), &written) < 0) return;
    // The written picture shows everywhere at once: the folder is listed again with the file's
    // thumbnail made from the file (its cache entry may carry the same coarse date), and the
    // file is selected again, which loads the preview and the status line from it.
    ExplorerListView->ForgetThumbnail(written);
    ExplorerListView->RefreshList();
    m_preview->ClearPreview();
    for (int row = 0; row < ExplorerListView->ItemList().Count(); ++row) {
        if (ExplorerListView->GetItemPath(row) != written) continue;
        ExplorerListView->SetSelectedRows({row});
        return;
    }
    if (Action(QStringLiteral("PreviewPaneMnu"))->isChecked()) OpenPreview(written);  // saved elsewhere
    updatePanelInfo();
}

}  // namespace kv::viewer
