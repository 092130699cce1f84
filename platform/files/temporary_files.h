#pragma once
// Temporary files made beside a target: short names, so that they fit in the folder whatever the
// target's name (a name may be as long as the file system allows), and the sweep of those that a
// killed writer left behind.
#include <QByteArray>

namespace kv::files {

// Every temporary file of ours starts with this; a name with it is ours only when it carries our
// mark (IsOurTemporaryName), as anyone may name a file so.
inline constexpr char kTemporaryPrefix[] = ".kvtmp-";

// A fresh name, far below any file system's limit: the prefix, random letters, "-" and a mark
// made from those letters with the user's key (temporary_name_key.h).
QByteArray NewTemporaryName();

// Whether `name` has exactly the shape NewTemporaryName gives and carries this user's mark.
bool IsOurTemporaryName(const char* name);

// Marks the open temporary file `fd` as in use for as long as it stays open (a lock on it), so
// that no sweep takes it.
bool HoldTemporary(int fd);

// Removes the temporary files in `folder` (an open folder) that this user's writers left behind:
// regular files of this user with one of our marked names, older than this process and held by
// no one. Anything else stays, whatever its name. Every folder is swept once
// per process: whatever a writer left there afterwards is younger than the process.
void SweepStaleTemporaries(int folder);

}  // namespace kv::files
