/*
 * Builds and runs the slideshow tab of the viewer window: a panel with a caption, four buttons and
 * a hint label, tied to the window's slideshow tree view and file list. Construction sets up the
 * workspace under the program folder, and the tree and the wizard are enabled only when that
 * worked. Choosing a folder in the tree lists it in the window's explorer list. Rename and Delete
 * act on the selected folder through the tree view, and Play turns the list into a plan, writes a
 * playlist and launches the player. Shell errors, and viewer errors during construction, are shown
 * in a message box instead of being passed on.
 */
#include "viewer/forms/slideshow_tab.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/shell/shell_error.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "viewer/core/play_files_plan.h"
#include "viewer/core/rerozed_launch.h"
#include "viewer/core/viewer_error.h"
#include "viewer/forms/fm_viewer.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

using namespace kv::explorer;

namespace {

// The progress bar walks the list for one command and is left as it was found.
class ProgressWalk {
public:
    // Keeps the bar's own maximum so it can be put back later; a negative count becomes a maximum
    // of 0.
    ProgressWalk(QProgressBar* bar, int maximum) : m_bar(bar), m_maximum(bar->maximum()) {
        m_bar->setMaximum(qMax(0, maximum));
    }
    // Runs when the walk's scope ends, including when planning throws, so the bar never keeps a
    // half-walked position.
    ~ProgressWalk() {
        m_bar->setValue(0);
        m_bar->setMaximum(m_maximum);
    }
    void Step(int position) { m_bar->setValue(position); }

private:
    QProgressBar* m_bar;
    int m_maximum;
};

}  // namespace

// The window is the QObject parent and owns the tab; BuildPanel must run before the connects below
// because they use its buttons.
SlideshowTab::SlideshowTab(TfmViewer& window, const QString& programFolder) : QObject(&window), w(window) {
    setObjectName(QStringLiteral("SlideshowTab"));
    BuildPanel();
    w.SlideshowTreeView->SetFolderTypes(TGXFolderTypes(ftFolders));
    w.SlideshowTreeView->SetOptions(tvoContextMenu | tvoAllowRename | tvoAllowDelete);
    // Only a Yes answer allows an existing file to be replaced.
    m_slideshow.ConfirmReplace = [](const QString& existing) {
        return MessageDlg(QStringLiteral("The file %1 already exists.\rDo you want to replace it?").arg(existing),
                          MsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
    };
    try {
        QString workspace = m_slideshow.SetWorkspace(programFolder);
        // The tree's root is the returned workspace path without its last character.
        workspace.chop(1);
        w.SlideshowTreeView->SetCustomRootDirectory(workspace);
        w.SlideshowTreeView->SetRootAlias(QString::fromLatin1(TSlideshow::kWorkspaceName));
    } catch (const ViewerError& e) {
        ShowMessage(e.message());
    } catch (const shell::ShellError& e) {
        ShowMessage(e.message());
    }
    // Without a workspace the tab has nothing to show; playing the list still works.
    w.SlideshowTreeView->setEnabled(HasWorkspace());
    btSlideshowWizard->setEnabled(HasWorkspace());
    // Both wizard menu entries follow the button; a name the window has no action for is skipped.
    for (const char* name : {"SlideshowWizardMnu", "SlideshowWizardPopMnu"})
        if (QAction* action = w.Action(QString::fromLatin1(name))) action->setEnabled(HasWorkspace());

    connect(w.SlideshowTreeView, &TGXExplorerTreeView::OnChange, this, &SlideshowTab::SlideshowTreeViewChange);
    connect(w.SlideshowTreeView, &TGXExplorerTreeView::OnClick, this, &SlideshowTab::SlideshowTreeViewClick);
    connect(btRenameSlideshow, &QPushButton::clicked, this, &SlideshowTab::btRenameSlideshowClick);
    connect(btDeleteSlideshow, &QPushButton::clicked, this, &SlideshowTab::btDeleteSlideshowClick);
    // Play always asks PlayFiles for 2 seconds.
    connect(btPlaySlideshow, &QPushButton::clicked, this, [this] { PlayFiles(2); });
    // The tree is watched only for the Delete key; its mouse moves are ignored by the filter.
    w.SlideshowTreeView->installEventFilter(this);
}

void SlideshowTab::BuildPanel() {
    QFrame* panel = w.pnSlideshow;
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Slideshow:"), panel);
    lbSlideshowName = new QLabel(panel);
    lbSlideshowName->setObjectName(QStringLiteral("lbSlideshowName"));
    lbSlideshowName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(caption, 0, 0);
    layout->addWidget(lbSlideshowName, 0, 1);
    // The Tag property (1 to 4) picks the button's hint text, and mouse tracking delivers moves
    // without a pressed button.
    const auto button = [panel](const char* name, const QString& text, int tag) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", tag);
        b->setMouseTracking(true);
        return b;
    };
    btRenameSlideshow = button("btRenameSlideshow", QStringLiteral("&Rename"), 1);
    btDeleteSlideshow = button("btDeleteSlideshow", QStringLiteral("&Delete"), 2);
    btPlaySlideshow = button("btPlaySlideshow", QStringLiteral("&Play!"), 3);
    btSlideshowWizard = button("btSlideshowWizard", QStringLiteral("&Wizard"), 4);
    layout->addWidget(btRenameSlideshow, 1, 0);
    layout->addWidget(btDeleteSlideshow, 1, 1);
    layout->addWidget(btPlaySlideshow, 2, 0);
    layout->addWidget(btSlideshowWizard, 2, 1);
    lbMsg = new QLabel(panel);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    lbMsg->setWordWrap(true);
    // Two lines high, so a wrapped hint does not change the panel's height.
    lbMsg->setMinimumHeight(lbMsg->fontMetrics().height() * 2);
    layout->addWidget(lbMsg, 3, 0, 1, 2);
    // Nothing is selected yet, and the root is never renamed or deleted.
    btRenameSlideshow->setEnabled(false);
    btDeleteSlideshow->setEnabled(false);
    panel->setMouseTracking(true);
    // The panel and the four buttons are watched, so moving over any of them updates the hint.
    for (QWidget* watched : {static_cast<QWidget*>(panel), static_cast<QWidget*>(btRenameSlideshow),
                             static_cast<QWidget*>(btDeleteSlideshow), static_cast<QWidget*>(btPlaySlideshow),
                             static_cast<QWidget*>(btSlideshowWizard)})
        watched->installEventFilter(this);
}

