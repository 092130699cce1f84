#pragma once
// What the programs keep for the user (histories, small copies of pictures, settings) is the
// user's alone: folders 0700, files 0600. Folders and files made earlier with wider rights are
// tightened when they are opened again.
#include <QByteArrayView>
#include <QString>

namespace kv::files {

// Makes the folder, with any missing parent, each new level 0700, and takes the group's and
// others' rights off the folder itself. False with `error` naming the folder when it cannot be
// made or is not a folder.
bool MakePrivateFolder(const QString& path, QString* error = nullptr);
// Takes the group's and others' rights off a file or folder; nothing for one that is missing or
// is a symbolic link (what it points to is not ours to change). False with `error` naming the
// file when its rights cannot be changed.
bool MakePrivate(const QString& path, QString* error = nullptr);
// The same for a file open as `fd` (a safe writer's file, which may have no name yet).
bool MakeOpenFilePrivate(int fd, const QString& path, QString* error = nullptr);
// A whole-or-nothing write (WriteFileSafely) of a file that only the user may read, also while
// it is being written.
bool WritePrivateFileSafely(const QString& path, QByteArrayView bytes, QString* error = nullptr);

}  // namespace kv::files
