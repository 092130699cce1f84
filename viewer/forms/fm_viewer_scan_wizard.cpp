// The main window's scan wizard command: the wizard's criteria listed in the file list, for one
// folder or, through the subfolder scan, for a folder tree.
#include <QCheckBox>
#include <QLabel>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/frm_scan_wizard.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

using namespace kv::explorer;

void TfmViewer::btCorvaneClick() {
    // The walk serves events while it runs; a wizard run now would rebind the list under it.
    if (Walking()) return;
    const FocusReturn focusReturn;
    if (!m_scanWizard) m_scanWizard = new TfrmScanWizard(Filters, this);
    ExplorerTreeView->GetSelectedPath(m_scanWizard->CurrentDirectory);
    m_scanWizard->exec();
    if (!m_scanWizard->Completed()) return;
    lFolder->setText(QStringLiteral("Corvane Wizard"));
    {
        BusySwitch::Off busy(PreviewEvents);
        ExplorerListView->ReleaseFolder(true);
    }
    ClearPreview();
    ExplorerListView->Filters().Clear();
    ApplyKindFilters(fsWizard, true);
    ExplorerListView->SetWizardFilters(m_scanWizard->WizardFilterLines);
    if (m_scanWizard->cbScanSubfolders->isChecked()) {
        // The listing clears the criteria when it ends.
        ScanFolderTree(m_scanWizard->SelectedPath());
        return;
    }
    // Without subfolders the name, date and size criteria apply to the one folder, until the
    // next folder change clears them.
    m_scannedFolder.clear();
    ExplorerListView->SetFolderTypes(ftFolders | ftNonFolders);
    ExplorerListView->SetDirectory(m_scanWizard->CurrentDirectory);
    updatePanelInfo();
}

}  // namespace kv::viewer
