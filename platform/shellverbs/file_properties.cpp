#include "platform/shellverbs/file_properties.h"
#include "platform/shell/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv::shellverbs {
namespace {
void addSizes(const QString& path, FileProperties& props) {
    struct stat st{};
    if (::lstat(kv::shell::PathToBytes(path).constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const QString& child : kv::shell::DirectoryEntries(path)) {
            const QString childPath = path + QLatin1Char('/') + child;
            struct stat own{};
            if (kv::shell::StatPath(childPath, own, false) && S_ISDIR(own.st_mode)) ++props.folderCount;
            addSizes(childPath, props);
        }
    } else {
        props.size += st.st_size;
        ++props.fileCount;
    }
}

QString permissionText(mode_t mode) {
    QString text;
    const char* letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit) text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QString ownerName(uid_t uid) {
    const struct passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid) {
    const struct group* gr = ::getgrgid(gid);
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(gid);
}
}  // namespace

QString SizeText(qint64 bytes) {
    const QLocale c(QLocale::English);
    const QString exact = c.toString(bytes);
    if (bytes < 1024) return QStringLiteral("%1 bytes").arg(exact);
    return QStringLiteral("%1 (%2 bytes)").arg(c.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat), exact);
}

FileProperties GatherFileProperties(const QStringList& paths) {
    FileProperties props;
    if (paths.isEmpty()) return props;
    QMimeDatabase db;
    const QFileInfo first(paths.first());
    props.location = first.absolutePath();
    for (const QString& path : paths) {
        if (!kv::shell::PathExists(path)) {
            props.error = QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(path);
            continue;
        }
        addSizes(path, props);
        if (QFileInfo(path).absolutePath() != props.location) props.location.clear();
    }
    if (paths.size() > 1) {
        props.name = QStringLiteral("%1 items").arg(paths.size());
        QString type;
        for (const QString& path : paths) {
            const QString t = db.mimeTypeForFile(path).comment();
            if (!type.isEmpty() && t != type) {
                type = QStringLiteral("Multiple types");
                break;
            }
            type = t;
        }
        props.type = type;
        return props;
    }
    // Shown text; the file itself is reached through its bytes (names need not be UTF-8).
    props.name = kv::shell::DisplayTextOfPath(first.fileName());
    props.location = kv::shell::DisplayTextOfPath(props.location);
    props.type = kv::shell::IsDirectoryPath(first.absoluteFilePath())
                     ? QStringLiteral("Folder")
                     : kv::shell::HasRawBytes(first.absoluteFilePath())
                         ? db.mimeTypeForFile(first.fileName(), QMimeDatabase::MatchExtension).comment()  // Qt cannot open it
                         : db.mimeTypeForFile(first).comment();
    struct stat st{};
    if (kv::shell::StatPath(first.absoluteFilePath(), st, false) && S_ISLNK(st.st_mode)) {
        std::vector<char> target(4096);
        const ssize_t length =
            ::readlink(kv::shell::PathToBytes(first.absoluteFilePath()).constData(), target.data(), target.size() - 1);
        if (length >= 0) {
            const QString stored = kv::shell::PathFromBytes(QByteArrayView(target.data(), length));
            const QString absolute = QDir::isAbsolutePath(stored) ? stored : QDir::cleanPath(first.absolutePath() + QLatin1Char('/') + stored);
            props.type = QStringLiteral("Link to %1").arg(kv::shell::DisplayTextOfPath(absolute));
        }
    }
    if (kv::shell::StatPath(first.absoluteFilePath(), st, false)) {
        props.permissions = QStringLiteral("%1  %2 %3").arg(permissionText(st.st_mode), ownerName(st.st_uid),
                                                             groupName(st.st_gid));
        props.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
        props.accessed = QDateTime::fromSecsSinceEpoch(st.st_atim.tv_sec);
    }
    props.created = first.birthTime();
    return props;
}

}  // namespace kv::shellverbs
