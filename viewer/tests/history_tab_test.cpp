#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/files/user_folders.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/forms/history_tab.h"
#include "viewer/forms/fm_viewer.h"
#include "platform/shell/native_path.h"

#include <sys/stat.h>
#include <unistd.h>
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

QStringList Shown(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(1) + list->topLevelItem(i)->text(0));
    return rows;
}

// History.txt lives in the user's data folder the tests share, so each test leaves none behind.
class HistoryTabTest : public ::testing::Test, public ServicesFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        root = kv::test::Sandbox::instance().makeTestFolder();
        for (const char* name : {"a", "b", "c"}) QDir(root).mkpath(name);
        historyFile = kv::files::UserDataFolder() + "/History.txt";
        // Every window saves its history on close, so other tests leave one behind: Show() can
        // only tell that the history was read when the file is made afresh.
        QFile::remove(historyFile);
    }
    void TearDown() override {
        QFile::remove(historyFile);
        CoUninitialize();
    }
    // Shows the window and waits until the history was read and the folder it restores is listed.
    void Show(TfmViewer& window, const QString& expectedFolder) {
        window.show();
        // Reading the history creates a missing History.txt.
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(historyFile); }));
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == expectedFolder; }));
    }
    void Select(TfmViewer& window, const QString& folder) {
        window.ExplorerTreeView->SelectPath(folder);
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == folder; }));
    }

    QString root, historyFile;
};

}  // namespace

TEST_F(HistoryTabTest, TheNewestExistingFolderIsReopenedAndAMissingOneIsSkipped) {
    kv::test::WriteFile(historyFile, (root + "/b\r\n" + root + "/a\r\n").toUtf8());
    {
        TfmViewer window;
        Show(window, root + "/b");
        EXPECT_EQ(Shown(window.lvHistory), QStringList({root + "/b", root + "/a"}));
    }
    kv::test::WriteFile(historyFile, (root + "/gone\r\n" + root + "/a\r\n").toUtf8());
    TfmViewer window;
    const QString start = QDir::homePath();  // the folder the list is given at start
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.lvHistory->topLevelItemCount() == 2; }));
    EXPECT_EQ(window.ExplorerListView->Directory(), start);
}

// A folder whose name is not UTF-8: reopened at start by its bytes, shown with a replacement
// character, and written back to History.txt as the very bytes it was read as.
TEST_F(HistoryTabTest, AFolderWhoseNameIsNotUtf8IsReopenedAndWrittenBackAsItsBytes) {
    const QByteArray raw = kv::shell::PathToBytes(root) + "/caf\xE9";
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    const QByteArray file = raw + "\r\n" + kv::shell::PathToBytes(root) + "/a\r\n";
    kv::test::WriteFile(historyFile, file);
    {
        TfmViewer window;
        Show(window, kv::shell::PathFromBytes(raw));
        EXPECT_EQ(Shown(window.lvHistory), QStringList({root + QStringLiteral("/caf\uFFFD"), root + "/a"}));
        const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            window.pgTagMenu->setCurrentIndex(window.pgTagMenu->indexOf(window.lvHistory->parentWidget()));
            window.grab().save(out + "/history-raw-name.png");
        }
    }
    QFile written(historyFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), file);
    ::rmdir(raw.constData());
}

TEST_F(HistoryTabTest, BackAndForwardWalkTheHistoryWithoutAddingAndTheMenuAddsOnTop) {
    TfmViewer window;
    Show(window, QDir::homePath());
    for (const char* name : {"a", "b", "c"}) Select(window, root + "/" + name);
    Select(window, root + "/c");  // the newest again: no entry
    const QStringList visited = {root + "/c", root + "/b", root + "/a"};
    ASSERT_EQ(Shown(window.lvHistory).mid(0, 3), visited);

    window.HistoryPane().btBackClick(1);  // from the top visible entry
    EXPECT_EQ(window.ExplorerListView->Directory(), root + "/b");
    window.HistoryPane().btBackClick(1);
    EXPECT_EQ(window.ExplorerListView->Directory(), root + "/a");
    window.HistoryPane().btBackClick(2);
    EXPECT_EQ(window.ExplorerListView->Directory(), root + "/b");
    EXPECT_EQ(Shown(window.lvHistory).mid(0, 3), visited);

    window.HistoryPane().HistoryPopMnuPopup();
    QMenu* menu = window.btBack->menu();
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[2]->text(), "/.../a");
    menu->actions()[2]->trigger();
    ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == root + "/a"; }));
    EXPECT_EQ(Shown(window.lvHistory).first(), root + "/a");

    window.close();
    const QByteArray saved = [&] {
        QFile file(historyFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(saved.startsWith((root + "/a\r\n" + root + "/c\r\n").toUtf8())) << saved.toStdString();
}
