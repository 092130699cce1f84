#pragma once
// How Viewer opens a file that is neither a picture nor a folder: a flyer the user made is a
// program of their own and runs as one; every other file goes to the desktop's opener, which
// shows documents and starts no program file.
#include <QString>

#include <sys/types.h>

#include "platform/win/program_start.h"

namespace kv::viewer {

// Whether the file at `path` is a flyer that `user` may run as a program: a regular file (not a
// link) owned by `user`, with its owner's execute bit, ending in a flyer's trailer and index.
bool IsOwnFlyerProgram(const QString& path, uid_t user);

// The start for a double-clicked file: the flyer of the running user as a program with no
// arguments, started in its folder; anything else as a document.
ProgramStartRequest OpenFileRequest(const QString& path);

}  // namespace kv::viewer
