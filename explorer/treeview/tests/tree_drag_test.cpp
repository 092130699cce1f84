/*
 * Tests the explorer tree as a drag source and as a drop target by installing a recording drag
 * service whose `during` callback runs inside each drag the tree or a list view starts. The
 * fixture's tree shows a fake desktop with two folder children, Albums and Pictures, and
 * LimitedFolder masks their copy, move and link attributes so a test can choose what a node
 * allows. DropOnto replays the enter, move and drop events Qt would send to a tree's viewport, so
 * a drag begun from a list view lands on a tree node within the same call. ShowFolderTree roots a
 * second tree at a real sandbox folder for the tests that move files on disk.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMouseEvent>

#include "explorer/dragdrop/drag_image.h"
#include "explorer/dragdrop/drag_service.h"
#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "explorer/treeview/tests/tree_nodes.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/trash.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

using namespace kv::explorer;
using kv::explorer::test::Child;
using namespace kv::shell;
using namespace kv::shelldrop;

namespace {

// A fake desktop whose items never have the copy, move or link bits outside `allowed`.
class LimitedFolder : public FakeShellFolder {
public:
    // Starts with all three bits, so until a test narrows it the folder answers as FakeShellFolder
    // does.
    ULONG allowed = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    HRESULT GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) override {
        const HRESULT hr = FakeShellFolder::GetAttributesOf(children, inOut);
        // Bits outside copy, move and link always pass; of those three only the ones in `allowed`
        // survive. With allowed = CANCOPY|CANMOVE, an item reporting CANLINK keeps every other bit
        // but loses CANLINK. A failed call is returned untouched.
        if (SUCCEEDED(hr)) inOut &= allowed | ~ULONG(SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK);
        return hr;
    }
};

// Drags the request's data over the node and drops it there, as Qt would.
struct Dropped {
    // DROPEFFECT_NONE when the drop was refused, otherwise the action the tree set on the drop
    // event.
    DWORD effect;               // what the tree took
    // Read between the move and the drop, because the tests expect the tree to clear its drop
    // target once the drop is done.
    TGXTreeNode* highlighted;   // the node it showed as the target on the way
};
Dropped DropOnto(TGXExplorerTreeView& tree, TGXTreeNode* node, DragRequest& request) {
    QWidget* viewport = tree.viewport();
    // The centre of the node's row, so every event lands on that node.
    const QPointF at = tree.visualRect(tree.Model()->IndexOf(node)).center();
    // The DROPEFFECT copy, move and link bits have the same values as Qt's copy, move and link
    // actions, so the mask converts as it is.
    const Qt::DropActions allowed(int(request.allowedEffects));
    QDragEnterEvent enter(at.toPoint(), allowed, request.data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at.toPoint(), allowed, request.data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    TGXTreeNode* highlighted = tree.DropTarget();
    // No button is held on a drop, matching the release that ends a real drag.
    QDropEvent drop(at, allowed, request.data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // The accepted Qt action is turned back into a DROPEFFECT value by the same matching of bits.
    return {drop.isAccepted() ? DWORD(drop.dropAction()) : DROPEFFECT_NONE, highlighted};
}

// Shows a tree rooted at `root` on screen and gives its child node `name`.
TGXTreeNode* ShowFolderTree(TGXExplorerTreeView& tree, const QString& root, const char* name) {
    tree.SetCustomRootDirectory(root);
    tree.resize(300, 300);
    tree.show();
    // Lets the newly shown tree handle its pending events before the caller measures its rows.
    QCoreApplication::processEvents();
    // Null when the root has no child with that caption; callers assert on it.
    return Child(tree.RootNode(), name);
}

class TreeDrag : public ::testing::Test {
protected:
    void SetUp() override {
        // Each child gets its own empty subfolder, so it shows as a folder without any children of
        // its own.
        for (const char* name : {"Albums", "Pictures"})
            desktop->add({.name = QString::fromLatin1(name), .folder = true, .fileSystem = true, .attributes = SFGAO_CANLINK,
                          .subFolder = std::make_shared<FakeShellFolder>()});
        tree.SetDesktopFolder(desktop);
        // Drags start only with this option; the second test clears it and checks that no request
        // follows.
        tree.SetOptions(TGXETVOptions(tvoDragDrop));
        // Both handlers check the sender and log their order, so a test can compare the whole
        // start, drag, end sequence.
        tree.OnStartOLEDrag = [this](QObject* sender) {
            EXPECT_EQ(sender, &tree);
            events << QStringLiteral("start");
        };
        tree.OnEndOLEDrag = [this](QObject* sender) {
            EXPECT_EQ(sender, &tree);
            events << QStringLiteral("end");
        };
        // Takes the drop target while the drag is still running, since the tree clears it once the
        // drag ends.
        drags.during = [this](DragRequest&) {
            events << QStringLiteral("drag");
            highlighted = tree.DropTarget();
        };
    }

    std::shared_ptr<LimitedFolder> desktop = std::make_shared<LimitedFolder>();
    TGXExplorerTreeView tree;
    RecordingDragService drags;
    // Declared after `drags`, so the recording service exists before it is installed and stays
    // installed for the whole test.
    kv::explorer::ScopedDragService useDrags{drags};
    QStringList events;
    // Null until a drag runs; each drag overwrites it, so after several drags it holds the last
    // one's target.
    TGXTreeNode* highlighted = nullptr;  // the node shown as the drop target during the drag
};

// The node's folder decides; a folder that allows nothing still lets the node be linked, one
// that cannot answer allows everything. The effects reach the drag as they are.
TEST_F(TreeDrag, ANodeLeavesWithTheEffectsItsFolderAllows) {
    TGXTreeNode* pictures = Child(tree.RootNode(), "Pictures");
    ASSERT_NE(pictures, nullptr);
    struct Case {
        ULONG allowed;
        bool fail;
        DWORD expected;
    };
    // Copy and move bits give copy and move effects; no bits still give a link; a failed attribute
    // query gives all three.
    const Case cases[] = {
        {SFGAO_CANCOPY | SFGAO_CANMOVE, false, DROPEFFECT_COPY | DROPEFFECT_MOVE},
        {0, false, DROPEFFECT_LINK},
        {0, true, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        desktop->allowed = c.allowed;
        // The failing case ignores `allowed`: the query fails before LimitedFolder masks anything.
        desktop->failAttributes = c.fail;
        EXPECT_EQ(tree.NodeDropEffects(pictures), c.expected);
        // Cleared each round so every case sees exactly its own single request and event log.
        drags.requests.clear();
        events.clear();
        // The second argument chooses the button the request reports: true gives 1 and false gives
        // 0. Passing c.fail makes the third case also cover the right button.
        tree.BeginOLEDrag(pictures, c.fail);
        ASSERT_EQ(drags.requests.size(), 1u);
        const DragRequest& request = drags.requests.front();
        EXPECT_EQ(request.allowedEffects, c.expected);
        EXPECT_EQ(request.button, c.fail ? 1 : 0);
        // The drag data carries one file path, that of the dragged node.
        EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(request.data.get()).paths,
                  QStringList({PathFromPIDL(pictures->AbsolutePIDL)}));
        EXPECT_FALSE(request.image.isNull());
        EXPECT_EQ(request.image.toImage(), tree.NodeDragImage(pictures));
        EXPECT_EQ(events, QStringList({"start", "drag", "end"}));
    }
}

// With the mouse the pressed node drags, with either button; the right button's menu is dropped.
TEST_F(TreeDrag, EitherButtonDragsThePressedNode) {
    tree.resize(300, 300);
    tree.show();
    QCoreApplication::processEvents();
    int menus = 0;
    // With a custom policy the tree would signal any context menu request; the counter shows that
    // none gets through during a right-button drag.
    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&tree, &QWidget::customContextMenuRequested, [&menus] { ++menus; });
    QWidget* viewport = tree.viewport();
    auto dragFrom = [&](const QString& caption, Qt::MouseButton button) {
        const QPoint at = tree.visualRect(tree.Model()->IndexOf(Child(tree.RootNode(), caption))).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        // A right press is followed by a context menu event, as the platform would send it; the
        // drag must swallow it.
        if (button == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &menu);
        }
        // Three moves, 15, 30 and 45 pixels to the right, with the pressed button reported in the
        // held buttons as Qt does for moves.
        for (int step = 1; step <= 3; ++step) {
            const QPoint to = at + QPoint(15 * step, 0);
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        // Drains any events queued by the drag before the next one begins.
        QCoreApplication::processEvents();
    };

    dragFrom("Albums", Qt::LeftButton);
    dragFrom("Pictures", Qt::RightButton);
    ASSERT_EQ(drags.requests.size(), 2u);
    // Button 0 for the left-button drag and 1 for the right-button one.
    EXPECT_EQ(drags.requests[0].button, 0);
    EXPECT_EQ(drags.requests[1].button, 1);
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(drags.requests[0].data.get()).paths,
              QStringList({PathFromPIDL(Child(tree.RootNode(), "Albums")->AbsolutePIDL)}));
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(drags.requests[1].data.get()).paths,
              QStringList({PathFromPIDL(Child(tree.RootNode(), "Pictures")->AbsolutePIDL)}));
    EXPECT_EQ(menus, 0);
    // During the second drag the tree showed the dragged node itself, Pictures, as the target.
    EXPECT_EQ(highlighted, Child(tree.RootNode(), "Pictures"));
    EXPECT_EQ(tree.DropTarget(), nullptr);

    // The desktop itself never drags.
    const QPoint root = tree.visualRect(tree.Model()->IndexOf(tree.RootNode())).center();
    QMouseEvent press(QEvent::MouseButtonPress, root, viewport->mapToGlobal(root), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    // Same press, three moves and release, but on the root node; the request count must stay at
    // two.
    for (const int dx : {15, 30, 45}) {
        QMouseEvent move(QEvent::MouseMove, root + QPoint(dx, 0), viewport->mapToGlobal(root + QPoint(dx, 0)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, root, viewport->mapToGlobal(root), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    EXPECT_EQ(drags.requests.size(), 2u);

    // With the drag option cleared, the same left-button drag from Albums starts nothing.
    tree.SetOptions({});
    dragFrom("Albums", Qt::LeftButton);
    EXPECT_EQ(drags.requests.size(), 2u);
}

// Both halves together, with synthetic drag events: three files dragged from the list onto a
// folder of the tree move there, under the paper stack with "3 objects".
TEST_F(TreeDrag, ThreeFilesDraggedFromTheListOntoATreeFolderMoveThere) {
    const QString root = kv::test::Sandbox::instance().makeFolder(QStringLiteral("list-to-tree"));
    // Each file's content is its own name, so each one is a distinct real file in src.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) kv::test::WriteFile(root + "/src/" + name, name);
    QDir().mkpath(root + "/dest");
    // A separate tree rooted at the sandbox, distinct from the fixture's tree; the fixture's
    // recording drag service still takes the list's drag.
    TGXExplorerTreeView folders;
    TGXTreeNode* dest = ShowFolderTree(folders, root, "dest");
    ASSERT_NE(dest, nullptr);

    TGXExplorerListView list;
    list.SetOptions(TGXETVOptions(tvoDragDrop));
    list.SetDirectory(root + "/src");
    list.SetSelectedRows({0, 1, 2});
    // The drop runs inside the list's drag, and its effect is stored back on the service so the
    // list sees what the tree took.
    drags.during = [&](DragRequest& request) {
        const Dropped dropped = DropOnto(folders, dest, request);
        drags.effect = dropped.effect;
        EXPECT_EQ(dropped.highlighted, dest);
    };
    list.BeginOLEDrag(false);

    ASSERT_EQ(drags.requests.size(), 1u);
    // Three selected files drag as the multi-item image for a count of 3, drawn with the list
    // view's font and text colour.
    EXPECT_EQ(drags.requests.front().image.toImage(),
              MultiItemDragImage(3, list.CurrentView()->font(), list.CurrentView()->palette().color(QPalette::Text)));
    // The tree turned the drag into a move, so the files must be gone from src and present in
    // dest.
    EXPECT_EQ(drags.effect, DROPEFFECT_MOVE);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        EXPECT_TRUE(QFileInfo::exists(root + "/dest/" + name)) << name;
        EXPECT_FALSE(QFileInfo::exists(root + "/src/" + name)) << name;
    }
    EXPECT_EQ(folders.DropTarget(), nullptr);
}

// Items dragged out of the trash and dropped on a folder land there and leave no record behind.
TEST_F(TreeDrag, TrashItemsDroppedOnATreeFolderLeaveTheTrashWhole) {
    const QString root = kv::test::Sandbox::instance().makeFolder(QStringLiteral("trash-to-tree"));
    // Restores the environment when the test ends; XDG_DATA_HOME sends the trash into the sandbox.
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", root + "/xdg-data");
    kv::test::WriteFile(root + "/pics/a.jpg", "a");
    kv::test::WriteFile(root + "/pics/b.jpg", "b");
    // Every file must reach the trash, or the rows selected below would not be these two.
    for (const auto& result : kv::shellverbs::Trash::moveToTrash(QStringList{root + "/pics/a.jpg", root + "/pics/b.jpg"}))
        ASSERT_TRUE(result.ok());
    QDir().mkpath(root + "/dest");
    TGXExplorerTreeView folders;
    TGXTreeNode* dest = ShowFolderTree(folders, root, "dest");
    ASSERT_NE(dest, nullptr);

    TGXExplorerListView list;
    list.SetOptions(TGXETVOptions(tvoDragDrop));
    ItemIdList bin;
    ShellFolderPtr desktop, binFolder;
    // The trash's ID list comes from its special folder location, and the desktop binds it to a
    // folder the list can show.
    ASSERT_EQ(SHGetSpecialFolderLocation(0, CSIDL_BITBUCKET, bin), S_OK);
    SHGetDesktopFolder(desktop);
    ASSERT_EQ(desktop->BindToObject(bin, binFolder), S_OK);
    list.SetFolderandPIDL(binFolder, bin);
    list.SetSelectedRows({0, 1});
    // Only the effect is kept; the highlighted node is not checked here.
    drags.during = [&](DragRequest& request) { drags.effect = DropOnto(folders, dest, request).effect; };
    list.BeginOLEDrag(false);

    EXPECT_EQ(drags.effect, DROPEFFECT_MOVE);
    // Both files keep their names in dest.
    EXPECT_EQ(QDir(root + "/dest").entryList(QDir::Files, QDir::Name), QStringList({"a.jpg", "b.jpg"}));
    // Neither a trashed file nor its info record is left behind.
    EXPECT_TRUE(QDir(root + "/xdg-data/Trash/files").isEmpty());
    EXPECT_TRUE(QDir(root + "/xdg-data/Trash/info").isEmpty());
    // The drop sends the files to dest, not back to the folder they were trashed from.
    EXPECT_FALSE(QFileInfo::exists(root + "/pics/a.jpg"));
}

}  // namespace
