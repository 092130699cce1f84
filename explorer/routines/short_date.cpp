/*
 * Derives the locale's short date format, widened to a four-digit year, and formats dates with it.
 */
#include "explorer/routines/short_date.h"

#include <QLocale>

namespace kv {

QString ShortDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A format that already has "yyyy" is kept as it is, because replacing the "yy" inside it
    // would give "yyyyyyyy".
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString ShortDateText(const QDate& date) { return QLocale().toString(date, ShortDateFormat()); }

}  // namespace kv
