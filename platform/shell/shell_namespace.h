#pragma once
// The namespace's root and its places: the desktop (a virtual root whose file-system folder is the
// XDG desktop folder, or home when there is none), "My Computer" with the mount points, the
// "Recycle Bin" over the freedesktop trash, and the special folders by their CSIDL numbers.
#include <QString>
#include <QStringList>

#include "platform/shell/shell_folder.h"

namespace kv::shell {

// CSIDL numbers of the special folders.
constexpr int CSIDL_DESKTOP = 0;
constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_CONTROLS = 3;
constexpr int CSIDL_PRINTERS = 4;
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_FAVORITES = 6;
constexpr int CSIDL_STARTUP = 7;
constexpr int CSIDL_RECENT = 8;
constexpr int CSIDL_SENDTO = 9;
constexpr int CSIDL_BITBUCKET = 10;
constexpr int CSIDL_STARTMENU = 11;
constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_DRIVES = 17;
constexpr int CSIDL_NETWORK = 18;
constexpr int CSIDL_NETHOOD = 19;
constexpr int CSIDL_FONTS = 20;
constexpr int CSIDL_TEMPLATES = 21;
constexpr int CSIDL_COMMON_STARTMENU = 22;
constexpr int CSIDL_COMMON_PROGRAMS = 23;
constexpr int CSIDL_COMMON_STARTUP = 24;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 25;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_PRINTHOOD = 27;
constexpr int CSIDL_HISTORY = 34;

// Names of the virtual folders' item IDs (kKindVirtualFolder).
inline constexpr char kMyComputerId[] = "MyComputer";
inline constexpr char kRecycleBinId[] = "RecycleBin";

HRESULT SHGetDesktopFolder(ShellFolderPtr& desktop);
// The absolute ID list of a special folder; E_FAIL for one that does not exist here.
HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, ItemIdList& pidl);
// The file-system path of an absolute ID list; false when it has none. Needs no disk access.
bool SHGetPathFromIDList(const ItemIdList& pidl, QString& path);
// The find data of an absolute ID list's item (through its parent folder).
HRESULT SHGetDataFromIDList(const ShellFolderPtr& folder, const ItemIdList& child, FindData& data);

// The desktop's file-system folder; tests can point it elsewhere (empty restores the default).
QString DesktopDirectory();
void SetDesktopDirectoryOverride(const QString& path);
// The folder of the trash's files.
QString TrashFilesDirectory();
// The mount points My Computer lists, "/" first; tests can replace the list (empty restores).
QStringList MountPoints();
void SetMountPointsOverride(const QStringList& mounts);
// The mount point that holds a path (the longest mount point prefix).
QString MountPointOf(const QString& absolutePath);
// True for a mount point on a network file system.
bool IsNetworkMount(const QString& mountPoint);
// The file-system path a special folder stands for; empty when it is virtual or absent here.
QString SpecialFolderPath(int csidl);

}  // namespace kv::shell
