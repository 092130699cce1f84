#pragma once
// Renaming without replacing, new folder names and the errno texts the file verbs report.
#include <QString>

namespace kv::shellverbs {

// Outcome of a file operation on one item: error is 0 or the errno that failed; message names
// the file and says what failed.
struct FileResult {
    int error = 0;
    QString message;
    QString path;  // the item's path afterwards (the new path of a rename, the new folder)
    bool ok() const { return error == 0; }
};

// rename() that never replaces an existing entry: renameat2 with RENAME_NOREPLACE, or, on file
// systems without it, link + unlink for files and a checked rename for folders. 0 or an errno.
int RenameNoReplace(const QString& from, const QString& to);

// The text of an errno, for messages.
QString ErrorText(int error);

// Why a name cannot be a file name ("" when it can): empty, ".", "..", or containing "/" or NUL.
QString InvalidNameReason(const QString& name);

// Renames path to newName in the same folder, never replacing an existing entry. Names are
// case-sensitive: "photo.jpg" to "Photo.jpg" is a real rename (also on a file system that folds
// case, where the two names reach the same file).
FileResult RenameFile(const QString& path, const QString& newName);

// The first of baseName, baseName + " (2)", " (3)" ... that no entry of folder uses, file or folder.
QString NewFolderName(const QString& folder, const QString& baseName);
// Creates that folder; a name taken meanwhile moves on to the next one.
FileResult MakeNewFolder(const QString& folder, const QString& baseName);

// True when an entry (a dangling link included) exists at path.
bool EntryExists(const QString& path);

}  // namespace kv::shellverbs
