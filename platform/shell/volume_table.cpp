/*
 * Reads a mountinfo-format file into a list of volumes and answers which volume holds a given
 * path. The table's descriptor is opened once and kept. For the kernel's own table, poll reports
 * changes, so it is read again only when the table has changed; a regular file is read on the
 * first query or on reload. Every public call takes m_mutex. volumeOf examines the path before
 * locking, so the mutex is not held while the path's file system answers. A lookup prefers the
 * longest mount point whose device matches the path's own, and falls back to the longest prefix
 * alone.
 */
#include "platform/shell/volume_table.h"

#include <QFile>

#include "platform/shell/native_path.h"
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kv::shell {
namespace {

// Mount points write space, tab, newline and backslash as octal escapes ("\040").
QByteArray unescape(const QByteArray& field) {
    // A backslash followed by three octal digits becomes one byte, so "My\040Disk" becomes "My
    // Disk". A backslash that is not followed that way, such as "\9ab", is copied as it is.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(value));
                // This skips the three digits; the loop's own ++i then steps past the last one.
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

// "/" holds every path. Any other mount point must match whole components, so "/media/My" does not
// hold "/media/MyDisk".
bool isPrefixFolder(const QString& mount, const QString& path) {
    return mount == QLatin1String("/") || path == mount || path.startsWith(mount + QLatin1Char('/'));
}

}  // namespace

bool ParseMountInfoLine(const QByteArray& line, Volume& volume) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const QList<QByteArray> fields = line.trimmed().split(' ');
    const qsizetype separator = fields.indexOf("-");
    // At least six fields must come before the lone "-", and a type must follow it. For example,
    // "21 1 8:1 / / rw - ext4 /dev/sda1 rw" gives separator 6, type "ext4", mount point "/" and
    // device makedev(8, 1). An empty line or "not a mount line" has too few fields.
    if (fields.size() < 5 || separator < 6 || separator + 1 >= fields.size()) return false;
    const QList<QByteArray> numbers = fields[2].split(':');
    if (numbers.size() != 2) return false;
    bool majorOk = false, minorOk = false;
    const uint major = numbers[0].toUInt(&majorOk), minor = numbers[1].toUInt(&minorOk);
    if (!majorOk || !minorOk) return false;
    volume.device = makedev(major, minor);
    volume.mountPoint = PathFromBytes(unescape(fields[4]));
    volume.fileSystemType = fields[separator + 1];
    // A mount point that is not absolute is rejected, although volume has already been filled in.
    return volume.mountPoint.startsWith(QLatin1Char('/'));
}

VolumeTable& VolumeTable::instance() {
    static VolumeTable table(QStringLiteral("/proc/self/mountinfo"));
    return table;
}

VolumeTable::VolumeTable(QString mountInfoPath) : m_path(std::move(mountInfoPath)) {}

VolumeTable::~VolumeTable() {
    if (m_fd >= 0) ::close(m_fd);
}

void VolumeTable::load() {
    // The count goes up even when the open fails. Clearing the list first means a failed open
    // leaves an empty table.
    ++m_loads;
    if (m_fd < 0) {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        // Only the kernel's own table signals changes; a regular file is read when reloaded.
        m_watch = m_fd >= 0 && ::fstat(m_fd, &st) == 0 && !S_ISREG(st.st_mode);
    }
    m_volumes.clear();
    if (m_fd < 0) return;
    // Reading from the start also acknowledges the change the kernel signalled.
    QByteArray content;
    ::lseek(m_fd, 0, SEEK_SET);
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. Any other error, or the end of the file,
        // stops the loop and keeps what was read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        content.append(buffer, got);
    }
    for (const QByteArray& line : content.split('\n')) {
        Volume volume;
        if (!ParseMountInfoLine(line, volume)) continue;
        // A later line for the same mount point replaces the earlier one and moves to the end: a
        // vfat then an ext4 mount on "/media/My Disk" leaves only the ext4 entry.
        std::erase_if(m_volumes, [&](const Volume& v) { return v.mountPoint == volume.mountPoint; });
        m_volumes.push_back(std::move(volume));
    }
}

void VolumeTable::refreshIfChanged() {
    // A count of zero means the table has never been read, so the first query reads it whether or
    // not changes can be watched.
    if (m_loads == 0) {
        load();
        return;
    }
    if (!m_watch) return;
    // With a zero timeout poll never blocks. The kernel reports a changed mount table as POLLPRI
    // or POLLERR.
    pollfd watch{m_fd, POLLPRI, 0};
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR))) load();
}

void VolumeTable::reload() {
    QMutexLocker lock(&m_mutex);
    load();
}

std::vector<Volume> VolumeTable::volumes() {
    QMutexLocker lock(&m_mutex);
    refreshIfChanged();
    // A copy is returned, so the caller keeps it after the lock is released.
    return m_volumes;
}

Volume VolumeTable::volumeOf(const QString& absolutePath) {
    struct stat st{};
    const bool known = StatPath(absolutePath, st);
    QMutexLocker lock(&m_mutex);
    refreshIfChanged();
    const Volume* best = nullptr;
    const Volume* bestByPrefix = nullptr;
    for (const Volume& volume : m_volumes) {
        if (!isPrefixFolder(volume.mountPoint, absolutePath)) continue;
        if (!bestByPrefix || volume.mountPoint.size() > bestByPrefix->mountPoint.size()) bestByPrefix = &volume;
        // The device is only compared when the path could be examined; otherwise st is still
        // zeroed.
        if (known && volume.device == st.st_dev && (!best || volume.mountPoint.size() > best->mountPoint.size()))
            best = &volume;
    }
    // Some file systems (subvolumes) give their files another device than the mount table's.
    if (!best) best = bestByPrefix;
    if (best) return *best;
    // When no entry holds the path, for example in an empty table, the result is "/" with device 0
    // and no type.
    return Volume{QStringLiteral("/"), 0, {}};
}

}  // namespace kv::shell
