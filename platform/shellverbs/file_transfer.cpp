#include "platform/shellverbs/file_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/shellverbs/file_names.h"

namespace kv::shellverbs {
namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool lstatOf(const QString& path, struct stat& st) { return ::lstat(native(path).constData(), &st) == 0; }

QStringList childrenOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

qint64 bytesBelow(const QString& path) {
    struct stat st{};
    if (!lstatOf(path, st)) return 0;
    if (S_ISREG(st.st_mode)) return st.st_size;
    if (!S_ISDIR(st.st_mode)) return 0;
    qint64 total = 0;
    for (const QString& child : childrenOf(path)) total += bytesBelow(path + QLatin1Char('/') + child);
    return total;
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

// What one top-level item created, so a failure can take it back, and which sources were copied
// whole, so a move deletes exactly those.
struct FileTransfer::Undo {
    std::vector<QString> created;         // in creation order
    std::vector<QString> copiedSources;   // post-order: a folder after its contents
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

void FileTransfer::fail(const QString& message) { m_report.errors.append(message); }

bool FileTransfer::reportProgress(const QString& file) {
    m_state.currentFile = file;
    if (m_progress && !m_progress(m_state)) m_report.cancelled = true;
    return !m_report.cancelled;
}

QString FileTransfer::temporaryPath(const QString& destination) const {
    const QFileInfo info(destination);
    return info.absolutePath() + QStringLiteral("/.%1.part-%2")
                                     .arg(info.fileName())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString FileTransfer::copyName(const QString& source) const {
    const QFileInfo info(source);
    QString stem = info.fileName(), extension;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (!info.isDir() && dot > 0) {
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
    if (!QFileInfo(m_target).isDir()) {
        fail(QStringLiteral("Cannot paste into \"%1\": it is not a folder.").arg(m_target));
        return m_report;
    }
    for (const QString& source : sources) m_state.bytesTotal += bytesBelow(source);
    for (const QString& source : sources) {
        transferTop(source);
        if (m_report.cancelled) break;
    }
    return m_report;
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
    const QString source = QFileInfo(given).absoluteFilePath();
    const bool moving = m_mode == TransferMode::Move;
    struct stat st{};
    if (!lstatOf(source, st)) {
        fail(QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(source));
        return false;
    }
    // Compared through the real paths, so a folder reached by a link is not copied into itself.
    const QString realTarget = QFileInfo(m_target).canonicalFilePath();
    const QString realSource = QFileInfo(source).canonicalFilePath();
    if (S_ISDIR(st.st_mode) && (realTarget == realSource || realTarget.startsWith(realSource + QLatin1Char('/')))) {
        fail(QStringLiteral("Cannot %1 \"%2\" into \"%3\": the destination folder is inside the source folder.")
                 .arg(moving ? QStringLiteral("move") : QStringLiteral("copy"), source, m_target));
        return false;
    }
    QString destination = m_target + QLatin1Char('/') + QFileInfo(source).fileName();
    if (QFileInfo(folderOf(source)).canonicalFilePath() == realTarget) {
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
    for (const QString& done : undo.copiedSources) {
        struct stat st{};
        const QByteArray p = native(done);
        if (::lstat(p.constData(), &st) != 0) continue;
        if ((S_ISDIR(st.st_mode) ? ::rmdir(p.constData()) : ::unlink(p.constData())) != 0) {
            fail(QStringLiteral("\"%1\" was copied to \"%2\" but cannot be removed from its folder: %3.")
                     .arg(done, folderOf(destination), ErrorText(errno)));
            return false;
        }
    }
    if (copied == Copied::Done) m_report.movedSources.append(source);
    if (folderOf(destination) == m_target) m_report.destinations.append(destination);
    return copied == Copied::Done;
}


bool FileTransfer::placeTemporary(const QString& temporary, const QString& source, const QString& destination,
                                  bool replacing, Undo& undo) {
    const int error = replacing ? (::rename(native(temporary).constData(), native(destination).constData()) == 0
                                       ? 0 : errno)
                                : RenameNoReplace(temporary, destination);
    if (error == 0) {
        if (!replacing) undo.created.push_back(destination);
        undo.copiedSources.push_back(source);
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
    if (partial) return Copied::Partial;
    undo.copiedSources.push_back(source);
    return Copied::Done;
}

bool FileTransfer::copyFile(const QString& source, const QString& destination, bool replacing, const struct stat& st,
                            Undo& undo) {
    if (!reportProgress(source)) return false;
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        fail(errno == ENOENT ? QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(source)
                             : QStringLiteral("Cannot read \"%1\": %2.").arg(source, ErrorText(errno)));
        return false;
    }
    const QString temporary = temporaryPath(destination);
    const QByteArray temp = native(temporary);
    const int out = openNewFile(temp, 0600);
    if (out < 0) {
        ::close(in);
        fail(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3.").arg(source, folderOf(destination), ErrorText(-out)));
        return false;
    }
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
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return abandon(QStringLiteral("Cannot read \"%1\": %2.").arg(source, ErrorText(errno)));
        }
        if (got == 0) break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = writeBlock(out, buffer.data() + written, size_t(got - written));
            if (n < 0) {
                if (errno == EINTR) continue;
                return abandon(writeError(errno));
            }
            written += n;
        }
        m_state.bytesDone += got;
        if (!reportProgress(source)) return abandon({});
    }
    ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    // A move deletes the source next, so its copy must be on the disk first.
    if (m_mode == TransferMode::Move && ::fsync(out) != 0) return abandon(writeError(errno));
    ::close(in);
    if (::close(out) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        fail(writeError(error));
        return false;
    }
    return placeTemporary(temporary, source, destination, replacing, undo);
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
    const QString temporary = temporaryPath(destination);
    if (::symlink(target.data(), native(temporary).constData()) != 0) {
        fail(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3.").arg(source, folderOf(destination), ErrorText(errno)));
        return false;
    }
    return placeTemporary(temporary, source, destination, replacing, undo);
}

}  // namespace kv::shellverbs
