/*
 * Converts Qt's drag buttons, modifiers and actions into the shell's key states and drop effects,
 * and picks the effect a key state asks for. It reads what a drag allows from the shell items'
 * attributes when the data carries an ID-list array. It reads the dragged paths through the
 * per-drag summary, and OnVolumeOf compares devices with the target folder.
 */
#include "platform/shelldrop/drop_effects.h"
#include "platform/shelldrop/dragged_items.h"

#include <QMimeData>
#include <sys/stat.h>
#include <vector>

#include "platform/shell/native_path.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/id_list_array.h"

namespace kv::shelldrop {

// Only the three buttons, Shift and Control are mapped; any other modifier leaves no bit.
DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    DWORD state = 0;
    if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
    if (buttons & Qt::RightButton) state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
    return state;
}

DWORD EffectsOf(Qt::DropActions actions) { return DWORD(int(actions)) & kAllDropEffects; }

DWORD PreferredDropEffect(DWORD keyState, DWORD allowed, bool sameVolume) {
    allowed &= kAllDropEffects;
    const bool control = keyState & MK_CONTROL, shift = keyState & MK_SHIFT;
    // A key asks only for its own effect, so Ctrl with only move allowed gives 0, not a fallback.
    if (control && shift) return allowed & DROPEFFECT_LINK;
    if (control) return allowed & DROPEFFECT_COPY;
    if (shift) return allowed & DROPEFFECT_MOVE;
    // With no key, the volume sets the first choice. For sameVolume false with move and link
    // allowed, the order is copy, move, link, so the result is move.
    const DWORD order[] = {sameVolume ? DROPEFFECT_MOVE : DROPEFFECT_COPY,
                           sameVolume ? DROPEFFECT_COPY : DROPEFFECT_MOVE, DROPEFFECT_LINK};
    for (DWORD effect : order)
        if (allowed & effect) return effect;
    return DROPEFFECT_NONE;
}

HRESULT DataObjectEffects(const QMimeData* data, DWORD& effects) {
    effects = kAllDropEffects;
    const QString format = QString::fromLatin1(shellverbs::kShellIdListArrayFormat);
    if (!data || !data->hasFormat(format)) return S_OK;
    const auto array = shellverbs::DecodeIdListArray(data->data(format));
    // Data that has the format but does not decode is an error, unlike data that lacks the format.
    if (!array) return E_INVALIDARG;
    if (array->children.isEmpty()) return S_OK;
    shell::ShellFolderPtr desktop, folder;
    if (HRESULT hr = shell::SHGetDesktopFolder(desktop); FAILED(hr)) return hr;
    const shell::ItemIdList parent = shell::ItemIdList::fromBytes(array->parent);
    if (parent.isEmpty()) {
        folder = desktop;
    } else if (HRESULT hr = desktop->BindToObject(parent, folder); FAILED(hr)) {
        return hr;
    }
    std::vector<shell::ItemIdList> children;
    for (const QByteArray& child : array->children) children.push_back(shell::ItemIdList::fromBytes(child));
    // The attributes go in as the ones asked about and come out narrowed to those the folder
    // reports. Masking them with the effects relies on these three attribute bits having the drop
    // effects' values.
    ULONG attributes = shell::SFGAO_CANCOPY | shell::SFGAO_CANMOVE | shell::SFGAO_CANLINK;
    if (HRESULT hr = folder->GetAttributesOf(children, attributes); FAILED(hr)) return hr;
    effects = attributes & kAllDropEffects;
    return S_OK;
}

QStringList DroppedPaths(const QMimeData* data) {
    // A drag carries no copied-files list; the uri-list is read the way a paste reads it, once
    // per drag.
    const DraggedItems* items = DraggedItems::Of(data);
    return items ? items->Paths() : QStringList();
}

bool OnVolumeOf(const QStringList& paths, const QString& folder) {
    struct stat target{};
    // An empty list counts as on the volume whenever the folder itself can be stat'ed. Any path
    // that cannot be stat'ed makes the answer false.
    if (!shell::StatPath(folder, target)) return false;
    for (const QString& path : paths) {
        struct stat st{};
        if (!shell::StatPath(path, st, false) || st.st_dev != target.st_dev) return false;
    }
    return true;
}

}  // namespace kv::shelldrop
