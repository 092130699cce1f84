#include "platform/routines/short_date.h"

#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Locales whose own short form has a two-digit year still write and read back four digits, and
// locales with digits of their own (Chakma, Arabic, Bengali) write ASCII digits that read back.
TEST(ShortDate, FourDigitYearsAndAsciiDigitsInEveryLocaleAndBackToTheSameDay) {
    const QLocale previous;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    const QDate day(1999, 12, 31);
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Japanese, QLocale::Japan),       QLocale::c(),
                               QLocale(QLocale::Chakma, QLocale::Bangladesh),    QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Bengali, QLocale::Bangladesh),   QLocale(QLocale::Persian, QLocale::Iran)};
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        const QString text = ShortDateText(day);
        const std::string where = locale.name().toStdString() + ": " + text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1999"))) << where;
        EXPECT_TRUE(text.contains(QStringLiteral("31"))) << where;
        // No digit but ASCII ones (a supplementary-plane digit shows up as a surrogate pair).
        for (const QChar c : text) EXPECT_TRUE(!c.isSurrogate() && (!c.isDigit() || c.unicode() < 0x80)) << where;
        EXPECT_EQ(ShortDateFromText(text), day) << where;
    }
    // A date typed with the locale's own digits still reads.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(ShortDateFromText(QLocale().toString(day, ShortDateFormat())), day);
    EXPECT_EQ(ShortDateFromText(QStringLiteral("1999-12-31")), day);
}

}  // namespace
}  // namespace kv
