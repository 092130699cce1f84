#include "platform/shellverbs/file_names.h"
#include "platform/shell/native_path.h"

#include "platform/shell/no_replace_rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::shellverbs {
namespace {
QByteArray native(const QString& path) { return kv::shell::PathToBytes(path); }

bool sameEntry(const QByteArray& a, const QByteArray& b) {
    struct stat sa{}, sb{};
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
}  // namespace

bool EntryExists(const QString& path) {
    struct stat st{};
    return ::lstat(native(path).constData(), &st) == 0;
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

int RenameNoReplace(const QString& from, const QString& to) { return shell::RenameNoReplace(from, to); }

QString InvalidNameReason(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("A file name cannot be empty.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" is not a valid file name.").arg(name);
    if (name.contains(QLatin1Char('/'))) return QStringLiteral("A file name cannot contain \"/\".");
    if (name.contains(QChar(0))) return QStringLiteral("A file name cannot contain a NUL character.");
    return {};
}

FileResult RenameFile(const QString& path, const QString& newName) {
    FileResult result;
    const QFileInfo info(path);
    const QString oldName = info.fileName();
    if (const QString reason = InvalidNameReason(newName); !reason.isEmpty()) {
        result.error = EINVAL;
        result.message = QStringLiteral("Cannot rename \"%1\": %2").arg(oldName, reason);
        return result;
    }
    const QString target = info.dir().filePath(newName);
    result.path = target;
    if (newName == oldName) {
        if (!EntryExists(path)) {
            result.error = ENOENT;
            result.message = QStringLiteral("Cannot rename \"%1\": it no longer exists.").arg(path);
        }
        result.path = path;
        return result;
    }
    int error = RenameNoReplace(path, target);
    if (error == EEXIST && sameEntry(native(path), native(target))) {
        // A file system that folds case: both names reach this file. Go through a temporary name.
        const QString temporary = info.dir().filePath(QStringLiteral(".%1.renaming-%2")
                                                          .arg(oldName, QUuid::createUuid().toString(QUuid::Id128)));
        error = RenameNoReplace(path, temporary);
        if (error == 0) {
            error = RenameNoReplace(temporary, target);
            if (error != 0) RenameNoReplace(temporary, path);
        }
    }
    result.error = error;
    if (error == EEXIST)
        result.message = QStringLiteral("Cannot rename \"%1\" to \"%2\": a file or folder with that name already exists.")
                             .arg(oldName, newName);
    else if (error == ENOENT)
        result.message = QStringLiteral("Cannot rename \"%1\": it no longer exists.").arg(path);
    else if (error != 0)
        result.message = QStringLiteral("Cannot rename \"%1\" to \"%2\": %3.").arg(path, newName, ErrorText(error));
    return result;
}

QString NewFolderName(const QString& folder, const QString& baseName) {
    const QDir dir(folder);
    QString name = baseName;
    for (int n = 2; EntryExists(dir.filePath(name)); ++n) name = QStringLiteral("%1 (%2)").arg(baseName).arg(n);
    return name;
}

FileResult MakeNewFolder(const QString& folder, const QString& baseName) {
    FileResult result;
    if (const QString reason = InvalidNameReason(baseName); !reason.isEmpty()) {
        result.error = EINVAL;
        result.message = QStringLiteral("Cannot create the folder \"%1\": %2").arg(baseName, reason);
        return result;
    }
    const QDir dir(folder);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = dir.filePath(NewFolderName(folder, baseName));
        if (::mkdir(native(path).constData(), 0777) == 0) {
            result.path = path;
            return result;
        }
        if (errno != EEXIST) {
            result.error = errno;
            result.message = QStringLiteral("Cannot create the folder \"%1\": %2.").arg(path, ErrorText(result.error));
            return result;
        }
    }
    result.error = EEXIST;
    result.message = QStringLiteral("Cannot create a new folder in \"%1\".").arg(folder);
    return result;
}

}  // namespace kv::shellverbs
