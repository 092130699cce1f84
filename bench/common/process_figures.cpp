/*
 * Starts command lines as child processes and measures them with the kernel's accounting.
 * RunProcesses builds argv and envp with Bytes and Pointers, starts every command before waiting
 * on any, and takes rusage from each wait. PrintFailure reports a failure using the child's saved
 * standard error. RunProcess is the case of one command. SplitOver and LoopOver only build command
 * lists for RunProcesses.
 */
#include "bench/common/process_figures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <vector>

extern char** environ;

namespace kv::bench {

// The affinity mask is counted first, so a process pinned to 4 of 16 processors gets 4. The online
// count is the fallback, and the result is never below 1.
int Cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
}

namespace {

struct Child {
    pid_t pid = -1;
    QString errorFile;
    QStringList command;
};

std::vector<QByteArray> Bytes(const QStringList& list) {
    std::vector<QByteArray> bytes;
    for (const QString& s : list) bytes.push_back(s.toLocal8Bit());
    return bytes;
}

// The pointers point into the QByteArrays, so `bytes` must outlive them and must not grow in the
// meantime. The trailing nullptr ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<QByteArray>& bytes) {
    std::vector<char*> pointers;
    for (QByteArray& b : bytes) pointers.push_back(b.data());
    pointers.push_back(nullptr);
    return pointers;
}

void PrintFailure(const Child& child, const QString& why) {
    QFile errors(child.errorFile);
    QByteArray tail;
    // At most the last 2000 bytes of the child's standard error are shown, after the program name
    // and up to four of its arguments.
    if (errors.open(QIODevice::ReadOnly)) tail = errors.readAll().right(2000);
    std::fprintf(stderr, "bench: %s %s: %s\n%s\n", qPrintable(child.command.value(0)), qPrintable(why),
                 qPrintable(child.command.mid(1, 4).join(QLatin1Char(' '))), tail.constData());
}

}  // namespace

std::optional<ProcessFigures> RunProcesses(const QList<QStringList>& commands, const QStringList& environment) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "bench: cannot make a temporary folder for error output\n");
        return std::nullopt;
    }
    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e) envBytes.emplace_back(*e);
    for (const QString& entry : environment) envBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> envp = Pointers(envBytes);

    std::vector<Child> children;
    const auto start = std::chrono::steady_clock::now();
    bool started = true;
    for (int i = 0; i < commands.size(); ++i) {
        Child child;
        child.command = commands[i];
        child.errorFile = scratch.filePath(QStringLiteral("stderr-%1").arg(i));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Each child's standard input and output are /dev/null. Its standard error goes to a
        // truncated file of its own, so a failure can show what the child printed.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const QByteArray errorPath = QFile::encodeName(child.errorFile);
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<QByteArray> argBytes = Bytes(child.command);
        std::vector<char*> argv = Pointers(argBytes);
        const int rc = posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // After a failed start, no further command is started. The children already running are
        // still waited for below, and the call returns nothing.
        if (rc != 0) {
            PrintFailure(child, QStringLiteral("cannot start (%1)").arg(QString::fromLocal8Bit(strerror(rc))));
            started = false;
            break;
        }
        children.push_back(child);
    }
    ProcessFigures figures;
    bool ok = started;
    for (const Child& child : children) {
        int status = 0;
        rusage usage{};
        if (wait4(child.pid, &status, 0, &usage) < 0) {
            PrintFailure(child, QStringLiteral("could not be waited for"));
            ok = false;
            continue;
        }
        figures.cpuSeconds += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                              usage.ru_stime.tv_usec / 1e6;
        // ru_maxrss is in kilobytes on Linux, so 524288 gives 512 MiB.
        figures.peakMiB = std::max(figures.peakMiB, usage.ru_maxrss / 1024.0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            PrintFailure(child, WIFEXITED(status) ? QStringLiteral("exited with %1").arg(WEXITSTATUS(status))
                                                  : QStringLiteral("was killed by signal %1").arg(WTERMSIG(status)));
            ok = false;
        }
    }
    // Wall time runs from before the first start to after the last wait, so it ends when the
    // slowest child ends.
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return std::nullopt;
    return figures;
}

std::optional<ProcessFigures> RunProcess(const QStringList& command, const QStringList& environment) {
    return RunProcesses({command}, environment);
}

QList<QStringList> SplitOver(const QStringList& prefix, const QStringList& files, int processes,
                             const QStringList& suffix) {
    QStringList bySize = files;
    std::stable_sort(bySize.begin(), bySize.end(),
                     [](const QString& a, const QString& b) { return QFileInfo(a).size() > QFileInfo(b).size(); });
    // The count is clamped to between 1 and the number of files. For example, 8 processes over 3
    // files give 3 commands, and no files give one command of prefix and suffix only.
    const int count = std::max(1, std::min(processes, int(files.size())));
    QList<QStringList> shares(count);
    QList<qint64> load(count, 0);
    for (const QString& file : bySize) {
        // Each file, largest first, joins the share with the fewest bytes so far; on a tie it
        // joins the first such share. Sizes 5, 4, 3, 3 over two shares give {5,3} and {4,3}.
        const int lightest = int(std::min_element(load.begin(), load.end()) - load.begin());
        shares[lightest] << file;
        load[lightest] += QFileInfo(file).size();
    }
    QList<QStringList> commands;
    for (const QStringList& share : shares) commands << prefix + share + suffix;
    return commands;
}

QList<QStringList> LoopOver(const QString& perFile, const QStringList& files, int processes) {
    // The trailing "sh" becomes $0 and the files become the positional parameters that `for f;`
    // walks. The first failing file makes the shell exit 1, and RunProcesses reports that exit.
    const QStringList prefix{QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("for f; do %1 || exit 1; done").arg(perFile), QStringLiteral("sh")};
    return SplitOver(prefix, files, processes);
}

}  // namespace kv::bench
