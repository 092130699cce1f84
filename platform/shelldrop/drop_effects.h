#pragma once
// Drop effects and key states as the shell's drop targets speak them, and what a drag allows:
// the effects of the dragged shell items themselves, and the effect a key state picks.
#include <QStringList>
#include <Qt>

#include "platform/com/hresult.h"
#include "platform/win/wintypes.h"

class QMimeData;

namespace kv::shelldrop {

// The effects share their values with Qt::CopyAction, MoveAction and LinkAction.
constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000u;
constexpr DWORD kAllDropEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

constexpr DWORD MK_LBUTTON = 0x1;
constexpr DWORD MK_RBUTTON = 0x2;
constexpr DWORD MK_SHIFT = 0x4;
constexpr DWORD MK_CONTROL = 0x8;
constexpr DWORD MK_MBUTTON = 0x10;


DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The source's allowed actions as drop effects (only copy, move and link count).
DWORD EffectsOf(Qt::DropActions actions);

// The effect a drop with this key state makes: Ctrl+Shift link, Ctrl copy, Shift move, none of
// them move when every item is on the target's volume and copy otherwise (the other ones, then
// link, when the source does not allow that). A key asks for its effect only: 0 when the source
// does not allow it.
DWORD PreferredDropEffect(DWORD keyState, DWORD allowed, bool sameVolume);

// The effects the dragged shell items allow: the attributes SFGAO_CANCOPY, SFGAO_CANMOVE and
// SFGAO_CANLINK that their folder reports for all of them together; all three for data that
// carries no "Shell IDList Array" (files or text of another program). Fails with the folder's
// error when the array is damaged or its folder cannot be bound or asked.
HRESULT DataObjectEffects(const QMimeData* data, DWORD& effects);

// The local files a drag carries (its uri-list), in order; names that are not UTF-8 keep their bytes.
QStringList DroppedPaths(const QMimeData* data);

// True when every path lies on the file system of the folder.
bool OnVolumeOf(const QStringList& paths, const QString& folder);

}  // namespace kv::shelldrop
