/*
 * Builds the start request for the quick viewer or for the desktop opener, starts it without
 * waiting, and turns the start result into a message for the user.
 */
#include "viewer/core/rerozed_launch.h"

#include <QDir>
#include <QFile>

#include "platform/win/program_start.h"
#include "viewer/core/viewer_texts.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

QString RerozedProgram(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("Rerozed")); }

// Several different codes share one message that ends with the code itself, so they can still be
// told apart.
QString LaunchFailureMessage(int shellResult) {
    switch (shellResult) {
    case SE_ERR_FNF: return QStringLiteral("File not found");
    case SE_ERR_PNF: return QStringLiteral("Path not found");
    case SE_ERR_ACCESSDENIED:
    case SE_ERR_OOM:
    case SE_ERR_NOASSOC:
    case SE_ERR_DLLNOTFOUND:
    case ERROR_NO_ASSOCIATION:
    case ERROR_CANCELLED:
        return QStringLiteral("No accociated program found ") + QString::number(shellResult);
    default:
        return {};
    }
}

QString LaunchRerozed(int mode, const QString& listFile, const QString& startPicture, const QString& programFolder) {
    ProgramStartRequest request;
    request.file = RerozedProgram(programFolder);
    if (mode == 1) {
        request.arguments = {QStringLiteral("/RUN"), listFile, startPicture};
    } else if (IsPictureName(listFile)) {
        request.arguments = {listFile};
    } else {
        request.file = listFile;
        request.openDocument = true;
    }
    const int result = ProgramStarter().start(request);
    // Results up to 32 are the shell's error range, and the two system codes count as failures
    // too.
    const bool failed = result <= 32 || result == ERROR_NO_ASSOCIATION || result == ERROR_CANCELLED;
    // Only mode 1 hands over a list file; when nothing started, no quick viewer will read and
    // delete it.
    if (mode == 1 && failed) kv::shell::RemoveFilePath(listFile);
    return LaunchFailureMessage(result);
}

}  // namespace kv::viewer
