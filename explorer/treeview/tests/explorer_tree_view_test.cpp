#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "explorer/treeview/explorer_tree_view.h"
#include "explorer/treeview/tests/tree_nodes.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/win/message_dialog.h"
#include "platform/shellverbs/trash.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/wait_until.h"

using namespace kv::explorer;
using kv::explorer::test::Captions;
using kv::explorer::test::Child;
using namespace kv::shell;

namespace {

// The real namespace with one extra mount point and an empty desktop folder, for one test.
class ScopedNamespace {
public:
    explicit ScopedNamespace(const QString& mount) {
        SetMountPointsOverride({QStringLiteral("/"), mount});
        SetDesktopDirectoryOverride(kv::test::Sandbox::instance().makeFolder("desktop-" + QFileInfo(mount).fileName()));
    }
    ~ScopedNamespace() {
        SetMountPointsOverride({});
        SetDesktopDirectoryOverride({});
    }
};

void Type(QWidget& widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
}

void ForEachNode(TGXTreeNode* node, const std::function<void(TGXTreeNode*)>& visit) {
    visit(node);
    for (int i = 0; i < node->Count(); ++i) ForEachNode(node->Item(i), visit);
}

}  // namespace

// A folder whose name is not UTF-8 (double-clicked in the list, or opened from the history) is
// selected by its bytes, and the tree hands back the very path that exists.
TEST(ExplorerTreeView, SelectPathReachesAFolderWhoseNameIsNotUtf8) {
    const QString mount = kv::test::MakeFolderTree("raw-folder", {});
    const QString raw = PathFromBytes(PathToBytes(mount) + "/caf\xE9/sub");
    ASSERT_EQ(::mkdir(PathToBytes(mount + "/").append("caf\xE9").constData(), 0755), 0);
    ASSERT_EQ(::mkdir(PathToBytes(raw).constData(), 0755), 0);
    ScopedNamespace space(mount);
    TGXExplorerTreeView tree;
    tree.SelectPath(raw);
    QString path;
    tree.GetSelectedPath(path);
    EXPECT_EQ(PathToBytes(path), PathToBytes(raw));
    EXPECT_TRUE(IsDirectoryPath(path));
    ::rmdir(PathToBytes(raw).constData());
    ::rmdir(PathToBytes(mount + "/").append("caf\xE9").constData());
}

TEST(ExplorerTreeView, SelectPathListsOnlyTheLevelsOnThePath) {
    const QString mount = kv::test::MakeFolderTree("deep", {"a/b/c/d/e/f", "a2/x", "a/b2/y", "a/b/c/d2/z"});
    ScopedNamespace space(mount);
    TGXExplorerTreeView tree;
    ASSERT_NE(tree.RootNode(), nullptr);
    EXPECT_EQ(tree.RootNode()->Text, "Desktop");
    EXPECT_EQ(Captions(tree.RootNode()).mid(0, 2), QStringList({"My Computer", "Recycle Bin"}));

    const QString target = mount + "/a/b/c/d/e";
    tree.SelectPath(target);
    TGXTreeNode* selected = tree.Selected();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Text, "e");
    QString path;
    tree.GetSelectedPath(path);
    EXPECT_EQ(path, target);

    // Every listed node lies on the path; its siblings stay unlisted.
    ItemIdList targetPidl;
    ASSERT_TRUE(GetPIDLFromPath(0, target, targetPidl));
    int listed = 0;
    ForEachNode(tree.RootNode(), [&](TGXTreeNode* node) {
        if (node->Count() == 0) return;
        ++listed;
        const QByteArray prefix = node->AbsolutePIDL.bytes().chopped(2);
        EXPECT_TRUE(targetPidl.bytes().startsWith(prefix)) << node->Text.toStdString();
    });
    EXPECT_EQ(listed, 7);  // desktop, My Computer, the mount, a, b, c, d
    EXPECT_EQ(selected->Count(), 0);
    TGXTreeNode* volume = selected->Parent()->Parent()->Parent()->Parent()->Parent();
    EXPECT_FALSE(tree.CanEdit(volume));  // a drive root is never renamed
    ASSERT_NE(Child(volume, "a2"), nullptr);
    EXPECT_TRUE(tree.CanEdit(Child(volume, "a2")));
    EXPECT_EQ(Child(volume, "a2")->Count(), 0);

    // The selection found again from its ID-list text, in a new tree.
    QString text;
    tree.SelectedPIDLText(text);
    EXPECT_TRUE(text.startsWith("#"));
    TGXExplorerTreeView again;
    again.SelectPIDLText(text);
    ASSERT_NE(again.Selected(), nullptr);
    EXPECT_EQ(again.Selected()->AbsolutePIDL, selected->AbsolutePIDL);

    // A path outside the namespace changes nothing.
    tree.SelectPath(mount + "/no/such/folder");
    EXPECT_EQ(tree.Selected(), selected);
}

