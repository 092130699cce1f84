#include <QDir>
#include <gtest/gtest.h>

#include "explorer/treeview/explorer_tree_view.h"
#include "explorer/treeview/tests/tree_nodes.h"
#include "platform/shell/shell_change_notify.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

using namespace kv::explorer;
using kv::explorer::test::Captions;
using kv::explorer::test::Child;
using namespace kv::shell;

TEST(TreeChangeNotify, NewSubfoldersOfAnExpandedFolderArriveAsOneRelisting) {
    const QString root = kv::test::MakeFolderTree("tree-notify-add", {"photos/old", "closed"});
    TGXExplorerTreeView tree;
    tree.SetCustomRootDirectory(root);
    TGXTreeNode* photos = Child(tree.RootNode(), "photos");
    TGXTreeNode* closed = Child(tree.RootNode(), "closed");
    ASSERT_TRUE(photos && closed);
    tree.Expand(photos);
    ASSERT_EQ(Captions(photos), QStringList({"old"}));

    int insertions = 0;
    QObject::connect(tree.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    for (const char* name : {"a", "b", "c"}) {
        QDir(root).mkpath(QStringLiteral("photos/") + name);
        SHChangeNotifyPath(SHCNE_MKDIR, root + QStringLiteral("/photos/") + name);
    }
    QDir(root).mkpath(QStringLiteral("closed/inner"));
    SHChangeNotifyPath(SHCNE_MKDIR, root + QStringLiteral("/closed/inner"));
    ASSERT_TRUE(kv::test::WaitUntil([&] { return photos->Count() == 4; }));
    ASSERT_TRUE(kv::test::WaitUntil([&] { return tree.ShellNotifier().BufferedCount() == 0; }));
    EXPECT_EQ(Captions(photos), QStringList({"a", "b", "c", "old"}));
    // The three were merged into one update of their folder: one insertion, not three.
    EXPECT_EQ(insertions, 1);
    // A folder that is not expanded only learns that it has children now.
    EXPECT_TRUE(closed->HasChildren);
    EXPECT_EQ(closed->Count(), 0);
}

TEST(TreeChangeNotify, DeletingTheSelectedFolderSelectsTheNodeAboveAndMovesTheLinkedList) {
    const QString root = kv::test::MakeFolderTree("tree-notify-del", {"first", "second"});
    TGXExplorerTreeView tree;
    tree.SetCustomRootDirectory(root);
    TGXTreeNode* first = Child(tree.RootNode(), "first");
    TGXTreeNode* second = Child(tree.RootNode(), "second");
    tree.SetSelected(second);
    QList<TGXTreeNode*> changes;
    QObject::connect(&tree, &TGXExplorerTreeView::OnChange, [&](TGXTreeNode* node) { changes << node; });
    QDir(root).rmdir(QStringLiteral("second"));
    SHChangeNotifyPath(SHCNE_RMDIR, root + QStringLiteral("/second"));
    ASSERT_TRUE(kv::test::WaitUntil([&] { return Captions(tree.RootNode()) == QStringList({"first"}); }));
    EXPECT_EQ(tree.Selected(), first);
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), first);

    // A rename within one folder lists that folder again.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("first"), QStringLiteral("renamed")));
    SHChangeNotifyPath(SHCNE_RENAMEFOLDER, root + QStringLiteral("/first"), root + QStringLiteral("/renamed"));
    EXPECT_TRUE(kv::test::WaitUntil([&] { return Captions(tree.RootNode()) == QStringList({"renamed"}); }));
}
