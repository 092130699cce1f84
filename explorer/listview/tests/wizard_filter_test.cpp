#include <gtest/gtest.h>

#include <QDateTime>

#include "explorer/listview/wizard_filter.h"
#include "platform/shell/shell_error.h"

using namespace kv::explorer;

TEST(WizardFilterLines, EveryLineMustHold) {
    const qint64 noonMay5 = QDateTime(QDate(2024, 5, 5), QTime(12, 0)).toMSecsSinceEpoch();
    const WizardFileFacts facts{QStringLiteral("Holiday_BEACH.jpg"), 2047, noonMay5};
    const QString may5 = QLocale().toString(QDate(2024, 5, 5), QStringLiteral("yyyy-MM-dd"));
    struct Case {
        QStringList lines;
        bool holds;
    };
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
    EXPECT_THROW(MatchesWizardLines({"WizardFileSize>=many"}, facts), kv::shell::ConvertError);
}
