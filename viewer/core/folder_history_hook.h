#pragma once
// What the main window asks of the folder history: read History.txt from the user's data folder once
// the window is on screen, and write it back on close. The window writes back only a history that
// was read, so a start that failed early never empties the file.
#include <QString>

namespace kv::viewer {

class FolderHistoryHook {
public:
    virtual ~FolderHistoryHook() = default;
    // False when the history could not be read.
    virtual bool LoadFromFile(const QString& programFolder) = 0;
    virtual void SaveToFile(const QString& programFolder) = 0;
    // A folder the user opened.
    virtual void AddFolder(const QString& path) = 0;
    // The newest folder with a trailing "/"; empty when there is none.
    virtual QString GetLastFolder() const { return {}; }
};

}  // namespace kv::viewer
