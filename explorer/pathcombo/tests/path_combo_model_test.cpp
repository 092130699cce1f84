#include <gtest/gtest.h>

#include "explorer/pathcombo/path_combo_model.h"
#include "explorer/pathcombo/tests/fake_path_combo_namespace.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"

using namespace kv::explorer;
using kv::explorer::testing::FakeShell;
using kv::shell::ShellError;

namespace {

QStringList Rows(const PathComboModel& model) {
    QStringList rows;
    for (const PathComboEntry& e : model.Entries()) rows << QString::number(e.Level) + " " + e.Text;
    return rows;
}

const QStringList kCore = {"0 Desktop",       "1 My Computer", "2 /mnt/c", "2 /mnt/d", "2 Control Panel",
                           "1 Recycle Bin",   "1 /home/me/Desktop/Project", "1 /home/me/Documents"};

}  // namespace

TEST(PathComboModel, CoreListsSortDrivesAndDesktopFolders) {
    FakeShell shell;
    PathComboModel model(shell);
    model.BuildCore();
    // Level 2: drives with a path before virtual ones; level 1: virtual folders before the others.
    EXPECT_EQ(Rows(model), kCore);
    EXPECT_EQ(model.CurrentIndex(), 0);
    EXPECT_EQ(model.CurrentPIDL(), shell.desktop);
    EXPECT_EQ(model.DesktopPath(), "/home/me/Desktop");
    EXPECT_EQ(model.RestoredText(), "Desktop");
    model.BuildCore();  // a second build keeps what is there
    EXPECT_EQ(model.Entries().size(), kCore.size());

    FakeShell plain;
    PathComboModel noVirtual(plain);
    noVirtual.SetShowVirtualFolders(false);
    noVirtual.BuildCore();
    EXPECT_FALSE(Rows(noVirtual).contains("2 Control Panel"));
    EXPECT_TRUE(Rows(noVirtual).contains("1 Recycle Bin"));  // only drives are filtered
}

