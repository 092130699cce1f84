// The main window's print commands: the selected files as singles or a thumbnail sheet.
#include "explorer/listview/explorer_list_view.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/print/print_command.h"

namespace kv::viewer {

void TfmViewer::PrintSelected(PrintKind kind) {
    QStringList paths;
    for (int row : ExplorerListView->SelectedRows()) paths << ExplorerListView->GetItemPath(row);
    RunPrintCommand(this, kind, paths, ListedFolder());
}

QString TfmViewer::ListedFolder() const {
    // After a scan the list is bound to the last folder it listed, not the one scanned.
    return m_scannedFolder.isEmpty() ? ExplorerListView->Directory() : m_scannedFolder;
}

void TfmViewer::btPrintClick() {
    // One picture prints as a single, several as a thumbnail sheet, none does nothing.
    const int selected = int(ExplorerListView->SelectedRows().size());
    if (selected == 1) PrintSelected(PrintKind::Singles);
    else if (selected > 1) PrintSelected(PrintKind::Thumbnails);
}

}  // namespace kv::viewer
