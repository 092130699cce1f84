#pragma once
// The menu of a right-button drop: "Copy here", "Move here", "Link here", then "Cancel". Only the
// effects the drop can make are enabled; the one the keys would pick is the default entry. The
// menu is a model shown through the replaceable menu runner, so tests answer it without a screen.
#include <QPoint>

#include "platform/shellverbs/shell_menu.h"
#include "platform/win/wintypes.h"

class QWidget;

namespace kv::shelldrop {

// Verbs of the entries.
inline constexpr char kCopyHereVerb[] = "copyhere";
inline constexpr char kMoveHereVerb[] = "movehere";
inline constexpr char kLinkHereVerb[] = "linkhere";
inline constexpr char kCancelDropVerb[] = "canceldrop";

shellverbs::ShellMenu BuildDropMenu(DWORD possible, DWORD preferred);
// The chosen effect; 0 for Cancel, a dismissed menu or an entry that is not enabled.
DWORD ChooseDropEffect(DWORD possible, DWORD preferred, QPoint screenPos, QWidget* owner);
// True while ChooseDropEffect shows its menu: the drop is under way, and the keys and clicks are
// the menu's, not the drag source's.
bool DropMenuOpen();

}  // namespace kv::shelldrop
