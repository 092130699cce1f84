#pragma once
// The context-menu handler interface of the shell, the popup menu it fills and the calls that
// track it. A popup menu here is a menu model (kv::shellverbs::ShellMenu); tracking it goes
// through the replaceable menu runner, and highlighting an entry sends WM_MENUSELECT to the
// window that tracks the menu, as the platform's menu loop does.
#include <QPoint>
#include <memory>

#include "platform/shellverbs/shell_menu.h"
#include "platform/win/wintypes.h"

namespace kv::shellmenu {

using HMENU = kv::shellverbs::ShellMenu*;

// QueryContextMenu flags.
constexpr UINT CMF_NORMAL = 0x0;
constexpr UINT CMF_DEFAULTONLY = 0x1;
constexpr UINT CMF_EXPLORE = 0x4;
constexpr UINT CMF_CANRENAME = 0x10;
// GetCommandString kinds.
constexpr UINT GCS_VERBA = 0x0;
constexpr UINT GCS_HELPTEXTA = 0x1;
constexpr UINT GCS_VALIDATEA = 0x2;
// TrackPopupMenuEx flags.
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_RETURNCMD = 0x100;
// Menu item flags of WM_MENUSELECT.
constexpr UINT MF_POPUP = 0x10;
constexpr int SW_SHOWNORMAL = 1;
constexpr UINT SEM_FAILCRITICALERRORS = 0x1;

// Window messages of the menu loop.
constexpr UINT WM_DRAWITEM = 0x2B;
constexpr UINT WM_MEASUREITEM = 0x2C;
constexpr UINT WM_CONTEXTMENU = 0x7B;
constexpr UINT WM_INITMENUPOPUP = 0x117;
constexpr UINT WM_MENUSELECT = 0x11F;
constexpr UINT WM_MENUCHAR = 0x120;

inline constexpr WORD LOWORD(WPARAM value) { return WORD(value & 0xFFFF); }
inline constexpr WORD HIWORD(WPARAM value) { return WORD((value >> 16) & 0xFFFF); }
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return WPARAM(low) | (WPARAM(high) << 16); }

// A command given by its offset instead of its verb text.
inline const char* MAKEINTRESOURCEA(UINT offset) { return reinterpret_cast<const char*>(uintptr_t(offset)); }
inline bool IS_INTRESOURCE(const char* verb) { return (reinterpret_cast<uintptr_t>(verb) >> 16) == 0; }
inline UINT ResourceValue(const char* verb) { return UINT(reinterpret_cast<uintptr_t>(verb) & 0xFFFF); }

// HRESULT_FROM_WIN32(ERROR_CANCELLED): the user refused a confirmation.
constexpr HRESULT HRESULT_CANCELLED = HRESULT(0x800704C7u);

struct CMINVOKECOMMANDINFO {
    DWORD cbSize = 36;
    DWORD fMask = 0;
    HWND hwnd = 0;
    const char* lpVerb = nullptr;  // the verb text, or a command offset (MAKEINTRESOURCEA)
    const char* lpParameters = nullptr;
    const char* lpDirectory = nullptr;
    int nShow = SW_SHOWNORMAL;
    DWORD dwHotKey = 0;
    uintptr_t hIcon = 0;
};

class IContextMenu {
public:
    virtual ~IContextMenu() = default;
    // Adds the handler's commands to menu with ids from idCmdFirst; answers a success code whose
    // low 16 bits are the largest offset used + 1.
    virtual HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) = 0;
    virtual HRESULT InvokeCommand(const CMINVOKECOMMANDINFO& info) = 0;
    // The verb or help text of the command at offset idCmd, as 8-bit text (or, from some
    // handlers, as wide text) into buffer of cchMax bytes.
    virtual HRESULT GetCommandString(uintptr_t idCmd, UINT type, UINT* reserved, char* buffer, UINT cchMax) = 0;
};

class IContextMenu2 : public IContextMenu {
public:
    virtual HRESULT HandleMenuMsg(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

using ContextMenuPtr = std::shared_ptr<IContextMenu>;
using ContextMenu2Ptr = std::shared_ptr<IContextMenu2>;

// A popup menu that is destroyed when the owner goes out of scope.
class PopupMenu {
public:
    PopupMenu() : m_menu(std::make_unique<kv::shellverbs::ShellMenu>()) {}
    HMENU handle() const { return m_menu.get(); }

private:
    std::unique_ptr<kv::shellverbs::ShellMenu> m_menu;
};

// Runs the menu (through kv::shellverbs::MenuRunners()) at the screen point, sending
// WM_MENUSELECT to hwnd for each highlighted entry; answers the chosen id (TPM_RETURNCMD) or 0.
UINT TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, void* tpmParams);

// The process error mode: SEM_FAILCRITICALERRORS keeps drives without a medium from asking.
UINT SetErrorMode(UINT mode);

}  // namespace kv::shellmenu
