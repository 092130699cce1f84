#pragma once

#include <QString>

namespace kv {

// The one place that decides the program folder: the folder of the running executable when it
// is writable, else the user's data folder. Tests point it at a temporary folder.
QString ProgramFolder();
// Where files the programs keep beside themselves go (Thumbnails, History.txt, ...); the same
// folder as ProgramFolder() unless that is read-only.
QString ProgramDataFolder();
// The folder of the executable itself (Rivuz.dat, languages, sibling programs live there).
QString ExecutableFolder();

void SetProgramFolderOverride(const QString& folder);  // empty = no override

}  // namespace kv
