// The main window's subfolder scan: the folder walk with its own scanning window, the hand-over
// of its folder list to the file list's multi-folder listing, and the listing's progress display.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolButton>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/shell/native_path.h"
#include "platform/win/message_dialog.h"
#include "viewer/core/directory_scanner.h"
#include "viewer/core/viewer_texts.h"
#include "viewer/forms/fm_folder_structure.h"
#include "viewer/forms/fm_viewer.h"

namespace kv::viewer {

namespace {

const QString kScanSubfolders = QStringLiteral("Scan Subfolders");
const QString kStopScanning = QStringLiteral("Stop Scanning");
// The commands that start a scan; they wait while a walk runs.
const char* const kScanCommands[] = {"mmiScanWizard", "CorvaneWizardPopMnu"};

}  // namespace

void TfmViewer::ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TfmViewer::sbScanSubFoldersClick() {
    if (m_walking) {
        // The walk ends after the entry at hand and hands over an empty list.
        m_stopWalk = true;
        sbScanSubFolders->setText(kScanSubfolders);
        return;
    }
    if (ExplorerListView->Iterating()) {
        ExplorerListView->StopIteration(true);
        sbScanSubFolders->setText(kScanSubfolders);
        return;
    }
    QString path;
    if (ExplorerTreeView->Selected()) ExplorerTreeView->GetSelectedPath(path);
    const int answer = MessageDlg(QStringLiteral("Do you want to scan the subfolders of \"%1\"?").arg(path),
                                  MsgDlgType::Information, mbYes | mbNo);
    // A node without a file-system path has nothing to walk.
    if (answer != mrYes || !ExplorerTreeView->Selected() || path.isEmpty()) return;
    // A plain scan lists what the masks admit, whatever a scan wizard run left in the list.
    UsePlainFilters();
    lFolder->setText(FolderTitleText(shell::DisplayTextOfPath(path)));
    ScanFolderTree(path);
}

void TfmViewer::ScanFolderTree(const QString& root) {
    if (m_walking) return;  // one walk at a time
    QScopedValueRollback<bool> walking(m_walking, true);
    m_stopWalk = false;
    // The list holds this scan's results from now on, however the walk ends.
    m_scannedFolder = root;
    m_scanCriteria = ExplorerListView->WizardFilters();
    QList<QAction*> disabled;
    for (const char* name : kScanCommands)
        if (QAction* action = Action(QString::fromLatin1(name)); action && action->isEnabled()) {
            action->setEnabled(false);
            disabled << action;
        }
    bool handedOver = false;
    auto restore = qScopeGuard([&] {
        for (QAction* action : disabled) action->setEnabled(true);
        if (!handedOver) {
            // Nothing will end a listing that never started.
            ExplorerListView->SetIterating(false);
            sbScanSubFolders->setText(kScanSubfolders);
        }
    });

    ExplorerListView->ReleaseFolder(true);
    sbScanSubFolders->setText(kStopScanning);
    ExplorerListView->SetIterating(true);

    TfmFolderStructure walkWindow(this);
    TDirectoryScanner scanner;
    scanner.RootFolder = root;
    scanner.OnFolder = [&walkWindow](const QString& folder) { walkWindow.SetMsg(folder); };
    QElapsedTimer sinceEvents;  // invalid until the first entry: that one serves events at once
    scanner.OnEntry = [&] {
        // Every few milliseconds rather than every entry: as live, at a fraction of the cost.
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 5) {
            ProcessPendingMessages();
            sinceEvents.restart();
        }
        if (walkWindow.Cancelled() || m_stopWalk) scanner.Cancel();
    };
    {
        walkWindow.ShowBuildingStructure();
        walkWindow.setMax(0);
        walkWindow.show();
        walkWindow.Animate->SetActive(true);
        walkWindow.repaint();
        auto hide = qScopeGuard([&walkWindow] {
            walkWindow.hide();
            walkWindow.Animate->SetActive(false);
        });
        scanner.Scan();
    }
    fmFolderStructure->setMax(int(scanner.Folders().size()));
    handedOver = true;
    ExplorerListView->IterateFolders(scanner.Folders());
}

void TfmViewer::mmiRefreshClick() {
    if (m_scannedFolder.isEmpty()) {
        ExplorerListView->RefreshList();
        return;
    }
    if (m_walking) return;
    ExplorerListView->SetWizardFilters(m_scanCriteria);  // the listing cleared them when it ended
    ScanFolderTree(m_scannedFolder);
}

void TfmViewer::ScanProgress(QString folder) {
    TfmFolderStructure& window = *fmFolderStructure;
    const int count = ExplorerListView->ItemList().Count();
    if (!folder.isEmpty()) {
        if (!window.Prepared()) {
            window.ShowScanningFolders();
            window.show();
            window.Animate->SetActive(true);
            window.update();
        }
        if (window.Cancelled()) {
            ExplorerListView->StopIteration(false);
            sbScanSubFolders->setText(kScanSubfolders);
        } else {
            window.SetMsg(folder);
            window.setFiles(count);
            panScanFile->show();
            lScanFile->setText(folder);
            FitPanel(panScanFile, lScanFile);
            lScanFile->update();  // the event loop runs meanwhile: no need to paint at once
        }
    } else {
        window.Animate->SetActive(false);
        window.hide();
        panScanFile->hide();
        sbScanSubFolders->setText(kScanSubfolders);
    }
    lCount->setText(FilesCountText(count));
    FitPanel(panCount, lCount);
}

}  // namespace kv::viewer