// A level read before a folder was made is read again when that folder is looked for; what the
// listing leaves out (a hidden folder here) can only be added as a chain of new nodes.
TEST(ExplorerTreeView, GetNodeFromPIDLRereadsALevelAndCanAddTheMissingLevels) {
    const QString root = kv::test::MakeFolderTree("missing", {"one/two/three"});
    TGXExplorerTreeView tree;
    tree.SetFolderTypes(TGXFolderTypes(ftFolders));
    tree.SetCustomRootDirectory(root);
    ASSERT_EQ(Captions(tree.RootNode()), QStringList({"one"}));
    QDir(root).mkpath("late/inner");
    ItemIdList pidl;
    ASSERT_TRUE(GetPIDLFromPath(0, root + "/late/inner", pidl));
    TGXTreeNode* inner = tree.GetNodeFromPIDL(pidl, false);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Parent()->Text, "late");
    EXPECT_EQ(Captions(tree.RootNode()), QStringList({"late", "one"}));

    QDir(root).mkpath(".hidden/inner");
    ASSERT_TRUE(GetPIDLFromPath(0, root + "/.hidden/inner", pidl));
    EXPECT_EQ(tree.GetNodeFromPIDL(pidl, false), nullptr);
    inner = tree.GetNodeFromPIDL(pidl, true);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Text, "inner");
    EXPECT_EQ(inner->Parent()->Text, ".hidden");
    EXPECT_EQ(tree.FindNodeByPIDL(pidl), inner);
}

// A folder made by another program after its parent was read: SelectPath finds it, and an
// expanded folder shows it by itself (no shell event is sent here).
TEST(ExplorerTreeView, FoldersMadeAfterTheirParentWasReadAreSelectedAndShown) {
    const QString root = kv::test::MakeFolderTree("made-later", {"photos/old"});
    TGXExplorerTreeView tree;
    tree.SetCustomRootDirectory(root);
    TGXTreeNode* photos = Child(tree.RootNode(), "photos");
    ASSERT_NE(photos, nullptr);
    tree.Expand(photos);
    ASSERT_EQ(Captions(photos), QStringList({"old"}));

    ASSERT_TRUE(QDir(root).mkpath("photos/converted/2024"));
    tree.SelectPath(root + "/photos/converted/2024");
    ASSERT_NE(tree.Selected(), nullptr);
    QString path;
    tree.GetSelectedPath(path);
    EXPECT_EQ(path, root + "/photos/converted/2024");

    ASSERT_TRUE(kv::test::WaitUntil([&] { return tree.WatchedFolders().contains(root + "/photos"); }));
    ASSERT_TRUE(QDir(root).mkpath("photos/new"));
    EXPECT_TRUE(kv::test::WaitUntil([&] { return Captions(photos).contains("new"); }));
    ASSERT_TRUE(QDir(root).rmdir("photos/old"));
    EXPECT_TRUE(kv::test::WaitUntil([&] { return !Captions(photos).contains("old"); }));
    EXPECT_EQ(Captions(photos), QStringList({"converted", "new"}));

    // A collapsed folder is no longer watched.
    tree.Collapse(photos, false);
    EXPECT_TRUE(kv::test::WaitUntil([&] { return !tree.WatchedFolders().contains(root + "/photos"); }));
}