TEST(PathComboModel, CoreFailuresNameWhatCouldNotBeReached) {
    struct Case {
        std::function<void(FakeShell&)> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {[](FakeShell& s) { s.failDesktop = true; }, "Unable to create \"DesktopPIDL\" in PathComboBox"},
        {[](FakeShell& s) { s.failDrives = true; }, "Unable to create \"DrivesPIDL\" in PathComboBox"},
        {[](FakeShell& s) { s.unbindable.insert(s.desktop.bytes()); },
         "Unable to create \"DesktopShellFolder\" in PathComboBox"},
        {[](FakeShell& s) { s.unbindable.insert(s.drives.bytes()); },
         "Unable to create \"DrivesShellFolder\" in PathComboBox"},
        {[](FakeShell& s) { s.unenumerable.insert(s.drives.bytes()); },
         "Unable to enumerate \"Drives\" Folder in PathComboBox"},
    };
    for (const Case& c : cases) {
        FakeShell shell;
        c.breakIt(shell);
        PathComboModel model(shell);
        try {
            model.BuildCore();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ShellError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(PathComboModel, UnfoldsThePathBelowItsDriveAndReplacesIt) {
    FakeShell shell;
    PathComboModel model(shell);
    EXPECT_TRUE(model.SetPIDL(shell.system));  // builds the core on first use
    QStringList expected = kCore;
    expected.insert(3, "3 /mnt/c/Windows");
    expected.insert(4, "4 /mnt/c/Windows/System");
    EXPECT_EQ(Rows(model), expected);
    EXPECT_EQ(model.CurrentIndex(), 4);
    EXPECT_EQ(model.CurrentPIDL(), shell.system);
    EXPECT_FALSE(model.Entries()[4].Fixed);
    EXPECT_EQ(model.Entries()[4].IconIndex, model.Entries()[4].OpenIconIndex);
    EXPECT_GE(model.Entries()[4].IconIndex, 1000);  // unfolded entries show the open icon
    EXPECT_FALSE(model.SetPIDL(shell.system));      // already shown

    EXPECT_TRUE(model.SetPIDL(shell.data));
    expected = kCore;
    expected.insert(4, "3 /mnt/d/Data");
    EXPECT_EQ(Rows(model), expected);
    EXPECT_EQ(model.CurrentIndex(), 4);

    // A desktop folder that is itself an entry is selected; nothing is unfolded below it.
    EXPECT_TRUE(model.SetPIDL(shell.docs));
    EXPECT_EQ(Rows(model), kCore);
    EXPECT_EQ(model.Entries()[model.CurrentIndex()].Text, "/home/me/Documents");

    // A folder inside a desktop folder unfolds at level 2 right after it.
    const ItemIdList inside = shell.Add(shell.project, "src", "/home/me/Desktop/Project/src");
    EXPECT_TRUE(model.SetPIDL(inside));
    expected = kCore;
    expected.insert(7, "2 /home/me/Desktop/Project/src");
    EXPECT_EQ(Rows(model), expected);
    EXPECT_EQ(model.CurrentIndex(), 7);
}

TEST(PathComboModel, FolderOutsideTheBoxIsRejectedAndKeepsTheSelection) {
    FakeShell shell;
    PathComboModel model(shell);
    model.SetPIDL(shell.system);
    const QStringList before = Rows(model);
    const ItemIdList stray = shell.Add(shell.Add(shell.desktop, "Hidden place", ""), "x", "");
    // The level-1 ancestor is no entry (added after the core was built).
    try {
        model.SetPIDL(stray);
        ADD_FAILURE() << "no error";
    } catch (const ShellError& e) {
        EXPECT_EQ(e.message(), "Invalid PIDL passed to PathComboBox");
    }
    EXPECT_EQ(Rows(model), before);
    EXPECT_EQ(model.CurrentPIDL(), shell.system);
}

TEST(PathComboModel, TypedAddresses) {
    FakeShell shell;
    PathComboModel model(shell);
    model.SetPIDL(shell.windows);
    const QStringList before = Rows(model);
    using R = PathComboModel::AddressResult;

    // Paths that lead nowhere, and names that are no special folder, keep everything.
    for (const QString& bad : QStringList{"/mnt/c/Nothing", "nonsense", ""}) {
        EXPECT_EQ(model.DecodeAddress(bad), R::Rejected) << bad.toStdString();
        EXPECT_EQ(Rows(model), before);
        EXPECT_EQ(model.CurrentPIDL(), shell.windows);
    }
    EXPECT_EQ(model.DecodeAddress("/mnt/c/Windows"), R::Unchanged);
    EXPECT_EQ(model.ExpectedText(), "/mnt/c/Windows");
    EXPECT_EQ(model.DecodeAddress("/mnt/c/Windows/System"), R::Changed);
    EXPECT_EQ(model.CurrentPIDL(), shell.system);

    // Special folders by display name, in any case; virtual ones show their name when restored.
    EXPECT_EQ(model.DecodeAddress("rECYCLE bIN"), R::Changed);
    EXPECT_EQ(model.CurrentPIDL(), shell.bin);
    EXPECT_EQ(model.ExpectedText(), "");
    EXPECT_EQ(model.RestoredText(), "Recycle Bin");
    EXPECT_EQ(model.DecodeAddress("my documents"), R::Changed);
    EXPECT_EQ(model.CurrentPIDL(), shell.docs);
    EXPECT_EQ(model.RestoredText(), "/home/me/Documents");

    model.SetShowVirtualFolders(false);
    EXPECT_EQ(model.DecodeAddress("Recycle Bin"), R::Rejected);
    EXPECT_EQ(model.CurrentPIDL(), shell.docs);
}

TEST(PathComboModel, DrivesComeAndGo) {
    FakeShell shell;
    PathComboModel model(shell);
    model.BuildCore();
    // Sorted between the drives with a path, before the virtual one that ends the level.
    const ItemIdList driveE = shell.Add(shell.drives, "Stick (E:)", "/mnt/e");
    EXPECT_TRUE(model.DriveAdded(shell.drives, driveE));
    EXPECT_EQ(Rows(model).mid(2, 4), QStringList({"2 /mnt/c", "2 /mnt/d", "2 /mnt/e", "2 Control Panel"}));
    EXPECT_FALSE(model.DriveAdded(shell.drives, driveE));  // already listed

    // A drive whose place is just before the box's last entry goes there, not after it.
    FakeShell tail;
    PathComboModel last(tail);
    tail.Remove(tail.project);
    tail.Remove(tail.docs);
    tail.Remove(tail.bin);
    last.BuildCore();
    ASSERT_EQ(Rows(last).last(), "2 Control Panel");
    const ItemIdList driveZ = tail.Add(tail.drives, "Z", "/mnt/z");
    last.DriveAdded(tail.drives, driveZ);
    EXPECT_EQ(Rows(last).mid(4), QStringList({"2 /mnt/z", "2 Control Panel"}));

    // The selected drive goes: its unfolded folders go with it and the desktop is selected.
    model.SetPIDL(driveE);
    EXPECT_EQ(model.CurrentPIDL(), driveE);
    const ItemIdList photos = shell.Add(driveE, "Photos", "/mnt/e/Photos");
    model.SetPIDL(photos);
    EXPECT_TRUE(model.DriveRemoved(driveE));
    EXPECT_EQ(Rows(model), kCore);
    EXPECT_EQ(model.CurrentIndex(), 0);
    EXPECT_EQ(model.CurrentPIDL(), shell.desktop);

    // Another drive goes while a folder below C is shown: the selection follows its entry.
    model.SetPIDL(shell.system);
    EXPECT_TRUE(model.DriveRemoved(shell.driveD));
    EXPECT_EQ(model.Entries()[model.CurrentIndex()].AbsolutePIDL, shell.system);
    EXPECT_FALSE(model.DriveRemoved(shell.driveD));
    EXPECT_FALSE(model.DriveAdded(shell.Add(shell.desktop, "nowhere", ""), shell.driveD));
}

TEST(PathComboModel, MediaChangeRereadsCdDrivesOnly) {
    FakeShell shell;
    shell.cdDrives.insert("/mnt/d");
    PathComboModel model(shell);
    model.BuildCore();
    shell.nodes[shell.driveD.bytes()].displayName = "Holiday disc (D:)";
    shell.nodes[shell.driveC.bytes()].displayName = "Renamed (C:)";
    EXPECT_TRUE(model.MediaChanged(shell.driveD));
    EXPECT_FALSE(model.MediaChanged(shell.driveC));
    EXPECT_EQ(shell.flushes, 1);
    EXPECT_EQ(model.Entries()[model.IndexOf(shell.driveD)].DisplayName, "Holiday disc (D:)");
    EXPECT_EQ(model.Entries()[model.IndexOf(shell.driveC)].DisplayName, "System (C:)");
}
