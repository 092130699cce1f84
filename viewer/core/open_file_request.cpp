#include "viewer/core/open_file_request.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flyer/writer/flyer_program.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

OpenedProgram OpenOwnFlyerProgram(const QString& path, uid_t user) {
    // Only a regular file is opened at all (a device is never touched), and then once, without
    // following a link and without waiting on a pipe: what is checked is the file itself, and it
    // stays open to be started.
    struct stat entry {};
    if (!shell::StatPath(path, entry, false) || !S_ISREG(entry.st_mode)) return {};
    const QByteArray bytes = shell::PathToBytes(path);
    OpenedProgram program(::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!program.isOpen()) return {};
    struct stat st {};
    if (::fstat(program.fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user || !(st.st_mode & S_IXUSR))
        return {};
    QFile file;
    if (!file.open(program.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
    flyer::FlyerContents contents;
    if (!flyer::ReadFlyerContents(file, &contents, nullptr)) return {};
    return program;
}

OpenFileStart OpenFileRequest(const QString& path) {
    OpenFileStart start;
    start.request.file = path;
    start.program = OpenOwnFlyerProgram(path, ::geteuid());
    if (start.program.isOpen()) {
        start.request.workingFolder = QFileInfo(path).absolutePath();
        return start;  // a program, with an empty argument array
    }
    start.request.openDocument = true;
    return start;
}

void StartOpenFile(const OpenFileStart& start, QObject* context, StartOutcome outcome) {
    if (!start.program.isOpen()) {
        ProgramStarter().startAndReport(start.request, context, std::move(outcome));
        return;
    }
    const int result = ProgramStarter().startOpened(start.program, start.request);
    if (outcome) outcome(result);
}

}  // namespace kv::viewer