bool SlideshowTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched != w.SlideshowTreeView) {
        btRenameSlideshowMouseMove(watched);
    } else if (event->type() == QEvent::KeyPress && watched == w.SlideshowTreeView &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The Delete key is the Delete button, so a disabled button keeps the root safe.
        btDeleteSlideshow->click();
        // Consuming the key keeps the tree from acting on Delete by itself.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SlideshowTab::btRenameSlideshowMouseMove(QObject* sender) {
    static const char* const texts[] = {"Rename selected slideshow!", "Delete selected slideshow!",
                                        "Play the slideshow!", "Create slideshow with optional low-res feature!"};
    if (sender == w.pnSlideshow) {
        lbMsg->setText(QStringLiteral("Create slideshows here!"));
        return;
    }
    // A watched object with no Tag gives 0 and leaves the hint as it was; tag 3 shows texts[2],
    // "Play the slideshow!".
    const int tag = sender->property("Tag").toInt();
    if (tag >= 1 && tag <= 4) lbMsg->setText(QString::fromLatin1(texts[tag - 1]));
}

TGXTreeNode* SlideshowTab::SelectedSlideshow() const {
    TGXTreeNode* node = w.SlideshowTreeView->Selected();
    // Level 0 is the workspace root, which is never treated as a slideshow.
    return node && node->Level() > 0 ? node : nullptr;
}

void SlideshowTab::btRenameSlideshowClick() {
    TGXTreeNode* node = SelectedSlideshow();
    if (!node) return;
    QString path;
    w.SlideshowTreeView->GetSelectedPath(path);
    // Only a directory path starts an in-place rename, and focus must be on the tree first.
    if (!kv::shell::IsDirectoryPath(path)) return;
    w.SlideshowTreeView->setFocus();
    w.SlideshowTreeView->BeginRenameSelected();
}

void SlideshowTab::btDeleteSlideshowClick() {
    TGXTreeNode* node = SelectedSlideshow();
    if (!node) return;
    w.SlideshowTreeView->setFocus();
    // Deletion goes through the tree view's "delete" command for that node.
    w.SlideshowTreeView->InvokeNodeCommand(node, QStringLiteral("delete"));
}

