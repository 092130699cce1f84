#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "viewer/core/history.h"

using namespace kv::viewer;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList Paths(const THistory& history) {
    QStringList paths;
    for (const HistoryEntry& entry : history.Entries()) paths.append(entry.path());
    return paths;
}

}  // namespace

TEST(THistory, OnlyTheNewestEntryIsComparedAndEntriesSplitIntoFolderAndLocation) {
    THistory history;
    history.AddFolder("/data");
    history.AddFolder("/data/");  // the same folder with its trailing "/"
    EXPECT_EQ(history.Count(), 1);
    history.AddFolder("/data/Pictures");
    history.AddFolder("/");
    history.AddFolder("/data");
    EXPECT_EQ(Paths(history), QStringList({"/data", "/", "/data/Pictures", "/data"}));
    EXPECT_EQ(history.GetLastFolder(), "/data/");
    EXPECT_EQ(history.Entries()[1].folder, "/");
    EXPECT_EQ(history.Entries()[1].location, "");
    EXPECT_EQ(history.Entries()[2].folder, "Pictures");
    EXPECT_EQ(history.Entries()[2].location, "/data/");

    history.AddFolder("");  // a virtual folder has no path
    EXPECT_EQ(history.Entries()[0].folder, "");
    EXPECT_EQ(history.Entries()[0].location, "");
}

TEST(THistory, TheFileIsWrittenWholeNewestFirstAndReadBackSkippingWhatIsNoPath) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("history-file");
    THistory history;
    for (const char* path : {"/data", "/data/Bilder ä", "/"}) history.AddFolder(path);
    ASSERT_TRUE(history.SaveToFile(folder));
    EXPECT_EQ(ReadAll(folder + "/History.txt"), QByteArray("/\r\n/data/Bilder \xc3\xa4\r\n/data\r\n"));

    // A, B, A loads as A and B; LF endings, empty, NUL-holding and overlong lines.
    WriteAll(folder + "/History.txt", "/a\r\n/b\n\r\n/a\r\n/x\0y\r\n" + QByteArray(5000, 'z') + "\r\n/c");
    THistory loaded;
    ASSERT_TRUE(loaded.LoadFromFile(folder));
    EXPECT_EQ(Paths(loaded), QStringList({"/a", "/b", "/c"}));

    // A missing file is created empty.
    ASSERT_TRUE(QFile::remove(folder + "/History.txt"));
    EXPECT_TRUE(loaded.LoadFromFile(folder + "/"));
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_EQ(ReadAll(folder + "/History.txt"), QByteArray());
}

TEST(THistory, TheFileIsReadableByTheUserAlone) {
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
    };
    const QString folder = kv::test::Sandbox::instance().makeFolder("history-private");
    const QString file = folder + "/History.txt";
    THistory history;
    ASSERT_TRUE(history.LoadFromFile(folder));  // made afresh
    EXPECT_EQ(mode(file), mode_t(0600));

    // One an earlier version wrote for everyone to read is tightened when it is read, and stays so.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(history.LoadFromFile(folder));
    EXPECT_EQ(mode(file), mode_t(0600));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    history.AddFolder("/data");
    ASSERT_TRUE(history.SaveToFile(folder));
    EXPECT_EQ(mode(file), mode_t(0600));
}

TEST(THistory, AFailedSaveKeepsTheOldFile) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("history-failed-save");
    WriteAll(folder + "/History.txt", "/old\r\n");
    // A second name for the file: replacing it would split the link, so the save is refused.
    ASSERT_EQ(::link(QFile::encodeName(folder + "/History.txt").constData(),
                     QFile::encodeName(folder + "/keep.txt").constData()), 0);
    THistory history;
    history.AddFolder("/new");
    QString error;
    EXPECT_FALSE(history.SaveToFile(folder, &error));
    EXPECT_TRUE(error.contains("History.txt")) << error.toStdString();
    EXPECT_EQ(ReadAll(folder + "/History.txt"), "/old\r\n");
    EXPECT_EQ(ReadAll(folder + "/keep.txt"), "/old\r\n");
}

// A FIFO in History.txt's place is refused at once instead of waiting for a writer (which froze
// the window at start); the FIFO stays as it was.
TEST(THistory, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("history-fifo");
    const QByteArray fifo = QFile::encodeName(folder + "/History.txt");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    auto loaded = std::async(std::launch::async, [folder] {
        THistory history;
        QString error;
        const bool read = history.LoadFromFile(folder, &error);
        return std::make_pair(read, error);
    });
    if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A writer that comes and goes lets the blocked reader go, so the test can end.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        FAIL() << "reading History.txt waited for a writer of the FIFO";
    }
    const auto [read, error] = loaded.get();
    EXPECT_FALSE(read);
    EXPECT_TRUE(error.contains("History.txt") && error.contains("FIFO")) << error.toStdString();
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(THistory, BackAndForwardStepAndTheDropDownHoldsTenFromTheTopVisible) {
    THistory history;
    for (int i = 0; i < 14; ++i) history.AddFolder(QStringLiteral("/pics/f%1").arg(i));
    // Entry 0 is the newest.
    const struct {
        int start;
        bool back;
        int expected;
    } steps[] = {{0, true, 1}, {12, true, 13}, {13, true, -1}, {0, false, -1}, {5, false, 4}, {-1, true, -1}};
    for (const auto& s : steps) EXPECT_EQ(history.Step(s.start, s.back), s.expected) << s.start << s.back;

    const auto items = history.DropDown(2);
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0].caption, "/.../f11");
    EXPECT_EQ(items[0].path, "/pics/f11");
    EXPECT_EQ(items[9].path, "/pics/f2");
    EXPECT_EQ(history.DropDown(12).size(), 2);
}
