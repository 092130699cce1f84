// The main window's conversion command: the conversion wizard on the selected pictures.
#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/routines/orvanta_routines.h"
#include "platform/shell/native_path.h"
#include "platform/win/message_dialog.h"
#include "viewer/convert/fm_conversion_wizard.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

using namespace kv::explorer;

void TfmViewer::ConversionWizardMnuClick() {
    const QList<int> rows = ExplorerListView->SelectedRows();  // in list order
    if (rows.isEmpty()) {
        MessageDlg(QStringLiteral("Select files before you execute this command"), MsgDlgType::Information, mbOK);
        return;
    }
    const FocusReturn focusReturn;
    TfmConversionWizard wizard(this);
    for (int row : rows) {
        const QString path = ExplorerListView->GetItemPath(row);
        if (OrvantaRoutines::IsImageFile(path)) wizard.AddFile(path);
    }
    if (wizard.exec() == QDialog::Accepted && !wizard.DestinationFolder.isEmpty() &&
        kv::shell::IsDirectoryPath(wizard.DestinationFolder))
        ExplorerTreeView->SelectPath(wizard.DestinationFolder);
}

}  // namespace kv::viewer
