#include "platform/shellverbs/menu_runner.h"

#include <QAction>
#include <QMenu>

namespace kv::shellverbs {
namespace {
MenuRunner* g_current = nullptr;

void fill(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case MenuItem::Kind::Submenu: {
            QMenu* sub = menu.addMenu(item.text);  // owned by menu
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
}  // namespace

int PopupMenuRunner::run(const ShellMenu& model, const QPoint& screenPos, QWidget* owner,
                         const MenuHighlight& highlight) {
    QMenu menu(owner);
    fill(menu, model.items);
    if (highlight) {
        auto hovered = [&highlight](QAction* action) {
            highlight(action->data().toInt(), action->property("kvSubmenu").toBool());
        };
        QObject::connect(&menu, &QMenu::hovered, hovered);
        for (QMenu* sub : menu.findChildren<QMenu*>()) QObject::connect(sub, &QMenu::hovered, hovered);
    }
    QAction* chosen = menu.exec(screenPos);
    if (highlight) highlight(0, false);
    return chosen ? chosen->data().toInt() : 0;
}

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
    static PopupMenuRunner popup;
    return g_current ? *g_current : popup;
}

ScopedMenuRunner::ScopedMenuRunner(MenuRunner& runner) : ScopedOverride(g_current, runner) {}

}  // namespace kv::shellverbs
