#pragma once
// Further shell routines of the explorer views.
#include <QList>
#include <QString>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"

namespace kv::shell {

// Every given bit set in the path's attributes; a path that cannot be read has none.
bool HasFileAttribute(const QString& path, DWORD attributeBits);
// The index of the first entry whose first item ID equals the list's first item ID; -1.
int IndexOfPIDL(const QList<ItemIdList>& list, const ItemIdList& pidl);
// Appends "/" to a non-empty path that does not end with one.
void AddTrailingBackslash(QString& path);
bool IsExecutableFile(const QString& path);
// The type name of the item (at most 80 characters); empty on failure.
void FileTypeName(const ItemIdList& absolutePidl, QString& name);
// The folder's normal display name of the child; empty when the folder fails.
void GetDisplayName(const ShellFolderPtr& folder, const ItemIdList& child, QString& name);
void StrRetToString(const ItemIdList& pidl, STRRET& str, bool free, QString& out);
bool FreeShellString(char16_t*& text);
// The file attributes of a path (INVALID_FILE_ATTRIBUTES when it cannot be read).
DWORD GetFileAttributes(const QString& path);

}  // namespace kv::shell
