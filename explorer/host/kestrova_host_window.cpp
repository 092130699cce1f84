/*
 * Builds the folder window around the explorer list view. It has a toolbar with Up, Desktop, an
 * address combo box tied to the list and a view style combo, an Edit menu of list commands, and a
 * status bar with an object count, a watch note and shell menu help. The list drives most updates
 * itself: folderChanged and totalSizeChange refresh the caption and count when the list reports a
 * change, including moves made from the address box or by a double-click. openFolder, goUp and
 * goToDesktop also update the caption and status directly after moving the list. Context menu
 * commands refresh the list only once they have run.
 */
#include "explorer/host/kestrova_host_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/pathcombo/path_combo_box.h"
#include "explorer/shellmenu/application_hint.h"
#include "explorer/thumbnails/thumbnail_source.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/win/message_dialog.h"

using namespace kv::explorer;
using namespace kv::shell;

KestrovaHostWindow::KestrovaHostWindow(QWidget* parent)
    : QMainWindow(parent), m_listView(new TGXExplorerListView(this)), m_path(new TGXPathComboBox(this)),
      m_viewStyle(new QComboBox(this)), m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("KestrovaHostWindow"));
    m_listView->SetThumbnailSource(std::make_shared<TGXThumbnailSource>());
    setWindowTitle(QStringLiteral("Kestrova"));
    resize(900, 600);

    QToolBar* bar = addToolBar(QStringLiteral("Folder"));
    bar->setObjectName(QStringLiteral("tbFolder"));
    bar->setMovable(false);
    QAction* up = bar->addAction(QStringLiteral("Up"), this, &KestrovaHostWindow::goUp);
    up->setObjectName(QStringLiteral("acUp"));
    QAction* desktop = bar->addAction(QStringLiteral("Desktop"), this, &KestrovaHostWindow::goToDesktop);
    desktop->setObjectName(QStringLiteral("acDesktop"));
    m_path->setObjectName(QStringLiteral("cbPath"));
    m_path->SetStyle(psAddress);
    // The combo's line edit carries the name edPath, so code looking for the path edit finds it
    // inside the box.
    m_path->lineEdit()->setObjectName(QStringLiteral("edPath"));
    m_path->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_path->setMinimumWidth(230);
    bar->addWidget(m_path);
    m_viewStyle->setObjectName(QStringLiteral("cbViewStyle"));
    m_viewStyle->addItems({QStringLiteral("Icons"), QStringLiteral("Small icons"), QStringLiteral("List"),
                           QStringLiteral("Details"), QStringLiteral("Thumbnails")});
    bar->addWidget(m_viewStyle);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    statusBar()->addWidget(m_status, 1);

    m_listView->setObjectName(QStringLiteral("lvFiles"));
    m_listView->SetFolderTypes(ftFolders | ftNonFolders);
    m_listView->SetThumbSize(60, 80, 40, 40);
    m_listView->SetViewStyleEx(gvsThumb);
    // This is set before the index handler is connected further down, so this first selection does
    // not reach SetViewStyleEx a second time.
    m_viewStyle->setCurrentIndex(int(gvsThumb));
    setCentralWidget(m_listView);
    m_listView->SetPathComboBox(m_path);

    // Everything but starting files: a double-click enters folders and follows links to them.
    m_listView->SetOptions(tvoContextMenu | tvoAllowRename | tvoAllowDelete | tvoAllowCopy | tvoAllowCut |
                           tvoAllowPaste | tvoDragDrop);
    m_listView->SetInfoTips(true);
    addEditCommands();

    connect(m_viewStyle, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_listView->SetViewStyleEx(TGXViewStyle(index)); });
    connect(m_listView, &TGXExplorerListView::totalSizeChange, this, &KestrovaHostWindow::updateStatus);
    // Navigation started inside the list, such as from the address box, reaches the window through
    // this signal.
    connect(m_listView, &TGXExplorerListView::folderChanged, this, [this] {
        updateTitle();
        updateStatus();
    });
    // Says when the bound folder cannot be watched (the list then reads it again on activation).
    auto* watchStatus = new QLabel(this);
    watchStatus->setObjectName(QStringLiteral("lbWatch"));
    watchStatus->hide();
    statusBar()->addPermanentWidget(watchStatus);
    // An empty text hides the note and clears its tooltip; any other text shows it.
    connect(m_listView, &TGXExplorerListView::watchStatusChanged, watchStatus, [watchStatus](const QString& text) {
        watchStatus->setText(text);
        watchStatus->setToolTip(text.isEmpty() ? QString() : QStringLiteral("Changes made by other programs show when the window is activated again."));
        watchStatus->setVisible(!text.isEmpty());
    });
    connect(&kv::shellmenu::ApplicationHint::instance(), &kv::shellmenu::ApplicationHint::hintChanged, this,
            [this](const QString& hint) {
                // An empty hint means no menu entry is highlighted, so any shown message is
                // removed.
                if (hint.isEmpty()) statusBar()->clearMessage();
                else statusBar()->showMessage(hint);
            });
    // Nothing watches the folder yet: the list is refreshed once a command has run.
    m_listView->OnContextCommand = [this](QObject*, const QString&, kv::shellmenu::TGXCommandStatus status, bool&) {
        // The zero-delay timer runs listChanged after the command callback returns, so the list is
        // not refreshed while the command is still being handled; other statuses are ignored.
        if (status == kv::shellmenu::csAfter) QTimer::singleShot(0, this, &KestrovaHostWindow::listChanged);
    };
}

