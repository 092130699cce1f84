#include "explorer/routines/short_date.h"

#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Locales whose own short form has a two-digit year still write and read back four digits.
TEST(ShortDate, FourDigitYearsInEveryLocaleAndBackToTheSameDay) {
    const QLocale previous;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    const QDate day(1999, 12, 31);
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Japanese, QLocale::Japan), QLocale::c()}) {
        QLocale::setDefault(locale);
        const QString text = ShortDateText(day);
        EXPECT_TRUE(text.contains(QStringLiteral("1999"))) << locale.name().toStdString() << ": " << text.toStdString();
        EXPECT_EQ(QLocale().toDate(text, ShortDateFormat()), day) << locale.name().toStdString();
    }
}

}  // namespace
}  // namespace kv
