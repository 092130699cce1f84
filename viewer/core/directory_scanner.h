#pragma once
// The folder walk behind the subfolder scan: the folders below a root, root first, each followed
// by the folders below it before its next sibling (siblings in the file system's order), every
// path ending in "/". Hidden folders are walked; a folder whose name contains "temporary" (case
// counts) is left out with everything below it. The walk goes through the shell namespace, so a
// link to a folder is a folder, and it keeps the (device, inode) of every folder it entered, so a
// link back into its own tree ends instead of repeating. A folder that cannot be read stays in the
// list without its subfolders and is counted.
#include <QString>
#include <QStringList>

#include <functional>

#include "explorer/listview/gx_types.h"

namespace kv::viewer {

using explorer::TFolderList;

class TDirectoryScanner {
public:
    QString RootFolder;
    // Called on the walking thread for each folder added to the list (its path).
    std::function<void(const QString& folder)> OnFolder;
    // Called for every directory entry the walk reads, so its caller stays live (and may cancel).
    std::function<void()> OnEntry;

    // Walks RootFolder; the result is in Folders(). A cancelled walk leaves the list empty; a
    // root that is no existing folder gives an empty list.
    void Scan();
    // Ends a running walk after the entry at hand.
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }

    const TFolderList& Folders() const { return m_folders; }
    // Folders listed whose entries could not be read.
    int UnreadableFolders() const { return m_unreadable; }

private:
    TFolderList m_folders;
    int m_unreadable = 0;
    bool m_cancelled = false;
};

}  // namespace kv::viewer
