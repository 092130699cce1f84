#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "flyer/writer/flyer_program.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/core/open_file_request.h"

using namespace kv::viewer;

namespace {

// A flyer's bytes: a stand-in stub, one picture stream, the index and the trailer.
QByteArray FlyerBytes(int32_t count = 1) {
    const QByteArray stub("#!/bin/sh\nexit 0\n");
    const QByteArray picture(100, 'j');
    kv::flyer::FlyerIndex index;
    index.entries.push_back({int32_t(stub.size()), int32_t(picture.size())});
    kv::flyer::FlyerTrailer trailer;
    trailer.count = count;
    return stub + picture + index.ToBytes() + trailer.ToBytes();
}

QString WriteWithMode(const QString& path, const QByteArray& bytes, mode_t mode) {
    kv::test::WriteFile(path, bytes);
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    return path;
}

}  // namespace

TEST(OpenFileRequest, OnlyTheUsersOwnExecutableFlyerRunsAsAProgram) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("open-file-request");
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
        EXPECT_EQ(IsOwnFlyerProgram(path, c.user), c.runs) << c.what;
        const kv::ProgramStartRequest request = OpenFileRequest(path);
        EXPECT_EQ(request.file, path) << c.what;
        if (c.user != me) continue;  // the request is always for the running user
        EXPECT_EQ(request.openDocument, !c.runs) << c.what;
        EXPECT_TRUE(request.arguments.isEmpty()) << c.what;
        if (c.runs) {
            EXPECT_EQ(request.workingFolder, folder) << c.what;
        }
    }
}
