/*
 * Drives the window as a user would, finding its parts by the object names the constructor gives
 * them and checking the list, caption, status bar and address box afterward. Each test makes its
 * own folder with test::MakeFolder. Where a message box may appear, a recording service installed
 * for the test's scope catches it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include "explorer/host/kestrova_host_window.h"
#include "explorer/listview/explorer_list_view.h"
#include "explorer/pathcombo/path_combo_box.h"
#include "explorer/shellmenu/application_hint.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/win/message_dialog.h"

using namespace kv::explorer;

TEST(KestrovaHostWindow, OpensFoldersAndTellsWhenOneIsMissing) {
    const QString dir = test::MakeFolder("host", {"a.jpg", "b.txt"}, {"inner"});
    // While scope lives, each MessageDlg call is recorded in messages.shown.
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope(messages);
    KestrovaHostWindow window;
    ASSERT_TRUE(window.openFolder(dir));
    // Three rows: the two files and the inner folder.
    EXPECT_EQ(window.listView()->ItemList().Count(), 3);
    EXPECT_EQ(window.findChild<QLineEdit*>("edPath")->text(), dir);

    EXPECT_FALSE(window.openFolder(dir + "/missing"));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The window puts the shell error text before the path, so only the start is compared.
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Directory does not exist")));
    // The failed open leaves the list on the folder it showed before.
    EXPECT_EQ(window.listView()->Directory(), dir);

    // A relative path is taken from the current folder.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));
    const bool opened = window.openFolder("inner");
    // The current folder is restored before any check, so a failing expectation cannot leave it
    // changed for later tests.
    QDir::setCurrent(current);
    EXPECT_TRUE(opened);
    EXPECT_EQ(window.listView()->Directory(), dir + "/inner");

    // Picking an index in the combo sets the list's style through the window's handler.
    window.findChild<QComboBox*>("cbViewStyle")->setCurrentIndex(int(gvsReport));
    EXPECT_EQ(window.listView()->ViewStyleEx(), gvsReport);
}

TEST(KestrovaHostWindow, EditCommandsDoubleClickAndMenuHelpInTheStatusBar) {
    const QString dir = test::MakeFolder("host-commands", {"a.jpg"}, {"inner"});
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope(messages);
    KestrovaHostWindow window;
    ASSERT_TRUE(window.openFolder(dir));

    window.findChild<QAction*>("acNewFolder")->trigger();
    EXPECT_TRUE(QFileInfo(dir + "/New Folder").isDir());
    // a.jpg, inner and the new folder make three rows, counted right after the action without a
    // refresh.
    EXPECT_EQ(window.listView()->ItemList().Count(), 3);

    // Setting the shared hint shows it in this window's status bar, and setting it empty clears
    // the message.
    kv::shellmenu::ApplicationHint::instance().setHint(QStringLiteral("Copies the selected items"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Copies the selected items"));
    kv::shellmenu::ApplicationHint::instance().setHint(QString());
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());

    // A double-click on a folder enters it and the path follows.
    window.listView()->SetSelectedRows({int(test::RowNames(*window.listView()).indexOf("inner"))});
    window.listView()->DblClick();
    EXPECT_EQ(window.findChild<QLineEdit*>("edPath")->text(), dir + "/inner");
}

TEST(KestrovaHostWindow, TheStatusBarSaysWhenTheFolderIsNotWatched) {
    const QString dir = test::MakeFolder("host-unwatched", {"a.jpg"});
    KestrovaHostWindow window;
    window.resize(640, 360);
    auto* label = window.findChild<QLabel*>("lbWatch");
    ASSERT_NE(label, nullptr);
    // The watch limit is reported as reached only while openFolder runs, which leaves this folder
    // unwatched; the flag is reset at once so later folders can be watched.
    kv::shell::SetWatchLimitReachedForTests(true);
    ASSERT_TRUE(window.openFolder(dir));
    kv::shell::SetWatchLimitReachedForTests(false);
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(label->text().contains(QStringLiteral("not being watched")));
    // Screenshots are saved only when KV_SHOT_DIR names a folder.
    if (const QByteArray shots = qgetenv("KV_SHOT_DIR"); !shots.isEmpty())
        window.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/host_unwatched.png"));

    // A folder that can be watched clears the note.
    ASSERT_TRUE(window.openFolder(test::MakeFolder("host-watched", {})));
    EXPECT_TRUE(label->isHidden());
}

TEST(KestrovaHostWindow, TheAddressBoxFollowsTheListAndMovesIt) {
    const QString dir = test::MakeFolder("host-address", {"a.jpg", "b.txt"}, {"inner"});
    KestrovaHostWindow window;
    window.resize(720, 420);
    ASSERT_TRUE(window.openFolder(dir + "/inner"));
    TGXPathComboBox* box = window.pathComboBox();
    ASSERT_EQ(box, window.listView()->PathComboBox());

    // Emitting activated with the parent folder's row acts like picking it in the drop-down.
    emit box->activated(box->findText(dir));
    EXPECT_EQ(window.listView()->Directory(), dir);
    EXPECT_EQ(window.listView()->ItemList().Count(), 3);
    // The caption names the folder by its display name, which here is its file name.
    EXPECT_EQ(window.windowTitle(), QFileInfo(dir).fileName() + " - Kestrova");
    // Only the first nine characters are compared because the size part depends on the files.
    EXPECT_EQ(window.findChild<QLabel*>("lbStatus")->text().left(9), QStringLiteral("3 objects"));

    window.findChild<QAction*>("acDesktop")->trigger();
    // The desktop is the box's first entry.
    EXPECT_EQ(box->currentIndex(), 0);
    window.findChild<QAction*>("acUp")->trigger();  // nothing above the desktop
    EXPECT_EQ(box->currentIndex(), 0);

    ASSERT_TRUE(window.openFolder(dir));
    if (const QByteArray shots = qgetenv("KV_SHOT_DIR"); !shots.isEmpty()) {
        window.show();
        box->showPopup();
        window.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/host_address.png"));
        box->view()->window()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/host_address_list.png"));
        box->hidePopup();
    }
}
