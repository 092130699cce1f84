#include "platform/shellverbs/trash.h"
#include "platform/shell/native_path.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shellverbs/file_names.h"

namespace kv::shellverbs {
namespace {
QByteArray native(const QString& path) { return kv::shell::PathToBytes(path); }

bool statOf(const QString& path, struct stat& st, bool follow = true) {
    const QByteArray p = native(path);
    return (follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) == 0;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// files/ and info/ below trash, made private when created.
bool prepareTrash(const QString& trash) {
    for (const QString& sub : {QString(), QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QByteArray p = native(trash + sub);
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
        struct stat st{};
        if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// The mount's top folder: the last ancestor on the same device.
QString mountTop(const QString& path, dev_t device) {
    QString current = QFileInfo(path).absolutePath();
    for (;;) {
        if (current == QLatin1String("/")) return current;
        const QString parent = QFileInfo(current).absolutePath();
        struct stat st{};
        if (!statOf(parent, st) || st.st_dev != device) return current;
        current = parent;
    }
}

// True for a folder made by this user, private to them, and not reached through a link.
bool isPrivateFolderOfUser(const QString& path) {
    struct stat st{};
    return statOf(path, st, false) && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

// Bytes a name in the trash may take: its record adds ".trashinfo" and the file system allows
// NAME_MAX bytes per name.
constexpr qsizetype kTrashNameBytes = NAME_MAX - qsizetype(sizeof(".trashinfo") - 1);

// The name cut to `limit` UTF-8 bytes at a character boundary, keeping a short extension.
QString shortenedName(const QString& name, qsizetype limit) {
    QByteArray bytes = kv::shell::PathToBytes(name);
    if (bytes.size() <= limit) return name;
    QByteArray extension;
    const qsizetype dot = bytes.lastIndexOf('.');
    if (dot > 0 && bytes.size() - dot <= 16) extension = bytes.mid(dot);
    qsizetype keep = limit - extension.size();
    while (keep > 0 && (uchar(bytes[keep]) & 0xC0) == 0x80) --keep;  // not inside a character
    return kv::shell::PathFromBytes(bytes.left(keep) + extension);
}
}  // namespace

QString Trash::topFolderTrash(const QString& top) {
    const QString uid = QString::number(::getuid());
    const QString shared = QDir(top).filePath(QStringLiteral(".Trash"));
    struct stat st{};
    // An administrator's shared trash counts only as a real sticky folder, never through a link,
    // and the user's folder inside it only when no one else owns or can read it.
    if (statOf(shared, st, false) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString mine = shared + QLatin1Char('/') + uid;
        if (prepareTrash(mine) && isPrivateFolderOfUser(mine)) return mine;
    }
    const QString own = QDir(top).filePath(QStringLiteral(".Trash-") + uid);
    if (!prepareTrash(own)) return {};
    if (!statOf(own, st, false) || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    return own;
}

namespace {
QString trashName(const QString& fullName, int n) {
    // A name near the file system's limit is shortened inside the trash; its record keeps the
    // original path, so it comes back under its own name.
    const QString suffix = n == 1 ? QString() : QStringLiteral(".%1").arg(n);
    const QString fileName = shortenedName(fullName, kTrashNameBytes - suffix.size());
    if (n == 1) return fileName;
    const int dot = fileName.indexOf(QLatin1Char('.'), 1);
    if (dot < 0) return QStringLiteral("%1.%2").arg(fileName).arg(n);
    return QStringLiteral("%1.%2%3").arg(fileName.left(dot)).arg(n).arg(fileName.mid(dot));
}
}  // namespace

QString Trash::homeTrashFolder() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/Trash"));
}

QString Trash::trashFolderFor(const QString& path, QString* topFolder) {
    struct stat entry{};
    if (!statOf(path, entry, false)) return {};
    const QString home = homeTrashFolder();
    // The home trash serves the file system that holds it (or would hold it).
    QString probe = home;
    struct stat st{};
    while (!statOf(probe, st) && probe != QLatin1String("/")) probe = QFileInfo(probe).absolutePath();
    if (st.st_dev == entry.st_dev) {
        if (topFolder) topFolder->clear();
        // A fresh account may not have its data folder yet.
        const QString dataHome = QFileInfo(home).absolutePath();
        if (!QFileInfo(dataHome).isDir() && !QDir().mkpath(dataHome)) return {};
        return prepareTrash(home) ? home : QString();
    }
    const QString top = mountTop(QFileInfo(path).absoluteFilePath(), entry.st_dev);
    if (topFolder) *topFolder = top;
    return topFolderTrash(top);
}

TrashResult Trash::moveToTrash(const QString& givenPath) {
    TrashResult result;
    // unavailable: no trash can take the entry, so the caller may offer to delete it for good.
    auto failed = [&result](int error, bool unavailable, const QString& message) {
        result.error = error;
        result.unavailable = unavailable;
        result.message = message;
        return result;
    };
    const QString path = QFileInfo(givenPath).absoluteFilePath();
    const QString fileName = QFileInfo(path).fileName();
    if (!EntryExists(path))
        return failed(ENOENT, false, QStringLiteral("Cannot move \"%1\" to the Trash: it no longer exists.").arg(path));
    QString top;
    const QString trash = trashFolderFor(path, &top);
    if (trash.isEmpty() || path == trash || path.startsWith(trash + QLatin1Char('/')) ||
        trash.startsWith(path + QLatin1Char('/')))
        return failed(EXDEV, true, QStringLiteral("\"%1\" cannot be moved to the Trash.").arg(path));
    // Path= is absolute in the home trash and relative to the mount's top in a top-folder trash.
    QString recorded = path;
    if (!top.isEmpty()) recorded = QDir(top).relativeFilePath(path);
    const QByteArray info = "[Trash Info]\nPath=" + kv::shell::PathToBytes(recorded).toPercentEncoding("/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
                            "\n";
    for (int n = 1; n < 10000; ++n) {
        const QString name = trashName(fileName, n);
        const QString infoPath = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        const QString target = trash + QStringLiteral("/files/") + name;
        // The info file is claimed first (O_EXCL), so two deletions never pick the same name.
        const int fd = ::open(native(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            const int error = errno;
            return failed(error, true, QStringLiteral("\"%1\" cannot be moved to the Trash: %2.").arg(path, ErrorText(error)));
        }
        // The record reaches the disk before the entry moves, so a crash never leaves an entry
        // in the trash that nothing says where it came from.
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size() && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(native(infoPath).constData());
            return failed(EIO, true,
                          QStringLiteral("\"%1\" cannot be moved to the Trash: its record cannot be written.").arg(path));
        }
        const int error = RenameNoReplace(path, target);
        if (error == 0) {
            syncFolder(trash + QStringLiteral("/info"));
            syncFolder(trash + QStringLiteral("/files"));
            result.trashedPath = target;
            result.infoPath = infoPath;
            return result;
        }
        ::unlink(native(infoPath).constData());
        if (error == EEXIST) continue;  // a stale entry without its record
        return failed(error, error == EXDEV,
                      QStringLiteral("Cannot move \"%1\" to the Trash: %2.").arg(path, ErrorText(error)));
    }
    return failed(EEXIST, false, QStringLiteral("Cannot move \"%1\" to the Trash: no free name.").arg(path));
}

std::vector<TrashResult> Trash::moveToTrash(const QStringList& paths) {
    struct Pending {
        QString path, trash, infoPath, target;
        bool claimed = false;
    };
    std::vector<TrashResult> results(size_t(paths.size()));
    std::vector<Pending> pending(size_t(paths.size()));
    QStringList trashes;
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    // Records first, written but not yet synced one by one.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        Pending& p = pending[size_t(i)];
        p.path = QFileInfo(paths.at(i)).absoluteFilePath();
        QString top;
        if (EntryExists(p.path)) p.trash = trashFolderFor(p.path, &top);
        const bool inside = !p.trash.isEmpty() && (p.path == p.trash || p.path.startsWith(p.trash + QLatin1Char('/')) ||
                                                   p.trash.startsWith(p.path + QLatin1Char('/')));
        if (p.trash.isEmpty() || inside) continue;  // the one-by-one path reports why
        const QString recorded = top.isEmpty() ? p.path : QDir(top).relativeFilePath(p.path);
        const QByteArray info = "[Trash Info]\nPath=" + kv::shell::PathToBytes(recorded).toPercentEncoding("/") +
                                "\nDeletionDate=" + date + "\n";
        const QString fileName = QFileInfo(p.path).fileName();
        for (int n = 1; n < 10000 && !p.claimed; ++n) {
            const QString name = trashName(fileName, n);
            p.infoPath = p.trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
            p.target = p.trash + QStringLiteral("/files/") + name;
            const int fd = ::open(native(p.infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                break;
            }
            const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
            const bool closed = ::close(fd) == 0;
            if (!written || !closed || EntryExists(p.target)) {
                ::unlink(native(p.infoPath).constData());
                if (!written || !closed) break;
                continue;  // a stale entry without its record holds that name
            }
            p.claimed = true;
        }
        if (p.claimed && !trashes.contains(p.trash)) trashes.append(p.trash);
    }
    // Every record reaches the disk before any entry moves: a crash never leaves an entry in the
    // trash that nothing says where it came from. One sync of each file system instead of one a file.
    for (const QString& trash : std::as_const(trashes)) {
        const int fd = ::open(native(trash + QStringLiteral("/info")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        if (p.claimed) {
            const int error = RenameNoReplace(p.path, p.target);
            if (error == 0) {
                results[i].trashedPath = p.target;
                results[i].infoPath = p.infoPath;
                continue;
            }
            ::unlink(native(p.infoPath).constData());
        }
        results[i] = moveToTrash(paths.at(qsizetype(i)));  // one by one, with its own reason
    }
    for (const QString& trash : std::as_const(trashes)) {
        syncFolder(trash + QStringLiteral("/info"));
        syncFolder(trash + QStringLiteral("/files"));
    }
    return results;
}

namespace {
// <trash>/files/<name> split into the trash folder and the name; false for any other path.
bool splitTrashedPath(const QString& trashedPath, QString& trash, QString& name) {
    const QString clean = QDir::cleanPath(QFileInfo(trashedPath).absoluteFilePath());
    const QFileInfo entry(clean);
    const QFileInfo files(entry.absolutePath());
    name = entry.fileName();
    trash = files.absolutePath();
    return files.fileName() == QLatin1String("files") && !name.isEmpty() && name != QLatin1String("..") &&
           name != QLatin1String(".");
}

QString recordPathOf(const QString& trash, const QString& name) {
    return trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
}

// The top folder that a mount's trash serves (<top>/.Trash-$uid or <top>/.Trash/$uid); empty for
// the home trash, whose records hold absolute paths.
QString topFolderOf(const QString& trash) {
    if (trash == Trash::homeTrashFolder()) return {};
    const QFileInfo info(trash);
    const QString uid = QString::number(::getuid());
    if (info.fileName() == QStringLiteral(".Trash-") + uid) return info.absolutePath();
    const QFileInfo shared(info.absolutePath());
    if (info.fileName() == uid && shared.fileName() == QLatin1String(".Trash")) return shared.absolutePath();
    return {};
}
}  // namespace

QString Trash::originalPathOf(const QString& trashedPath, QString* message) {
    auto failed = [&](const QString& why) {
        if (message) *message = QStringLiteral("Cannot restore \"%1\": %2.").arg(trashedPath, why);
        return QString();
    };
    QString trash, name;
    if (!splitTrashedPath(trashedPath, trash, name)) return failed(QStringLiteral("it is not an entry of a trash"));
    QFile record(recordPathOf(trash, name));
    if (!record.open(QIODevice::ReadOnly)) return failed(QStringLiteral("its record cannot be read"));
    // A record is a few lines; anything much larger is not one.
    const QByteArray text = record.read(64 * 1024);
    bool inGroup = false;
    QByteArray encoded;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) inGroup = line == "[Trash Info]";
        else if (inGroup && line.startsWith("Path=")) encoded = line.mid(5);
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    if (bytes.isEmpty() || bytes.contains('\0')) return failed(QStringLiteral("its record names no place"));
    QString original = kv::shell::PathFromBytes(bytes);
    if (!QDir::isAbsolutePath(original)) {
        const QString top = topFolderOf(trash);
        if (top.isEmpty()) return failed(QStringLiteral("its record names no absolute place"));
        original = QDir(top).filePath(original);
    }
    original = QDir::cleanPath(original);
    if (original == QLatin1String("/")) return failed(QStringLiteral("its record names no place"));
    return original;
}

QDateTime Trash::deletionDateOf(const QString& trashedPath) {
    QString trash, name;
    if (!splitTrashedPath(trashedPath, trash, name)) return {};
    QFile record(recordPathOf(trash, name));
    if (!record.open(QIODevice::ReadOnly)) return {};
    bool inGroup = false;
    for (QByteArray line : record.read(64 * 1024).split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) inGroup = line == "[Trash Info]";
        else if (inGroup && line.startsWith("DeletionDate="))
            return QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
    }
    return {};
}

TrashResult Trash::restore(const QString& trashedPath) {
    TrashResult result;
    auto failed = [&](int error, const QString& message) {
        result.error = error;
        result.message = message;
        return result;
    };
    QString trash, name, message;
    if (!splitTrashedPath(trashedPath, trash, name))
        return failed(EINVAL, QStringLiteral("Cannot restore \"%1\": it is not an entry of a trash.").arg(trashedPath));
    const QString entry = trash + QStringLiteral("/files/") + name;
    if (!EntryExists(entry))
        return failed(ENOENT, QStringLiteral("Cannot restore \"%1\": it is no longer in the Trash.").arg(entry));
    const QString original = originalPathOf(entry, &message);
    if (original.isEmpty()) return failed(EINVAL, message);
    const QString folder = QFileInfo(original).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return failed(ENOENT, QStringLiteral("Cannot restore \"%1\": its folder \"%2\" cannot be made.").arg(original, folder));
    // Never over an entry that took its place meanwhile: the entry then stays in the trash.
    if (const int error = RenameNoReplace(entry, original)) {
        const QString why = error == EEXIST ? QStringLiteral("\"%1\" already exists").arg(original) : ErrorText(error);
        return failed(error, QStringLiteral("Cannot restore \"%1\" to \"%2\": %3.").arg(entry, original, why));
    }
    // The entry is back before its record goes: a crash in between leaves a stale record, never
    // an entry without one.
    const QString record = recordPathOf(trash, name);
    ::unlink(native(record).constData());
    syncFolder(folder);
    syncFolder(trash + QStringLiteral("/info"));
    syncFolder(trash + QStringLiteral("/files"));
    result.trashedPath = original;
    result.infoPath = record;
    return result;
}

TrashResult Trash::forget(const QString& trashedPath) {
    TrashResult result;
    QString trash, name;
    if (!splitTrashedPath(trashedPath, trash, name)) {
        result.error = EINVAL;
        result.message = QStringLiteral("\"%1\" is not an entry of a trash.").arg(trashedPath);
        return result;
    }
    const QString entry = trash + QStringLiteral("/files/") + name;
    if (EntryExists(entry)) {  // its record still says where it came from
        result.error = EBUSY;
        result.message = QStringLiteral("\"%1\" is still in the Trash.").arg(entry);
        return result;
    }
    result.infoPath = recordPathOf(trash, name);
    if (::unlink(native(result.infoPath).constData()) != 0 && errno != ENOENT) {
        result.error = errno;
        result.message =
            QStringLiteral("The record \"%1\" cannot be removed: %2.").arg(result.infoPath, ErrorText(result.error));
        return result;
    }
    syncFolder(trash + QStringLiteral("/info"));
    return result;
}

namespace {
// Removes `name` inside the folder open as `parent`, never following a link: a link swapped in
// for a folder after it was examined is removed as the link it is, and a folder is walked through
// its own descriptor, so nothing outside the tree can be reached.
int removeAt(int parent, const QByteArray& name, const QString& path, QString* failedPath) {
    auto failed = [&](int error, const QString& where) {
        if (failedPath) *failedPath = where;
        return error;
    };
    struct stat st{};
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return failed(errno, path);
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(parent, name.constData(), 0) == 0 ? 0 : failed(errno, path);
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failed(errno, path);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return failed(error, path);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    std::vector<QByteArray> children;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != "..") children.push_back(child);
    }
    for (const QByteArray& child : children)
        if (const int error = removeAt(fd, child, path + QLatin1Char('/') + kv::shell::PathFromBytes(child), failedPath))
            return error;
    closer.reset();
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 ? 0 : failed(errno, path);
}
}  // namespace

int RemoveRecursively(const QString& givenPath, QString* failedPath) {
    const QString path = QDir::cleanPath(QFileInfo(givenPath).absoluteFilePath());
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray name = native(QFileInfo(path).fileName());
    if (name.isEmpty() || name == "." || name == "..") {
        if (failedPath) *failedPath = path;
        return EINVAL;
    }
    const int parent = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        if (failedPath) *failedPath = path;
        return errno;
    }
    const int error = removeAt(parent, name, path, failedPath);
    ::close(parent);
    return error;
}

}  // namespace kv::shellverbs