// The Recycle Bin shows the trashed folders, also those trashed while it is open.
TEST(ExplorerTreeView, TheRecycleBinShowsTrashedFolders) {
    const QString mount = kv::test::MakeFolderTree("bin-tree", {"photos/2023", "photos/2024"});
    ScopedNamespace space(mount);
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", mount + "/data");
    ASSERT_TRUE(kv::shellverbs::Trash::moveToTrash(mount + "/photos/2023").ok());
    TGXExplorerTreeView tree;
    TGXTreeNode* bin = Child(tree.RootNode(), "Recycle Bin");
    ASSERT_NE(bin, nullptr);
    tree.Expand(bin);
    EXPECT_EQ(Captions(bin), QStringList({"2023"}));

    ASSERT_TRUE(kv::test::WaitUntil([&] { return tree.WatchedFolders().contains(TrashFilesDirectory()); }));
    ASSERT_TRUE(kv::shellverbs::Trash::moveToTrash(mount + "/photos/2024").ok());
    EXPECT_TRUE(kv::test::WaitUntil([&] { return Captions(bin) == QStringList({"2023", "2024"}); }));
}

TEST(ExplorerTreeView, RelistingKeepsNodesAndDropsVanishedFolders) {
    const QString root = kv::test::MakeFolderTree("relist", {"keep1/inner", "keep2", "gone"});
    TGXExplorerTreeView tree;
    tree.SetCustomRootDirectory(root);
    TGXTreeNode* rootNode = tree.RootNode();
    ASSERT_EQ(Captions(rootNode), QStringList({"gone", "keep1", "keep2"}));
    TGXTreeNode* keep1 = Child(rootNode, "keep1");
    TGXTreeNode* keep2 = Child(rootNode, "keep2");
    tree.Expand(keep1);
    ASSERT_EQ(Captions(keep1), QStringList({"inner"}));
    TGXTreeNode* inner = keep1->Item(0);

    ASSERT_TRUE(QDir(root).rmdir("gone"));
    ASSERT_TRUE(QDir(root).mkdir("fresh"));
    // Collapsing and expanding again re-lists, without any change notification.
    tree.Collapse(rootNode, false);
    tree.Expand(rootNode);
    EXPECT_EQ(Captions(rootNode), QStringList({"fresh", "keep1", "keep2"}));
    EXPECT_EQ(Child(rootNode, "keep1"), keep1);
    EXPECT_EQ(Child(rootNode, "keep2"), keep2);
    EXPECT_EQ(keep1->Item(0), inner);
    EXPECT_TRUE(tree.IsExpanded(keep1));

    // A node whose folder went away cannot list: "Invalid Folder".
    TGXTreeNode* fresh = Child(rootNode, "fresh");
    ASSERT_TRUE(QDir(root).rmdir("fresh"));
    fresh->Folder.reset();
    EXPECT_THROW(tree.PopulateNode(fresh), ShellError);
}

TEST(ExplorerTreeView, CustomRootKeepsItsAliasWhenTheRootChanges) {
    const QString first = kv::test::MakeFolderTree("shows1", {"trip"});
    const QString second = kv::test::MakeFolderTree("shows2", {"party", "holiday"});
    TGXExplorerTreeView tree;
    tree.SetRootAlias("My Slideshows");
    tree.SetCustomRootDirectory(first);
    EXPECT_EQ(tree.RootFolder(), rCustom);
    EXPECT_EQ(tree.RootNode()->Text, "My Slideshows");
    EXPECT_EQ(Captions(tree.RootNode()), QStringList({"trip"}));
    tree.SetCustomRootDirectory(second);
    EXPECT_EQ(tree.RootNode()->Text, "My Slideshows");
    EXPECT_EQ(Captions(tree.RootNode()), QStringList({"holiday", "party"}));
    tree.InitialLoad();
    EXPECT_EQ(tree.RootNode()->Text, "My Slideshows");
    tree.SetRootAlias("");
    EXPECT_EQ(tree.RootNode()->Text, QFileInfo(second).fileName());
    tree.SetRootAlias("My Slideshows");
    // A custom root below the desktop's tree is found from a path as well.
    tree.SelectPath(second + "/party");
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected()->Text, "party");

    try {
        tree.SetCustomRootDirectory(second + "/not-there");
        FAIL() << "a root that does not parse is an error";
    } catch (const ShellError& error) {
        EXPECT_EQ(error.message(), "Could not retrieve PIDL for custom folder");
    }
}

