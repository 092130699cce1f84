#pragma once
// Temporary files made beside a target: short names, so that they fit in the folder whatever the
// target's name (a name may be as long as the file system allows), and the sweep of those that a
// killed writer left behind.
#include <QByteArray>

namespace kv::files {

// Every temporary file of ours starts with this; nothing else may use it.
inline constexpr char kTemporaryPrefix[] = ".kvtmp-";

// A fresh name: the prefix and random letters, far below any file system's limit.
QByteArray NewTemporaryName();

// Marks the open temporary file `fd` as in use for as long as it stays open (a lock on it), so
// that no sweep takes it.
bool HoldTemporary(int fd);

// Removes the temporary files in `folder` (an open folder) that this user's writers left behind:
// named with the prefix, older than this process and held by no one. Every folder is swept once
// per process: whatever a writer left there afterwards is younger than the process.
void SweepStaleTemporaries(int folder);

}  // namespace kv::files
