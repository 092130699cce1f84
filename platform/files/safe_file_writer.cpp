#include "platform/files/safe_file_writer.h"

#include "platform/shell/native_path.h"

#include "platform/files/file_system_calls.h"
#include "platform/files/temporary_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::files {
namespace {

// Names are bytes: the one lossless conversion, never Qt's file-name codec.
QByteArray Native(const QString& path) { return shell::PathToBytes(path); }

// The process umask, read without changing it (umask() would race with other threads).
mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(mask);
            }
        }
    }
    return 022;
}

// Follows symbolic links one hop at a time so that a dangling link still names where the new
// file goes. Gives up on loops.
bool ResolveLinks(const QString& path, QString* resolved, int* error) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(Native(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *resolved = current;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(Native(current).constData(), buffer, sizeof buffer - 1);
        if (length < 0) {
            *error = errno;
            return false;
        }
        const QString target = shell::PathFromBytes(QByteArray(buffer, int(length)));
        current = QDir::cleanPath(QFileInfo(target).isAbsolute()
                                      ? target
                                      : QFileInfo(current).absolutePath() + QLatin1Char('/') + target);
    }
    *error = ELOOP;
    return false;
}

// File systems without unnamed files answer one of these; any other failure is the folder's own.
bool LacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

SafeFileWriter::SafeFileWriter(QString targetPath, HardLinks hardLinks)
    : m_targetPath(std::move(targetPath)), m_hardLinks(hardLinks), m_calls(&FileSystemCalls::current()) {}

SafeFileWriter::~SafeFileWriter() {
    if (!m_committed) discard();
    if (m_folder >= 0) ::close(m_folder);
}

void SafeFileWriter::setSystemCalls(FileSystemCalls* calls) { m_calls = calls ? calls : &FileSystemCalls::current(); }

bool SafeFileWriter::fail(const QString& what, int error) {
    m_error = QStringLiteral("Cannot write \"%1\": %2").arg(m_targetPath, what);
    if (error != 0) m_error += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool SafeFileWriter::open() {
    discard();
    m_error.clear();
    m_committed = false;
    if (m_targetPath.isEmpty()) return fail(QStringLiteral("no file name"), 0);
    int error = 0;
    if (!ResolveLinks(m_targetPath, &m_resolvedPath, &error))
        return fail(QStringLiteral("its symbolic links cannot be followed"), error);

    mode_t mode = 0666 & ~CurrentUmask();
    bool exists = false;
    struct stat st {};
    const QByteArray resolved = Native(m_resolvedPath);
    if (::stat(resolved.constData(), &st) == 0) {
        exists = true;
        if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"), 0);
        if (st.st_nlink > 1 && m_hardLinks == HardLinks::Refuse)
            return fail(QStringLiteral("it has %1 hard links, which would keep the old content").arg(st.st_nlink), 0);
        // A rename would replace a protected file as long as its folder is writable: a file its
        // user may not write is left alone (root may write anything, as everywhere else).
        if (m_calls->access(resolved.constData(), W_OK) != 0) {
            if (errno == EROFS) return fail(QStringLiteral("it is on a read-only file system"), 0);
            return fail(QStringLiteral("the file is read-only"), 0);
        }
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(QStringLiteral("it cannot be examined"), errno);
    }

    const qsizetype slash = resolved.lastIndexOf('/');
    m_targetName = resolved.mid(slash + 1);
    if (m_folder >= 0) ::close(m_folder);
    m_folder = ::open(slash == 0 ? "/" : resolved.left(slash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) return fail(QStringLiteral("its folder cannot be opened"), errno);
    SweepStaleTemporaries(m_folder);
    if (!createTemporary(mode)) return false;
    // Keeping the owner needs privileges most users lack; the mode is what matters to them.
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        [[maybe_unused]] const int ignored = ::fchown(m_fd, st.st_uid, st.st_gid);
    return true;
}

// An unnamed file is linked in through /proc/self/fd; without it (or the privilege to link by
// descriptor) the file could never be named, so none is made.
static bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

bool SafeFileWriter::createTemporary(mode_t mode) {
    m_fd = -1;
    errno = EOPNOTSUPP;
    if (CanNameUnnamedFiles()) m_fd = m_calls->openUnnamed(m_folder, 0600);
    if (m_fd < 0 && LacksUnnamedFiles(errno)) {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temporaryName = NewTemporaryName();
            m_fd = m_calls->openNamed(m_folder, m_temporaryName.constData(), 0600);
            if (m_fd < 0 && errno != EEXIST) break;
        }
        if (m_fd < 0) m_temporaryName.clear();
    }
    if (m_fd < 0) return fail(QStringLiteral("no temporary file can be made in its folder"), errno);
    HoldTemporary(m_fd);
    if (::fchmod(m_fd, mode) != 0) {
        const int e = errno;
        discard();
        return fail(QStringLiteral("the new file's permissions cannot be set"), e);
    }
    return true;
}

bool SafeFileWriter::write(QByteArrayView bytes) {
    if (m_fd < 0) return fail(QStringLiteral("it is not open for writing"), 0);
    if (!flushDevice()) return false;
    const char* data = bytes.data();
    qsizetype size = bytes.size();
    while (size > 0) {
        const ssize_t written = m_calls->write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT) return fail(QStringLiteral("the disk is full"), errno);
            return fail(QStringLiteral("writing failed"), errno);
        }
        data += written;
        size -= written;
    }
    return true;
}

