/*
 * Tracks popup menus through the replaceable menu runner and reports each highlighted entry to the
 * tracking window as WM_MENUSELECT. It also keeps the process error mode in an atomic.
 */
#include "explorer/shellmenu/context_menu.h"

#include <atomic>

#include "platform/shellverbs/menu_runner.h"
#include "platform/winwidgets/widget_handles.h"

namespace kv::shellmenu {
namespace {
std::atomic<UINT> g_errorMode{0};
}

UINT TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, void*) {
    if (!menu) return 0;
    const auto highlight = [hwnd, menu](int id, bool submenu) {
        // The menu's closing selection carries the flags 0xFFFF and no menu.
        const WPARAM wParam = id == 0 && !submenu ? MAKEWPARAM(0, 0xFFFF) : MAKEWPARAM(WORD(id), submenu ? MF_POPUP : 0);
        SendMessage(hwnd, WM_MENUSELECT, wParam, id == 0 && !submenu ? 0 : reinterpret_cast<LPARAM>(menu));
    };
    const int chosen =
        kv::shellverbs::MenuRunners().run(*menu, QPoint(x, y), kv::WidgetFromHandle(hwnd), highlight);
    // Without TPM_RETURNCMD, the result only says whether anything was chosen: a chosen id of 7
    // gives 1, and no choice gives 0.
    return (flags & TPM_RETURNCMD) ? UINT(chosen) : UINT(chosen != 0);
}

// Answers the previous mode, so callers can put it back.
UINT SetErrorMode(UINT mode) { return g_errorMode.exchange(mode); }

}  // namespace kv::shellmenu
