/*
 * Builds a QMenu from a ShellMenu model, runs it modally at a screen point and returns the id of
 * the chosen command, or 0 when the menu is dismissed. An optional highlight callback hears each
 * hovered action as its id and whether it opens a submenu, and hears (0, false) once the menu
 * closes. InstallPopupMenus makes one lasting runner the default.
 */
#include "platform/shellverbswidgets/popup_menu_runner.h"

#include <QAction>
#include <QMenu>

namespace kv::shellverbs {
namespace {

void fill(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case MenuItem::Kind::Submenu: {
            QMenu* sub = menu.addMenu(item.text);  // owned by menu
            // Submenu actions carry id 0 and the kvSubmenu flag, so hovering one reports (0, true)
            // rather than a command.
            sub->menuAction()->setData(0);
            sub->menuAction()->setProperty("kvSubmenu", true);
            fill(*sub, item.children);
            break;
        }
        case MenuItem::Kind::Command: {
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            action->setEnabled(item.enabled);
            if (item.isDefault) {
                QFont font = action->font();
                font.setBold(true);
                action->setFont(font);
                menu.setDefaultAction(action);
            }
            break;
        }
        }
    }
}

// The installed menus live as long as this library: a server that brought the library in takes
// them out again when it is unloaded.
class InstalledMenus {
public:
    ~InstalledMenus() {
        // Clears the default only while it still points here, so a runner installed since then is
        // left in place.
        if (detail::DefaultMenuRunner() == &menus) detail::SetDefaultMenuRunner(nullptr);
    }
    PopupMenuRunner menus;
};

}  // namespace

void InstallPopupMenus() {
    static InstalledMenus installed;
    detail::SetDefaultMenuRunner(&installed.menus);
}

int PopupMenuRunner::run(const ShellMenu& model, const QPoint& screenPos, QWidget* owner,
                         const MenuHighlight& highlight) {
    QMenu menu(owner);
    fill(menu, model.items);
    if (highlight) {
        auto hovered = [&highlight](QAction* action) {
            highlight(action->data().toInt(), action->property("kvSubmenu").toBool());
        };
        QObject::connect(&menu, &QMenu::hovered, hovered);
        // findChildren searches at every depth, so hovers in nested submenus are reported too; the
        // lambda's reference to highlight stays valid because the menu dies when run() returns.
        for (QMenu* sub : menu.findChildren<QMenu*>()) QObject::connect(sub, &QMenu::hovered, hovered);
    }
    QAction* chosen = menu.exec(screenPos);
    if (highlight) highlight(0, false);
    return chosen ? chosen->data().toInt() : 0;
}

}  // namespace kv::shellverbs
