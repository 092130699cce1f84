#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>

#include "explorer/dragdrop/drag_service.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "explorer/treeview/tests/tree_nodes.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shellverbs/file_clipboard.h"

using namespace kv::explorer;
using kv::explorer::test::Child;
using namespace kv::shell;
using namespace kv::shelldrop;

namespace {

// A fake desktop whose items never have the copy, move or link bits outside `allowed`.
class LimitedFolder : public FakeShellFolder {
public:
    ULONG allowed = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    HRESULT GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) override {
        const HRESULT hr = FakeShellFolder::GetAttributesOf(children, inOut);
        if (SUCCEEDED(hr)) inOut &= allowed | ~ULONG(SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK);
        return hr;
    }
};

class TreeDrag : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Albums", "Pictures"})
            desktop->add({.name = QString::fromLatin1(name), .folder = true, .fileSystem = true, .attributes = SFGAO_CANLINK,
                          .subFolder = std::make_shared<FakeShellFolder>()});
        tree.SetDesktopFolder(desktop);
        tree.SetOptions(TGXETVOptions(tvoDragDrop));
        tree.OnStartOLEDrag = [this](QObject* sender) {
            EXPECT_EQ(sender, &tree);
            events << QStringLiteral("start");
        };
        tree.OnEndOLEDrag = [this](QObject* sender) {
            EXPECT_EQ(sender, &tree);
            events << QStringLiteral("end");
        };
        drags.during = [this] {
            events << QStringLiteral("drag");
            highlighted = tree.DropTarget();
        };
    }

    std::shared_ptr<LimitedFolder> desktop = std::make_shared<LimitedFolder>();
    TGXExplorerTreeView tree;
    RecordingDragService drags;
    kv::explorer::ScopedDragService useDrags{drags};
    QStringList events;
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
    const Case cases[] = {
        {SFGAO_CANCOPY | SFGAO_CANMOVE, false, DROPEFFECT_COPY | DROPEFFECT_MOVE},
        {0, false, DROPEFFECT_LINK},
        {0, true, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        desktop->allowed = c.allowed;
        desktop->failAttributes = c.fail;
        EXPECT_EQ(tree.NodeDropEffects(pictures), c.expected);
        drags.requests.clear();
        events.clear();
        tree.BeginOLEDrag(pictures, c.fail);
        ASSERT_EQ(drags.requests.size(), 1u);
        const DragRequest& request = drags.requests.front();
        EXPECT_EQ(request.allowedEffects, c.expected);
        EXPECT_EQ(request.button, c.fail ? 1 : 0);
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
    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&tree, &QWidget::customContextMenuRequested, [&menus] { ++menus; });
    QWidget* viewport = tree.viewport();
    auto dragFrom = [&](const QString& caption, Qt::MouseButton button) {
        const QPoint at = tree.visualRect(tree.Model()->IndexOf(Child(tree.RootNode(), caption))).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        if (button == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &menu);
        }
        for (int step = 1; step <= 3; ++step) {
            const QPoint to = at + QPoint(15 * step, 0);
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        QCoreApplication::processEvents();
    };

    dragFrom("Albums", Qt::LeftButton);
    dragFrom("Pictures", Qt::RightButton);
    ASSERT_EQ(drags.requests.size(), 2u);
    EXPECT_EQ(drags.requests[0].button, 0);
    EXPECT_EQ(drags.requests[1].button, 1);
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(drags.requests[0].data.get()).paths,
              QStringList({PathFromPIDL(Child(tree.RootNode(), "Albums")->AbsolutePIDL)}));
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(drags.requests[1].data.get()).paths,
              QStringList({PathFromPIDL(Child(tree.RootNode(), "Pictures")->AbsolutePIDL)}));
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(highlighted, Child(tree.RootNode(), "Pictures"));
    EXPECT_EQ(tree.DropTarget(), nullptr);

    // The desktop itself never drags.
    const QPoint root = tree.visualRect(tree.Model()->IndexOf(tree.RootNode())).center();
    QMouseEvent press(QEvent::MouseButtonPress, root, viewport->mapToGlobal(root), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    for (const int dx : {15, 30, 45}) {
        QMouseEvent move(QEvent::MouseMove, root + QPoint(dx, 0), viewport->mapToGlobal(root + QPoint(dx, 0)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, root, viewport->mapToGlobal(root), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    EXPECT_EQ(drags.requests.size(), 2u);

    tree.SetOptions({});
    dragFrom("Albums", Qt::LeftButton);
    EXPECT_EQ(drags.requests.size(), 2u);
}

}  // namespace
