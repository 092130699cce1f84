/*
 * Tests the explorer tree as a target for files dragged in from another program, using hand-built
 * Qt drag events. Each test gets a fresh sandbox folder, an XDG_DATA_HOME inside it so trashed
 * files stay in the sandbox, and one file, outside/a.jpg, whose URL the shared QMimeData carries.
 * A recording message-dialog service records any dialog the tree shows and supplies the answers a
 * test queues. dragTo sends enter and move events and drop adds the drop event; both return the
 * action the tree accepted, or IgnoreAction when it refused.
 */
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "explorer/treeview/explorer_tree_view.h"
#include "explorer/treeview/tests/tree_nodes.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/win/message_dialog.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

using namespace kv::explorer;
using kv::explorer::test::Child;

namespace {

QByteArray ReadText(const QString& path) {
    QFile file(path);
    // An unreadable file compares as "<missing>" rather than as empty content, so a failed check
    // shows what went wrong.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Synthetic drags of files from another program over a tree (real drags do not run offscreen).
class TreeDrops : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = kv::test::Sandbox::instance().makeTestFolder();
        environment.set("XDG_DATA_HOME", sandbox + QStringLiteral("/xdg-data"));
        kv::test::WriteFile(sandbox + QStringLiteral("/outside/a.jpg"), "a");
        // The file arrives as a URL list, the form another program's drag would carry.
        data.setUrls({QUrl::fromLocalFile(sandbox + QStringLiteral("/outside/a.jpg"))});
    }

    void show(TGXExplorerTreeView& tree) {
        tree.resize(300, 300);
        tree.show();
    }
    static QPoint pointOf(TGXExplorerTreeView& tree, TGXTreeNode* node) {
        EXPECT_TRUE(node);
        return tree.visualRect(tree.Model()->IndexOf(node)).center();
    }
    // Enters at the top and moves to the point: the action the move was answered with.
    Qt::DropAction dragTo(TGXExplorerTreeView& tree, QPoint to, Qt::DropActions allowed) {
        // The entry must be accepted, because Qt sends later moves and the drop only to a widget
        // that accepted the entry.
        QDragEnterEvent enter(QPoint(5, 5), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(to, allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        // A refused move counts as IgnoreAction, whatever action the event still holds.
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    // Qt delivers a drop only to the widget that accepted the drag's entry.
    Qt::DropAction drop(TGXExplorerTreeView& tree, QPoint at, Qt::DropActions allowed) {
        dragTo(tree, at, allowed);
        QDropEvent event(at, allowed, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    QString sandbox;
    QMimeData data;
    kv::test::ScopedEnvironment environment;
    kv::RecordingMessageDialogService messages;
    // Installed after `messages` exists, so every dialog the tree raises goes to the recorder for
    // the whole test.
    kv::ScopedMessageDialogService scopedMessages{messages};
};

TEST_F(TreeDrops, AFolderNodeTakesTheDropHighlightedUntilItIsDoneAndEmptySpaceTakesNothing) {
    const QString root = sandbox + QStringLiteral("/tree");
    for (const char* folder : {"alpha", "beta"}) ASSERT_TRUE(QDir(root).mkpath(folder));
    TGXExplorerTreeView tree;
    tree.SetCustomRootDirectory(root);
    show(tree);
    TGXTreeNode* beta = Child(tree.RootNode(), QStringLiteral("beta"));

    // A point near the bottom of the 300-pixel view, below the two rows: empty space refuses the
    // drag and shows no target.
    EXPECT_EQ(dragTo(tree, QPoint(150, 290), Qt::CopyAction | Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(tree.DropTarget(), nullptr);

    // When both copy and move are offered, the tree answers a folder node with a move.
    EXPECT_EQ(dragTo(tree, pointOf(tree, beta), Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
    EXPECT_EQ(tree.DropTarget(), beta);
    // The drop is sent without a new entry because the drag from the previous call is still in
    // progress.
    QDropEvent event(pointOf(tree, beta), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &event);
    EXPECT_EQ(event.dropAction(), Qt::MoveAction);
    // The target is cleared as soon as the drop has been handled.
    EXPECT_EQ(tree.DropTarget(), nullptr);
    EXPECT_EQ(ReadText(root + QStringLiteral("/beta/a.jpg")), "a");

    // The root node is its folder's own target; a copy-only source gets a copy.
    ASSERT_TRUE(QFile::copy(root + QStringLiteral("/beta/a.jpg"), sandbox + QStringLiteral("/outside/a.jpg")));
    // A copy-only source is answered with a copy, and the source file stays in place.
    EXPECT_EQ(drop(tree, pointOf(tree, tree.RootNode()), Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(ReadText(root + QStringLiteral("/a.jpg")), "a");
    EXPECT_EQ(ReadText(sandbox + QStringLiteral("/outside/a.jpg")), "a");
    // None of these drops needed a dialog.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TreeDrops, TheDesktopRootTakesFilesIntoTheDesktopFolderAndTheTrashNodeTakesAMove) {
    const QString desktop = sandbox + QStringLiteral("/Desktop");
    QDir().mkpath(desktop);
    // A tree with no custom root is rooted at the desktop, which now resolves to the sandbox
    // folder.
    kv::shell::SetDesktopDirectoryOverride(desktop);
    {
        TGXExplorerTreeView tree;  // rooted at the desktop
        show(tree);
        EXPECT_EQ(drop(tree, pointOf(tree, tree.RootNode()), Qt::CopyAction), Qt::CopyAction);
        EXPECT_EQ(ReadText(desktop + QStringLiteral("/a.jpg")), "a");

        TGXTreeNode* bin = nullptr;
        // Searches the root's children for the trash; if several match, the last one wins.
        for (int i = 0; i < tree.RootNode()->Count(); ++i)
            if (kv::shell::isRecycleBin(tree.RootNode()->Item(i)->AbsolutePIDL)) bin = tree.RootNode()->Item(i);
        ASSERT_TRUE(bin);
        // Over the trash a copy-only drag is refused, since only a move can go in.
        EXPECT_EQ(dragTo(tree, pointOf(tree, bin), Qt::CopyAction), Qt::IgnoreAction);  // only a move goes in
        // The answer is queued before the drop so the confirmation the tree shows is answered yes.
        messages.answers = {kv::mrYes};
        EXPECT_EQ(drop(tree, pointOf(tree, bin), Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
        EXPECT_FALSE(QFile::exists(sandbox + QStringLiteral("/outside/a.jpg")));
        // The file ends up in the trash under the redirected data folder.
        EXPECT_EQ(ReadText(sandbox + QStringLiteral("/xdg-data/Trash/files/a.jpg")), "a");
    }
    kv::shell::SetDesktopDirectoryOverride({});
}

}  // namespace
