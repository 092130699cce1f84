#include "explorer/thumbnails/logger.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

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

    EXPECT_TRUE(WriteLog(true, "GX_SHellNew", "thumb.execute", "renderThumb: /p/a.jpg"));
    EXPECT_EQ(LogFile(), "Quillet.txt");
    EXPECT_TRUE(WriteLog(false, "src", "routine", "second"));
    const QString text = ReadAll(path);
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 5) << text.toStdString();  // header, dashes, two lines, and the end
    EXPECT_EQ(lines[0], "Quillet.txt");
    EXPECT_EQ(lines[1], QString(80, '-'));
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

}  // namespace
}  // namespace kv::explorer
