#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/private_files.h"
#include "platform/files/user_folders.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

namespace {

using namespace kv::files;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

void SetMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(Native(path).constData(), mode), 0) << path.toStdString(); }

TEST(PrivateFiles, FoldersAreMadeAndTightenedToTheOwnerAlone) {
    const QString root = kv::test::Sandbox::instance().makeFolder("private-folders");
    SetMode(root, 0755);
    const QString deep = root + "/a/b";
    QString error;
    ASSERT_TRUE(MakePrivateFolder(deep, &error)) << error.toStdString();
    EXPECT_EQ(ModeOf(root + "/a"), mode_t(0700));  // every level made is private from the start
    EXPECT_EQ(ModeOf(deep), mode_t(0700));
    EXPECT_EQ(ModeOf(root), mode_t(0755));          // what was there above is not ours

    SetMode(deep, 0755);
    ASSERT_TRUE(MakePrivateFolder(deep));
    EXPECT_EQ(ModeOf(deep), mode_t(0700));

    kv::test::WriteFile(root + "/plain", "x");
    EXPECT_FALSE(MakePrivateFolder(root + "/plain", &error));
    EXPECT_TRUE(error.contains(root + "/plain")) << error.toStdString();
}

TEST(PrivateFiles, FilesLoseTheOthersRightsButKeepTheOwners) {
    const QString root = kv::test::Sandbox::instance().makeFolder("private-files");
    struct Case {
        mode_t before, after;
    };
    for (const Case c : {Case{0644, 0600}, Case{0666, 0600}, Case{0444, 0400}, Case{0600, 0600}}) {
        const QString file = root + QStringLiteral("/f%1").arg(c.before, 0, 8);
        kv::test::WriteFile(file, "x");
        SetMode(file, c.before);
        EXPECT_TRUE(MakePrivate(file));
        EXPECT_EQ(ModeOf(file), c.after) << std::oct << c.before;
    }
    // A link is left alone: the file it points to is not one of ours.
    const QString outside = root + "/outside";
    kv::test::WriteFile(outside, "x");
    SetMode(outside, 0644);
    ASSERT_EQ(::symlink(Native(outside).constData(), Native(root + "/link").constData()), 0);
    EXPECT_TRUE(MakePrivate(root + "/link"));
    EXPECT_EQ(ModeOf(outside), mode_t(0644));
    EXPECT_TRUE(MakePrivate(root + "/missing"));
}

TEST(PrivateFiles, APrivateWriteNeverLeavesTheFileReadableByOthers) {
    const QString root = kv::test::Sandbox::instance().makeFolder("private-write");
    const QString fresh = root + "/fresh.txt";
    ASSERT_TRUE(WritePrivateFileSafely(fresh, "one"));
    EXPECT_EQ(ModeOf(fresh), mode_t(0600));

    const QString older = root + "/older.txt";
    kv::test::WriteFile(older, "old");
    SetMode(older, 0644);
    ASSERT_TRUE(WritePrivateFileSafely(older, "new"));
    EXPECT_EQ(ModeOf(older), mode_t(0600));
    QFile read(older);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("new"));
}

TEST(UserFolders, DataAndCacheFollowTheirVariablesAndArePrivate) {
    const QString root = kv::test::Sandbox::instance().makeFolder("user-folders");
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", root + "/data");
    environment.set("XDG_CACHE_HOME", root + "/cache");
    EXPECT_EQ(UserDataFolder(), root + "/data/kestrova");
    EXPECT_EQ(UserCacheFolder(), root + "/cache/kestrova");
    EXPECT_EQ(ModeOf(root + "/data/kestrova"), mode_t(0700));
    EXPECT_EQ(ModeOf(root + "/cache/kestrova"), mode_t(0700));

    SetMode(root + "/data/kestrova", 0755);  // made by an earlier version
    UserDataFolder();
    EXPECT_EQ(ModeOf(root + "/data/kestrova"), mode_t(0700));
}

}  // namespace
