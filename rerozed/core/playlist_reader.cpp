#include "rerozed/core/playlist_reader.h"

#include "platform/files/regular_file_reader.h"
#include "platform/shell/native_path.h"

namespace kv::rerozed {
namespace {

// Reads the whole list from a regular file only: a FIFO or a device named on the command line
// must not block or flood the viewer.
bool ReadListBytes(const QString& path, QByteArray* bytes, QString* error) {
    files::RegularFileReader reader;
    if (reader.open(path, kMaxPlaylistBytes) && reader.readAll(bytes)) return true;
    *error = reader.failure() == files::RegularFileReader::Failure::TooLarge
                 ? QStringLiteral("The list file \"%1\" is larger than %2 MB.").arg(path).arg(kMaxPlaylistBytes >> 20)
                 : QStringLiteral("Cannot read the list file \"%1\": %2.").arg(path, reader.reason());
    return false;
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
        // Paths keep their bytes: a name that is not UTF-8 names the very file Viewer listed.
        const QString line = shell::PathFromBytes(raw);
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
