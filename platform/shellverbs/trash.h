#pragma once
// The desktop's trash: files/ holds the trashed entries, info/<name>.trashinfo records where each
// came from (Path=, percent-encoded) and when (DeletionDate=). Entries on the home trash's file
// system go to $XDG_DATA_HOME/Trash; others to the top folder of their own mount
// (.Trash/$uid when an administrator prepared it, else .Trash-$uid).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv::shellverbs {

struct TrashResult {
    int error = 0;
    bool unavailable = false;  // no trash can take the entry: deleting it would be for good
    QString message;
    QString trashedPath;  // where the entry went
    QString infoPath;     // its .trashinfo
    bool ok() const { return error == 0; }
};

class Trash {
public:
    // $XDG_DATA_HOME/Trash (default ~/.local/share/Trash).
    static QString homeTrashFolder();
    // The trash folder that an entry at path goes to, created if needed; empty when there is none.
    static QString trashFolderFor(const QString& path, QString* topFolder = nullptr);
    static TrashResult moveToTrash(const QString& path);
    // Many entries at once, one result each in order: the records are written first and reach
    // the disk together, then the entries move, then the trash folders are synced once.
    static std::vector<TrashResult> moveToTrash(const QStringList& paths);
    // The trash in a mount's top folder: the shared .Trash/$uid when an administrator made .Trash
    // sticky and the user's folder in it is theirs alone (mode 0700), else .Trash-$uid; created
    // if needed; empty when there is none.
    static QString topFolderTrash(const QString& top);

    // Where the entry at trashedPath (<trash>/files/<name>) came from, from its record: the
    // Path= line decoded, relative paths taken from the mount's top folder. Empty with a message
    // when there is no readable record.
    static QString originalPathOf(const QString& trashedPath, QString* message = nullptr);
    // When the entry at trashedPath was trashed, from its record's DeletionDate= (local time);
    // invalid when the record cannot be read or holds no date.
    static QDateTime deletionDateOf(const QString& trashedPath);
    // Moves the entry back to where it came from (recreating its folder when that is gone) and
    // removes its record; never replaces an entry that took its place meanwhile, and leaves the
    // entry and its record in the trash on any failure. trashedPath of the result is the
    // restored path.
    static TrashResult restore(const QString& trashedPath);
    // Removes the record of an entry that has left the trash by other means.
    static TrashResult forget(const QString& trashedPath);
};

// Removes an entry for good, a folder with its contents, walking by descriptors without following
// links; 0 or the errno of the first failure, with the failing path in failedPath.
int RemoveRecursively(const QString& path, QString* failedPath = nullptr);

}  // namespace kv::shellverbs
