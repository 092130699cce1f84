#pragma once

#include "platform/shellverbs/menu_runner.h"

namespace kv::shellverbs {

// A QMenu at the position.
class PopupMenuRunner : public MenuRunner {
public:
    int run(const ShellMenu& menu, const QPoint& screenPos, QWidget* owner, const MenuHighlight& highlight) override;
};

// Makes the popup menus what MenuRunners() answers when no scope installs another runner (the
// file list's and the tree's context menus, the right-button drop's menu). A program calls it
// at start: loading this library alone installs nothing, as a link may drop a library nothing
// calls. The menus stay until this library is unloaded.
void InstallPopupMenus();

}  // namespace kv::shellverbs
