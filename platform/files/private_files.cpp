#include "platform/files/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files/safe_file_writer.h"
#include "platform/shell/native_path.h"

namespace kv::files {
namespace {

constexpr mode_t kOthersRights = S_IRWXG | S_IRWXO;

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool MakePrivate(const QString& path, QString* error) {
    const QByteArray native = shell::PathToBytes(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT) return true;
        return Fail(error, QStringLiteral("Cannot read the rights of \"%1\": %2").arg(path, ErrnoText(errno)));
    }
    if (S_ISLNK(st.st_mode) || (st.st_mode & kOthersRights) == 0) return true;
    if (::chmod(native.constData(), st.st_mode & 07777 & ~kOthersRights) != 0)
        return Fail(error, QStringLiteral("Cannot make \"%1\" private: %2").arg(path, ErrnoText(errno)));
    return true;
}

bool MakeOpenFilePrivate(int fd, const QString& path, QString* error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Fail(error, QStringLiteral("Cannot read the rights of \"%1\": %2").arg(path, ErrnoText(errno)));
    if ((st.st_mode & kOthersRights) == 0) return true;
    if (::fchmod(fd, st.st_mode & 07777 & ~kOthersRights) != 0)
        return Fail(error, QStringLiteral("Cannot make \"%1\" private: %2").arg(path, ErrnoText(errno)));
    return true;
}

bool MakePrivateFolder(const QString& path, QString* error) {
    if (path.isEmpty()) return Fail(error, QStringLiteral("No folder was named"));
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Each missing level is made 0700 at once, never visible with wider rights.
    QString made;
    for (const QString& level : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        made += QLatin1Char('/') + level;
        const QByteArray native = shell::PathToBytes(made);
        if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return Fail(error, QStringLiteral("Cannot create the folder \"%1\": %2").arg(made, ErrnoText(errno)));
    }
    struct stat st {};
    if (::stat(shell::PathToBytes(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fail(error, QStringLiteral("\"%1\" is not a folder").arg(clean));
    return MakePrivate(clean, error);
}

bool WritePrivateFileSafely(const QString& path, QByteArrayView bytes, QString* error) {
    SafeFileWriter writer(path);
    // The temporary file loses the wider rights it took from an older file before any byte of
    // the new content is in it.
    const bool ok = writer.open() && MakeOpenFilePrivate(writer.handle(), path, error) && writer.write(bytes) && writer.commit();
    if (!ok && error && !writer.error().isEmpty()) *error = writer.error();
    return ok;
}

}  // namespace kv::files
