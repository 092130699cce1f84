#include "platform/files/safe_file_writer.h"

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

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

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
        const QString target = QFile::decodeName(QByteArray(buffer, int(length)));
        current = QDir::cleanPath(QFileInfo(target).isAbsolute()
                                      ? target
                                      : QFileInfo(current).absolutePath() + QLatin1Char('/') + target);
    }
    *error = ELOOP;
    return false;
}

bool WriteAll(int fd, const char* data, qint64 size, int* error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

SafeFileWriter::SafeFileWriter(QString targetPath, HardLinks hardLinks)
    : m_targetPath(std::move(targetPath)), m_hardLinks(hardLinks) {}

SafeFileWriter::~SafeFileWriter() {
    if (!m_committed) discard();
}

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
    if (::stat(Native(m_resolvedPath).constData(), &st) == 0) {
        exists = true;
        if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"), 0);
        if (st.st_nlink > 1 && m_hardLinks == HardLinks::Refuse)
            return fail(QStringLiteral("it has %1 hard links, which would keep the old content").arg(st.st_nlink), 0);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(QStringLiteral("it cannot be examined"), errno);
    }

    const QFileInfo resolved(m_resolvedPath);
    QByteArray pattern = Native(resolved.absolutePath() + QStringLiteral("/.") + resolved.fileName() + QStringLiteral(".XXXXXX"));
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) return fail(QStringLiteral("no temporary file can be made in its folder"), errno);
    m_temporaryPath = QFile::decodeName(pattern);
    if (::fchmod(m_fd, mode) != 0) {
        const int e = errno;
        discard();
        return fail(QStringLiteral("the new file's permissions cannot be set"), e);
    }
    // Keeping the owner needs privileges most users lack; the mode is what matters to them.
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        [[maybe_unused]] const int ignored = ::fchown(m_fd, st.st_uid, st.st_gid);
    return true;
}

bool SafeFileWriter::write(QByteArrayView bytes) {
    if (m_fd < 0) return fail(QStringLiteral("it is not open for writing"), 0);
    if (!flushDevice()) return false;
    int error = 0;
    if (!WriteAll(m_fd, bytes.data(), bytes.size(), &error)) return fail(QStringLiteral("writing failed"), error);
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

bool SafeFileWriter::commit() {
    if (m_fd < 0) return fail(QStringLiteral("it is not open for writing"), 0);
    if (!flushDevice()) {
        discard();
        return false;
    }
    m_device.reset();
    if (::fsync(m_fd) != 0) {
        const int e = errno;
        discard();
        return fail(QStringLiteral("the new content cannot be flushed to disk"), e);
    }
    ::close(m_fd);
    m_fd = -1;
    if (::rename(Native(m_temporaryPath).constData(), Native(m_resolvedPath).constData()) != 0) {
        const int e = errno;
        discard();
        return fail(QStringLiteral("the new file cannot take its place"), e);
    }
    m_temporaryPath.clear();
    m_committed = true;
    // The rename itself is only durable once the folder is synced; the content is already safe.
    const int folder = ::open(Native(QFileInfo(m_resolvedPath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void SafeFileWriter::discard() {
    m_device.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryPath.isEmpty()) {
        ::unlink(Native(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
}

bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* error, HardLinks hardLinks) {
    SafeFileWriter writer(path, hardLinks);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error) *error = writer.error();
    return ok;
}

}  // namespace kv::files
