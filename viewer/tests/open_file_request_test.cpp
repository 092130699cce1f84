/*
 * Tests how a file opened from the viewer is classified and started: OpenOwnFlyerProgram and
 * OpenFileRequest decide whether a path is a flyer to run as a program or a document to open, and
 * StartOpenFile starts what was decided. FlyerBytes builds a file from a given stub plus one
 * picture stream, a FlyerIndex and a FlyerTrailer, and WriteWithMode writes it into a sandbox
 * folder with a chosen mode. The first test runs a table of paths through both calls. The second
 * swaps names after the check with renameat2 and expects the started program to report the device
 * and inode of the file that was checked.
 */
#include <QDir>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "flyer/writer/flyer_program.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "viewer/core/open_file_request.h"

using namespace kv::viewer;

namespace {

// A flyer's bytes: a stand-in stub, one picture stream, the index and the trailer.
QByteArray FlyerBytes(int32_t count = 1, const QByteArray& stub = "#!/bin/sh\nexit 0\n") {
    // The picture stream is 100 bytes of 'j'.
    const QByteArray picture(100, 'j');
    kv::flyer::FlyerIndex index;
    // The one index entry places the picture right after the stub; with the default 17-byte stub
    // it is {17, 100}.
    index.entries.push_back({int32_t(stub.size()), int32_t(picture.size())});
    kv::flyer::FlyerTrailer trailer;
    // The trailer's count claims that many entries; 50 claims an index larger than the file holds.
    trailer.count = count;
    return stub + picture + index.ToBytes() + trailer.ToBytes();
}

QString WriteWithMode(const QString& path, const QByteArray& bytes, mode_t mode) {
    kv::test::WriteFile(path, bytes);
    // A failed chmod is reported with its path, yet the path is still returned for the case to
    // use.
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    return path;
}

}  // namespace

TEST(OpenFileRequest, OnlyTheUsersOwnExecutableFlyerRunsAsAProgram) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("open-file-request");
    // The effective user id; the cases compare it with the user given to OpenOwnFlyerProgram.
    const uid_t me = ::geteuid();
    const QString flyer = WriteWithMode(folder + "/Holiday.exe", FlyerBytes(), 0755);
    const struct Case {
        const char* what;
        std::function<QString()> make;
        uid_t user;
        bool runs;
    } cases[] = {
        {"own executable flyer", [&] { return flyer; }, me, true},
        {"another user's flyer", [&] { return flyer; }, me + 1, false},
        {"no execute bit", [&] { return WriteWithMode(folder + "/plain.exe", FlyerBytes(), 0644); }, me, false},
        {"a link to a flyer",
         [&] {
             // On Unix QFile::link makes a symbolic link to the flyer.
             QFile::link(flyer, folder + "/link.exe");
             return folder + "/link.exe";
         },
         me, false},
        {"executable without the trailer",
         [&] { return WriteWithMode(folder + "/tool.exe", "#!/bin/sh\nexit 0\n", 0755); }, me, false},
        {"the marker with an index the file cannot hold",
         [&] { return WriteWithMode(folder + "/cut.exe", FlyerBytes(50), 0755); }, me, false},
        {"a folder",
         [&] {
             QDir(folder).mkpath("dir.exe");
             return folder + "/dir.exe";
         },
         me, false},
        {"missing", [&] { return folder + "/missing.exe"; }, me, false},
    };
    for (const Case& c : cases) {
        const QString path = c.make();
        // OpenOwnFlyerProgram is given the case's user, while OpenFileRequest takes only the path.
        EXPECT_EQ(OpenOwnFlyerProgram(path, c.user).isOpen(), c.runs) << c.what;
        const OpenFileStart start = OpenFileRequest(path);
        const kv::ProgramStartRequest& request = start.request;
        EXPECT_EQ(request.file, path) << c.what;
        if (c.user != me) continue;  // the request is always for the running user
        EXPECT_EQ(start.program.isOpen(), c.runs) << c.what;
        // A path that does not run as a program is opened as a document, so openDocument is the
        // opposite of runs.
        EXPECT_EQ(request.openDocument, !c.runs) << c.what;
        EXPECT_TRUE(request.arguments.isEmpty()) << c.what;
        if (c.runs) {
            // A running flyer starts in its own folder.
            EXPECT_EQ(request.workingFolder, folder) << c.what;
        }
    }
}

// In a folder others may write, another user may put his program under the flyer's name right
// after the check: what starts is still the flyer that was checked, in its folder.
TEST(OpenFileRequest, TheFlyerThatWasCheckedRunsThoughItsNameChangesAfterTheCheck) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("open-file-swap");
    // The file named by KV_FLYER_STAND_IN supplies the stub bytes, so both flyers here are
    // programs that can really start.
    QFile standIn(QStringLiteral(KV_FLYER_STAND_IN));
    ASSERT_TRUE(standIn.open(QIODevice::ReadOnly));
    const QByteArray program = standIn.readAll();
    const QString flyer = WriteWithMode(folder + "/Holiday.exe", FlyerBytes(1, program), 0755);
    // The second file has the same bytes, so only its device and inode tell it apart from the
    // checked one.
    const QString others = WriteWithMode(folder + "/other.exe", FlyerBytes(1, program), 0755);
    struct stat checked {};
    // The device and inode of the checked file are recorded before the request and the swap.
    ASSERT_EQ(::stat(QFile::encodeName(flyer).constData(), &checked), 0);

    // start.program holds the file opened during the check; the swap below happens after it.
    const OpenFileStart start = OpenFileRequest(flyer);
    ASSERT_TRUE(start.program.isOpen());
    // RENAME_EXCHANGE swaps the two names in one step, so Holiday.exe then names the other file.
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(flyer).constData(), AT_FDCWD,
                          QFile::encodeName(others).constData(), RENAME_EXCHANGE),
              0);
    // The real process service is installed for this scope, so StartOpenFile launches a process.
    kv::ProcessProgramStartService processes;
    kv::ScopedProgramStartService useProcesses(processes);
    QObject context;
    int result = -1;
    // result is read right after the call, so the callback is expected to run before StartOpenFile
    // returns.
    StartOpenFile(start, &context, [&](int shellResult) { result = shellResult; });
    EXPECT_EQ(result, kv::kShellExecuteOk);
    QFile ran(folder + "/ran.txt");
    // The started program writes ran.txt in the folder; this waits up to 10000 ms for it.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return ran.exists(); }, 10000));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    // The text in ran.txt must be the device and inode recorded before the swap, as "dev ino".
    EXPECT_EQ(ran.readAll().trimmed().toStdString(),
              QStringLiteral("%1 %2").arg(quint64(checked.st_dev)).arg(quint64(checked.st_ino)).toStdString());
}
