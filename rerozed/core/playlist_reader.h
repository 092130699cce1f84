#pragma once
// The quick-viewer list file that Viewer writes: ">" location, "+" seconds, "#" loop, and one
// picture path a line.
#include <QString>
#include <QStringList>

namespace kv::rerozed {

struct Playlist {
    QString location;
    int delay = 0;
    bool hasDelay = false;
    bool loop = false;
    QStringList pictures;
    int startIndex = -1;  // the last line equal to the start picture; -1 when none is
};

// Limits that keep a damaged or hostile list from taking the machine.
inline constexpr qint64 kMaxPlaylistBytes = 16 * 1024 * 1024;
inline constexpr int kMaxPlaylistLineBytes = 4096;

// Reads the list; CR LF and LF line ends. False with `error` set for a file that cannot be read,
// is too large, has too long a line, or a "+" line that is not a number (what was read before
// the failure stays in `list`).
bool ReadPlaylist(const QString& path, const QString& startPicture, Playlist* list, QString* error);

}  // namespace kv::rerozed
