#pragma once
// The one short date form of the programs: the locale's short date, always with a four-digit
// year and with ASCII digits, so a date written as text reads back to the same day in any
// century and in any locale (some locales' own digits do not read back).
#include <QDate>
#include <QString>

namespace kv {

// The locale's short date format with "yy" widened to "yyyy".
QString ShortDateFormat();
QString ShortDateText(const QDate& date);
// The day a ShortDateText names; also takes the locale's own digits and ISO 8601 (yyyy-MM-dd).
// Invalid when the text names no day.
QDate ShortDateFromText(const QString& text);

}  // namespace kv
