/*
 * Exercises the thumbnail trace log with the sandbox folder as the current directory: the header
 * and line layout, the escaping of control characters, rotation past kLogFileLimit, and refusal to
 * write through a link or into a pipe. The log name is process-wide, so LoggerIn sets it to the
 * default again for each test.
 */
#include "explorer/thumbnails/logger.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/sandbox.h"

namespace kv::explorer {
namespace {

QString ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(Logger, HeaderOnceThenOneLinePerCall) {
    const QString folder = test::Sandbox::instance().makeFolder("logger");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    const QString path = folder + "/Quillet.txt";

    // The first call also sets the default log name, because none has been set yet.
    EXPECT_TRUE(WriteLog(true, "GX_SHellNew", "thumb.execute", "renderThumb: /p/a.jpg"));
    EXPECT_EQ(LogFile(), "Quillet.txt");
    EXPECT_TRUE(WriteLog(false, "src", "routine", "second"));
    const QString text = ReadAll(path);
    const QStringList lines = text.split("\r\n");
    // Splitting on CR LF leaves an empty last element after the final line end.
    ASSERT_EQ(lines.size(), 5) << text.toStdString();  // header, dashes, two lines, and the end
    EXPECT_EQ(lines[0], "Quillet.txt");
    EXPECT_EQ(lines[1], QString(80, '-'));
    // The level "Info " brings its own blank, so two spaces come before the dash.
    const QRegularExpression info(R"(^.+ Info  - GX_SHellNew - thumb\.execute - renderThumb: /p/a\.jpg$)");
    EXPECT_TRUE(info.match(lines[2]).hasMatch()) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(" Error - src - routine - second")) << lines[3].toStdString();
    EXPECT_TRUE(lines[2].contains(QString::number(QDate::currentDate().year())));  // four-digit year
    EXPECT_EQ(lines[4], "");

    // Deleting the log makes the next line start a new one with its header.
    QFile::remove(path);
    EXPECT_TRUE(WriteLog(true, "s", "r", "again"));
    EXPECT_TRUE(ReadAll(path).startsWith("Quillet.txt\r\n" + QString(80, '-') + "\r\n"));
    QDir::setCurrent(previous);

    QString level;
    LevelText(true, level);
    EXPECT_EQ(level, "Info ");
    LevelText(false, level);
    EXPECT_EQ(level, "Error");
}

// Runs each test in its own folder as the current directory.
class LoggerIn {
public:
    // Sets the log name again, so a name left by an earlier test has no effect; the destructor
    // puts the current directory back.
    explicit LoggerIn(const char* name)
        : folder(test::Sandbox::instance().makeFolder(name)), path(folder + "/Quillet.txt"), m_previous(QDir::currentPath()) {
        QDir::setCurrent(folder);
        SetLogFile("Quillet.txt");
    }
    ~LoggerIn() { QDir::setCurrent(m_previous); }
    const QString folder, path;

private:
    QString m_previous;
};

TEST(Logger, ANameWithControlCharactersStaysOnOneLine) {
    LoggerIn in("logger-escape");
    ASSERT_TRUE(WriteLog(true, "s", "r", "renderThumb: /p/two\nlines\r\x01\x7F.jpg and C:\\x"));
    const QStringList lines = ReadAll(in.path).split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    // The hex escapes come out in lowercase, so 0x7F is logged as \x7f.
    EXPECT_TRUE(lines[2].endsWith(R"(renderThumb: /p/two\nlines\r\x01\x7f.jpg and C:\\x)")) << lines[2].toStdString();
}

TEST(Logger, NeverWritesThroughALinkOrIntoAnythingButARegularFile) {
    LoggerIn in("logger-hostile");
    const QString victim = in.folder + "/victim.txt";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // A symbolic link stands at the log's path, so the open made with O_NOFOLLOW fails.
    ASSERT_TRUE(QFile::link(victim, in.path));
    EXPECT_FALSE(WriteLog(true, "s", "r", "through the link"));
    EXPECT_EQ(ReadAll(victim), "keep me");

    ASSERT_TRUE(QFile::remove(in.path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(in.path).constData(), 0600), 0);
    // Opening a pipe for writing without blocking fails when no reader has it open.
    EXPECT_FALSE(WriteLog(true, "s", "r", "into a pipe"));  // returns at once: nobody reads it
}

TEST(Logger, PastTheLimitANewFileStartsAndOnePreviousIsKept) {
    LoggerIn in("logger-rotate");
    ASSERT_TRUE(WriteLog(true, "s", "r", "first file"));
    {
        QFile f(in.path);
        // The file is grown past the limit, so the next WriteLog moves it aside.
        ASSERT_TRUE(f.resize(kLogFileLimit + 1));
    }
    ASSERT_TRUE(WriteLog(true, "s", "r", "second file"));
    EXPECT_EQ(QFileInfo(in.path + ".1").size(), kLogFileLimit + 1);
    const QString text = ReadAll(in.path);
    EXPECT_TRUE(text.startsWith("Quillet.txt\r\n" + QString(80, '-') + "\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" - s - r - second file\r\n"));

    // Once more: the oldest goes, the previous one takes its place.
    {
        QFile f(in.path);
        ASSERT_TRUE(f.resize(kLogFileLimit + 2));
    }
    ASSERT_TRUE(WriteLog(true, "s", "r", "third file"));
    // The second rotation renames over the older ".1", which now holds the file of the second
    // size.
    EXPECT_EQ(QFileInfo(in.path + ".1").size(), kLogFileLimit + 2);
    EXPECT_TRUE(ReadAll(in.path).endsWith(" - s - r - third file\r\n"));
}

}  // namespace
}  // namespace kv::explorer
