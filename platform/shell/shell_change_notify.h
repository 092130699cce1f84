#pragma once
// The shell's change notification inside this process: our own file operations (the verbs, the
// wizards, renames, the mount table poller) report what they changed, and every registered
// receiver gets the report by queued call on its own thread, never inside the reporter's call.
#include <QObject>
#include <QString>
#include <functional>

#include "platform/shell/item_id_list.h"
#include "platform/win/wintypes.h"

namespace kv::shell {

constexpr LONG SHCNE_RENAMEITEM = 0x1;
constexpr LONG SHCNE_CREATE = 0x2;
constexpr LONG SHCNE_DELETE = 0x4;
constexpr LONG SHCNE_MKDIR = 0x8;
constexpr LONG SHCNE_RMDIR = 0x10;
constexpr LONG SHCNE_MEDIAINSERTED = 0x20;
constexpr LONG SHCNE_MEDIAREMOVED = 0x40;
constexpr LONG SHCNE_DRIVEREMOVED = 0x80;
constexpr LONG SHCNE_DRIVEADD = 0x100;
constexpr LONG SHCNE_NETSHARE = 0x200;
constexpr LONG SHCNE_NETUNSHARE = 0x400;
constexpr LONG SHCNE_ATTRIBUTES = 0x800;
constexpr LONG SHCNE_UPDATEDIR = 0x1000;
constexpr LONG SHCNE_UPDATEITEM = 0x2000;
constexpr LONG SHCNE_SERVERDISCONNECT = 0x4000;
constexpr LONG SHCNE_UPDATEIMAGE = 0x8000;
constexpr LONG SHCNE_DRIVEADDGUI = 0x10000;
constexpr LONG SHCNE_RENAMEFOLDER = 0x20000;
constexpr LONG SHCNE_FREESPACE = 0x40000;
constexpr LONG SHCNE_EXTENDED_EVENT = 0x4000000;
constexpr LONG SHCNE_ASSOCCHANGED = 0x8000000;
constexpr LONG SHCNE_DISKEVENTS = 0x2381F;
constexpr LONG SHCNE_GLOBALEVENTS = 0xC0581E0;
constexpr LONG SHCNE_ALLEVENTS = 0x7FFFFFFF;
constexpr ULONG SHCNE_INTERRUPT = 0x80000000u;

using ShellChangeHandler = std::function<void(ULONG eventWord, const ItemIdList& pidl1, const ItemIdList& pidl2)>;

// Registers a receiver for every event of the whole namespace; `handler` runs on `receiver`'s
// thread and never after `receiver` is destroyed. The registration id (never 0).
ULONG SHChangeNotifyRegister(QObject* receiver, ShellChangeHandler handler);
bool SHChangeNotifyDeregister(ULONG registration);

// Reports a change to every registered receiver; callable from any thread. The ID lists are
// absolute; a rename passes the old then the new one.
void SHChangeNotify(ULONG eventWord, const ItemIdList& pidl1, const ItemIdList& pidl2 = {});
// The same with file-system paths. A path that no longer exists (a deleted item) is still named:
// its folder's ID list plus an item ID whose kind follows the event (a folder for the folder
// events, a file otherwise), so it equals the ID list the item had while it existed.
void SHChangeNotifyPath(ULONG eventWord, const QString& path1, const QString& path2 = {});
ItemIdList PidlOfPathForEvent(ULONG eventWord, const QString& path);

}  // namespace kv::shell
