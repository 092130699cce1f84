#include "platform/win/program_start.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/shell/native_path.h"

namespace kv {
namespace {
ProgramStartService* g_current = nullptr;

// Starts the program detached (a grandchild that init adopts) with arguments that are bytes:
// QProcess encodes them through Qt's own codec, which replaces the bytes of a name that is not
// UTF-8, so the program would be handed a file that does not exist. Between fork and exec only
// async-signal-safe calls are made. 0, or the errno that kept the program from starting.
int StartDetachedWithBytes(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    std::vector<QByteArray> storage{shell::PathToBytes(program)};
    for (const QString& argument : arguments) storage.push_back(shell::PathToBytes(argument));
    std::vector<char*> argv;
    for (QByteArray& bytes : storage) argv.push_back(bytes.data());
    argv.push_back(nullptr);
    const QByteArray folder = shell::PathToBytes(workingFolder);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            int error = 0;
            if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) error = errno;
            if (error == 0) {
                ::execv(argv[0], argv.data());
                error = errno;
            }
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The write end closes at exec (or the error arrives): nothing to read means it started.
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return got == ssize_t(sizeof error) ? error : 0;
}

bool AnyRawBytes(const QString& program, const QStringList& arguments) {
    if (shell::HasRawBytes(program)) return true;
    for (const QString& argument : arguments)
        if (shell::HasRawBytes(argument)) return true;
    return false;
}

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
    if (!request.workingFolder.isEmpty() && !shell::IsDirectoryPath(request.workingFolder))
        return SE_ERR_PNF;
    if (AnyRawBytes(program, request.arguments) || shell::HasRawBytes(request.workingFolder))
        return StartDetachedWithBytes(program, request.arguments, request.workingFolder) == 0 ? int(kShellExecuteOk)
                                                                                           : int(SE_ERR_ACCESSDENIED);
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
