// The main window's folder tree and file list: a folder chosen in the tree or the history, the
// tabs, a row selected or opened, the status line, the view styles, Select All and New Folder.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/imaging/imaging_image.h"
#include "platform/routines/orvanta_routines.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_common.h"
#include "platform/win/program_start.h"
#include "viewer/core/folder_history_hook.h"
#include "viewer/core/open_file_request.h"
#include "viewer/core/viewer_texts.h"
#include "viewer/forms/fm_viewer.h"

namespace kv::viewer {

using namespace kv::explorer;

void TfmViewer::ExplorerTreeViewChange(TGXTreeNode* node) {
    Guarded([this] {
        QString path;
        ExplorerTreeView->GetSelectedPath(path);
        const QString scanHint = QStringLiteral("Click to scan the subfolders of ") + shell::DisplayTextOfPath(path);
        sbScanSubFolders->setToolTip(scanHint);
        sbScanSubFolders->setStatusTip(scanHint);
        ClearPreview();
        m_scannedFolder.clear();
        {
            BusySwitch::Off busy(PreviewEvents);
            ExplorerListView->SetClearBeforeFill(true);
            ExplorerListView->ReleaseFolder(true);
            ExplorerListView->SetFolderTypes(ftFolders | ftNonFolders);
        }
        // The criteria of a single-folder wizard run end with its folder.
        UsePlainFilters();
        QString current;
        ExplorerTreeView->GetSelectedPath(current);
        TGXTreeNode* selected = ExplorerTreeView->Selected();
        if (current.isEmpty() && selected && kv::shell::isRecycleBin(selected->AbsolutePIDL)) {
            // The trash has no path of its own: it is listed through its node.
            kv::shell::ShellFolderPtr folder;
            ExplorerTreeView->NodeFolder(selected, folder);
            ExplorerListView->SetFolderandPIDL(folder, selected->AbsolutePIDL);
        } else {
            ExplorerListView->SetDirectory(current);
        }
        lFolder->setText(FolderTitleText(shell::DisplayTextOfPath(path)));
        updatePanelInfo();
        // While the history selects a folder itself it adds no entry. A folder without a path is
        // remembered by its name, which is how it is found again.
        if (HistoryTag == 0 && m_history) m_history->AddFolder(path.isEmpty() && selected ? selected->Text : path);
    });
}

void TfmViewer::UsePlainFilters() {
    if (FiltersDisabled) {
        ExplorerListView->Filters().Clear();
        Filters.FiltersCleared();
    } else {
        ApplyKindFilters(fsGeneral, false);
    }
    ExplorerListView->SetWizardFilters({});
}

void TfmViewer::ExplorerTreeViewClick() {
    if (!ExplorerTreeView->Selected()) return;
    QString path;
    ExplorerTreeView->GetSelectedPath(path);
    if (ExplorerListView->Directory() != path) ExplorerTreeViewChange(ExplorerTreeView->Selected());
}

void TfmViewer::SelectHistoryFolder(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) {
        ExplorerTreeView->SelectPath(path);
        return;
    }
    // A name instead of a path: one of the desktop's folders that have none.
    TGXTreeNode* root = ExplorerTreeView->RootNode();
    for (int i = 0; root && i < root->Count(); ++i) {
        TGXTreeNode* node = root->Item(i);
        if (node->Text == path && kv::shell::PathFromPIDL(node->AbsolutePIDL).isEmpty()) {
            ExplorerTreeView->SetSelected(node);
            return;
        }
    }
}

void TfmViewer::pgTagMenuChange(int index) {
    QWidget* page = pgTagMenu->widget(index);
    if (!page) return;
    // The caption strip moves onto the active page.
    if (page->layout()->indexOf(pnTreeCaption) < 0) {
        if (QWidget* old = pnTreeCaption->parentWidget()) old->layout()->removeWidget(pnTreeCaption);
        pnTreeCaption->setParent(page);
        static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, pnTreeCaption);
        pnTreeCaption->show();
    }
    lbCaption->setText(pgTagMenu->tabText(index));
    sbScanSubFolders->setVisible(index == 0);
    pnSlideshow->setVisible(index == 1);
    if (index == 2) ShowFileDetails(ExplorerListView->GetSelectedPath());
}

