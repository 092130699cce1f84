#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "explorer/shellmenu/application_hint.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "explorer/treeview/tests/tree_nodes.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/menu_runner.h"
#include "platform/win/message_dialog.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"

using namespace kv::explorer;
using kv::explorer::test::Captions;
using kv::explorer::test::Child;
using kv::shellmenu::csAfter;
using kv::shellmenu::csBefore;
using kv::shellmenu::TGXCommandStatus;

namespace {

struct Call {
    QString command;
    TGXCommandStatus status;
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* os) {
    *os << call.command.toStdString() << (call.status == csBefore ? "/before" : "/after");
}

// A tree rooted at a sandbox folder, with the trash, the clipboard, the message dialogs and the
// menu runner of one test.
class TreeMenus : public ::testing::Test {
protected:
    void SetUp() override {
        m_sandbox = kv::test::Sandbox::instance().makeTestFolder();
        environment.set("XDG_DATA_HOME", m_sandbox + QStringLiteral("/xdg-data"));
        root = m_sandbox + QStringLiteral("/tree");
        for (const char* folder : {"alpha/inside", "beta", "gamma"}) ASSERT_TRUE(QDir(root).mkpath(folder));
        QGuiApplication::clipboard()->clear();

        tree.SetCustomRootDirectory(root);
        tree.SetOptions(TGXETVOptions(tvoContextMenu) | tvoAllowRename | tvoAllowDelete | tvoAllowCopy | tvoAllowCut |
                        tvoAllowPaste);
        tree.OnContextCommand = [this](QObject* sender, const QString& command, TGXCommandStatus status,
                                       bool& execute) {
            EXPECT_EQ(sender, &tree);
            calls.push_back({command, status});
            if (cancel && status == csBefore) execute = false;
        };
        tree.resize(300, 300);
        tree.show();
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    QString trashFolder() const { return m_sandbox + QStringLiteral("/xdg-data/Trash"); }
    TGXTreeNode* node(const QString& caption) const { return Child(tree.RootNode(), caption); }

    // A right click on the node's caption, as the user does it: the press selects, the menu follows.
    void rightClick(TGXTreeNode* target) {
        const QRect rect = tree.visualRect(tree.Model()->IndexOf(target));
        ASSERT_TRUE(rect.isValid());
        rightClickAt(QPoint(rect.left() + tree.iconSize().width() + 6, rect.center().y()));
    }
    void rightClickAt(const QPoint& pos) {
        QWidget* viewport = tree.viewport();
        const QPoint global = viewport->mapToGlobal(pos);
        QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, global);
        QApplication::sendEvent(viewport, &menu);
    }

