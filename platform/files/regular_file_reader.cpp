#include "platform/files/regular_file_reader.h"

#include "platform/shell/native_path.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::files {
namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not a file");
}

}  // namespace

RegularFileReader::~RegularFileReader() { close(); }

void RegularFileReader::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

int RegularFileReader::release() {
    m_size = 0;
    return std::exchange(m_fd, -1);
}

bool RegularFileReader::fail(Failure failure, const QString& reason) {
    m_failure = failure;
    m_reason = reason;
    return false;
}

bool RegularFileReader::open(const QString& path, qint64 maxBytes) {
    close();
    m_reason.clear();
    m_failure = Failure::None;
    // A name's bytes need not be UTF-8; Qt's own file-name encoding would replace them.
    const QByteArray native = shell::PathToBytes(path);
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(Failure::Open, systemReason(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(Failure::Open, systemReason(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(Failure::NotRegular, QStringLiteral("it is %1, not a regular file").arg(kindOf(info.st_mode)));
    }
    if (info.st_size > maxBytes) {
        ::close(fd);
        return fail(Failure::TooLarge,
                    QStringLiteral("it is larger than %1 bytes (%2 bytes)").arg(maxBytes).arg(qint64(info.st_size)));
    }
    m_fd = fd;
    m_size = info.st_size;
    return true;
}

bool RegularFileReader::readAll(QByteArray* bytes) {
    if (m_fd < 0) return fail(Failure::Read, QStringLiteral("it is not open"));
    QByteArray content(qsizetype(m_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_size) {
        const ssize_t count = ::pread(m_fd, content.data() + done, size_t(m_size - done), off_t(done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return fail(Failure::Read, systemReason(errno));
        if (count == 0) return fail(Failure::Read, QStringLiteral("it became shorter while it was read"));
        done += count;
    }
    *bytes = std::move(content);
    return true;
}

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason) {
    RegularFileReader reader;
    if (reader.open(path, maxBytes) && reader.readAll(bytes)) return true;
    if (reason) *reason = reader.reason();
    return false;
}

}  // namespace kv::files
