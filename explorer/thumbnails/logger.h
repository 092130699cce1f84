#pragma once
// The trace log of the thumbnail workers: "Quillet.txt" in the current directory, a header of
// its name and 80 dashes, then one line per call, CR LF line ends. Past kLogFileLimit bytes the
// next line starts a new file with the header; the previous one is kept as "<name>.1". Control
// characters and backslashes in the fields are escaped, so each call stays one line.
#include <QString>

namespace kv::explorer {

constexpr qint64 kLogFileLimit = 10 * 1024 * 1024;

// Appends "date time level - source - routine - message"; false when the line could not be
// written (callers go on regardless).
bool WriteLog(bool IsInfo, const QString& Source, const QString& Routine, const QString& Msg);
// The log file name ("Quillet.txt" when WriteLog finds none set); always true.
bool SetLogFile(const QString& FileName);
QString LogFile();
// The text as logged: "\\", "\n", "\r", "\t", "\xHH" for other control characters.
QString EscapedForLog(const QString& text);
// "Info " (with its blank) or "Error".
void LevelText(bool IsInfo, QString& Text);

}  // namespace kv::explorer