    QString root;
    kv::test::ScopedEnvironment environment;  // put back after the tree has gone
    TGXExplorerTreeView tree;
    std::vector<Call> calls;
    bool cancel = false;
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopedMessages{messages};
    kv::shellverbs::ScriptedMenuRunner runner;
    kv::shellverbs::ScopedMenuRunner scopedRunner{runner};

private:
    QString m_sandbox;
};

TEST_F(TreeMenus, NodeMenuCommandsCallBackBeforeAndAfterAndCanBeCancelled) {
    TGXTreeNode* beta = node("beta");
    ASSERT_NE(beta, nullptr);
    std::vector<QString> hints;
    const auto connection = QObject::connect(&kv::shellmenu::ApplicationHint::instance(),
                                             &kv::shellmenu::ApplicationHint::hintChanged,
                                             [&](const QString& hint) { hints.push_back(hint); });
    TGXTreeNode* highlighted = nullptr;
    tree.OnContextCommand = [&, previous = tree.OnContextCommand](QObject* s, const QString& c, TGXCommandStatus st,
                                                                  bool& e) {
        highlighted = tree.DropTarget();
        EXPECT_TRUE(tree.ContextMenu2());  // the menu's handler, while the menu is up
        previous(s, c, st, e);
    };

    runner.choose = QStringLiteral("copy");
    runner.highlights = {QStringLiteral("copy")};
    rightClick(beta);
    QObject::disconnect(connection);
    EXPECT_EQ(tree.Selected(), beta);
    EXPECT_EQ(calls, (std::vector<Call>{{"copy", csBefore}, {"copy", csAfter}}));
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).paths,
              QStringList{root + "/beta"});
    // The selected, renamable node's menu offers Rename; the node is highlighted while it is up.
    EXPECT_NE(runner.lastMenu.findByVerb("rename"), nullptr);
    EXPECT_EQ(highlighted, beta);
    EXPECT_EQ(tree.DropTarget(), nullptr);
    EXPECT_FALSE(tree.ContextMenu2());
    // The highlighted command's help, then the closing selection clears it.
    EXPECT_EQ(hints, (std::vector<QString>{"Copies the selected items onto the Clipboard.", ""}));

    // Cancelled before it runs: no confirmation, no second call, nothing deleted.
    calls.clear();
    cancel = true;
    runner.choose = QStringLiteral("delete");
    messages.answers = {kv::mrYes};
    rightClick(beta);
    EXPECT_EQ(calls, (std::vector<Call>{{"delete", csBefore}}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(QFileInfo(root + "/beta").isDir());
    EXPECT_EQ(node("beta"), beta);

    // Another node than the selected one gets no Rename; empty space and a tree without the
    // option show no menu at all.
    tree.ShowNodeContextMenu(node("gamma"));
    EXPECT_EQ(runner.lastMenu.findByVerb("rename"), nullptr);
    const int runs = runner.runs;
    rightClickAt(QPoint(tree.viewport()->width() - 5, tree.viewport()->height() - 5));
    tree.SetOptions(tvoAllowRename);
    rightClick(beta);
    EXPECT_EQ(runner.runs, runs);
}

// Records where each menu would open.
class PlacedMenuRunner : public kv::shellverbs::MenuRunner {
public:
    int run(const kv::shellverbs::ShellMenu& menu, const QPoint& screenPos, QWidget*,
            const kv::shellverbs::MenuHighlight&) override {
        at << screenPos;
        lastMenu = menu;
        return 0;
    }
    QList<QPoint> at;
    kv::shellverbs::ShellMenu lastMenu;
};

// The Menu key and Shift+F10 open the selected node's menu on that node, with Rename, wherever
// the mouse pointer rests; the window system's own request for the key adds no second menu.
TEST_F(TreeMenus, TheMenuKeysOpenTheSelectedNodesMenuOnItNotAtTheMousePointer) {
    PlacedMenuRunner placed;
    kv::shellverbs::ScopedMenuRunner scopedPlaced{placed};
    TGXTreeNode* gamma = node("gamma");
    ASSERT_NE(gamma, nullptr);
    tree.SetSelected(gamma);
    const QRect cell = tree.visualRect(tree.Model()->IndexOf(gamma));
    const QRect globalCell(tree.viewport()->mapToGlobal(cell.topLeft()), cell.size());
    QCursor::setPos(tree.mapToGlobal(QPoint(tree.width() + 300, tree.height() + 300)));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"Menu", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        const qsizetype before = placed.at.size();
        QTest::keyClick(&tree, k.key, k.mods);
        ASSERT_EQ(placed.at.size(), before + 1);
        EXPECT_TRUE(globalCell.contains(placed.at.back())) << placed.at.back().x() << ", " << placed.at.back().y();
        EXPECT_NE(placed.lastMenu.findByVerb("rename"), nullptr);
    }
    const qsizetype before = placed.at.size();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), tree.viewport()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(tree.viewport(), &request);
    EXPECT_EQ(placed.at.size(), before);
}

