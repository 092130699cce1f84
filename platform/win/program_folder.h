#pragma once

#include <QString>

namespace kv {

// The one place that decides the program folder: the folder of the running executable, where the
// read-only files the programs ship with lie (languages, Rivuz.dat). What the programs write for
// the user lives in the user's folders (platform/files/user_folders.h). Tests point it at a
// temporary folder.
//
// An in-process server's program folder is the folder of its own library, which need not be the
// host's. So these answer for the module that calls them: each is defined with internal linkage,
// and the address of that copy tells ProgramFolderOf() which module (program, server) asks.
QString ProgramFolderOf(const void* addressInModule);

// The folder of the calling module: the running program's, or an in-process server's own.
static inline QString ProgramFolder() {
    return ProgramFolderOf(reinterpret_cast<const void*>(&ProgramFolder));
}
// The folder of the executable itself, or of the server library (Rivuz.dat, languages, sibling
// programs live there).
static inline QString ExecutableFolder() {
    return ProgramFolderOf(reinterpret_cast<const void*>(&ExecutableFolder));
}

// One override for the whole process, servers included; empty = no override.
void SetProgramFolderOverride(const QString& folder);

}  // namespace kv
