#pragma once
// The user's key that marks the names of the safe writer's temporary files, so that a sweep
// removes only files that a writer of this user provably made: a name that merely looks like
// one carries no valid mark. The key lives in a private file in the user's data folder, made
// whole-or-nothing on first use and shared by every process of the user.
#include <QByteArray>
#include <QString>

namespace kv::files {

// The key file's name in the user's data folder.
inline constexpr char kTemporaryNameKeyFile[] = "temporary-names.key";

// This user's key, read (or made) once per process. When the key file can be neither read nor
// made, a key of this process alone: its leftovers are then never taken for ours later, which
// leaves them in place rather than risk a user's file.
const QByteArray& TemporaryNameKey();

// The key in `folder`'s key file, made anew when the file is missing, damaged, not a regular
// file or another user's, and made private when found with wider rights. Empty when it can be
// neither read nor made there.
QByteArray LoadTemporaryNameKey(const QString& folder);

}  // namespace kv::files
