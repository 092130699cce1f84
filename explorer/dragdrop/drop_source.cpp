/*
 * Maps button index 1 to right, 2 to middle and anything else to left, then answers each poll from
 * Escape and the buttons that are down.
 */
#include "explorer/dragdrop/drop_source.h"

namespace kv::explorer {
using shelldrop::MK_LBUTTON;
using shelldrop::MK_MBUTTON;
using shelldrop::MK_RBUTTON;

TGXDropSource::TGXDropSource(int button)
    : m_button(button == 1 ? MK_RBUTTON : button == 2 ? MK_MBUTTON : MK_LBUTTON) {}

HRESULT TGXDropSource::QueryContinueDrag(bool escapePressed, DWORD keyState) const {
    constexpr DWORD kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    // Cancel wins even while the dragging button is still held.
    if (escapePressed || (keyState & kButtons & ~m_button)) return DRAGDROP_S_CANCEL;
    if (keyState & m_button) return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT TGXDropSource::GiveFeedback(DWORD) const { return DRAGDROP_S_USEDEFAULTCURSORS; }

}  // namespace kv::explorer
