#pragma once
// Shows a menu model and answers the chosen command id, 0 when the menu was dismissed. Runs are
// replaceable, so tests choose entries without a modal menu loop. The menus themselves are
// widgets: PopupMenuRunner (platform/shellverbswidgets) shows them, and is the default in every
// process that loads that library; without it every menu answers as dismissed.
#include <QPoint>
#include <QStringList>
#include <functional>

#include "platform/shellverbs/shell_menu.h"
#include "platform/win/scoped_override.h"

class QWidget;

namespace kv::shellverbs {

// Called while the menu is up with the highlighted entry's id and whether it opens a submenu;
// (0, false) when the menu closes.
using MenuHighlight = std::function<void(int id, bool submenu)>;

class MenuRunner {
public:
    virtual ~MenuRunner() = default;
    virtual int run(const ShellMenu& menu, const QPoint& screenPos, QWidget* owner, const MenuHighlight& highlight) = 0;
};

// A test double: records the menu it was given, highlights the entries named in `highlights`
// (verbs, or submenu captions) in turn, and chooses the entry whose verb is `choose` (0 when empty
// or missing).
class ScriptedMenuRunner : public MenuRunner {
public:
    int run(const ShellMenu& menu, const QPoint& screenPos, QWidget* owner, const MenuHighlight& highlight) override;
    QString choose;
    QStringList highlights;
    int runs = 0;
    ShellMenu lastMenu;
};

MenuRunner& MenuRunners();

namespace detail {
// Set when a program installs the popup menus (InstallPopupMenus), cleared when the library that
// shows them is unloaded.
void SetDefaultMenuRunner(MenuRunner* runner);
MenuRunner* DefaultMenuRunner();
}  // namespace detail

// Installs a replacement for the current scope; restores the previous one when destroyed.
class ScopedMenuRunner : public kv::ScopedOverride<MenuRunner> {
public:
    explicit ScopedMenuRunner(MenuRunner& runner);
};

}  // namespace kv::shellverbs
