#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/file_system_calls.h"
#include "platform/files/safe_file_writer.h"
#include "platform/files/temporary_files.h"
#include "platform/files/temporary_name_key.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/unprivileged_access.h"
#include "tests/support/wait_until.h"

namespace {

using kv::files::FileSystemCalls;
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
        {folder + QStringLiteral("/no-such-folder/file.txt"), "folder"},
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
        // The file being written has no name yet: a kill now leaves nothing behind.
        EXPECT_EQ(FolderEntries(folder), QStringList(QStringLiteral("History.txt")));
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

// Records the writer's calls in order and fails the one named `failing` with `failError`.
class RecordingCalls : public FileSystemCalls {
public:
    std::vector<std::string> log;
    std::string failing;
    int failError = EIO;
    bool withoutUnnamed = false;

    int openUnnamed(int folder, mode_t mode) override {
        if (withoutUnnamed) return refuse(EOPNOTSUPP);
        return step("openUnnamed", [&] { return FileSystemCalls::openUnnamed(folder, mode); });
    }
    int openNamed(int folder, const char* name, mode_t mode) override {
        return step("openNamed", [&] { return FileSystemCalls::openNamed(folder, name, mode); });
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return step("write", [&] { return int(FileSystemCalls::write(fd, data, size)); });
    }
    int fsync(int fd) override {
        struct stat st {};
        ::fstat(fd, &st);
        return step(S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file", [&] { return FileSystemCalls::fsync(fd); });
    }
    int linkUnnamed(int fd, int folder, const char* name) override {
        return step("linkUnnamed", [&] { return FileSystemCalls::linkUnnamed(fd, folder, name); });
    }
    int rename(int folder, const char* from, const char* to) override {
        return step("rename", [&] { return FileSystemCalls::rename(folder, from, to); });
    }
    int unlink(int folder, const char* name) override {
        return step("unlink", [&] { return FileSystemCalls::unlink(folder, name); });
    }

private:
    static int refuse(int error) {
        errno = error;
        return -1;
    }
    template <typename Call>
    int step(const char* name, Call call) {
        if (log.empty() || log.back() != name) log.push_back(name);  // repeated writes count once
        return failing == name ? refuse(failError) : call();
    }
};

TEST(SafeFileWriter, SyncsTheFileBeforeItTakesTheTargetsPlaceAndTheFolderAfter) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("order"));
    const QString target = folder + QStringLiteral("/a.jpg");
    kv::test::WriteFile(target, "old");
    using Log = std::vector<std::string>;
    const struct {
        bool withoutUnnamed;
        bool durable;
        Log expected;
    } cases[] = {
        {false, true, {"openUnnamed", "write", "fsync file", "linkUnnamed", "rename", "fsync folder"}},
        {true, true, {"openNamed", "write", "fsync file", "rename", "fsync folder"}},
        // A file that can be made again does not wait for the disk, but is still replaced whole.
        {false, false, {"openUnnamed", "write", "linkUnnamed", "rename"}},
    };
    for (const auto& c : cases) {
        RecordingCalls calls;
        calls.withoutUnnamed = c.withoutUnnamed;
        SafeFileWriter writer(target);
        writer.setSystemCalls(&calls);
        writer.setDurable(c.durable);
        ASSERT_TRUE(writer.open() && writer.write("new") && writer.commit()) << writer.error().toStdString();
        EXPECT_EQ(calls.log, c.expected);
        EXPECT_EQ(ReadAll(target), "new");
        EXPECT_EQ(FolderEntries(folder), QStringList(QStringLiteral("a.jpg")));
    }
}

