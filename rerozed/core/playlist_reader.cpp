#include "rerozed/core/playlist_reader.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::rerozed {
namespace {

// Reads the whole list from a regular file only: a FIFO or a device named on the command line
// must not block or flood the viewer.
bool ReadListBytes(const QString& path, QByteArray* bytes, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("Cannot open the list file \"%1\".").arg(path);
        return false;
    }
    struct stat st {};
    QFile file;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || st.st_size > kMaxPlaylistBytes) {
        ::close(fd);
        *error = regular ? QStringLiteral("The list file \"%1\" is larger than %2 MB.").arg(path).arg(kMaxPlaylistBytes >> 20)
                         : QStringLiteral("The list file \"%1\" is not a regular file.").arg(path);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("Cannot read the list file \"%1\".").arg(path);
        return false;
    }
    *bytes = file.read(kMaxPlaylistBytes + 1);
    if (bytes->size() > kMaxPlaylistBytes) {
        *error = QStringLiteral("The list file \"%1\" is larger than %2 MB.").arg(path).arg(kMaxPlaylistBytes >> 20);
        return false;
    }
    return true;
}

}  // namespace

bool ReadPlaylist(const QString& path, const QString& startPicture, Playlist* list, QString* error) {
    *list = Playlist();
    QByteArray bytes;
    if (!ReadListBytes(path, &bytes, error)) return false;

    qsizetype lineStart = 0;
    int lineNumber = 0;
    while (lineStart < bytes.size()) {
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        if (lineEnd < 0) lineEnd = bytes.size();
        ++lineNumber;
        QByteArrayView raw(bytes.constData() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (raw.endsWith('\r')) raw.chop(1);
        if (raw.size() > kMaxPlaylistLineBytes) {
            *error = QStringLiteral("Line %1 of the list file \"%2\" is longer than %3 bytes.")
                         .arg(lineNumber).arg(path).arg(kMaxPlaylistLineBytes);
            return false;
        }
        // Viewer writes no empty lines; one left by hand names no picture.
        if (raw.isEmpty()) continue;
        const QString line = QString::fromUtf8(raw);
        switch (line.at(0).unicode()) {
        case '>':
            list->location = line.mid(1);
            break;
        case '+': {
            bool ok = false;
            const int delay = line.mid(1).trimmed().toInt(&ok);
            if (!ok) {
                *error = QStringLiteral("'%1' is not a valid integer value").arg(line.mid(1));
                return false;
            }
            list->delay = delay;
            list->hasDelay = true;
            break;
        }
        case '#':
            list->loop = true;
            break;
        default:
            if (line == startPicture) list->startIndex = int(list->pictures.size());
            list->pictures.append(line);
        }
    }
    return true;
}

}  // namespace kv::rerozed
