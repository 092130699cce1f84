#include "platform/routines/short_date.h"

#include <QLocale>

namespace kv {

QString ShortDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The locale's pattern with the C locale's digits (and, should a pattern name a month, its names).
QString ShortDateText(const QDate& date) { return QLocale::c().toString(date, ShortDateFormat()); }

QDate ShortDateFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    const QString format = ShortDateFormat();
    QDate date = QLocale::c().toDate(trimmed, format);
    if (!date.isValid()) date = QLocale().toDate(trimmed, format);
    if (!date.isValid()) date = QDate::fromString(trimmed, Qt::ISODate);
    return date;
}

}  // namespace kv
