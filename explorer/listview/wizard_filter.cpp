/*
 * Checks a file's facts against scan criteria lines, testing them in order; the first line that
 * fails returns false. Lines with no known prefix are ignored. A size or date value that does not
 * convert throws shell::ConvertError quoting the text.
 */
#include "explorer/listview/wizard_filter.h"

#include <QDateTime>
#include <QLocale>

#include "platform/routines/short_date.h"
#include "platform/shell/shell_error.h"

namespace kv::explorer {

QDate ParseShortDate(const QString& text) { return ShortDateFromText(text); }

bool MatchesWizardLines(const QList<TWizardFilterLine>& lines, const WizardFileFacts& facts) {
    for (const TWizardFilterLine& line : lines) {
        // Takes the text after the prefix by its length: "WizardFileSize>=10" with the prefix
        // "WizardFileSize>=" gives "10".
        auto value = [&](const char* prefix) { return line.mid(int(qstrlen(prefix))); };
        auto sizeKB = [&](const char* prefix) {
            bool ok = false;
            const qint64 n = value(prefix).trimmed().toLongLong(&ok);
            if (!ok) throw shell::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value(prefix)));
            return n;
        };
        auto day = [&](const char* prefix) {
            const QDate date = ParseShortDate(value(prefix));
            if (!date.isValid()) throw shell::ConvertError(QStringLiteral("'%1' is not a valid date").arg(value(prefix)));
            // The bound is 00:00 local time of that day. So "<=" a day excludes any write later
            // that same day, and ">=" a day includes the whole day.
            return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
        };
        if (line.startsWith(QLatin1String("WizardFilename="))) {
            const QString text = value("WizardFilename=");
            // ASCII letters compared without case; other characters as they are.
            auto fold = [](QString s) {
                for (QChar& c : s)
                    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
                return s;
            };
            if (text.isEmpty() || !fold(facts.fileName).contains(fold(text))) return false;  // "" never occurs
        } else if (line.startsWith(QLatin1String("WizardFileSize>="))) {
            // Sizes are compared in whole KB, truncated: 2047 bytes counts as 1 KB, so
            // "WizardFileSize>=2" fails.
            if (facts.sizeBytes / 1024 < sizeKB("WizardFileSize>=")) return false;
        } else if (line.startsWith(QLatin1String("WizardFileSize<="))) {
            if (facts.sizeBytes / 1024 > sizeKB("WizardFileSize<=")) return false;
        } else if (line.startsWith(QLatin1String("WizardFileDate>="))) {
            if (facts.lastWriteMs < day("WizardFileDate>=")) return false;
        } else if (line.startsWith(QLatin1String("WizardFileDate<="))) {
            if (facts.lastWriteMs > day("WizardFileDate<=")) return false;
        } else if (line.startsWith(QLatin1String("WizardFileSize")) || line.startsWith(QLatin1String("WizardFileDate"))) {
            return false;  // a bound without ">=" or "<=" never holds
        }
    }
    return true;
}

}  // namespace kv::explorer