void SlideshowTab::SlideshowTreeViewChange(TGXTreeNode* node) {
    if (!node || !w.SlideshowTreeView->Selected()) return;
    try {
        QString path;
        w.SlideshowTreeView->GetSelectedPath(path);
        lbSlideshowName->setText(QFileInfo(path).fileName());
        TGXExplorerListView* list = w.ExplorerListView;
        {
            // Scoped to this block, so preview events are off only while the old folder is
            // released.
            BusySwitch::Off busy(w.PreviewEvents);
            // A multi-folder listing still appending would refill the list after the release.
            if (list->IterationRunning()) {
                // An empty Begin/End pair ends the running listing before the release.
                list->BeginMultiFolderListing();
                list->EndMultiFolderListing();
            }
            // The new folder's items replace the old ones instead of being added to them.
            list->SetClearBeforeFill(true);
            list->ReleaseFolder(true);
        }
        list->SetFolderTypes(ftFolders | ftNonFolders);
        list->SetDirectory(path);
        w.lFolder->setText(QStringLiteral("Slideshow: %1").arg(kv::shell::DisplayTextOfPath(path)));
        w.updatePanelInfo();
    } catch (const shell::ShellError& e) {
        ShowMessage(e.message());
    }
    // Runs even after a caught error, so the buttons still match the selection; the root disables
    // both.
    const bool below = w.SlideshowTreeView->Selected()->Level() > 0;
    btRenameSlideshow->setEnabled(below);
    btDeleteSlideshow->setEnabled(below);
}

void SlideshowTab::SlideshowTreeViewClick() {
    TGXTreeNode* node = w.SlideshowTreeView->Selected();
    if (!node) return;
    btRenameSlideshow->setEnabled(node->Level() > 0);
    btDeleteSlideshow->setEnabled(node->Level() > 0);
    QString path;
    w.SlideshowTreeView->GetSelectedPath(path);
    // A click on the node that is already selected raises no change event, so the list is reloaded
    // only when it now shows some other folder.
    if (w.ExplorerListView->Directory() != path) SlideshowTreeViewChange(node);
}

void SlideshowTab::PlayFiles(int seconds) {
    try {
        TGXExplorerListView* list = w.ExplorerListView;
        const int count = list->ItemList().Count();
        QList<PlayItem> items;
        items.reserve(count);
        // Takes a snapshot of each row's path and folder flag for the planner.
        for (int i = 0; i < count; ++i) items.append({list->GetItemPath(i), list->IsFolderItem(i)});
        PlayFilesPlan plan;
        {
            // The inner block resets the bar before any dialog or launch below.
            ProgressWalk progress(w.ProgressBar1, count);
            plan = PlanPlayFiles(items, list->SelectedRows(), list->GetSelectedPath(), seconds,
                                 [&progress](int position) { progress.Step(position); });
        }
        // The plan can ask to open a folder in the explorer tree instead of playing anything.
        if (plan.kind == PlayFilesPlan::OpenFolder) {
            w.ExplorerTreeView->SelectPath(plan.folder);
            return;
        }
        if (plan.kind == PlayFilesPlan::NothingToPlay) {
            MessageDlg(QStringLiteral("No files to play"), MsgDlgType::Information, mbOK);
            return;
        }
        QString location;
        w.ExplorerTreeView->GetSelectedPath(location);
        // The playlist is started for the explorer tree's selected folder.
        m_slideshow.BeginPlaylist(location, seconds, true);
        for (const QString& picture : plan.pictures) m_slideshow.AddToPlaylist(picture);
        QString listFile;
        // WritePlaylist fills listFile; when it fails, the slideshow's own error text is shown.
        if (!m_slideshow.WritePlaylist(listFile)) {
            ShowMessage(m_slideshow.error());
            return;
        }
        // An empty string means the launch worked.
        const QString failure = LaunchRerozed(1, listFile, plan.startPicture, ExecutableFolder());
        if (!failure.isEmpty()) ShowMessage(failure);
    } catch (const shell::ShellError& e) {
        ShowMessage(e.message());
    }
}

// Each message uses the window's title as caption and the window as parent.
void SlideshowTab::ShowMessage(const QString& text) { ShowMessageBox(text, w.windowTitle(), &w); }

}  // namespace kv::viewer
