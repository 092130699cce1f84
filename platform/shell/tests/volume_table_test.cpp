#include "platform/shell/volume_table.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

namespace kv::shell {
namespace {

TEST(VolumeTable, ReadsTheMountTableAndFindsAPathsVolumeByItsDevice) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("volumes");
    const QString file = folder + QStringLiteral("/photo.jpg");
    kv::test::WriteFile(file, "abc");
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    const QString parent = QFileInfo(folder).absolutePath();
    // The file's own device is the root's; a mount on its parent folder with another device
    // (hidden by a later mount elsewhere, say) must not claim it, however long its prefix.
    const QByteArray table = QByteArray("21 1 ") + QByteArray::number(major(st.st_dev)) + ':' +
                             QByteArray::number(minor(st.st_dev)) + " / / rw - ext4 /dev/sda1 rw\n" +
                             "22 21 0:99 / " + QFile::encodeName(parent) + " rw shared:1 - nfs4 server:/x rw\n" +
                             "23 21 0:50 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n" +
                             "24 21 0:51 / /media/My\\040Disk rw - ext4 /dev/sdc1 rw\n" + "not a mount line\n";
    const QString tablePath = folder + QStringLiteral("/mountinfo");
    kv::test::WriteFile(tablePath, table);

    VolumeTable volumes(tablePath);
    EXPECT_EQ(volumes.volumeOf(file).mountPoint, QStringLiteral("/"));
    // A path that cannot be examined falls back to the longest mount point above it.
    EXPECT_EQ(volumes.volumeOf(folder + QStringLiteral("/missing")).mountPoint, parent);
    const std::vector<Volume> all = volumes.volumes();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].fileSystemType, QByteArray("nfs4"));
    // A later mount on the same point hides the earlier one; escaped spaces are spaces.
    EXPECT_EQ(all[2].mountPoint, QStringLiteral("/media/My Disk"));
    EXPECT_EQ(all[2].fileSystemType, QByteArray("ext4"));
    EXPECT_EQ(volumes.loads(), 1);
}

TEST(VolumeTable, PathLookupsReadTheMountTableOnlyWhenItChanged) {
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    VolumeTable::instance().volumes();
    const int before = VolumeTable::instance().loads();
    const QString folder = kv::test::Sandbox::instance().makeFolder("parses");
    for (int i = 0; i < 100; ++i) {
        ItemIdList pidl;
        ASSERT_EQ(desktop->ParseDisplayName(0, folder, nullptr, pidl, nullptr), S_OK);
    }
    EXPECT_EQ(VolumeTable::instance().loads(), before);
}

TEST(ShellNamespace, TheDesktopFolderIsWorkedOutOncePerEnvironment) {
    const QString config = kv::test::Sandbox::instance().makeFolder("desktop-config");
    const QString first = kv::test::Sandbox::instance().makeFolder("desktop-first");
    const QString second = kv::test::Sandbox::instance().makeFolder("desktop-second");
    auto pointAt = [&](const QString& desktop) {
        kv::test::WriteFile(config + QStringLiteral("/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"" + desktop.toUtf8() + "\"\n");
    };
    pointAt(first);
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", config);
    EXPECT_EQ(DesktopDirectory(), first);
    pointAt(second);
    EXPECT_EQ(DesktopDirectory(), first);  // not read again for every path
    const QString otherConfig = kv::test::Sandbox::instance().makeFolder("desktop-config-2");
    QFile::copy(config + QStringLiteral("/user-dirs.dirs"), otherConfig + QStringLiteral("/user-dirs.dirs"));
    environment.set("XDG_CONFIG_HOME", otherConfig);
    EXPECT_EQ(DesktopDirectory(), second);  // another environment is another answer
}

}  // namespace
}  // namespace kv::shell
