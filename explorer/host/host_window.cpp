/*
 * Builds a window around the explorer list view, with a toolbar holding Up, Desktop, a path edit
 * and a view style combo, and a status label. Navigation takes one of two routes. A path goes
 * through openFolder, which calls SetDirectory, while a folder without a usable path is bound as a
 * shell folder and PIDL with SetFolderandPIDL. Each route that moves the list ends with updatePath
 * and updateStatus, so the edit, the caption and the object count follow the list. Activating a
 * row in either item view reaches openRow.
 */
#include "explorer/host/host_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/thumbnails/thumbnail_render_source.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/win/message_dialog.h"

using namespace kv::explorer;
using namespace kv::shell;

KestrovaHostWindow::KestrovaHostWindow(QWidget* parent)
    : QMainWindow(parent), m_listView(new TGXExplorerListView(this)), m_path(new QLineEdit(this)),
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
    m_path->setObjectName(QStringLiteral("edPath"));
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
    // The combo lists the styles in TGXViewStyle order, so an index maps straight onto the enum.
    // Its handler is connected only further down, so this first selection does not call
    // SetViewStyleEx a second time.
    m_viewStyle->setCurrentIndex(int(gvsThumb));
    setCentralWidget(m_listView);

    connect(m_path, &QLineEdit::returnPressed, this, [this] { openFolder(m_path->text().trimmed()); });
    connect(m_viewStyle, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_listView->SetViewStyleEx(TGXViewStyle(index)); });
    connect(m_listView, &TGXExplorerListView::totalSizeChange, this, &KestrovaHostWindow::updateStatus);
    // Both views are connected because either one may be showing the rows after a style change.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_listView->IconView()),
                                    static_cast<QAbstractItemView*>(m_listView->ReportView())}) {
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    }
}

bool KestrovaHostWindow::openFolder(const QString& path) {
    try {
        m_listView->ClearBeforeFill = true;
        m_listView->SetDirectory(path);  // a missing folder leaves the shown one as it is
    } catch (const ShellError& e) {
        // The message is the shell error text followed by the path, as in "<error text>: <path>".
        kv::MessageDlg(QStringLiteral("%1: %2").arg(e.message(), path), kv::MsgDlgType::Error, kv::mbOK);
        // Puts the shown folder's path back into the edit, replacing what was typed.
        updatePath();
        return false;
    }
    updatePath();
    updateStatus();
    return true;
}

void KestrovaHostWindow::goUp() {
    const ItemIdList folder = m_listView->FolderPIDL();
    // An empty PIDL is the desktop, which has no parent, so Up does nothing there.
    if (folder.isNull() || folder.isEmpty()) return;
    const ItemIdList parent = folder.parent();
    const QString path = PathFromPIDL(parent);
    if (!parent.isEmpty() && !path.isEmpty()) {
        openFolder(path);
        return;
    }
    // A parent with no file system path, or the desktop itself, is bound through the desktop
    // folder instead; a failed bind leaves the list where it is.
    ShellFolderPtr desktop, bound;
    SHGetDesktopFolder(desktop);
    if (parent.isEmpty()) bound = desktop;
    else if (FAILED(desktop->BindToObject(parent, bound))) return;
    m_listView->SetFolderandPIDL(bound, parent);
    updatePath();
    updateStatus();
}

void KestrovaHostWindow::goToDesktop() {
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    m_listView->SetFolderandPIDL(desktop, ItemIdList::desktop());
    updatePath();
    updateStatus();
}

void KestrovaHostWindow::openRow(int row) {
    const TGXItemData* entry = m_listView->ItemList().Items(row);
    if (!entry || entry->Kind != 0) return;
    const QString path = entry->EntryPath();
    // Virtual folders (My Computer, the Recycle Bin) have no path: they are bound as they are.
    if (!path.isEmpty() && !(entry->AbsolutePIDL.count() == 1 && entry->AbsolutePIDL.kind() == kKindVirtualFolder)) {
        openFolder(path);
        return;
    }
    // A pathless entry can only be entered through its SubFolder; without one the activation does
    // nothing.
    if (!entry->SubFolder) return;
    const ShellFolderPtr folder = entry->SubFolder;
    const ItemIdList pidl = entry->AbsolutePIDL;
    m_listView->SetFolderandPIDL(folder, pidl);
    updatePath();
    updateStatus();
}

void KestrovaHostWindow::updatePath() {
    QString name;
    DisplayNameOfPIDL(m_listView->FolderPIDL(), name);
    // For the desktop the path is forced empty, so the edit shows its display name; elsewhere the
    // edit shows the path and the caption prefers the name.
    const QString path = m_listView->FolderPIDL().isEmpty() ? QString() : m_listView->Directory();
    m_path->setText(path.isEmpty() ? name : path);
    setWindowTitle(QStringLiteral("%1 - Kestrova").arg(name.isEmpty() ? path : name));
}

void KestrovaHostWindow::updateStatus() {
    QString total;
    // For 3 rows and a TotalSize of 12345, the label reads "3 objects, 12345 KB" with a thousands
    // separator inserted after the 12.
    InsertThousandSeparators(QString::number(m_listView->TotalSize()), total);
    m_status->setText(QStringLiteral("%1 objects, %2 KB").arg(m_listView->ItemList().Count()).arg(total));
}
