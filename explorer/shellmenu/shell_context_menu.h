#pragma once
// The explorer views' shell menus and verbs: a menu with tracking, a verb by name, the callback
// that the views raise before and after each command, and the menu messages while a menu is up.
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

#include "explorer/shellmenu/context_menu.h"
#include "platform/shell/shell_folder.h"
#include "platform/win/window_handles.h"

class QObject;

namespace kv::shellmenu {

enum TGXCommandStatus {
    csBefore = 0,  // the command has not run yet; setting Execute to false cancels it
    csAfter = 1,   // the command has been handed to the shell
};

// Sender (the view), Command (the verb text), Status, Execute (in-out).
using TGXContextCommand = std::function<void(QObject* sender, const QString& command, TGXCommandStatus status,
                                             bool& execute)>;
using TGXRenameCallback = std::function<void()>;
using TNotifyEvent = std::function<void(QObject* sender)>;

// Shows the items' shell menu at point (screen) and runs the chosen command. MenuWindow gets the
// menu's messages while it tracks; ContextMenu2 holds the handler while the menu is up (the
// caller clears it afterwards). "rename" goes to OnRename when it is given, and only then is it
// offered. OnCommand runs before (may cancel) and after each command.
void ShowShellContextMenu(HWND menuWindow, HWND ownerWindow, const QPoint& point,
                          const kv::shell::ShellFolderPtr& folder, int count, const kv::shell::ItemIdList* pidls,
                          ContextMenu2Ptr& contextMenu2, const TGXRenameCallback& onRename,
                          const TGXContextCommand& onCommand);

// Runs a verb on the items without a menu. True exactly when the command ran and succeeded;
// false when no handler could be had, OnCommand cancelled it, or it failed (the unknown verb too).
bool InvokeShellVerb(HWND ownerWindow, const QString& verb, const kv::shell::ShellFolderPtr& folder, int count,
                     const kv::shell::ItemIdList* pidls, const TGXContextCommand& onCommand);

// The list view's verb callback: OnContextCommand with the list as sender, then OnCopyImg for the
// verbs "copy" and "cut" exactly (so it runs before and after such a command, once when cancelled).
void ListViewContextCommand(QObject* list, const TGXContextCommand& onContextCommand, const TNotifyEvent& onCopyImg,
                            const QString& command, TGXCommandStatus status, bool& execute);
// The tree view's: OnContextCommand with the tree as sender, nothing else.
void TreeViewContextCommand(QObject* tree, const TGXContextCommand& onContextCommand, const QString& command,
                            TGXCommandStatus status, bool& execute);

// The list's menu for its selection: with the rename and command callbacks when exactly one item
// is selected and may be renamed (canRenameSingle), else without either. Clears ContextMenu2 on
// every way out. Nothing without a selection.
void ShowSelectionContextMenu(HWND listWindow, HWND ownerWindow, const QPoint& cursor,
                              const kv::shell::ShellFolderPtr& folder, const QList<kv::shell::ItemIdList>& selected,
                              bool canRenameSingle, ContextMenu2Ptr& contextMenu2, const TGXRenameCallback& onRename,
                              const TGXContextCommand& onCommand);
// The tree's menu for one node: always with the command callback, with the rename callback only
// when renaming is allowed (the node is the selected one and may be edited). Nothing without a
// parent folder (the root). Clears ContextMenu2 on every way out.
void ShowNodeContextMenu(HWND treeWindow, HWND ownerWindow, const QPoint& cursor,
                         const kv::shell::ShellFolderPtr& parentFolder, const kv::shell::ItemIdList& node,
                         bool renameAllowed, ContextMenu2Ptr& contextMenu2, const TGXRenameCallback& onRename,
                         const TGXContextCommand& onCommand);

// Every "&" removed.
QString StripAmpersands(const QString& text);
// The help text of the command a WM_MENUSELECT names ("" for none, a submenu, or a handler
// without text), "&" removed.
QString MenuHelpText(IContextMenu* menu, WPARAM wParam);

// A view's menu messages while a shell menu may be up: WM_INITMENUPOPUP, WM_MEASUREITEM,
// WM_DRAWITEM and WM_MENUCHAR go to ContextMenu2's HandleMenuMsg when it is set (true: handled;
// false: take the default path); WM_MENUSELECT sets the application's hint and answers false so
// the default handling follows.
bool HandleShellMenuMessage(const ContextMenu2Ptr& contextMenu2, const kv::WindowMessageEvent& message);

}  // namespace kv::shellmenu
