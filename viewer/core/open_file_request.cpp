#include "viewer/core/open_file_request.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flyer/writer/flyer_program.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

bool IsOwnFlyerProgram(const QString& path, uid_t user) {
    // Only a regular file is opened at all (a device is never touched), and then once, without
    // following a link and without waiting on a pipe: what is checked is the file itself.
    struct stat entry {};
    if (!shell::StatPath(path, entry, false) || !S_ISREG(entry.st_mode)) return false;
    const QByteArray bytes = shell::PathToBytes(path);
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user || !(st.st_mode & S_IXUSR)) return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return false;
    flyer::FlyerContents contents;
    return flyer::ReadFlyerContents(file, &contents, nullptr);
}

ProgramStartRequest OpenFileRequest(const QString& path) {
    ProgramStartRequest request;
    request.file = path;
    if (IsOwnFlyerProgram(path, ::geteuid())) {
        request.workingFolder = QFileInfo(path).absolutePath();
        return request;  // a program, with an empty argument array
    }
    request.openDocument = true;
    return request;
}

}  // namespace kv::viewer
