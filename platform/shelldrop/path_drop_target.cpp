/*
 * Carries out the drag protocol for targets that take the dragged paths, while subclasses decide
 * three things: the possible effects, whether the items share the target's volume, and how to do
 * the work. DragEnter caches the per-drag summary, and DragOver reuses it. Drop reads the summary
 * again and shows the right-button menu when needed. It then performs the work and reports any
 * refused URIs.
 */
#include "platform/shelldrop/path_drop_target.h"

#include "platform/shell/native_path.h"
#include "platform/shelldrop/drop_effects.h"
#include "platform/shelldrop/drop_menu.h"
#include "platform/win/message_dialog.h"

namespace kv::shelldrop {

namespace {
// A right-button drag is taken wherever any effect is possible: the menu decides, and the keys
// only pick its default entry.
DWORD WithRightButton(DWORD keyState, DWORD chosen, DWORD possible) {
    // For example, a right drag with Ctrl asks for a link; if the target forbids links and copy is
    // possible, it gets copy, so the drag is still taken.
    if (chosen || !(keyState & MK_RBUTTON)) return chosen;
    for (DWORD effect : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
        if (possible & effect) return effect;
    return DROPEFFECT_NONE;
}
}  // namespace

DWORD PathDropTarget::EffectFor(DWORD keyState, DWORD allowed) const {
    // After DragLeave or a drop there is no summary, so nothing is offered.
    if (!m_items || m_items->IsEmpty()) return DROPEFFECT_NONE;
    const DWORD possible = PossibleEffects(*m_items, allowed);
    return WithRightButton(keyState, ChosenEffect(*m_items, keyState, allowed, possible), possible);
}

DWORD PathDropTarget::ChosenEffect(const DraggedItems& items, DWORD keyState, DWORD allowed, DWORD possible) const {
    return PreferredDropEffect(keyState, allowed, SameVolume(items)) & possible;
}

HRESULT PathDropTarget::DragEnter(const QMimeData* data, DWORD keyState, QPoint, DWORD& effect) {
    m_items = DraggedItems::Of(data);
    m_allowed = effect & kAllDropEffects;
    effect = EffectFor(keyState, m_allowed);
    return S_OK;
}

HRESULT PathDropTarget::DragOver(DWORD keyState, QPoint, DWORD& effect) {
    m_allowed = effect & kAllDropEffects;
    effect = EffectFor(keyState, m_allowed);
    return S_OK;
}

HRESULT PathDropTarget::DragLeave() {
    m_items = nullptr;
    return S_OK;
}

HRESULT PathDropTarget::Drop(const QMimeData* data, DWORD keyState, QPoint point, DWORD& effect) {
    const DraggedItems* items = DraggedItems::Of(data);
    // Cleared before the work, so the target keeps no summary that a later Forget() may delete.
    m_items = nullptr;
    if (!items) {
        effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // Copies: the work may run a dialog's event loop, in which the drag's data may go.
    const QStringList paths = items->Paths();
    const QString refused = items->RefusedMessage();
    const DWORD allowed = effect & kAllDropEffects;
    const DWORD possible = paths.isEmpty() ? DROPEFFECT_NONE : PossibleEffects(*items, allowed);
    DWORD chosen = WithRightButton(keyState, ChosenEffect(*items, keyState, allowed, possible), possible);
    // The effect chosen by the keys becomes the menu's default entry. The menu's answer, 0
    // included, replaces it.
    if (possible && (keyState & MK_RBUTTON)) chosen = ChooseDropEffect(possible, chosen, point, Owner());
    effect = chosen;
    // A drop whose work fails reports no effect to the source.
    if (chosen != DROPEFFECT_NONE && !Perform(paths, chosen)) effect = DROPEFFECT_NONE;
    // Refused URIs are reported after the work, whether or not anything was done.
    ShowFailure(refused);
    return S_OK;
}

void PathDropTarget::ShowFailure(const QString& message) const {
    if (message.isEmpty()) return;
    kv::MessageDlg(shell::DisplayTextOfPath(message), MsgDlgType::Error, mbOK);
}

}  // namespace kv::shelldrop
