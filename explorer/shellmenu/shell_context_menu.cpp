/*
 * Drives the shell context menus of the explorer views. prepareHandler gets the items' handler,
 * stores its IContextMenu2 in the caller's field and fills a popup with ids 1 to 0x7FFF.
 * ShowShellContextMenu tracks that popup, reads the chosen command's verb, and either hands rename
 * to the view or invokes the command by offset; InvokeShellVerb runs a verb by text without
 * showing anything. Both wrap the command in the before and after callback, which can cancel it.
 * While a menu is up, HandleShellMenuMessage forwards menu messages to the stored IContextMenu2
 * and turns WM_MENUSELECT into the application hint.
 */
#include "explorer/shellmenu/shell_context_menu.h"

#include <QObject>
#include <vector>

#include "explorer/shellmenu/application_hint.h"
#include "explorer/shellmenu/file_context_menu.h"

namespace kv::shellmenu {
using kv::shell::ItemIdList;
using kv::shell::ShellFolderPtr;

namespace {
constexpr UINT kVerbBufferSize = 255;
constexpr UINT kHelpBufferSize = 1024;

// SEM_FAILCRITICALERRORS while the handler builds its menu, restored on every way out.
class ErrorModeScope {
public:
    // Remembers the mode it replaced, so the destructor restores exactly that mode.
    ErrorModeScope() : m_previous(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~ErrorModeScope() { SetErrorMode(m_previous); }

private:
    UINT m_previous;
};

// Clears a view's ContextMenu2 field when the view's menu routine returns, also by an exception.
class ClearOnExit {
public:
    explicit ClearOnExit(ContextMenu2Ptr& field) : m_field(field) {}
    ~ClearOnExit() { m_field.reset(); }

private:
    ContextMenu2Ptr& m_field;
};

// A non-positive count or a null pointer gives an empty span, which prepareHandler treats as
// nothing to show.
std::span<const ItemIdList> itemsOf(int count, const ItemIdList* pidls) {
    if (count <= 0 || !pidls) return {};
    return {pidls, size_t(count)};
}

// Steps shared by both routines: the handler, its IContextMenu2, and its commands in menu.
ContextMenuPtr prepareHandler(HWND owner, const ShellFolderPtr& folder, int count, const ItemIdList* pidls,
                              HMENU menu, UINT flags, ContextMenu2Ptr& contextMenu2) {
    const auto items = itemsOf(count, pidls);
    if (!folder || items.empty()) return nullptr;
    ContextMenuPtr handler;
    if (FAILED(GetContextMenuOf(folder, owner, items, handler)) || !handler) return nullptr;
    // The field is cleared first, so a handler without IContextMenu2 leaves it empty instead of
    // keeping an earlier menu's handler.
    contextMenu2.reset();
    contextMenu2 = std::dynamic_pointer_cast<IContextMenu2>(handler);
    IContextMenu* active = contextMenu2 ? contextMenu2.get() : handler.get();
    ErrorModeScope errorMode;
    // Ids start at 1 so that 0 from TrackPopupMenuEx can mean no choice; an offset is therefore
    // the id minus 1.
    active->QueryContextMenu(menu, 0, 1, 0x7FFF, flags);
    return handler;
}

// Steps 9 and 10: the callback before, the command, the callback after. True when it ran.
bool runCommand(IContextMenu* active, const CMINVOKECOMMANDINFO& info, const QString& verb,
                const TGXContextCommand& onCommand, HRESULT& result) {
    // execute starts true. If the before callback clears it, the command and the after callback
    // are skipped and result keeps the caller's value.
    bool execute = true;
    if (onCommand) onCommand(nullptr, verb, csBefore, execute);
    if (!execute) return false;
    result = active->InvokeCommand(info);
    if (onCommand) onCommand(nullptr, verb, csAfter, execute);
    return true;
}
}  // namespace

void ShowShellContextMenu(HWND menuWindow, HWND ownerWindow, const QPoint& point, const ShellFolderPtr& folder,
                          int count, const ItemIdList* pidls, ContextMenu2Ptr& contextMenu2,
                          const TGXRenameCallback& onRename, const TGXContextCommand& onCommand) {
    PopupMenu menu;  // destroyed on every way out
    // CMF_CANRENAME is requested only when a rename callback exists.
    const UINT flags = CMF_EXPLORE | (onRename ? CMF_CANRENAME : 0);
    const ContextMenuPtr handler = prepareHandler(ownerWindow, folder, count, pidls, menu.handle(), flags, contextMenu2);
    if (!handler) return;
    IContextMenu* active = contextMenu2 ? contextMenu2.get() : handler.get();

    const UINT chosen =
        TrackPopupMenuEx(menu.handle(), TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x(), point.y(), menuWindow, nullptr);
    // 0 means the menu closed without a choice.
    if (chosen == 0) return;

    char verbBuffer[kVerbBufferSize] = {};
    // Menu id 5 is offset 4. A failed lookup leaves an empty verb, and the command still runs by
    // offset below.
    if (FAILED(active->GetCommandString(chosen - 1, GCS_VERBA, nullptr, verbBuffer, kVerbBufferSize))) verbBuffer[0] = 0;
    // Forces a terminator even if the handler filled the whole buffer.
    verbBuffer[kVerbBufferSize - 1] = 0;
    const QString verb = QString::fromUtf8(verbBuffer);
    // Rename is matched case-insensitively and goes to the view, bypassing InvokeCommand and the
    // command callbacks.
    if (onRename && verb.compare(QLatin1String("rename"), Qt::CaseInsensitive) == 0) {
        onRename();
        return;
    }
    CMINVOKECOMMANDINFO info;
    info.hwnd = ownerWindow;
    // The command is invoked by offset, not by verb text, so commands without a verb still run.
    info.lpVerb = MAKEINTRESOURCEA(chosen - 1);
    info.nShow = SW_SHOWNORMAL;
    HRESULT ignored = S_OK;
    runCommand(active, info, verb, onCommand, ignored);
}

bool InvokeShellVerb(HWND ownerWindow, const QString& verb, const ShellFolderPtr& folder, int count,
                     const ItemIdList* pidls, const TGXContextCommand& onCommand) {
    PopupMenu menu;
    ContextMenu2Ptr contextMenu2;  // held here: no menu is shown
    const ContextMenuPtr handler =
        prepareHandler(ownerWindow, folder, count, pidls, menu.handle(), CMF_EXPLORE, contextMenu2);
    if (!handler) return false;
    IContextMenu* active = contextMenu2 ? contextMenu2.get() : handler.get();

    // verbText must outlive InvokeCommand, because info.lpVerb points into it.
    const QByteArray verbText = verb.toUtf8();
    CMINVOKECOMMANDINFO info;
    info.hwnd = ownerWindow;
    info.lpVerb = verbText.constData();
    info.nShow = SW_SHOWNORMAL;
    HRESULT result = E_FAIL;
    // False when the before callback cancelled the command or the command returned a failure code.
    return runCommand(active, info, verb, onCommand, result) && SUCCEEDED(result);
}

void ListViewContextCommand(QObject* list, const TGXContextCommand& onContextCommand, const TNotifyEvent& onCopyImg,
                            const QString& command, TGXCommandStatus status, bool& execute) {
    if (onContextCommand) onContextCommand(list, command, status, execute);
    // The verb comparison is case-sensitive.
    if ((command == QLatin1String("copy") || command == QLatin1String("cut")) && onCopyImg) onCopyImg(list);
}

void TreeViewContextCommand(QObject* tree, const TGXContextCommand& onContextCommand, const QString& command,
                            TGXCommandStatus status, bool& execute) {
    if (onContextCommand) onContextCommand(tree, command, status, execute);
}

void ShowSelectionContextMenu(HWND listWindow, HWND ownerWindow, const QPoint& cursor, const ShellFolderPtr& folder,
                              const QList<ItemIdList>& selected, bool canRenameSingle, ContextMenu2Ptr& contextMenu2,
                              const TGXRenameCallback& onRename, const TGXContextCommand& onCommand) {
    ClearOnExit clear(contextMenu2);
    if (selected.isEmpty()) return;
    // Copied into a vector to pass the items as a pointer and a count.
    const std::vector<ItemIdList> items(selected.begin(), selected.end());
    if (items.size() == 1 && canRenameSingle)
        ShowShellContextMenu(listWindow, ownerWindow, cursor, folder, 1, items.data(), contextMenu2, onRename, onCommand);
    else
        ShowShellContextMenu(listWindow, ownerWindow, cursor, folder, int(items.size()), items.data(), contextMenu2, {},
                             {});
}

void ShowNodeContextMenu(HWND treeWindow, HWND ownerWindow, const QPoint& cursor, const ShellFolderPtr& parentFolder,
                         const ItemIdList& node, bool renameAllowed, ContextMenu2Ptr& contextMenu2,
                         const TGXRenameCallback& onRename, const TGXContextCommand& onCommand) {
    ClearOnExit clear(contextMenu2);
    // Runs after clear is set up, so the field is cleared on this return as well.
    if (!parentFolder) return;
    ShowShellContextMenu(treeWindow, ownerWindow, cursor, parentFolder, 1, &node, contextMenu2,
                         renameAllowed ? onRename : TGXRenameCallback{}, onCommand);
}

QString StripAmpersands(const QString& text) {
    QString out = text;
    // Walks backwards so each removal leaves the indices still to visit unchanged; "Save &As"
    // becomes "Save As", and "&&" loses both characters.
    for (qsizetype i = out.size() - 1; i >= 0; --i)
        if (out[i] == QLatin1Char('&')) out.remove(i, 1);
    return out;
}

QString MenuHelpText(IContextMenu* menu, WPARAM wParam) {
    const UINT id = LOWORD(wParam), flags = HIWORD(wParam);
    // Id 0 is the closing selection that TrackPopupMenuEx sends, and a submenu has no command of
    // its own.
    if (!menu || id == 0 || (flags & MF_POPUP)) return {};
    char buffer[kHelpBufferSize] = {};
    if (FAILED(menu->GetCommandString(id - 1, GCS_HELPTEXTA, nullptr, buffer, kHelpBufferSize))) return {};
    // Two trailing zeros end the text whether the handler wrote 8-bit or wide characters.
    buffer[kHelpBufferSize - 1] = buffer[kHelpBufferSize - 2] = 0;
    QString text;
    // A non-zero first byte followed by a zero byte is read as little-endian UTF-16, so "O"
    // arrives as 4F 00. A one-character 8-bit text looks the same and decodes to the same
    // character.
    if (buffer[0] != 0 && buffer[1] == 0) {
        // The handler wrote a wide string.
        std::u16string wide;
        for (UINT i = 0; i + 1 < kHelpBufferSize; i += 2) {
            const char16_t c = char16_t(uchar(buffer[i]) | (uchar(buffer[i + 1]) << 8));
            if (c == 0) break;
            wide.push_back(c);
        }
        text = QString::fromStdU16String(wide);
    } else {
        text = QString::fromUtf8(buffer);
    }
    return StripAmpersands(text);
}

bool HandleShellMenuMessage(const ContextMenu2Ptr& contextMenu2, const kv::WindowMessageEvent& message) {
    switch (message.msg) {
    case WM_INITMENUPOPUP:
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_MENUCHAR:
        // Without a stored IContextMenu2, these messages take the default path.
        if (!contextMenu2) return false;
        contextMenu2->HandleMenuMsg(message.msg, message.wParam, message.lParam);
        return true;
    case WM_MENUSELECT:
        // The hint is set even without a handler; a null menu gives "", which clears the hint.
        ApplicationHint::instance().setHint(MenuHelpText(contextMenu2.get(), message.wParam));
        return false;
    default:
        return false;
    }
}

}  // namespace kv::shellmenu