void TfmViewer::ExplorerListViewSelectItem(int row, bool selected) {
    if (!PreviewEvents.On() || row < 0) return;
    if (!ShiftDown) AnchorIndex = row;
    FocusIndex = row;
    const QString path = ExplorerListView->GetSelectedPath();
    if (!kv::shell::IsRegularFilePath(path)) {
        ClearPreview();
    } else if (Action(QStringLiteral("PreviewPaneMnu"))->isChecked() && IsPictureName(path)) {
        OpenPreview(path);
    }
    updatePanelInfo();
    if (pgTagMenu->currentIndex() == 2) ShowFileDetails(path);
}

void TfmViewer::updatePanelInfo() {
    const QString path = ExplorerListView->GetSelectedPath();
    lCount->setText(FilesCountText(ExplorerListView->ItemList().Count()));
    FitPanel(panCount, lCount);
    lFileName->setText(shell::DisplayTextOfPath(path));
    FitPanel(panFileName, lFileName);
    const QList<int> rows = ExplorerListView->SelectedRows();
    QString info;
    if (!rows.isEmpty() && ExplorerListView->IsFolderItem(rows.first())) {
        info = QStringLiteral("Folder");
    } else if (!path.isEmpty() && kv::shell::IsRegularFilePath(path) && IsPictureName(path)) {
        // Width, height and depth as the file stores them (a colour JPEG is 24 bits, a GIF 8),
        // not those of a decoded copy in memory; all 0 for a file whose header cannot be read.
        TImagingFileInfo file;
        if (!TImagingImage::GetFileInfo(path, &file)) file = TImagingFileInfo();
        info = QStringLiteral("%1 x %2 x %3 - %4 Kb")
                   .arg(file.Width)
                   .arg(file.Height)
                   .arg(file.BitsPerPixel)
                   .arg(OrvantaRoutines::FileSizeOf(path) / 1024);
    } else if (!path.isEmpty()) {
        QString typeName;
        OrvantaRoutines::GetFileTypeName(OrvantaRoutines::ExtractFileExt(path), typeName);
        info = QStringLiteral("%1 %2 Kb").arg(typeName).arg(OrvantaRoutines::FileSizeOf(path) / 1024);
    }
    lFileInfo->setText(info);
    FitPanel(panFileInfo, lFileInfo);
}

void TfmViewer::ShowHint(const QString& hint) {
    lHint->setText(LongHint(hint));
    FitPanel(panHint, lHint);
}

void TfmViewer::ExplorerListViewDblClick() {
    Guarded([this] {
        if (ExplorerListView->SelectedRows().isEmpty()) return;
        const QString path = ExplorerListView->GetSelectedPath();
        const QList<int> rows = ExplorerListView->SelectedRows();
        if (IsPictureName(path)) {
            PlayFiles(0);
        } else if (ExplorerListView->IsFolderItem(rows.first())) {
            PlayFiles(0);
            if (rows.size() == 1) ExplorerTreeView->SelectPath(path);
        } else {
            // A flyer made here runs as the program it is, started from the file that was checked;
            // whether a program took any other file is known only when the opener ends.
            StartOpenFile(OpenFileRequest(path), this, [this](int result) { ReportOpenFailure(result); });
        }
    });
}

void TfmViewer::ThumbnailsMnuClick(int tag) {
    static const TGXViewStyle styles[] = {gvsIcon, gvsSmallIcon, gvsList, gvsReport, gvsThumb};
    if (tag < 1 || tag > 5) return;
    ExplorerListView->SetViewStyleEx(styles[tag - 1]);
    m_viewStyleActions[tag - 1]->setChecked(true);
}

void TfmViewer::mmiSelectAllClick() {
    BusySwitch::Off busy(PreviewEvents);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    ExplorerListView->SelectAllItems();
}

void TfmViewer::NewFolderMnuClick() {
    if (pgTagMenu->currentIndex() == 0 && ExplorerTreeView->Selected())
        ExplorerListView->CreateNewFolder(QStringLiteral("New Folder"));
}

}  // namespace kv::viewer
