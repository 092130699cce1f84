#include "explorer/thumbnails/logger.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace kv::explorer {
namespace {

QMutex g_mutex;
QString g_logFile;

// The locale's short date with a four-digit year.
QString ShortDateText(const QDate& date) {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QLocale().toString(date, format);
}

// The locale's long time without the time zone.
QString LongTimeText(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

}  // namespace

bool SetLogFile(const QString& FileName) {
    QMutexLocker lock(&g_mutex);
    g_logFile = FileName;
    return true;
}

QString LogFile() {
    QMutexLocker lock(&g_mutex);
    return g_logFile;
}

void LevelText(bool IsInfo, QString& Text) { Text = IsInfo ? QStringLiteral("Info ") : QStringLiteral("Error"); }

bool WriteLog(bool IsInfo, const QString& Source, const QString& Routine, const QString& Msg) {
    if (LogFile().isEmpty()) SetLogFile(QStringLiteral("Quillet.txt"));
    // Workers of several list views write here; one line at a time keeps lines and the header whole.
    QMutexLocker lock(&g_mutex);
    QFile file(g_logFile);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    QByteArray text;
    if (!existed) {
        text += g_logFile.toUtf8() + "\r\n";
        text += QByteArray(80, '-') + "\r\n";
    }
    const QDateTime now = QDateTime::currentDateTime();
    QString level;
    LevelText(IsInfo, level);
    const QString line = ShortDateText(now.date()) + QLatin1Char(' ') + LongTimeText(now.time()) + QLatin1Char(' ') +
                         level + QStringLiteral(" - ") + Source + QStringLiteral(" - ") + Routine +
                         QStringLiteral(" - ") + Msg;
    text += line.toUtf8() + "\r\n";
    return file.write(text) == text.size() && file.flush();
}

}  // namespace kv::explorer
