#include "platform/shellverbs/file_transfer.h"
#include "platform/shell/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/files/safe_file_writer.h"
#include "platform/files/temporary_files.h"
#include "platform/shellverbs/file_names.h"

namespace kv::shellverbs {
namespace {
QByteArray native(const QString& path) { return kv::shell::PathToBytes(path); }

bool lstatOf(const QString& path, struct stat& st) { return ::lstat(native(path).constData(), &st) == 0; }

QStringList childrenOf(const QString& folder) { return kv::shell::DirectoryEntries(folder); }

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// An absolute path without "." or ".." parts, doubled or trailing "/": "/a/b/" names b, not a
// folder named "" inside it.
QString normalised(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

// The real path of an entry itself (its folder resolved, a link kept as the link).
QString realEntryPath(const QString& path) {
    const QString folder = kv::shell::CanonicalPath(folderOf(path));
    if (folder.isEmpty()) return path;
    if (path == QLatin1String("/")) return path;
    return QDir::cleanPath(folder + QLatin1Char('/') + QFileInfo(path).fileName());
}

bool isSameOrInside(const QString& path, const QString& folder) {
    return path == folder || folder == QLatin1String("/") || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

// What a source was when its copy began: a move deletes it only while it still is.
struct FileTransfer::Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec changed {};
    bool isDirectory = false;
    static Identity of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_ctim, S_ISDIR(st.st_mode)};
    }
    bool matches(const struct stat& st) const {
        if (st.st_dev != device || st.st_ino != inode) return false;
        // A folder's own size and time change with its entries, which the move takes out itself.
        if (isDirectory) return S_ISDIR(st.st_mode);
        return st.st_size == size && st.st_ctim.tv_sec == changed.tv_sec && st.st_ctim.tv_nsec == changed.tv_nsec;
    }
};

// What one top-level item created, so a failure can take it back, and which sources were copied
// whole, so a move deletes exactly those.
struct FileTransfer::Undo {
    std::vector<QString> created;         // in creation order
    // Post-order: a folder after its contents; each with what it was when its copy began.
    std::vector<std::pair<QString, Identity>> copiedSources;
    std::vector<QString> changedFolders;  // destination folders that got new entries
    void rollback() {
        for (auto it = created.rbegin(); it != created.rend(); ++it) {
            const QByteArray p = native(*it);
            struct stat st{};
            if (::lstat(p.constData(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) ::rmdir(p.constData());
            else ::unlink(p.constData());
        }
        created.clear();
    }
};

FileTransfer::FileTransfer(TransferMode mode, QString targetFolder)
    : m_mode(mode), m_target(QFileInfo(targetFolder).absoluteFilePath()) {}

bool FileTransfer::sameFileSystem(const QString& source, const QString& targetFolder) {
    struct stat a{}, b{};
    return lstatOf(source, a) && ::stat(native(targetFolder).constData(), &b) == 0 && a.st_dev == b.st_dev;
}

int FileTransfer::openNewFile(const QByteArray& path, mode_t mode) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return fd >= 0 ? fd : -errno;
}

ssize_t FileTransfer::writeBlock(int fd, const char* data, size_t size) { return ::write(fd, data, size); }

bool FileTransfer::syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

int FileTransfer::renameInto(const QString& from, const QString& to, bool replacing) {
    if (!replacing) return RenameNoReplace(from, to);
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

void FileTransfer::fail(const QString& message) { m_report.errors.append(message); }

bool FileTransfer::reportProgress(const QString& file) {
    m_state.currentFile = file;
    if (m_progress && !m_progress(m_state)) m_report.cancelled = true;
    return !m_report.cancelled;
}

QString FileTransfer::temporaryPath(const QString& destination) const {
    // A short name, so that it fits beside a destination whose own name is as long as allowed;
    // the safe writer's prefix, so that a copy killed halfway is swept by a later write there.
    return QFileInfo(destination).absolutePath() + QLatin1Char('/') + QString::fromLatin1(files::NewTemporaryName());
}

QString FileTransfer::copyName(const QString& source) const {
    const QFileInfo info(source);
    QString stem = info.fileName(), extension;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (!kv::shell::IsDirectoryPath(source) && dot > 0) {
        extension = stem.mid(dot);
        stem.truncate(dot);
    }
    QString name = stem + QStringLiteral(" - Copy") + extension;
    for (int n = 2; EntryExists(m_target + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("%1 - Copy (%2)%3").arg(stem).arg(n).arg(extension);
    return name;
}

TransferReport FileTransfer::run(const QStringList& sources) {
    m_report = {};
    m_state = {};
    if (!kv::shell::IsDirectoryPath(m_target)) {
        fail(QStringLiteral("Cannot paste into \"%1\": it is not a folder.").arg(m_target));
        return m_report;
    }
    QStringList cleaned;
    for (const QString& source : sources) cleaned.append(normalised(source));
    m_state.scanning = true;
    for (const QString& source : cleaned)
        if (source != QLatin1String("/") && !scan(source)) return m_report;  // the root is refused below
    m_state.scanning = false;
    for (const QString& source : cleaned) {
        transferTop(source);
        if (m_report.cancelled) break;
    }
    return m_report;
}

bool FileTransfer::scan(const QString& path) {
    struct stat st{};
    if (!lstatOf(path, st)) return true;
    ++m_state.itemsFound;
    // A large tree takes a while to count: it shows its progress and can be cancelled.
    if (m_state.itemsFound % kScanReportInterval == 0 && !reportProgress(path)) return false;
    if (S_ISREG(st.st_mode)) m_state.bytesTotal += st.st_size;
    if (!S_ISDIR(st.st_mode)) return true;
    for (const QString& child : childrenOf(path))
        if (!scan(path + QLatin1Char('/') + child)) return false;
    return true;
}

bool FileTransfer::resolveConflict(const QString& source, const QString& destination, bool& replacing) {
    replacing = false;
    const ConflictAnswer answer = m_conflict ? m_conflict(source, destination) : ConflictAnswer::Skip;
    if (answer == ConflictAnswer::Cancel) {
        m_report.cancelled = true;
        return false;
    }
    if (answer == ConflictAnswer::Skip) {
        if (!m_conflict)
            fail(QStringLiteral("\"%1\" already exists in \"%2\".").arg(QFileInfo(destination).fileName(),
                                                                        folderOf(destination)));
        return false;
    }
    struct stat s{}, d{};
    if (!lstatOf(source, s) || !lstatOf(destination, d)) {
        fail(QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(source));
        return false;
    }
    if (S_ISDIR(s.st_mode) != S_ISDIR(d.st_mode)) {
        fail(QStringLiteral("Cannot replace \"%1\" with \"%2\": one is a folder and the other is not.")
                 .arg(destination, source));
        return false;
    }
    replacing = true;
    return true;
}

bool FileTransfer::transferTop(const QString& given) {
    const QString source = normalised(given);
    const bool moving = m_mode == TransferMode::Move;
    if (source == QLatin1String("/")) {
        fail(QStringLiteral("Cannot %1 the root folder \"/\".").arg(moving ? QStringLiteral("move") : QStringLiteral("copy")));
        return false;
    }
    struct stat st{};
    if (!lstatOf(source, st)) {
        fail(QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(source));
        return false;
    }
    // Compared through the real paths, so a folder reached by a link is not copied into itself.
    const QString realTarget = kv::shell::CanonicalPath(m_target);
    const QString realSource = realEntryPath(source);
    if (S_ISDIR(st.st_mode) && isSameOrInside(realTarget, realSource)) {
        fail(QStringLiteral("Cannot %1 \"%2\" into \"%3\": the destination folder is inside the source folder.")
                 .arg(moving ? QStringLiteral("move") : QStringLiteral("copy"), source, m_target));
        return false;
    }
    QString destination = m_target + QLatin1Char('/') + QFileInfo(source).fileName();
    if (kv::shell::CanonicalPath(folderOf(source)) == realTarget) {
        if (moving) {  // already there
            m_report.destinations.append(source);
            return true;
        }
        destination = m_target + QLatin1Char('/') + copyName(source);
    } else if (m_renameOnCollision && !moving && EntryExists(destination)) {
        destination = m_target + QLatin1Char('/') + copyName(source);
    }
    bool replacing = false;
    if (EntryExists(destination) && !resolveConflict(source, destination, replacing)) return false;

    if (moving) return moveEntry(source, destination, replacing);
    Undo undo;
    if (copyEntry(source, destination, replacing, undo) == Copied::Failed) {
        undo.rollback();
        return false;
    }
    m_report.destinations.append(destination);
    return true;
}

bool FileTransfer::moveEntry(const QString& source, const QString& destination, bool replacing) {
    if (!reportProgress(source)) return false;
    if (sameFileSystem(source, folderOf(destination))) {
        struct stat st{};
        lstatOf(source, st);
        if (replacing && S_ISDIR(st.st_mode)) {  // merge the folder's contents
            bool whole = true;
            for (const QString& child : childrenOf(source)) {
                const QString from = source + QLatin1Char('/') + child, to = destination + QLatin1Char('/') + child;
                bool childReplacing = false;
                if (EntryExists(to) && !resolveConflict(from, to, childReplacing)) {
                    whole = false;
                    if (m_report.cancelled) return false;
                    continue;
                }
                if (!moveEntry(from, to, childReplacing)) whole = false;
                if (m_report.cancelled) return false;
            }
            if (whole) ::rmdir(native(source).constData());
            return whole;
        }
        const int error = replacing ? (::rename(native(source).constData(), native(destination).constData()) == 0
                                           ? 0 : errno)
                                    : RenameNoReplace(source, destination);
        if (error == 0) {
            m_report.movedSources.append(source);
            if (folderOf(destination) == m_target) m_report.destinations.append(destination);
            return true;
        }
        if (error != EXDEV) {
            if (error == EEXIST)
                fail(QStringLiteral("Cannot move \"%1\": \"%2\" already exists.").arg(source, destination));
            else
                fail(QStringLiteral("Cannot move \"%1\" to \"%2\": %3.").arg(source, folderOf(destination),
                                                                             ErrorText(error)));
            return false;
        }
    }
    // Another file system: copy everything first, then delete what was copied.
    Undo undo;
    const Copied copied = copyEntry(source, destination, replacing, undo);
    if (copied == Copied::Failed) {
        undo.rollback();
        return false;
    }
    if (!removeCopiedSources(undo, destination)) return false;
    if (copied == Copied::Done) m_report.movedSources.append(source);
    if (folderOf(destination) == m_target) m_report.destinations.append(destination);
    return copied == Copied::Done;
}


bool FileTransfer::removeCopiedSources(const Undo& undo, const QString& destination) {
    // The copies must be on the disk before their only other instance goes.
    std::vector<QString> folders = undo.changedFolders;
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const QString& folder : folders) {
        if (!syncFolder(folder)) {
            fail(QStringLiteral("Cannot move \"%1\": the copy in \"%2\" cannot be written to the disk (%3). The "
                                "original was kept.")
                     .arg(undo.copiedSources.empty() ? destination : undo.copiedSources.back().first, folder,
                          ErrorText(errno)));
            return false;
        }
    }
    bool keptAny = false;
    for (const auto& [done, identity] : undo.copiedSources) {
        struct stat st{};
        const QByteArray p = native(done);
        if (::lstat(p.constData(), &st) != 0) continue;
        if (!identity.matches(st)) {
            fail(QStringLiteral("\"%1\" changed while it was being moved, so it was kept in its folder. The copy in "
                                "\"%2\" holds it as it was before the change.")
                     .arg(done, folderOf(destination)));
            keptAny = true;
            continue;
        }
        if ((identity.isDirectory ? ::rmdir(p.constData()) : ::unlink(p.constData())) != 0) {
            if (identity.isDirectory && errno == ENOTEMPTY && keptAny) continue;  // holds what was kept
            fail(QStringLiteral("\"%1\" was copied to \"%2\" but cannot be removed from its folder: %3.")
                     .arg(done, folderOf(destination), ErrorText(errno)));
            return false;
        }
    }
    return !keptAny;
}

bool FileTransfer::placeTemporary(const QString& temporary, const QString& source, const Identity& identity,
                                  const QString& destination, bool replacing, Undo& undo) {
    const int error = renameInto(temporary, destination, replacing);
    if (error == 0) {
        if (!replacing) undo.created.push_back(destination);
        undo.copiedSources.emplace_back(source, identity);
        undo.changedFolders.push_back(folderOf(destination));
        return true;
    }
    ::unlink(native(temporary).constData());
    if (error == EEXIST)
        fail(QStringLiteral("Cannot copy \"%1\": \"%2\" already exists.").arg(source, destination));
    else
        fail(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3.").arg(source, folderOf(destination), ErrorText(error)));
    return false;
}

FileTransfer::Copied FileTransfer::copyEntry(const QString& source, const QString& destination, bool replacing,
                                             Undo& undo) {
    struct stat st{};
    if (!lstatOf(source, st)) {
        fail(QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(source));
        return Copied::Failed;
    }
    if (S_ISREG(st.st_mode))
        return copyFile(source, destination, replacing, st, undo) ? Copied::Done : Copied::Failed;
    if (S_ISLNK(st.st_mode))
        return copyLink(source, destination, replacing, undo) ? Copied::Done : Copied::Failed;
    if (!S_ISDIR(st.st_mode)) {
        fail(QStringLiteral("Cannot copy \"%1\": it is not a file, folder or link.").arg(source));
        return Copied::Failed;
    }
    if (!reportProgress(source)) return Copied::Failed;
    const QByteArray dest = native(destination);
    if (!replacing) {
        // Private until its contents are in, then the source's permissions.
        if (::mkdir(dest.constData(), 0700) != 0) {
            fail(QStringLiteral("Cannot create the folder \"%1\": %2.").arg(destination, ErrorText(errno)));
            return Copied::Failed;
        }
        undo.created.push_back(destination);
    }
    bool partial = false;
    for (const QString& child : childrenOf(source)) {
        const QString from = source + QLatin1Char('/') + child, to = destination + QLatin1Char('/') + child;
        bool childReplacing = false;
        const qsizetype errorsBefore = m_report.errors.size();
        if (EntryExists(to) && !resolveConflict(from, to, childReplacing)) {
            if (m_report.cancelled || m_report.errors.size() != errorsBefore) return Copied::Failed;
            partial = true;
            continue;
        }
        const Copied copied = copyEntry(from, to, childReplacing, undo);
        if (copied == Copied::Failed) return Copied::Failed;
        if (copied == Copied::Partial) partial = true;
    }
    if (!replacing) {
        ::chmod(dest.constData(), st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, dest.constData(), times, 0);
    }
    undo.changedFolders.push_back(destination);
    if (!replacing) undo.changedFolders.push_back(folderOf(destination));
    if (partial) return Copied::Partial;
    undo.copiedSources.emplace_back(source, Identity::of(st));
    return Copied::Done;
}

bool FileTransfer::copyFile(const QString& source, const QString& destination, bool replacing, const struct stat& st,
                            Undo& undo) {
    if (!reportProgress(source)) return false;
    // Never through a link swapped in since the check, never blocking on a FIFO or device: only the
    // regular file that was examined is read.
    const int in = ::open(native(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        fail(errno == ENOENT ? QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(source)
             : errno == ELOOP ? QStringLiteral("Cannot copy \"%1\": it was replaced by a link while being copied.").arg(source)
                              : QStringLiteral("Cannot read \"%1\": %2.").arg(source, ErrorText(errno)));
        return false;
    }
    struct stat opened{};
    if (::fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino) {
        ::close(in);
        fail(QStringLiteral("Cannot copy \"%1\": it was replaced while being copied.").arg(source));
        return false;
    }
    const Identity identity = Identity::of(opened);
    struct stat existing{};
    if (replacing && ::stat(native(destination).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return replaceFile(in, source, identity, destination, st, undo);
    const QString temporary = temporaryPath(destination);
    const QByteArray temp = native(temporary);
    const int out = openNewFile(temp, 0600);
    if (out < 0) {
        ::close(in);
        fail(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3.").arg(source, folderOf(destination), ErrorText(-out)));
        return false;
    }
    files::HoldTemporary(out);  // no sweep takes it while it is being filled
    auto abandon = [&](const QString& message) {
        ::close(in);
        ::close(out);
        ::unlink(temp.constData());
        if (!message.isEmpty()) fail(message);
        return false;
    };
    auto writeError = [&](int error) {
        if (error == ENOSPC || error == EDQUOT)
            return QStringLiteral("There is not enough space to copy \"%1\" to \"%2\".").arg(source,
                                                                                           folderOf(destination));
        return QStringLiteral("Cannot write \"%1\" while copying \"%2\": %3.").arg(destination, source,
                                                                                  ErrorText(error));
    };
    const std::optional<QString> failed = pumpFile(in, source, [&](const char* data, size_t size) -> QString {
        for (size_t written = 0; written < size;) {
            const ssize_t n = writeBlock(out, data + written, size - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                return writeError(errno);
            }
            written += size_t(n);
        }
        return {};
    });
    if (failed) return abandon(*failed);
    ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    // A move deletes the source next, and a replace renames over the old file: either way the copy
    // must be on the disk first.
    if ((m_mode == TransferMode::Move || replacing) && ::fsync(out) != 0) return abandon(writeError(errno));
    // A write error that the file system reports only on close (network file systems) still
    // stops the copy: a second descriptor is closed, so that `out` keeps its lock.
    const int check = ::dup(out);
    if (check < 0 || ::close(check) != 0) return abandon(writeError(errno));
    ::close(in);
    // The finished copy has the source's old time under a temporary name: another process's
    // sweep would take it for a leftover, were the lock not held until it has its own name.
    const bool placed = placeTemporary(temporary, source, identity, destination, replacing, undo);
    ::close(out);
    return placed;
}

std::optional<QString> FileTransfer::pumpFile(int in, const QString& source,
                                             const std::function<QString(const char*, size_t)>& put) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return QStringLiteral("Cannot read \"%1\": %2.").arg(source, ErrorText(errno));
        }
        if (got == 0) return std::nullopt;
        if (QString error = put(buffer.data(), size_t(got)); !error.isEmpty()) return error;
        m_state.bytesDone += got;
        if (!reportProgress(source)) return QString();
    }
}

bool FileTransfer::replaceFile(int in, const QString& source, const Identity& identity, const QString& destination,
                               const struct stat& st, Undo& undo) {
    // The old file stays whole until the new one is complete and on the disk; a file with other
    // hard links is refused rather than split from them.
    files::SafeFileWriter writer(destination);
    auto abandon = [&](const QString& message) {
        ::close(in);
        writer.discard();
        if (!message.isEmpty()) fail(message);
        return false;
    };
    if (!writer.open()) return abandon(QStringLiteral("Cannot replace \"%1\" with \"%2\": %3").arg(destination, source, writer.error()));
    const std::optional<QString> failed = pumpFile(in, source, [&](const char* data, size_t size) -> QString {
        if (writer.write(QByteArrayView(data, qsizetype(size)))) return {};
        return QStringLiteral("Cannot replace \"%1\" with \"%2\": %3").arg(destination, source, writer.error());
    });
    if (failed) return abandon(*failed);
    ::close(in);
    if (auto* file = qobject_cast<QFile*>(writer.device())) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(file->handle(), times);
    }
    if (!writer.commit()) {
        fail(QStringLiteral("Cannot replace \"%1\" with \"%2\": %3").arg(destination, source, writer.error()));
        return false;
    }
    undo.copiedSources.emplace_back(source, identity);
    undo.changedFolders.push_back(folderOf(destination));
    return true;
}

bool FileTransfer::copyLink(const QString& source, const QString& destination, bool replacing, Undo& undo) {
    if (!reportProgress(source)) return false;
    const QByteArray link = native(source);
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size() - 1);
    if (length < 0) {
        fail(QStringLiteral("Cannot read the link \"%1\": %2.").arg(source, ErrorText(errno)));
        return false;
    }
    target[size_t(length)] = '\0';
    struct stat st{};
    if (!lstatOf(source, st)) {
        fail(QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(source));
        return false;
    }
    const QString temporary = temporaryPath(destination);
    if (::symlink(target.data(), native(temporary).constData()) != 0) {
        fail(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3.").arg(source, folderOf(destination), ErrorText(errno)));
        return false;
    }
    return placeTemporary(temporary, source, Identity::of(st), destination, replacing, undo);
}

}  // namespace kv::shellverbs
