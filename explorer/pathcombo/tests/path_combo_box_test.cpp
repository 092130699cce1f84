/*
 * Drives TGXPathComboBox end to end through Qt events. The Box helper pairs the widget with a
 * FakeShell and counts OnChange signals and the linked view's callback separately, so tests can
 * tell a change made by the box from one handed in by a caller. Addresses are typed by setting the
 * line edit and sending Return, and Escape restores the field. One test feeds MountWatcher a
 * changing mount list. The last test runs over the platform shell with overridden mount points and
 * desktop directory.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

#include "explorer/pathcombo/mount_watcher.h"
#include "explorer/pathcombo/path_combo_box.h"
#include "explorer/pathcombo/tests/fake_path_combo_namespace.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"

using namespace kv::explorer;
using kv::explorer::testing::FakeShell;

namespace {

struct Box {
    // Declared before box, because members are built in declaration order and the box takes the
    // shell when it is constructed.
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    TGXPathComboBox box{nullptr, shell};
    int changes = 0;    // OnChange
    int callbacks = 0;  // the linked view's callback
    Box() {
        QObject::connect(&box, &TGXPathComboBox::OnChange, [this] { ++changes; });
        box.SetChangeCallback([this] { ++callbacks; });
    }
    // Setting the text alone commits nothing; the tests commit a typed address by sending Return
    // afterwards.
    void Type(const QString& text) {
        box.lineEdit()->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box.lineEdit(), &enter);
    }
    void Press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box.lineEdit(), &event);
    }
};

}  // namespace

TEST(PathComboBox, ShowsUnfoldsAndPicks) {
    Box b;
    // 8 is the core list: Desktop, My Computer, its three drives (C, D, Control Panel) and the
    // three desktop folders.
    EXPECT_EQ(b.box.count(), 8);
    EXPECT_EQ(b.box.currentText(), "Desktop");
    EXPECT_EQ(b.box.width(), 230);

    b.box.SetPIDL(b.shell->system);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(b.callbacks, 0);  // the view that handed the folder over needs no call back
    // 10 is the 8 core entries plus Windows and System unfolded below C.
    EXPECT_EQ(b.box.count(), 10);
    EXPECT_EQ(b.box.currentText(), "/mnt/c/Windows/System");
    EXPECT_EQ(b.box.itemText(3), "/mnt/c/Windows");
    // Showing the current folder again emits nothing, so changes stays 1.
    b.box.SetPIDL(b.shell->system);
    EXPECT_EQ(b.changes, 1);
    // A desktop folder added after the core was built has no entry to unfold below, so SetPIDL
    // throws and the selection stays on System.
    EXPECT_THROW(b.box.SetPIDL(b.shell->Add(b.shell->desktop, "late", "")), kv::shell::ShellError);
    EXPECT_EQ(b.box.currentText(), "/mnt/c/Windows/System");

    // Picking D's entry drops the unfolded path and tells the linked view.
    emit b.box.activated(b.box.findText("/mnt/d"));
    EXPECT_EQ(b.box.CurrentPIDL(), b.shell->driveD);
    // Back to 8: D is a fixed entry, so the unfolded Windows and System entries are removed.
    EXPECT_EQ(b.box.count(), 8);
    EXPECT_EQ(b.box.currentText(), "/mnt/d");
    EXPECT_EQ(b.callbacks, 1);

    // The grab is only saved to the sandbox; the test checks just that rendering produced an
    // image.
    b.box.resize(300, b.box.height());
    const QImage image = b.box.grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(kv::test::Sandbox::instance().makeFolder("grab") + "/path_combo.png");
}

TEST(PathComboBox, TypedAddressesInTheAddressStyle) {
    Box b;
    // The address style gives the box an editable line edit, which the rest of the test needs.
    b.box.SetStyle(psAddress);
    ASSERT_NE(b.box.lineEdit(), nullptr);
    b.box.SetPIDL(b.shell->windows);
    b.changes = 0;
    EXPECT_EQ(b.box.lineEdit()->text(), "/mnt/c/Windows");

    // A bad path keeps the selection and the entries; Escape brings the field back.
    b.Type("/mnt/c/Nowhere");
    EXPECT_EQ(b.box.CurrentPIDL(), b.shell->windows);
    // 9 is the core plus the unfolded Windows entry, untouched by the rejected path.
    EXPECT_EQ(b.box.count(), 9);
    EXPECT_EQ(b.changes + b.callbacks, 0);
    EXPECT_EQ(b.box.lineEdit()->text(), "/mnt/c/Nowhere");
    b.Press(Qt::Key_Escape);
    EXPECT_EQ(b.box.lineEdit()->text(), "/mnt/c/Windows");
    // Escape both restores the field and selects its text.
    EXPECT_EQ(b.box.lineEdit()->selectedText(), "/mnt/c/Windows");

    b.Type("/mnt/c/Windows/System");
    EXPECT_EQ(b.box.CurrentPIDL(), b.shell->system);
    // A typed change both emits OnChange and calls the linked view, unlike SetPIDL.
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(b.callbacks, 1);

    // A special folder's name in another case; a virtual one shows its name in the field.
    b.Type("RECYCLE BIN");
    EXPECT_EQ(b.box.CurrentPIDL(), b.shell->bin);
    // The recycle bin has no path, so the field shows its display name.
    EXPECT_EQ(b.box.lineEdit()->text(), "Recycle Bin");
    EXPECT_EQ(b.callbacks, 2);
    b.Type("recycle bin");  // the shown folder: no change, but the view is told
    // Typing the shown folder emits no OnChange; only the view callback counts up.
    EXPECT_EQ(b.changes, 2);
    EXPECT_EQ(b.callbacks, 3);
}

TEST(PathComboBox, VolumeInsertedAndRemovedWhileSelected) {
    Box b;
    const ItemIdList stick = b.shell->Add(b.shell->drives, "Stick", "/media/stick");
    const ItemIdList photos = b.shell->Add(stick, "Photos", "/media/stick/Photos");
    // The new drive is reported directly, together with its parent My Computer.
    b.box.FileChange(TGXPathComboBox::ChangeEvent::DriveAdd, stick, b.shell->drives);
    // Index 2 is the first drive slot after Desktop and My Computer, and "/media/stick" sorts
    // before "/mnt/c".
    EXPECT_EQ(b.box.itemText(2), "/media/stick");  // sorted before /mnt/...
    b.box.SetPIDL(photos);
    b.changes = 0;
    EXPECT_EQ(b.box.currentText(), "/media/stick/Photos");

    // Removing the drive that holds the shown folder also drops the unfolded Photos entry. The
    // desktop at index 0 becomes selected, and this is reported once to OnChange and once to the
    // view.
    b.box.FileChange(TGXPathComboBox::ChangeEvent::DriveRemoved, stick, b.shell->drives);
    EXPECT_EQ(b.box.count(), 8);
    EXPECT_EQ(b.box.findText("/media/stick/Photos"), -1);
    EXPECT_EQ(b.box.currentIndex(), 0);
    EXPECT_EQ(b.box.CurrentPIDL(), b.shell->desktop);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(b.callbacks, 1);
}

TEST(MountWatcher, ReportsMountedAndUnmountedVolumes) {
    QStringList mounts = {"/", "/mnt/a", "/mnt/b"};
    // The mount list comes from the lambda. As the expectations show, the first Check only records
    // it and later checks report the differences.
    MountWatcher watcher(nullptr, "/nonexistent/mountinfo", [&] { return mounts; });
    QStringList added, removed;
    QObject::connect(&watcher, &MountWatcher::volumeAdded, [&](const QString& m) { added << m; });
    QObject::connect(&watcher, &MountWatcher::volumeRemoved, [&](const QString& m) { removed << m; });
    watcher.Check();
    EXPECT_TRUE(added.isEmpty() && removed.isEmpty());
    mounts = {"/", "/mnt/b", "/mnt/c", "/mnt/d"};
    watcher.Check();
    // Additions are reported in list order. /mnt/b, present both times, is reported by neither
    // list.
    EXPECT_EQ(added, QStringList({"/mnt/c", "/mnt/d"}));
    EXPECT_EQ(removed, QStringList({"/mnt/a"}));
}

TEST(PathComboBox, OverThePlatformShellUnfoldsBelowTheVolume) {
    const QString root = kv::test::Sandbox::instance().makeFolder("volumes");
    ASSERT_TRUE(QDir().mkpath(root + "/vol/a/b"));
    ASSERT_TRUE(QDir().mkpath(root + "/desk"));
    // The destructor clears both overrides at the end of the test, so later tests see no override.
    struct Places {
        Places(const QString& mount, const QString& desktop) {
            kv::shell::SetMountPointsOverride({"/", mount});
            kv::shell::SetDesktopDirectoryOverride(desktop);
        }
        ~Places() {
            kv::shell::SetMountPointsOverride({});
            kv::shell::SetDesktopDirectoryOverride({});
        }
    } places(root + "/vol", root + "/desk");
    {
        // The box lives in an inner scope so it is destroyed before Places clears the overrides it
        // was built from.
        TGXPathComboBox box;
        box.SetStyle(psAddress);
        // Indexes 2 and 3 are the two overridden mount points, "/" before the sandbox volume.
        EXPECT_EQ(box.itemText(2), "/");
        EXPECT_EQ(box.itemText(3), root + "/vol");
        box.lineEdit()->setText(root + "/vol/a/b");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box.lineEdit(), &enter);
        EXPECT_EQ(box.currentText(), root + "/vol/a/b");
        // Unfolding starts below the volume at level 2: a goes to index 4 at level 3, and b to
        // index 5 at level 4.
        EXPECT_EQ(box.itemText(4), root + "/vol/a");
        EXPECT_EQ(box.Model().Entries()[5].Level, 4);
    }
}