QIODevice* SafeFileWriter::device() {
    if (m_fd < 0) return nullptr;
    if (!m_device) {
        m_device = std::make_unique<QFile>();
        if (!m_device->open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            m_device.reset();
            return nullptr;
        }
    }
    return m_device.get();
}

bool SafeFileWriter::flushDevice() {
    if (!m_device) return true;
    const bool ok = m_device->flush() && m_device->error() == QFileDevice::NoError;
    if (!ok) return fail(QStringLiteral("writing failed: %1").arg(m_device->errorString()), 0);
    return true;
}

bool SafeFileWriter::nameTemporary() {
    if (!m_temporaryName.isEmpty()) return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = NewTemporaryName();
        if (m_calls->linkUnnamed(m_fd, m_folder, name.constData()) == 0) {
            m_temporaryName = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
}

bool SafeFileWriter::commit() {
    if (m_fd < 0) return fail(QStringLiteral("it is not open for writing"), 0);
    if (!flushDevice()) {
        discard();
        return false;
    }
    m_device.reset();
    if (m_durable && m_calls->fsync(m_fd) != 0) {
        const int e = errno;
        discard();
        return fail(e == ENOSPC || e == EDQUOT ? QStringLiteral("the disk is full")
                                               : QStringLiteral("the new content cannot be flushed to disk"), e);
    }
    // Linux cannot link a file over another name, so a complete file gets a short name for the
    // instant before the rename; the lock on it keeps it from any sweep meanwhile.
    if (!nameTemporary()) {
        const int e = errno;
        discard();
        return fail(QStringLiteral("the new file cannot be placed in its folder"), e);
    }
    if (m_calls->rename(m_folder, m_temporaryName.constData(), m_targetName.constData()) != 0) {
        const int e = errno;
        discard();
        return fail(QStringLiteral("the new file cannot take its place"), e);
    }
    m_temporaryName.clear();
    m_committed = true;
    ::close(m_fd);
    m_fd = -1;
    // The rename itself is only durable once the folder is synced; the content is already safe.
    if (m_durable) m_calls->fsync(m_folder);
    return true;
}

void SafeFileWriter::discard() {
    m_device.reset();
    if (!m_temporaryName.isEmpty()) {
        m_calls->unlink(m_folder, m_temporaryName.constData());
        m_temporaryName.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* error, HardLinks hardLinks) {
    SafeFileWriter writer(path, hardLinks);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error) *error = writer.error();
    return ok;
}

}  // namespace kv::files