TEST(SafeFileWriter, AFailedStepLeavesTheOriginalInPlaceAndNothingBeside) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("failing"));
    const QString target = folder + QStringLiteral("/a.jpg");
    const QString oldName = folder + QStringLiteral("/old");
    kv::test::WriteFile(target, "old");
    ASSERT_EQ(::link(Native(target).constData(), Native(oldName).constData()), 0);
    const struct {
        const char* failing;
        int error;
        bool withoutUnnamed;
        const char* reason;
    } cases[] = {
        {"rename", EACCES, false, "cannot take its place"},
        {"rename", EXDEV, true, "cannot take its place"},
        {"linkUnnamed", EMLINK, false, "cannot be placed"},
        {"fsync file", EIO, false, "cannot be flushed"},
        {"write", ENOSPC, false, "the disk is full"},
        {"fsync file", ENOSPC, true, "the disk is full"},
    };
    for (const auto& c : cases) {
        RecordingCalls calls;
        calls.failing = c.failing;
        calls.failError = c.error;
        calls.withoutUnnamed = c.withoutUnnamed;
        SafeFileWriter writer(target, HardLinks::Break);
        writer.setSystemCalls(&calls);
        EXPECT_FALSE(writer.open() && writer.write("new content") && writer.commit()) << c.failing;
        EXPECT_TRUE(writer.error().contains(QLatin1String(c.reason)) && writer.error().contains(target))
            << c.failing << ": " << writer.error().toStdString();
        EXPECT_EQ(ReadAll(target), "old") << c.failing;
        struct stat st {};
        ASSERT_EQ(::stat(Native(target).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u) << c.failing << ": the target is still the original file";
        EXPECT_EQ(FolderEntries(folder), QStringList({QStringLiteral("a.jpg"), QStringLiteral("old")})) << c.failing;
    }
}

TEST(SafeFileWriter, RefusesAFileItsUserMayNotWrite) {
    kv::test::UnprivilegedAccess asOwner;
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("read-only"));
    const QString target = folder + QStringLiteral("/locked.jpg");
    kv::test::WriteFile(target, "old");
    ASSERT_EQ(::chmod(Native(target).constData(), 0444), 0);
    QString error;
    EXPECT_FALSE(WriteFileSafely(target, "new", &error));
    EXPECT_EQ(error, QStringLiteral("Cannot write \"%1\": the file is read-only").arg(target));
    EXPECT_EQ(ReadAll(target), "old");
    struct stat st {};
    ASSERT_EQ(::stat(Native(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(FolderEntries(folder), QStringList(QStringLiteral("locked.jpg")));
}

TEST(SafeFileWriter, ATargetNameAsLongAsTheFileSystemAllowsIsWritten) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("long"));
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");
    const QString target = folder + QLatin1Char('/') + name;
    for (const bool withoutUnnamed : {false, true}) {
        RecordingCalls calls;
        calls.withoutUnnamed = withoutUnnamed;
        SafeFileWriter writer(target);
        writer.setSystemCalls(&calls);
        const QByteArray content = withoutUnnamed ? "named" : "unnamed";
        ASSERT_TRUE(writer.open() && writer.write(content) && writer.commit()) << writer.error().toStdString();
        EXPECT_EQ(ReadAll(target), content);
        EXPECT_EQ(FolderEntries(folder), QStringList(name));
    }
}

