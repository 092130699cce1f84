#pragma once
// The short date form that the programs write as text and read back (scan criteria, summaries):
// the locale's short date format with the year always written with four digits.
#include <QDate>
#include <QString>

namespace kv {

QString ShortDateFormat();
QString ShortDateText(const QDate& date);

}  // namespace kv