TEST(ExplorerTreeView, RenameGoesThroughTheNamespaceAndNeverReplaces) {
    const QString root = kv::test::MakeFolderTree("rename", {"alpha/inside", "beta"});
    TGXExplorerTreeView tree;
    tree.SetCustomRootDirectory(root);
    TGXTreeNode* alpha = Child(tree.RootNode(), "alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_FALSE(tree.RenameNode(alpha, "gamma"));  // renaming is not allowed yet
    tree.SetOptions(tvoAllowRename);

    tree.OnEditing = [](TGXTreeNode*) { return false; };
    EXPECT_FALSE(tree.CanEdit(alpha));
    tree.OnEditing = nullptr;
    EXPECT_TRUE(tree.CanEdit(alpha));
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scoped(messages);
    // A taken name and names that are no plain entry name are refused, each with a message
    // naming the item.
    const QStringList refused{"beta", "", ".", "..", "../outside", "sub/name"};
    for (const QString& name : refused) EXPECT_FALSE(tree.RenameNode(alpha, name)) << name.toStdString();
    EXPECT_EQ(alpha->Text, "alpha");
    ASSERT_EQ(messages.shown.size(), size_t(refused.size()));
    for (const auto& message : messages.shown)
        EXPECT_TRUE(message.text.contains("\"alpha\"")) << message.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).dir().filePath("outside")));
    EXPECT_TRUE(QFileInfo(root + "/alpha/inside").isDir());
    EXPECT_TRUE(QFileInfo(root + "/beta").isDir());

    const QModelIndex index = tree.Model()->IndexOf(alpha);
    EXPECT_FALSE(tree.Model()->setData(index, "alpha", Qt::EditRole));  // its own name: nothing
    tree.Expand(alpha);
    ASSERT_EQ(alpha->Count(), 1);
    EXPECT_TRUE(tree.Model()->setData(index, "gamma", Qt::EditRole));
    EXPECT_EQ(alpha->Text, "gamma");
    EXPECT_TRUE(QFileInfo(root + "/gamma/inside").isDir());
    EXPECT_EQ(alpha->RelativePIDL.name(), "gamma");
    // The nodes below follow the new path.
    ASSERT_EQ(alpha->Count(), 1);
    TGXTreeNode* inside = alpha->Item(0);
    EXPECT_EQ(PathFromPIDL(inside->AbsolutePIDL), root + "/gamma/inside");
    ShellFolderPtr folder;
    EXPECT_NO_THROW(tree.NodeFolder(inside, folder));
    EXPECT_TRUE(tree.IsExpanded(alpha));
}

namespace {

// A desktop of fake items: a data folder, a removable drive without medium, and documents.
struct FakeDesktop {
    std::shared_ptr<FakeShellFolder> desktop = std::make_shared<FakeShellFolder>();
    std::shared_ptr<FakeShellFolder> data = std::make_shared<FakeShellFolder>(ItemIdList::fromItem(kKindVirtualItem, "A Data"));
    FakeDesktop() {
        data->add({.name = "sub", .folder = true});
        desktop->add({.name = "A Data", .folder = true, .subFolder = data});
        desktop->add({.name = "B Floppy", .folder = true, .notReady = true, .attributes = SFGAO_REMOVABLE,
                      .subFolder = std::make_shared<FakeShellFolder>()});
        desktop->add({.name = "C Docs", .folder = true, .subFolder = std::make_shared<FakeShellFolder>()});
    }
};

}  // namespace