// Only a leftover that a writer of this user provably made is swept: its exact name shape with
// the user's mark, old and held by no one. Files that merely look like one stay.
TEST(SafeFileWriter, SweepsOnlyItsOwnTemporaryFilesThatNoWriterHolds) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("sweep"));
    auto at = [&](const QByteArray& name) { return folder + QLatin1Char('/') + QString::fromLatin1(name); };
    const QString left = at(kv::files::NewTemporaryName());
    const QString held = at(kv::files::NewTemporaryName());
    const QString fresh = at(kv::files::NewTemporaryName());
    QByteArray forged = kv::files::NewTemporaryName();
    forged.back() = forged.back() == '0' ? '1' : '0';  // the right shape with a wrong mark
    QByteArray misshapen = kv::files::NewTemporaryName();
    misshapen[misshapen.size() - 21] = '_';  // the true mark behind another separator
    QStringList users;
    for (const QByteArray& name : {QByteArray(".kvtmp-notes.txt"), QByteArray(".kvtmp-x.jpg"), QByteArray(".kvtmp-"),
                                   QByteArray(".kvtmp-new"), QByteArray(".kvtmp-abcdefghijkl"), forged, misshapen,
                                   QByteArray(".picture.jpg.a1b2c3")})
        users << at(name);
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const QString& path : QStringList{left, held} + users) {
        kv::test::WriteFile(path, "partial");
        ASSERT_EQ(::utimensat(AT_FDCWD, Native(path).constData(), longAgo, 0), 0);
    }
    kv::test::WriteFile(fresh, "a writer that began after this process");
    const int holder = ::open(Native(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileSafely(folder + QStringLiteral("/a.txt"), "new"));
    ::close(holder);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(fresh));
    for (const QString& path : users) EXPECT_EQ(ReadAll(path), QByteArray("partial")) << path.toStdString();
    // The mark's key is the user's alone, in the user's data folder.
    const QFileInfo key(kv::test::Sandbox::instance().dataHome() + QStringLiteral("/kestrova/") +
                        QLatin1String(kv::files::kTemporaryNameKeyFile));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
}

// A child writes the target again and again; it is killed in the middle of a write, between
// writes, or while it commits. Each time the target holds one whole version and a hard link to
// the first file keeps the first content; the next writer leaves no temporary file behind.
TEST(SafeFileWriter, AKilledWriterLeavesTheTargetWholeAndNoTemporaryFile) {
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/safe_write_loop");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    for (const char* mode : {"unnamed", "named"}) {
        const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("killed-") + QLatin1String(mode));
        const QString target = folder + QStringLiteral("/flyer");
        kv::test::WriteFile(target, "first");
        ASSERT_EQ(::link(Native(target).constData(), Native(folder + QStringLiteral("/first")).constData()), 0);
        for (int kill = 0; kill < 12; ++kill) {
            QProcess child;
            child.start(helper, {target, QLatin1String(mode), QStringLiteral("loop")});
            ASSERT_TRUE(child.waitForStarted());
            // Killed after a varying number of blocks, so the kill falls at varying steps.
            const int blocks = 1 + kill * 7;
            int seen = 0;
            ASSERT_TRUE(kv::test::WaitUntil([&] {
                while (child.canReadLine()) seen += child.readLine().startsWith("block") ? 1 : 0;
                return seen >= blocks || child.state() == QProcess::NotRunning;
            }));
            child.kill();
            ASSERT_TRUE(child.waitForFinished());
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child stopped by itself";
            const QByteArray content = ReadAll(target);
            const bool whole = content == "first" ||
                               (content.size() == 16 * 64 * 1024 && content.count(content.front()) == content.size());
            EXPECT_TRUE(whole) << mode << ": torn target after kill " << kill;
        }
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/first")), "first");
        // Stopped in the middle of a write: only a file system without unnamed files shows the
        // temporary file, and the next writer sweeps it.
        QProcess paused;
        paused.start(helper, {target, QLatin1String(mode), QStringLiteral("pause")});
        ASSERT_TRUE(paused.waitForStarted());
        ASSERT_TRUE(kv::test::WaitUntil([&] { return paused.bytesAvailable() >= 9 * 6; }));  // 9 blocks
        paused.kill();
        ASSERT_TRUE(paused.waitForFinished());
        const bool named = QLatin1String(mode) == QLatin1String("named");
        EXPECT_EQ(FolderEntries(folder).size(), named ? 3 : 2) << mode;
        QProcess next;
        next.setStandardOutputFile(QProcess::nullDevice());
        next.start(helper, {target, QLatin1String(mode), QStringLiteral("once")});
        ASSERT_TRUE(next.waitForFinished());
        ASSERT_EQ(next.exitCode(), 0);
        EXPECT_EQ(FolderEntries(folder), QStringList({QStringLiteral("first"), QStringLiteral("flyer")})) << mode;
    }
}

}  // namespace
