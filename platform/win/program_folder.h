#pragma once

#include <QString>

namespace kv {

// The one place that decides the program folder: the folder of the running executable when it
// is writable, else the user's data folder. Tests point it at a temporary folder.
//
// An in-process server's program folder is the folder of its own library, which need not be the
// host's. So these answer for the module that calls them: each is defined with internal linkage,
// and the address of that copy tells ProgramFolderOf() which module (program, server) asks.
QString ProgramFolderOf(const void* addressInModule);
QString ProgramDataFolderOf(const void* addressInModule);

// The folder of the calling module: the running program's, or an in-process server's own.
static inline QString ProgramFolder() {
    return ProgramFolderOf(reinterpret_cast<const void*>(&ProgramFolder));
}
// Where files the programs keep beside themselves go (Thumbnails, History.txt, ...); the same
// folder as ProgramFolder() unless that is read-only.
static inline QString ProgramDataFolder() {
    return ProgramDataFolderOf(reinterpret_cast<const void*>(&ProgramDataFolder));
}
// The folder of the executable itself, or of the server library (Rivuz.dat, languages, sibling
// programs live there).
static inline QString ExecutableFolder() {
    return ProgramFolderOf(reinterpret_cast<const void*>(&ExecutableFolder));
}

// One override for the whole process, servers included; empty = no override.
void SetProgramFolderOverride(const QString& folder);

}  // namespace kv
