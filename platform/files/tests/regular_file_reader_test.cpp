#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/files/regular_file_reader.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace {

using kv::files::ReadRegularFile;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

TEST(RegularFileReader, ReadsFilesAndRefusesWhatOnlyPretendsToBeOneWithoutBlocking) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("reader"));
    const QString file = folder + QStringLiteral("/picture.gif");
    kv::test::WriteFile(file, "GIF89a and more");
    const QString fifo = folder + QStringLiteral("/pipe.gif");
    ASSERT_EQ(::mkfifo(Native(fifo).constData(), 0600), 0);
    const QString zeros = folder + QStringLiteral("/zeros.jpg");
    ASSERT_EQ(::symlink("/dev/zero", Native(zeros).constData()), 0);

    QByteArray bytes;
    QString reason;
    ASSERT_TRUE(ReadRegularFile(file, 100, &bytes, &reason)) << reason.toStdString();
    EXPECT_EQ(bytes, "GIF89a and more");

    struct Case {
        QString path;
        qint64 maxBytes;
        QString reason;
    } cases[] = {
        {fifo, 100, "it is a FIFO, not a regular file"},
        {zeros, 100, "it is a character device, not a regular file"},
        {folder, 100, "it is a folder, not a regular file"},
        {file, 10, "it is larger than 10 bytes"},
        {folder + QStringLiteral("/missing.gif"), 100, QString::fromLocal8Bit(std::strerror(ENOENT))},
    };
    for (const Case& c : cases) {
        // A reader that blocks on the FIFO is freed by a writer end opened here, so the test
        // fails instead of hanging.
        std::atomic_bool done = false;
        bool read = true;
        std::jthread reader([&] {
            read = ReadRegularFile(c.path, c.maxBytes, &bytes, &reason);
            done = true;
        });
        const bool inTime = kv::test::WaitUntil([&] { return done.load(); }, 5000);
        if (!inTime) ::close(::open(Native(fifo).constData(), O_RDWR | O_NONBLOCK));
        reader.join();
        EXPECT_TRUE(inTime) << c.reason.toStdString();
        EXPECT_FALSE(read) << c.reason.toStdString();
        EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
    }
}

}  // namespace