TEST(ExplorerTreeView, DriveWithoutMediumIsNeitherExpandedNorSelected) {
    FakeDesktop fake;
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scoped(messages);
    TGXExplorerTreeView tree;
    tree.SetDesktopFolder(fake.desktop);
    tree.SetRootAlias("Desktop");
    tree.resize(300, 300);
    tree.show();
    TGXTreeNode* root = tree.RootNode();
    ASSERT_EQ(Captions(root), QStringList({"A Data", "B Floppy", "C Docs"}));

    tree.Expand(Child(root, "B Floppy"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "No disk in drive");
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Error);
    EXPECT_FALSE(tree.IsExpanded(Child(root, "B Floppy")));

    tree.SetSelected(Child(root, "A Data"));
    tree.setFocus();
    Type(tree, Qt::Key_Down);
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected()->Text, "C Docs");
    Type(tree, Qt::Key_Up);
    EXPECT_EQ(tree.Selected()->Text, "A Data");
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(ExplorerTreeView, ChildrenShowTheNamespaceOrderAndAttributes) {
    auto desktop = std::make_shared<FakeShellFolder>();
    desktop->add({.name = "zeta", .folder = true, .fileSystem = true, .attributes = SFGAO_LINK});
    desktop->add({.name = "Alpha", .folder = true, .fileSystem = true, .attributes = SFGAO_LINK | SFGAO_SHARE});
    desktop->add({.name = "packed", .folder = true, .fileSystem = true, .attributes = SFGAO_COMPRESSED});
    desktop->add({.name = "Printers", .folder = true});  // no file-system path
    desktop->add({.name = "notes.txt", .fileSystem = true});
    TGXExplorerTreeView tree;
    tree.SetDesktopFolder(desktop);
    TGXTreeNode* root = tree.RootNode();
    EXPECT_EQ(Captions(root), QStringList({"Alpha", "packed", "Printers", "zeta"}));
    EXPECT_EQ(Child(root, "zeta")->OverlayIndex, 1);
    EXPECT_EQ(Child(root, "Alpha")->OverlayIndex, 0);  // the share hand wins over the arrow
    EXPECT_EQ(Child(root, "packed")->OverlayIndex, -1);
    EXPECT_TRUE(Child(root, "packed")->Compressed);

    tree.SetCompressedColor(Qt::blue);
    const QModelIndex packed = tree.Model()->IndexOf(Child(root, "packed"));
    EXPECT_EQ(tree.Model()->data(packed, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(tree.Model()->data(tree.Model()->IndexOf(Child(root, "zeta")), Qt::ForegroundRole).isValid());

    // Without system items only items with a file-system path are listed; files come with
    // non-folders, after the folders, and never get an expand button.
    tree.SetFolderTypes(TGXFolderTypes(ftFolders) | ftNonFolders);
    EXPECT_EQ(Captions(root), QStringList({"Alpha", "packed", "zeta", "notes.txt"}));
    EXPECT_FALSE(Child(root, "notes.txt")->HasChildren);
    EXPECT_TRUE(Child(root, "zeta")->HasChildren);
}

TEST(ExplorerTreeView, TypedKeysCheckmarksTipsAndBackground) {
    const QString root = kv::test::MakeFolderTree("keys", {"a/b/c", "k-folder"});
    TGXExplorerTreeView tree;
    tree.SetCustomRootDirectory(root);
    tree.resize(300, 400);
    tree.show();
    TGXTreeNode* a = Child(tree.RootNode(), "a");
    tree.SetSelected(a);
    Type(tree, Qt::Key_K, "k");
    EXPECT_TRUE(tree.IsExpanded(a));
    TGXTreeNode* b = Child(a, "b");
    tree.Expand(b);
    ASSERT_TRUE(tree.IsExpanded(b));
    tree.SetSelected(a);
    Type(tree, Qt::Key_M, "m");
    EXPECT_FALSE(tree.IsExpanded(a));
    EXPECT_FALSE(tree.IsExpanded(b));

    tree.SetSelected(b->Parent());
    tree.SetCheckmarks(true);
    EXPECT_EQ(tree.Selected(), a);
    const QModelIndex index = tree.Model()->IndexOf(a);
    EXPECT_EQ(tree.Model()->data(index, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(tree.Model()->setData(index, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(a->Checked);

    EXPECT_FALSE(tree.Model()->data(index, Qt::ToolTipRole).isValid());
    tree.SetInfoTips(true);
    EXPECT_TRUE(tree.Model()->data(index, Qt::ToolTipRole).toString().contains(root + "/a"));

    // The picture shows where no node is drawn.
    QPixmap tile(8, 8);
    tile.fill(Qt::red);
    tree.SetBackground(tile);
    const QImage shot = tree.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), QColor(Qt::red));
    EXPECT_EQ(tree.TileOrigin(), QPoint(0, 0));
}
