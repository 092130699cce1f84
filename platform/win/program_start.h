#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/scoped_override.h"

class QObject;

namespace kv {

// The shell's execute results that the programs tell apart; anything above 32 is success.
enum ShellExecuteResult : int {
    SE_ERR_FNF = 2, SE_ERR_PNF = 3, SE_ERR_ACCESSDENIED = 5, SE_ERR_OOM = 8,
    SE_ERR_NOASSOC = 31, SE_ERR_DLLNOTFOUND = 32, ERROR_NO_ASSOCIATION = 1155,
    ERROR_CANCELLED = 1223, kShellExecuteOk = 42,
};

struct ProgramStartRequest {
    QString file;             // a program; with openDocument a document's path or a URL ("https://...")
    QStringList arguments;    // an argument array, never a shell string
    QString workingFolder;
    bool openDocument = false;  // open with the desktop's default application
};

// A program file its caller opened and checked, held open: it is started through this
// descriptor, never looked up again by its name, so nothing done to the name after the check
// changes what runs. The descriptor is close-on-exec (the program gets no copy of it) and closes
// when the last copy of this goes.
class OpenedProgram {
public:
    OpenedProgram() = default;
    // Takes `fd` over; a negative one gives an empty program.
    explicit OpenedProgram(int fd);
    int fd() const { return m_fd ? *m_fd : -1; }
    bool isOpen() const { return m_fd != nullptr; }

private:
    std::shared_ptr<const int> m_fd;
};

// The final result of a start, one of the shell's codes (above 32 for success).
using StartOutcome = std::function<void(int shellResult)>;

// Every program start goes through this service, so tests see what would be started.
class ProgramStartService {
public:
    virtual ~ProgramStartService() = default;
    // Starts without waiting; a document counts as opened once its opener has started.
    virtual int start(const ProgramStartRequest& request) = 0;
    // Starts the program open at `program`, with the request's arguments and working folder
    // (its `file` is the program's name, given to it as argv[0]); the name is not opened again.
    // The shell's codes as for start(). This default starts nothing and answers
    // SE_ERR_ACCESSDENIED: a service that starts programs must start them from the descriptor.
    virtual int startOpened(const OpenedProgram& program, const ProgramStartRequest& request);
    // Starts and hands the final result to `outcome` on `context`'s thread, never blocking the
    // caller: for a document that is the opener's exit status, which says whether any program
    // took the document. Nothing is reported once `context` is gone. This default reports
    // start()'s result at once.
    virtual void startAndReport(const ProgramStartRequest& request, QObject* context, StartOutcome outcome);
};

// Starts detached processes; answers the shell's codes from what actually failed.
class ProcessProgramStartService : public ProgramStartService {
public:
    int start(const ProgramStartRequest& request) override;
    int startOpened(const OpenedProgram& program, const ProgramStartRequest& request) override;
    void startAndReport(const ProgramStartRequest& request, QObject* context, StartOutcome outcome) override;
};

// The shell's code for the desktop opener's exit status (a raw waitpid status): 0 opened it,
// 2 the file was not found, any other failure means no program could take it.
int OpenerExitResult(int waitStatus);

class RecordingProgramStartService : public ProgramStartService {
public:
    int start(const ProgramStartRequest& request) override;
    // Recorded in `started` like any start, and the file it would run in `openedFiles`.
    int startOpened(const OpenedProgram& program, const ProgramStartRequest& request) override;
    std::vector<ProgramStartRequest> started;
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    std::vector<FileIdentity> openedFiles;  // one per startOpened, of the descriptor's file
    int result = kShellExecuteOk;
};

ProgramStartService& ProgramStarter();

// Installs a replacement for the current scope; restores the previous one when destroyed.
class ScopedProgramStartService : public ScopedOverride<ProgramStartService> {
public:
    explicit ScopedProgramStartService(ProgramStartService& service);
};

}  // namespace kv
