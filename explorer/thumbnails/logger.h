#pragma once
// The trace log of the thumbnail workers: "Quillet.txt" in the current directory, a header of
// its name and 80 dashes, then one line per call, CR LF line ends.
#include <QString>

namespace kv::explorer {

// Appends "date time level - source - routine - message"; false when the line could not be
// written (callers go on regardless).
bool WriteLog(bool IsInfo, const QString& Source, const QString& Routine, const QString& Msg);
// The log file name ("Quillet.txt" when WriteLog finds none set); always true.
bool SetLogFile(const QString& FileName);
QString LogFile();
// "Info " (with its blank) or "Error".
void LevelText(bool IsInfo, QString& Text);

}  // namespace kv::explorer
