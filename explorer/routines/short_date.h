#pragma once
// The one short date form of the programs: the locale's short date, always with a four-digit
// year, so a date written as text reads back to the same day in any century.
#include <QDate>
#include <QString>

namespace kv {

// The locale's short date format with "yy" widened to "yyyy".
QString ShortDateFormat();
QString ShortDateText(const QDate& date);

}  // namespace kv
