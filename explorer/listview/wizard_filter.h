#pragma once
// The scan criteria lines of a multi-folder listing: "WizardFilename=" text (the name contains
// it, ASCII letters without case), "WizardFileSize>=" / "WizardFileSize<=" N (KB, bytes / 1024
// truncated), "WizardFileDate>=" / "WizardFileDate<=" a short date (from or up to 00:00 of that day).
#include <QDate>
#include <QString>
#include <QStringList>

namespace kv::explorer {

// One scan criteria line, such as "WizardFileSize>=10".
using TWizardFilterLine = QString;

struct WizardFileFacts {
    QString fileName;
    qint64 sizeBytes = 0;
    qint64 lastWriteMs = 0;  // local file time in ms since the epoch
};

// True when every line holds. A line whose value does not convert raises ShellError naming it.
bool MatchesWizardLines(const QList<TWizardFilterLine>& lines, const WizardFileFacts& facts);
// The short date form with four-digit years.
QDate ParseShortDate(const QString& text);

}  // namespace kv::explorer
