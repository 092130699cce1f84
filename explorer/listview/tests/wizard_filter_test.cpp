/*
 * Checks MatchesWizardLines, which tests a file's name, size and modification time against filter
 * lines, each of which must hold. Name text matches anywhere in the name regardless of case, sizes
 * compare in whole kilobytes truncated, and a day bound compares against midnight at the start of
 * that day. Lines without a recognised key at their start place no condition, and unreadable sizes
 * or days throw ConvertError.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "explorer/listview/wizard_filter.h"
#include "platform/shell/shell_error.h"

using namespace kv::explorer;

TEST(WizardFilterLines, EveryLineMustHold) {
    // Noon of the day: on or after its midnight, but not at or before it.
    const qint64 noonMay5 = QDateTime(QDate(2024, 5, 5), QTime(12, 0)).toMSecsSinceEpoch();
    const WizardFileFacts facts{QStringLiteral("Holiday_BEACH.jpg"), 2047, noonMay5};
    // The day is written with yyyy-MM-dd through the current locale.
    const QString may5 = QLocale().toString(QDate(2024, 5, 5), QStringLiteral("yyyy-MM-dd"));
    struct Case {
        QStringList lines;
        bool holds;
    };
    // Each case lists its lines and whether all of them hold; an empty list holds.
    const Case cases[] = {
        {{}, true},
        {{"WizardFilename=beach"}, true},
        {{"WizardFilename=sand"}, false},
        {{"WizardFileSize>=1"}, true},   // 2047 bytes are 1 KB, truncated
        {{"WizardFileSize>=2"}, false},
        {{"WizardFileSize<=1"}, true},
        {{"WizardFileDate>=" + may5}, true},   // from 00:00 of that day
        {{"WizardFileDate<=" + may5}, false},  // up to 00:00 of that day
        {{"WizardFilename=holiday", "WizardFileSize>=2"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesWizardLines(c.lines, facts), c.holds) << c.lines.join(";").toStdString();
    // An unreadable number throws ConvertError instead of the line simply failing.
    EXPECT_THROW(MatchesWizardLines({"WizardFileSize>=many"}, facts), kv::shell::ConvertError);
}

TEST(WizardFilterLines, NamesSizesAndDaysAtTheirEdges) {
    const QDate day(2023, 3, 14);
    const QString dayText = QLocale().toString(day, QStringLiteral("yyyy-MM-dd"));
    const qint64 tenOClock = QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch();
    const qint64 dayBefore = QDateTime(day.addDays(-1), QTime(10, 0)).toMSecsSinceEpoch();
    struct Case {
        const char* name;
        qint64 bytes;
        qint64 modified;
        QStringList lines;
        bool holds;
    };
    // Both lines must hold: the name holds IMG in any case, and the size is at least 100 KB.
    const QStringList imgAndBig{"WizardFilename=IMG", "WizardFileSize>=100"};
    // 150 KB meets the bound and 50 KB does not; 102399 bytes truncate to 99 KB; 3 << 30 bytes are
    // 3145728 KB.
    const Case cases[] = {
        {"IMG_0001.JPG", 150 * 1024, tenOClock, imgAndBig, true},
        {"img_0001.jpg", 150 * 1024, tenOClock, imgAndBig, true},
        {"IMG_0001.JPG", 50 * 1024, tenOClock, imgAndBig, false},
        {"HOLIDAY.JPG", 150 * 1024, tenOClock, imgAndBig, false},
        {"a.jpg", 102399, tenOClock, {"WizardFileSize<=99"}, true},  // 99 KB, truncated
        {"a.jpg", 102399, tenOClock, {"WizardFileSize>=100"}, false},
        {"a.jpg", 3LL << 30, tenOClock, {"WizardFileSize>=3145728"}, true},  // sizes beyond 32 bits
        {"a.jpg", 0, tenOClock, {"WizardFileDate<=" + dayText}, false},
        {"a.jpg", 0, dayBefore, {"WizardFileDate<=" + dayText}, true},
        {"a.jpg", 0, tenOClock, {"WizardFileDate>=" + dayText}, true},
        {"a.jpg", 0, dayBefore, {"WizardFileDate>=" + dayText}, false},
        // An empty name text never occurs; a bound without its operator never holds.
        {"a.jpg", 0, tenOClock, {"WizardFilename="}, false},
        {"a.jpg", 5000, tenOClock, {"WizardFileSize=1"}, false},
        {"a.jpg", 0, tenOClock, {"WizardFileDate" + dayText}, false},
        // Keys count only at the start of a line; other lines place no condition.
        {"a.jpg", 0, tenOClock, {"xWizardFilename=zzz", "WizardFilenamezzz", "anything"}, true},
    };
    for (const Case& c : cases) {
        const WizardFileFacts facts{QString::fromLatin1(c.name), c.bytes, c.modified};
        EXPECT_EQ(MatchesWizardLines(c.lines, facts), c.holds) << c.name << " " << c.lines.join(";").toStdString();
    }
    // An unreadable day throws ConvertError even with default facts.
    EXPECT_THROW(MatchesWizardLines({"WizardFileDate>=not a day"}, {}), kv::shell::ConvertError);
}
