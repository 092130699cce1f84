#pragma once
// Range selection in the thumbnail grid: arrow keys move one cell or one row, Shift extends or
// shrinks the range from the anchor, Ctrl adds the cell moved to, and Shift+click selects from
// the anchor to the clicked cell. The main window applies the outcome to the list.
#include <vector>

namespace kv::viewer {

struct ThumbSelection {
    int anchor = 0;              // the fixed end of a range
    int focus = 0;               // the moving end
    std::vector<bool> selected;  // one per item, in list order

    int Count() const { return int(selected.size()); }
    // Keeps anchor and focus inside the list (a folder change can shrink it under them).
    void Clamp();
};

enum ThumbKey { tkLeft = 37, tkUp = 38, tkRight = 39, tkDown = 40 };

// Applies an arrow key; answers the item to scroll into view, or -1 when the key is not an
// arrow or the list is empty (then nothing changes). Without Shift or Ctrl every item is
// unselected first.
int ThumbKeyDown(ThumbSelection& state, int key, bool shift, bool ctrl, int perRow);

// A Shift+click on `index` (-1: no item there): exactly the items from the anchor to it become
// selected, none when it is the anchor itself. Answers whether the selection changed.
bool ThumbShiftClick(ThumbSelection& state, int index);

}  // namespace kv::viewer