TEST_F(TreeMenus, DeletedAndMovedFoldersLeaveTheTreeOtherNodesStay) {
    TGXTreeNode* beta = node("beta");
    TGXTreeNode* gamma = node("gamma");
    tree.Expand(beta);  // empty: listed, and without an expand button
    ASSERT_FALSE(beta->HasChildren);

    runner.choose = QStringLiteral("delete");
    messages.answers = {kv::mrYes};
    rightClick(node("alpha"));
    EXPECT_EQ(calls, (std::vector<Call>{{"delete", csBefore}, {"delete", csAfter}}));
    EXPECT_EQ(Captions(tree.RootNode()), QStringList({"beta", "gamma"}));
    EXPECT_EQ(node("beta"), beta);
    EXPECT_EQ(node("gamma"), gamma);
    const QString trash = trashFolder();
    EXPECT_TRUE(QFileInfo(trash + "/files/alpha/inside").isDir());
    QFile info(trash + "/info/alpha.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readAll().contains(("Path=" + root + "/alpha\n").toUtf8()));

    // Cut and paste: the folder leaves the root and shows up below its new parent.
    ASSERT_TRUE(tree.InvokeNodeCommand(gamma, "cut"));
    ASSERT_TRUE(tree.InvokeNodeCommand(beta, "paste"));
    EXPECT_TRUE(QFileInfo(root + "/beta/gamma").isDir());
    EXPECT_EQ(Captions(tree.RootNode()), QStringList({"beta"}));
    EXPECT_EQ(node("beta"), beta);
    EXPECT_TRUE(beta->HasChildren);
    tree.Expand(beta);
    EXPECT_EQ(Captions(beta), QStringList({"gamma"}));

    // A new folder in a listed node joins its children.
    TGXTreeNode* moved = beta->Item(0);
    ASSERT_TRUE(tree.InvokeNodeCommand(beta, "newfolder"));
    EXPECT_EQ(Captions(beta), QStringList({"gamma", "New Folder"}));
    EXPECT_EQ(Child(beta, "gamma"), moved);
}

TEST_F(TreeMenus, UnknownVerbsAndTheRootRunNothing) {
    TGXTreeNode* alpha = node("alpha");
    EXPECT_FALSE(tree.InvokeNodeCommand(alpha, "frobnicate"));
    // The failed command still gets its after call.
    EXPECT_EQ(calls, (std::vector<Call>{{"frobnicate", csBefore}, {"frobnicate", csAfter}}));
    EXPECT_TRUE(QFileInfo(root + "/alpha/inside").isDir());
    EXPECT_EQ(node("alpha"), alpha);
    EXPECT_EQ(Captions(tree.RootNode()), QStringList({"alpha", "beta", "gamma"}));
    // The failure is reported, naming the item.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(root + "/alpha")) << messages.shown[0].text.toStdString();

    calls.clear();
    messages.shown.clear();
    messages.answers = {kv::mrYes};
    EXPECT_FALSE(tree.InvokeNodeCommand(tree.RootNode(), "delete"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_FALSE(tree.InvokeNodeCommand(nullptr, "delete"));
}

TEST_F(TreeMenus, RenameFromTheMenuEditsInPlaceAndNeverReplaces) {
    TGXTreeNode* alpha = node("alpha");
    tree.Expand(alpha);
    const auto renameFromMenu = [&](const QString& name) {
        runner.choose = QStringLiteral("rename");
        rightClick(alpha);
        auto* editor = qobject_cast<QLineEdit*>(tree.indexWidget(tree.Model()->IndexOf(alpha)));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), alpha->Text);
        editor->setText(name);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();  // the delegate commits the edit by a queued call
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // and the editor goes
    };

    renameFromMenu("beta");
    EXPECT_TRUE(calls.empty());  // the view renames; no shell command runs
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("\"alpha\"")) << messages.shown[0].text.toStdString();
    EXPECT_EQ(alpha->Text, "alpha");
    EXPECT_TRUE(QFileInfo(root + "/alpha/inside").isDir());
    EXPECT_TRUE(QFileInfo(root + "/beta").isDir());
    EXPECT_EQ(QDir(root + "/beta").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    // A free name: the node keeps its identity and takes its place in the order.
    renameFromMenu("zeta");
    EXPECT_EQ(Captions(tree.RootNode()), QStringList({"beta", "gamma", "zeta"}));
    EXPECT_EQ(node("zeta"), alpha);
    EXPECT_TRUE(QFileInfo(root + "/zeta/inside").isDir());
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
