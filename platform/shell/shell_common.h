#pragma once
// The explorer's shared shell routines: paths and ID lists, attributes, icons, display names,
// special folders and the ID-list text form. None keeps state.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <span>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"

namespace kv::shell {

// The special folders a view can be rooted at.
enum TGXRootFolder {
    rDesktop, rPrograms, rControlPanel, rPrinters, rPersonal, rFavorites, rStartup, rRecent, rSendTo,
    rBitBucket, rStartMenu, rDesktopDirectory, rDrives, rNetwork, rNetworkNeighborhood, rFonts, rTemplates,
    rCommonStartMenu, rCommonPrograms, rCommonStartup, rCommonDesktopDirectory, rAppData,
    rPrinterNeighborhood, rHistory, rCustom,
};
int RootFolderCSIDL(TGXRootFolder root);  // -1 for rCustom

// Empty when the item has no file-system path.
QString PathFromPIDL(const ItemIdList& absolutePidl);
bool GetItemIDFromPath(HWND owner, const ShellFolderPtr& folder, const QString& path, ItemIdList& pidl);
bool GetPIDLFromPath(HWND owner, const QString& path, ItemIdList& pidl);  // absolute
bool IsDirectory(const QString& path);
// False when the folder is nil, no list is given or the attribute query fails.
bool HasAttributes(ULONG mask, IShellFolder* folder, std::span<const ItemIdList> children);
inline bool HasAttributes(ULONG mask, const ShellFolderPtr& folder, const ItemIdList& child) {
    return HasAttributes(mask, folder.get(), std::span<const ItemIdList>(&child, 1));
}
bool IsEmptyPIDL(const ItemIdList& pidl);
void PIDLToBytes(const ItemIdList& pidl, QByteArray& bytes);
// "#" and each byte's decimal value, terminator included; the desktop is the empty string.
void PIDLToString(const ItemIdList& pidl, QString& text);
QString PIDLToString(const ItemIdList& pidl);
// The desktop for the empty string; nil when the bytes do not form an ID list (also for a text
// without "#"); ConvertError "'%s' is not a valid integer value" for a segment that is no number.
ItemIdList StringToPIDL(const QString& text);
// The path is left as it was when the folder does not exist here.
void GetSpecialFolderPath(HWND owner, int csidl, QString& path);
bool isRecycleBin(const ItemIdList& pidl);
bool isValidPIDL(const ItemIdList& absolutePidl);
void FlushCache();
// The desktop child whose path relative to the desktop folder is fileName (no case); nil if none.
ItemIdList GetFilePIDLOnDesktop(const QString& fileName);
// The part of path below base; ShellError "Paths are invalid" when path is not below base.
void RelativePath(const QString& base, const QString& path, QString& relative);
// The desktop folder named as a child of the folder that holds it.
bool GetTrueDesktopFolderandPIDL(ShellFolderPtr& folder, ItemIdList& pidl);
// A mount point (not on a network file system).
bool IsDriveRoot(const ItemIdList& absolutePidl);
// ShellError "Not a valid drive ID" for a character that is not a letter; True otherwise, as
// every mount point is ready here.
bool DriveReady(QChar letter);
int SysIconIndexOfPIDL(const ItemIdList& absolutePidl, bool open);
int SysIconIndexOfPath(const QString& path, bool open);
// -1 when the folder has no icon interface or it fails.
int ShellIconIndex(const ShellFolderPtr& folder, const ItemIdList& relative, bool open);
int GenericIconIndex(const QString& fileName, DWORD fileAttributes);
void DisplayNameOfPIDL(const ItemIdList& absolutePidl, QString& name);
// Groups of three digits from the right, split by the locale's thousands separator (or the one
// given).
void InsertThousandSeparators(const QString& digits, QString& out);
void InsertThousandSeparators(const QString& digits, QString& out, const QString& separator);
// Prepares the process-wide manager and the system image list.
void InitShellIcons();

}  // namespace kv::shell
