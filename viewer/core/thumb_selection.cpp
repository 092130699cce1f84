#include "viewer/core/thumb_selection.h"

#include <algorithm>

namespace kv::viewer {

void ThumbSelection::Clamp() {
    const int last = std::max(0, Count() - 1);
    anchor = std::clamp(anchor, 0, last);
    focus = std::clamp(focus, 0, last);
}

int ThumbKeyDown(ThumbSelection& s, int key, bool shift, bool ctrl, int perRow) {
    if (s.selected.empty()) return -1;
    if (key != tkLeft && key != tkRight && key != tkUp && key != tkDown) {
        if (!shift && !ctrl) std::fill(s.selected.begin(), s.selected.end(), false);
        return -1;
    }
    s.Clamp();
    perRow = std::max(1, perRow);
    const int last = s.Count() - 1;
    if (!shift && !ctrl) std::fill(s.selected.begin(), s.selected.end(), false);
    int a = s.focus;
    switch (key) {
    case tkLeft: {
        const bool moved = a > 0;
        if (moved) --a;
        if (shift && moved && s.anchor < s.focus) s.selected[s.focus] = false;
        s.selected[a] = true;
        break;
    }
    case tkRight:
        if (a < last) ++a;
        if (shift && s.anchor > s.focus) s.selected[s.focus] = false;
        s.selected[a] = true;
        break;
    case tkUp:
        a = std::max(0, a - perRow);
        if (!shift) {
            s.selected[a] = true;
        } else {
            for (int i = s.focus; i >= a; --i) s.selected[i] = i <= s.anchor;
        }
        break;
    case tkDown:
        a = std::min(last, a + perRow);
        if (!shift) {
            s.selected[a] = true;
        } else {
            for (int i = s.focus; i <= a; ++i) s.selected[i] = i >= s.anchor;
        }
        break;
    }
    s.focus = a;
    return a;
}

bool ThumbShiftClick(ThumbSelection& s, int index) {
    if (index < 0 || index >= s.Count()) return false;
    s.Clamp();
    s.focus = index;
    if (index == s.anchor) return false;
    std::fill(s.selected.begin(), s.selected.end(), false);
    for (int i = std::min(index, s.anchor); i <= std::max(index, s.anchor); ++i) s.selected[i] = true;
    return true;
}

}  // namespace kv::viewer
