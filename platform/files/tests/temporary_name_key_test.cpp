#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/temporary_name_key.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace {

using kv::files::LoadTemporaryNameKey;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// A key file as the loader finds it at start: what it must keep, tighten or replace. Every
// process of the user must then agree on one key, or the sweep of leftovers is off for good.
TEST(TemporaryNameKey, IsKeptOnlyWhenItIsTheUsersWholeFileAndIsAlwaysLeftPrivate) {
    const QByteArray good(32, 'k');
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& key)> make;
        bool kept;  // the key in the file found is the one used
    } cases[] = {
        {"missing", [](const QString&, const QString&) {}, false},
        {"private", [&](const QString&, const QString& key) { kv::test::WriteFile(key, good); }, true},
        {"wider rights",
         [&](const QString&, const QString& key) {
             kv::test::WriteFile(key, good);
             ASSERT_EQ(::chmod(Native(key).constData(), 0644), 0);
         },
         true},
        {"damaged", [&](const QString&, const QString& key) { kv::test::WriteFile(key, good.left(5)); }, false},
        {"a link to a key",
         [&](const QString& folder, const QString& key) {
             kv::test::WriteFile(folder + QStringLiteral("/elsewhere"), good);
             ASSERT_EQ(::symlink("elsewhere", Native(key).constData()), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = kv::test::Sandbox::instance().makeTestFolder();
        const QString key = folder + QLatin1Char('/') + QLatin1String(kv::files::kTemporaryNameKeyFile);
        c.make(folder, key);

        const QByteArray loaded = LoadTemporaryNameKey(folder);
        ASSERT_EQ(loaded.size(), 32);
        EXPECT_EQ(loaded == good, c.kept);
        struct stat st {};
        ASSERT_EQ(::lstat(Native(key).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        QFile file(key);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), loaded);
        // The next process takes the same key.
        EXPECT_EQ(LoadTemporaryNameKey(folder), loaded);
    }
}

// Another user's key file (in a folder both may write) is never taken: that user would know the
// mark and could have this user's writers sweep a file of theirs that looks like a leftover.
TEST(TemporaryNameKey, AnotherUsersKeyFileIsReplaced) {
    const QString folder = kv::test::Sandbox::instance().makeTestFolder();
    const QString key = folder + QLatin1Char('/') + QLatin1String(kv::files::kTemporaryNameKeyFile);
    const QByteArray theirs(32, 't');
    kv::test::WriteFile(key, theirs);
    ASSERT_EQ(::chmod(Native(key).constData(), 0600), 0);
    // Only the superuser can give a file away; everyone else has no such file to test with.
    if (::chown(Native(key).constData(), 65534, 65534) != 0) GTEST_SKIP() << "cannot make a file of another user";

    const QByteArray loaded = LoadTemporaryNameKey(folder);
    ASSERT_EQ(loaded.size(), 32);
    EXPECT_NE(loaded, theirs);
    struct stat st {};
    ASSERT_EQ(::stat(Native(key).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(LoadTemporaryNameKey(folder), loaded);
}

}  // namespace
