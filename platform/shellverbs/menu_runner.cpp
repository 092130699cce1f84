#include "platform/shellverbs/menu_runner.h"

#include <atomic>

namespace kv::shellverbs {
namespace {
MenuRunner* g_current = nullptr;
// Set from a library's load and unload, which may come on any thread.
std::atomic<MenuRunner*> g_default{nullptr};

// Where no library shows menus, every menu is dismissed.
class DismissedMenuRunner : public MenuRunner {
public:
    int run(const ShellMenu&, const QPoint&, QWidget*, const MenuHighlight&) override { return 0; }
};
}  // namespace

int ScriptedMenuRunner::run(const ShellMenu& menu, const QPoint&, QWidget*, const MenuHighlight& highlight) {
    ++runs;
    lastMenu = menu;
    if (highlight) {
        for (const QString& name : highlights) {
            if (const MenuItem* item = menu.findByVerb(name)) {
                highlight(item->id, false);
                continue;
            }
            for (const MenuItem& item : menu.items)
                if (item.kind == MenuItem::Kind::Submenu && item.text == name) highlight(0, true);
        }
        highlight(0, false);
    }
    const MenuItem* item = choose.isEmpty() ? nullptr : menu.findByVerb(choose);
    return item && item->enabled ? item->id : 0;
}

MenuRunner& MenuRunners() {
    static DismissedMenuRunner dismissed;
    if (g_current) return *g_current;
    MenuRunner* fallback = g_default;
    return fallback ? *fallback : dismissed;
}

namespace detail {
void SetDefaultMenuRunner(MenuRunner* runner) { g_default = runner; }
MenuRunner* DefaultMenuRunner() { return g_default; }
}  // namespace detail

ScopedMenuRunner::ScopedMenuRunner(MenuRunner& runner) : ScopedOverride(g_current, runner) {}

}  // namespace kv::shellverbs
