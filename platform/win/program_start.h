#pragma once

#include <QString>
#include <QStringList>
#include <functional>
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

// The final result of a start, one of the shell's codes (above 32 for success).
using StartOutcome = std::function<void(int shellResult)>;

// Every program start goes through this service, so tests see what would be started.
class ProgramStartService {
public:
    virtual ~ProgramStartService() = default;
    // Starts without waiting; a document counts as opened once its opener has started.
    virtual int start(const ProgramStartRequest& request) = 0;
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
    void startAndReport(const ProgramStartRequest& request, QObject* context, StartOutcome outcome) override;
};

// The shell's code for the desktop opener's exit status (a raw waitpid status): 0 opened it,
// 2 the file was not found, any other failure means no program could take it.
int OpenerExitResult(int waitStatus);

class RecordingProgramStartService : public ProgramStartService {
public:
    int start(const ProgramStartRequest& request) override;
    std::vector<ProgramStartRequest> started;
    int result = kShellExecuteOk;
};

ProgramStartService& ProgramStarter();

// Installs a replacement for the current scope; restores the previous one when destroyed.
class ScopedProgramStartService : public ScopedOverride<ProgramStartService> {
public:
    explicit ScopedProgramStartService(ProgramStartService& service);
};

}  // namespace kv
