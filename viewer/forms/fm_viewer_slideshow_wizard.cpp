// The main window's slideshow wizard command: a slideshow made of the selected files, then shown
// in the slideshow tab.
#include <QTabWidget>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/win/message_dialog.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/slideshowwizard/fm_slideshow_wizard.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

using namespace kv::explorer;

void TfmViewer::btSlideshowWizardMnuClick() {
    const QList<int> rows = ExplorerListView->SelectedRows();  // in list order
    if (rows.isEmpty()) {
        MessageDlg(QStringLiteral("Select files before you execute this command"), MsgDlgType::Information, mbOK);
        return;
    }
    const FocusReturn focusReturn;
    TfmSlideshowWizard wizard(this);
    for (int row : rows) wizard.Files << ExplorerListView->GetItemPath(row);
    wizard.SlideshowRoot = SlideshowTreeView->CustomRootDirectory();
    if (wizard.exec() != TfmSlideshowWizard::ResultOK) return;
    MessageDlg(QStringLiteral("Slideshow processing completed successfully!\rIt will appear in the list of slideshows in "
                              "the [Slideshow] panel to the left."),
               MsgDlgType::Information, mbOK);
    if (TGXTreeNode* root = SlideshowTreeView->RootNode()) {
        SlideshowTreeView->ExpandObjectNode(root);
        SlideshowTreeView->Expand(root);
    }
    // The change handler runs once, whether or not the tab was already showing.
    if (pgTagMenu->currentIndex() == 1)
        pgTagMenuChange(1);
    else
        pgTagMenu->setCurrentIndex(1);
}

}  // namespace kv::viewer
