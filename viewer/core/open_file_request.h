#pragma once
// How Viewer opens a file that is neither a picture nor a folder: a flyer the user made is a
// program of their own and runs as one; every other file goes to the desktop's opener, which
// shows documents and starts no program file.
#include <QString>

#include <sys/types.h>

#include "platform/win/program_start.h"

class QObject;

namespace kv::viewer {

// The file at `path`, open, when it is a flyer that `user` may run as a program: a regular file
// (not a link) owned by `user`, with its owner's execute bit, ending in a flyer's trailer and
// index. Empty otherwise. What runs is this open file, whatever the name names later.
OpenedProgram OpenOwnFlyerProgram(const QString& path, uid_t user);

// The start for a double-clicked file: the running user's flyer, checked and held open, as a
// program with no arguments started in its folder; anything else as a document.
struct OpenFileStart {
    ProgramStartRequest request;
    OpenedProgram program;  // the flyer checked; empty for a document
};
OpenFileStart OpenFileRequest(const QString& path);

// Starts it through the program start service: a flyer from the descriptor it was checked by.
// The shell's result reaches `outcome` on `context`'s thread, as startAndReport's does.
void StartOpenFile(const OpenFileStart& start, QObject* context, StartOutcome outcome);

}  // namespace kv::viewer
