/*
 * Builds the right-drop menu model and shows it through the menu runner, then turns the chosen
 * entry back into an effect by its verb. A counter tracks the menus being shown, so DropMenuOpen()
 * can tell when one is up.
 */
#include "platform/shelldrop/drop_menu.h"

#include "platform/shelldrop/drop_effects.h"
#include "platform/shellverbs/menu_runner.h"

namespace kv::shelldrop {
namespace {
struct Entry {
    DWORD effect;
    const char* verb;
    const char* text;
};
int g_openMenus = 0;  // GUI thread only

constexpr Entry kEntries[] = {
    {DROPEFFECT_COPY, kCopyHereVerb, "&Copy here"},
    {DROPEFFECT_MOVE, kMoveHereVerb, "&Move here"},
    {DROPEFFECT_LINK, kLinkHereVerb, "&Link here"},
};
}  // namespace

shellverbs::ShellMenu BuildDropMenu(DWORD possible, DWORD preferred) {
    using shellverbs::MenuItem;
    shellverbs::ShellMenu menu;
    // Entries get ids 1 to 3 in table order, the separator gets 0 and Cancel gets 4, so an id of 0
    // from the runner means the menu was dismissed.
    int id = 1;
    for (const Entry& entry : kEntries) {
        MenuItem item;
        item.id = id++;
        item.verb = QString::fromLatin1(entry.verb);
        item.text = QString::fromLatin1(entry.text);
        item.enabled = possible & entry.effect;
        // A preferred effect that the drop cannot make marks no entry as the default.
        item.isDefault = item.enabled && preferred == entry.effect;
        menu.items.push_back(item);
    }
    menu.items.push_back(MenuItem{MenuItem::Kind::Separator, 0, {}, {}, {}, true, false, {}});
    MenuItem cancel;
    cancel.id = id;
    cancel.verb = QString::fromLatin1(kCancelDropVerb);
    cancel.text = QStringLiteral("Cancel");
    menu.items.push_back(cancel);
    return menu;
}

DWORD ChooseDropEffect(DWORD possible, DWORD preferred, QPoint screenPos, QWidget* owner) {
    const shellverbs::ShellMenu menu = BuildDropMenu(possible, preferred);
    ++g_openMenus;
    // The guard lowers the count on every way out of the function, a thrown exception included.
    struct Closed {
        ~Closed() { --g_openMenus; }
    } closed;
    const int id = shellverbs::MenuRunners().run(menu, screenPos, owner, {});
    const shellverbs::MenuItem* chosen = id ? menu.findById(id) : nullptr;
    // A runner may return the id of a disabled entry, which counts as no choice. Cancel also gives
    // no effect, because its verb matches no entry in the table.
    if (!chosen || !chosen->enabled) return DROPEFFECT_NONE;
    for (const Entry& entry : kEntries)
        if (chosen->verb == QLatin1String(entry.verb)) return entry.effect;
    return DROPEFFECT_NONE;
}

bool DropMenuOpen() { return g_openMenus > 0; }

}  // namespace kv::shelldrop