void KestrovaHostWindow::addEditCommands() {
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnEdit"));
    // The slot parameter is generic, so lambdas that capture only the list and ones that capture
    // the window can both be passed; each action is named for lookup and given its shortcut.
    auto add = [this, edit](const char* name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = edit->addAction(text, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        return action;
    };
    TGXExplorerListView* list = m_listView;
    add("acCut", QStringLiteral("Cu&t"), QKeySequence::Cut, [list] { list->CutSelected(); });
    add("acCopy", QStringLiteral("&Copy"), QKeySequence::Copy, [list] { list->CopySelected(); });
    add("acPaste", QStringLiteral("&Paste"), QKeySequence::Paste, [list] { list->PasteIntoFolder(); });
    add("acDelete", QStringLiteral("&Delete"), QKeySequence::Delete, [list] { list->DeleteSelected(); });
    edit->addSeparator();
    add("acNewFolder", QStringLiteral("&New Folder"), QKeySequence(QStringLiteral("Ctrl+Shift+N")),
        [this] { newFolder(); });
    add("acRename", QStringLiteral("&Rename"), QKeySequence(Qt::Key_F2), [list] { list->BeginRenameSelected(); });
    add("acSelectAll", QStringLiteral("Select &All"), QKeySequence::SelectAll, [list] { list->SelectAllItems(); });
    add("acProperties", QStringLiteral("P&roperties"), QKeySequence(QStringLiteral("Alt+Return")),
        [list] { list->ShowSelectedProperties(); });
}

void KestrovaHostWindow::newFolder() {
    try {
        // On success the new folder is in the list when updateStatus counts it; a ShellError is
        // shown to the user instead of leaving the menu action.
        m_listView->CreateNewFolder(QStringLiteral("New Folder"));
    } catch (const ShellError& e) {
        kv::MessageDlg(e.message(), kv::MsgDlgType::Error, kv::mbOK);
    }
    updateStatus();
}

void KestrovaHostWindow::listChanged() {
    // RefreshView reads the folder again, and only then is the count taken from the refreshed
    // list.
    m_listView->RefreshView();
    updateStatus();
}

bool KestrovaHostWindow::openFolder(const QString& path) {
    try {
        m_listView->SetClearBeforeFill(true);
        // The shell parses absolute paths only; a relative one (from the command line) starts at the
        // current folder.
        const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
        m_listView->SetDirectory(absolute);  // a missing folder leaves the shown one as it is
    } catch (const ShellError& e) {
        // A failed open keeps the caption and status of the folder still shown.
        kv::MessageDlg(QStringLiteral("%1: %2").arg(e.message(), path), kv::MsgDlgType::Error, kv::mbOK);
        return false;
    }
    updateTitle();
    updateStatus();
    return true;
}

void KestrovaHostWindow::goUp() {
    const ItemIdList folder = m_listView->FolderPIDL();
    // An empty PIDL is the desktop, which has no parent, so Up does nothing there.
    if (folder.isNull() || folder.isEmpty()) return;
    const ItemIdList parent = folder.parent();
    const QString path = PathFromPIDL(parent);
    // Only a parent with a file system path goes through openFolder; the desktop and virtual
    // folders are bound as shell folders instead.
    if (!parent.isEmpty() && !path.isEmpty()) {
        openFolder(path);
        return;
    }
    ShellFolderPtr desktop, bound;
    SHGetDesktopFolder(desktop);
    if (parent.isEmpty()) bound = desktop;
    else if (FAILED(desktop->BindToObject(parent, bound))) return;
    m_listView->SetFolderandPIDL(bound, parent);
    updateTitle();
    updateStatus();
}

void KestrovaHostWindow::goToDesktop() {
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    m_listView->SetFolderandPIDL(desktop, ItemIdList::desktop());
    updateTitle();
    updateStatus();
}

// The address box follows the list by itself; the caption names the folder.
void KestrovaHostWindow::updateTitle() {
    QString name;
    DisplayNameOfPIDL(m_listView->FolderPIDL(), name);
    // The path is forced empty for the desktop's empty PIDL, so the caption falls back to the path
    // only below the desktop, when the display name is empty.
    const QString path = m_listView->FolderPIDL().isEmpty() ? QString() : m_listView->Directory();
    setWindowTitle(QStringLiteral("%1 - Kestrova").arg(name.isEmpty() ? path : name));
}

void KestrovaHostWindow::updateStatus() {
    QString total;
    InsertThousandSeparators(QString::number(m_listView->TotalSize()), total);
    // A count of 1 reads "1 object"; 0 and counts above 1 take the plural, as in "3 objects".
    const int count = m_listView->ItemList().Count();
    m_status->setText(QStringLiteral("%1 %2, %3 KB")
                          .arg(count)
                          .arg(count == 1 ? QStringLiteral("object") : QStringLiteral("objects"))
                          .arg(total));
}
