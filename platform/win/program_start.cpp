#include "platform/win/program_start.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kv {
namespace {
ProgramStartService* g_current = nullptr;

int checkPath(const QFileInfo& info) {
    if (!info.exists()) return QFileInfo(info.absolutePath()).isDir() ? SE_ERR_FNF : SE_ERR_PNF;
    return 0;
}
}  // namespace

int ProcessProgramStartService::start(const ProgramStartRequest& request) {
    const QFileInfo info(request.file);
    if (request.openDocument) {
        if (const int failed = checkPath(info)) return failed;
        if (!info.isReadable()) return SE_ERR_ACCESSDENIED;
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) return SE_ERR_NOASSOC;
        QProcess process;
        process.setProgram(opener);
        process.setArguments({info.absoluteFilePath()});
        process.setWorkingDirectory(request.workingFolder);
        return process.startDetached() ? int(kShellExecuteOk) : int(SE_ERR_NOASSOC);
    }
    QString program = request.file;
    if (!program.contains(QLatin1Char('/'))) {
        program = QStandardPaths::findExecutable(request.file);
        if (program.isEmpty()) return SE_ERR_FNF;
    } else {
        if (const int failed = checkPath(info)) return failed;
        if (!info.isExecutable() || info.isDir()) return SE_ERR_ACCESSDENIED;
    }
    if (!request.workingFolder.isEmpty() && !QFileInfo(request.workingFolder).isDir())
        return SE_ERR_PNF;
    QProcess process;
    process.setProgram(program);
    process.setArguments(request.arguments);
    process.setWorkingDirectory(request.workingFolder);
    if (process.startDetached()) return kShellExecuteOk;
    return process.error() == QProcess::FailedToStart ? SE_ERR_ACCESSDENIED : SE_ERR_OOM;
}

int RecordingProgramStartService::start(const ProgramStartRequest& request) {
    started.push_back(request);
    return result;
}

ProgramStartService& ProgramStarter() {
    static ProcessProgramStartService processes;
    return g_current ? *g_current : processes;
}

ScopedProgramStartService::ScopedProgramStartService(ProgramStartService& service)
    : ScopedOverride(g_current, service) {}

}  // namespace kv
