#pragma once
// Starting the quick viewer from the program folder, without waiting for it.
#include <QString>

namespace kv::viewer {

// The quick viewer's program file: "Rerozed" in the given program folder.
QString RerozedProgram(const QString& programFolder);

// Mode 1: the quick viewer with "/RUN", the list file and the start picture as three arguments.
// Mode 0: a picture goes to the quick viewer as its only argument, any other file is opened with
// the desktop's application. Answers the message for a failed start (empty when it started).
// A list file that no quick viewer will read and delete is deleted here.
QString LaunchRerozed(int mode, const QString& listFile, const QString& startPicture,
                      const QString& programFolder);

// The message for the start's result: "File not found", "Path not found", "No accociated
// program found N"; empty for every other result.
QString LaunchFailureMessage(int shellResult);

}  // namespace kv::viewer
