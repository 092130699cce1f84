#pragma once

#include "platform/shellverbs/menu_runner.h"

namespace kv::shellverbs {

// A QMenu at the position. Loading this library makes it the runner MenuRunners() answers when
// no other is installed for a scope.
class PopupMenuRunner : public MenuRunner {
public:
    int run(const ShellMenu& menu, const QPoint& screenPos, QWidget* owner, const MenuHighlight& highlight) override;
};

}  // namespace kv::shellverbs
