#pragma once
// The source side's say during a drag this system started: whether the drag goes on, drops or
// is cancelled, from the Escape key and the mouse buttons that are down.
#include "platform/com/hresult.h"
#include "platform/shelldrop/drop_effects.h"

namespace kv::explorer {

inline constexpr HRESULT DRAGDROP_S_DROP = 0x40100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x40101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x40102;

class TGXDropSource {
public:
    // 0 left, 1 right, 2 middle: the button that drags. Key states use shelldrop's MK_ bits.
    explicit TGXDropSource(int button);

    DWORD Button() const { return m_button; }
    // Cancel when Escape was pressed or another mouse button is down; go on while the dragging
    // button is held; drop once it is released.
    HRESULT QueryContinueDrag(bool escapePressed, DWORD keyState) const;
    // The platform's own cursors serve every effect.
    HRESULT GiveFeedback(DWORD effect) const;

private:
    DWORD m_button;
};

}  // namespace kv::explorer
