#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/safe_file_writer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace {

using kv::files::HardLinks;
using kv::files::SafeFileWriter;
using kv::files::WriteFileSafely;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(SafeFileWriter, ReplacesWholeAndKeepsModeWhileAHardLinkKeepsTheOldContent) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("replace"));
    const QString target = folder + QStringLiteral("/picture.jpg");
    const QString oldName = folder + QStringLiteral("/old-content");
    kv::test::WriteFile(target, "old");
    ASSERT_EQ(::chmod(Native(target).constData(), 0640), 0);
    ASSERT_EQ(::link(Native(target).constData(), Native(oldName).constData()), 0);

    QString error;
    ASSERT_TRUE(WriteFileSafely(target, "new content", &error, HardLinks::Break)) << error.toStdString();
    EXPECT_EQ(ReadAll(target), "new content");
    EXPECT_EQ(ReadAll(oldName), "old");
    struct stat st {};
    ASSERT_EQ(::stat(Native(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(folder), QStringList({QStringLiteral("old-content"), QStringLiteral("picture.jpg")}));
}

TEST(SafeFileWriter, RefusesWhatItCannotReplaceSafelyAndLeavesItAlone) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("refuse"));
    const QString linked = folder + QStringLiteral("/linked.txt");
    kv::test::WriteFile(linked, "old");
    ASSERT_EQ(::link(Native(linked).constData(), Native(folder + QStringLiteral("/second")).constData()), 0);
    const QString fifo = folder + QStringLiteral("/pipe.jpg");
    ASSERT_EQ(::mkfifo(Native(fifo).constData(), 0600), 0);
    QDir(folder).mkdir(QStringLiteral("sub"));

    struct Case { QString path; const char* reason; };
    const Case cases[] = {
        {linked, "hard links"},
        {fifo, "not a regular file"},
        {folder + QStringLiteral("/sub"), "not a regular file"},
        {folder + QStringLiteral("/no-such-folder/file.txt"), "temporary file"},
        {QString(), "no file name"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(WriteFileSafely(c.path, "new", &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        if (!c.path.isEmpty()) {
            EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        }
    }
    EXPECT_EQ(ReadAll(linked), "old");
    EXPECT_EQ(FolderEntries(folder).size(), 4);  // nothing left behind
}

TEST(SafeFileWriter, FollowsASymbolicLinkToTheRealFile) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("symlink"));
    QDir(folder).mkdir(QStringLiteral("real"));
    const QString real = folder + QStringLiteral("/real/b.txt");
    const QString link = folder + QStringLiteral("/a.txt");
    kv::test::WriteFile(real, "old");
    ASSERT_EQ(::symlink("real/b.txt", Native(link).constData()), 0);

    SafeFileWriter writer(link);
    ASSERT_TRUE(writer.open()) << writer.error().toStdString();
    EXPECT_EQ(writer.resolvedPath(), real);
    ASSERT_TRUE(writer.write("through the link"));
    ASSERT_TRUE(writer.commit()) << writer.error().toStdString();

    struct stat st {};
    ASSERT_EQ(::lstat(Native(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadAll(real), "through the link");
}

TEST(SafeFileWriter, AnUncommittedWriteChangesNothing) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("discard"));
    const QString target = folder + QStringLiteral("/History.txt");
    kv::test::WriteFile(target, "kept");
    {
        SafeFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        QTextStream stream(writer.device());
        stream << "half of a new ";
        stream.flush();
        EXPECT_TRUE(QFile::exists(writer.temporaryPath()));
    }
    EXPECT_EQ(ReadAll(target), "kept");
    EXPECT_EQ(FolderEntries(folder), QStringList(QStringLiteral("History.txt")));

    // The device path and a new file: the content arrives whole.
    const QString fresh = folder + QStringLiteral("/fresh.txt");
    SafeFileWriter writer(fresh);
    ASSERT_TRUE(writer.open());
    writer.device()->write("line 1\r\n");
    ASSERT_TRUE(writer.write("line 2\r\n"));
    ASSERT_TRUE(writer.commit()) << writer.error().toStdString();
    EXPECT_EQ(ReadAll(fresh), "line 1\r\nline 2\r\n");
}

}  // namespace
