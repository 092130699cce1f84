#include "platform/shell/no_replace_rename.h"
#include "platform/shell/native_path.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::shell {

int RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray src = kv::shell::PathToBytes(from), dst = kv::shell::PathToBytes(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return error;

    // The file system has no no-replace rename.
    struct stat st{};
    if (::lstat(src.constData(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(src.constData(), dst.constData()) == 0) {
            if (::unlink(src.constData()) == 0) return 0;
            const int unlinkError = errno;
            ::unlink(dst.constData());
            return unlinkError;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
    }
    // Folders (and files on file systems without hard links): a rename after a check. A folder
    // cannot replace a non-empty folder or a file, so only an empty folder created in between is at risk.
    if (::lstat(dst.constData(), &st) == 0) return EEXIST;
    return ::rename(src.constData(), dst.constData()) == 0 ? 0 : errno;
}

}  // namespace kv::shell
