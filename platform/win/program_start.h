#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/win/scoped_override.h"

namespace kv {

// The shell's execute results that the programs tell apart; anything above 32 is success.
enum ShellExecuteResult : int {
    SE_ERR_FNF = 2, SE_ERR_PNF = 3, SE_ERR_ACCESSDENIED = 5, SE_ERR_OOM = 8,
    SE_ERR_NOASSOC = 31, SE_ERR_DLLNOTFOUND = 32, ERROR_NO_ASSOCIATION = 1155,
    ERROR_CANCELLED = 1223, kShellExecuteOk = 42,
};

struct ProgramStartRequest {
    QString file;             // a program, or a document when openDocument is set
    QStringList arguments;    // an argument array, never a shell string
    QString workingFolder;
    bool openDocument = false;  // open with the desktop's default application
};

// Every program start goes through this service, so tests see what would be started.
class ProgramStartService {
public:
    virtual ~ProgramStartService() = default;
    virtual int start(const ProgramStartRequest& request) = 0;
};

// Starts detached processes; answers the shell's codes from what actually failed.
class ProcessProgramStartService : public ProgramStartService {
public:
    int start(const ProgramStartRequest& request) override;
};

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
