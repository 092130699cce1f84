#include "platform/win/program_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "platform/shell/native_path.h"

namespace kv {
namespace {
ProgramStartService* g_current = nullptr;

// Starts the program detached (a grandchild that init adopts) with arguments that are bytes:
// QProcess encodes them through Qt's own codec, which replaces the bytes of a name that is not
// UTF-8, so the program would be handed a file that does not exist. Between fork and exec only
// async-signal-safe calls are made. With `programFd` set, the program is the file open there
// (its name only argv[0]). 0, or the errno that kept the program from starting.
int StartDetachedWithBytes(const QString& program, const QStringList& arguments, const QString& workingFolder,
                           int programFd = -1) {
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
                if (programFd >= 0) ::fexecve(programFd, argv.data(), environ);
                else ::execv(argv[0], argv.data());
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

// 0 when the path names an entry; else whether its folder or only the file is missing. Asked by
// the name's bytes, so a name that is not UTF-8 is found.
int checkPath(const QString& absolute) {
    if (shell::PathExists(absolute)) return 0;
    const QString folder = absolute.left(std::max<qsizetype>(1, absolute.lastIndexOf(QLatin1Char('/'))));
    return shell::IsDirectoryPath(folder) ? SE_ERR_FNF : SE_ERR_PNF;
}

QString AbsolutePath(const QString& path) {
    return path.startsWith(QLatin1Char('/')) ? path : QDir::current().absoluteFilePath(path);
}

// "scheme:..." with a scheme of two letters or more; a one-letter scheme would be a drive.
bool IsUrl(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return !text.startsWith(QLatin1Char('/')) && scheme.match(text).hasMatch();
}

// What the desktop's opener gets for a document request: a web address as it is, a path (also
// one given as a file: URL) once it is known to exist and be readable. 0, or the shell's code.
int PrepareOpen(const ProgramStartRequest& request, QString& opener, QString& target) {
    QString path = request.file;
    if (IsUrl(request.file)) {
        const QUrl url(request.file);
        if (!url.isLocalFile()) {
            target = request.file;
            path.clear();
        } else {
            path = url.toLocalFile();
        }
    }
    if (!path.isEmpty() || target.isEmpty()) {
        const QString absolute = AbsolutePath(path);
        if (const int failed = checkPath(absolute)) return failed;
        if (::access(shell::PathToBytes(absolute).constData(), R_OK) != 0) return SE_ERR_ACCESSDENIED;
        target = absolute;
    }
    opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return opener.isEmpty() ? int(SE_ERR_NOASSOC) : 0;
}

// Starts the opener as our own child, so that its exit status can be read; -1 on failure.
pid_t SpawnOpener(const QString& opener, const QString& target, const QString& workingFolder) {
    const QByteArray program = shell::PathToBytes(opener);
    const QByteArray argument = shell::PathToBytes(target);
    const QByteArray folder = shell::PathToBytes(workingFolder);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (!workingFolder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // The opener starts with every signal unblocked and at its default, whatever this process does.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for one opener without blocking: a pidfd turns readable when it exits (a short poll
// stands in on kernels without one). The watch lives with the application, so the child is
// reaped even when whoever asked is gone.
class OpenerWatch : public QObject {
public:
    OpenerWatch(pid_t pid, QObject* context, StartOutcome outcome)
        : QObject(QCoreApplication::instance()), m_pid(pid), m_context(context), m_outcome(std::move(outcome)) {
        m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (m_pidfd >= 0) {
            m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &OpenerWatch::check);
        } else {
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, &OpenerWatch::check);
            poll->start(100);
        }
    }
    ~OpenerWatch() override {
        if (m_pidfd >= 0) ::close(m_pidfd);
    }

private:
    void check() {
        if (m_done) return;
        int status = 0;
        pid_t reaped;
        do reaped = ::waitpid(m_pid, &status, WNOHANG);
        while (reaped < 0 && errno == EINTR);
        if (reaped == 0) return;
        m_done = true;
        if (m_notifier) m_notifier->setEnabled(false);
        for (QTimer* poll : findChildren<QTimer*>()) poll->stop();
        // Someone else reaped it (SIGCHLD ignored): it did start, the rest is unknown.
        const int result = reaped < 0 ? int(kShellExecuteOk) : OpenerExitResult(status);
        deleteLater();
        if (m_context && m_outcome) m_outcome(result);  // may open a modal box: the watch is done
    }

    pid_t m_pid;
    int m_pidfd = -1;
    bool m_done = false;
    QSocketNotifier* m_notifier = nullptr;
    QPointer<QObject> m_context;
    StartOutcome m_outcome;
};

}  // namespace

int OpenerExitResult(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        switch (WEXITSTATUS(waitStatus)) {
        case 0: return kShellExecuteOk;
        case 2: return SE_ERR_FNF;
        default: return SE_ERR_NOASSOC;  // 3 no method available, 4 the program failed, 1 refused
        }
    }
    return SE_ERR_NOASSOC;
}

OpenedProgram::OpenedProgram(int fd) {
    if (fd >= 0) m_fd = std::shared_ptr<const int>(new int(fd), [](const int* owned) {
        ::close(*owned);
        delete owned;
    });
}

int ProgramStartService::startOpened(const OpenedProgram&, const ProgramStartRequest&) { return SE_ERR_ACCESSDENIED; }

void ProgramStartService::startAndReport(const ProgramStartRequest& request, QObject*, StartOutcome outcome) {
    const int result = start(request);
    if (outcome) outcome(result);
}

int ProcessProgramStartService::start(const ProgramStartRequest& request) {
    if (request.openDocument) {
        QString opener, target;
        if (const int failed = PrepareOpen(request, opener, target)) return failed;
        if (shell::HasRawBytes(target) || shell::HasRawBytes(request.workingFolder))
            return StartDetachedWithBytes(opener, {target}, request.workingFolder) == 0 ? int(kShellExecuteOk)
                                                                                      : int(SE_ERR_NOASSOC);
        QProcess process;
        process.setProgram(opener);
        process.setArguments({target});
        process.setWorkingDirectory(request.workingFolder);
        return process.startDetached() ? int(kShellExecuteOk) : int(SE_ERR_NOASSOC);
    }
    QString program = request.file;
    if (!program.contains(QLatin1Char('/'))) {
        program = QStandardPaths::findExecutable(request.file);
        if (program.isEmpty()) return SE_ERR_FNF;
    } else {
        const QString absolute = AbsolutePath(program);
        if (const int failed = checkPath(absolute)) return failed;
        if (::access(shell::PathToBytes(absolute).constData(), X_OK) != 0 || shell::IsDirectoryPath(absolute))
            return SE_ERR_ACCESSDENIED;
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

int ProcessProgramStartService::startOpened(const OpenedProgram& program, const ProgramStartRequest& request) {
    if (!program.isOpen()) return SE_ERR_FNF;
    if (!request.workingFolder.isEmpty() && !shell::IsDirectoryPath(request.workingFolder)) return SE_ERR_PNF;
    switch (StartDetachedWithBytes(request.file, request.arguments, request.workingFolder, program.fd())) {
    case 0: return kShellExecuteOk;
    case ENOMEM:
    case EAGAIN: return SE_ERR_OOM;
    default: return SE_ERR_ACCESSDENIED;
    }
}

void ProcessProgramStartService::startAndReport(const ProgramStartRequest& request, QObject* context,
                                                StartOutcome outcome) {
    if (!request.openDocument || !QCoreApplication::instance()) {
        ProgramStartService::startAndReport(request, context, std::move(outcome));
        return;
    }
    QString opener, target;
    int result = PrepareOpen(request, opener, target);
    if (result == 0) {
        const pid_t pid = SpawnOpener(opener, target, request.workingFolder);
        if (pid > 0) {
            new OpenerWatch(pid, context, std::move(outcome));  // owned by the application
            return;
        }
        result = SE_ERR_NOASSOC;
    }
    if (outcome) outcome(result);
}

int RecordingProgramStartService::start(const ProgramStartRequest& request) {
    started.push_back(request);
    return result;
}

int RecordingProgramStartService::startOpened(const OpenedProgram& program, const ProgramStartRequest& request) {
    struct stat file {};
    FileIdentity identity;
    if (::fstat(program.fd(), &file) == 0) identity = {quint64(file.st_dev), quint64(file.st_ino)};
    openedFiles.push_back(identity);
    return start(request);
}

ProgramStartService& ProgramStarter() {
    static ProcessProgramStartService processes;
    return g_current ? *g_current : processes;
}

ScopedProgramStartService::ScopedProgramStartService(ProgramStartService& service)
    : ScopedOverride(g_current, service) {}

}  // namespace kv
