/*
 * Table-tests the selection helpers ThumbKeyDown and ThumbShiftClick on a ThumbSelection, which
 * holds an anchor, a focus and one selected flag per item. State builds a selection, and Selected
 * turns it into run text such as "2-5,9" for readable failures. ThumbKeyDown gets the key, the
 * Shift and Ctrl flags and the cells per row (4 here). For arrow keys its return equals the new
 * focus, and otherwise it is -1.
 */
#include <gtest/gtest.h>

#include "viewer/core/thumb_selection.h"

using namespace kv::viewer;

namespace {

// The selected items as text, "2-5,9", so a failing case shows what was selected.
std::string Selected(const ThumbSelection& s) {
    std::string text;
    for (int i = 0; i < s.Count();) {
        if (!s.selected[i]) {
            ++i;
            continue;
        }
        // j extends over the run of selected items; e.g. {2,3,4,9} gives "2-4" and then "9", a
        // single item printed alone.
        int j = i;
        while (j + 1 < s.Count() && s.selected[j + 1]) ++j;
        if (!text.empty()) text += ",";
        text += std::to_string(i) + (j > i ? "-" + std::to_string(j) : "");
        i = j + 1;
    }
    return text;
}

ThumbSelection State(int count, int anchor, int focus, std::initializer_list<int> selected) {
    // Aggregate order is anchor, focus, flags; every index in selected must be below count.
    ThumbSelection s{anchor, focus, std::vector<bool>(size_t(count), false)};
    for (int i : selected) s.selected[size_t(i)] = true;
    return s;
}

}  // namespace

// Four cells a row, sixteen items.
TEST(ThumbSelection, ArrowKeysMoveExtendAndShrinkTheRange) {
    struct Case {
        const char* name;
        ThumbSelection state;
        std::vector<std::pair<int, bool>> keys;  // key, shift
        bool ctrl;
        std::string selected;
        int focus;
    };
    // Worked rows: Down from 5 adds 4 to reach 9 and drops the old 1; Up from 2 clamps to 0; Down
    // from 13 would reach 17 and clamps to 15.
    const Case cases[] = {
        {"down without a modifier", State(16, 5, 5, {5, 1}), {{tkDown, false}}, false, "9", 9},
        {"shift+down twice", State(16, 2, 2, {2}), {{tkDown, true}, {tkDown, true}}, false, "2-10", 10},
        {"shift+up above the anchor", State(16, 2, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10}), {{tkUp, true}}, false, "2-5", 6},
        {"shift+up across the anchor", State(16, 5, 7, {5, 6, 7}), {{tkUp, true}}, false, "3-5", 3},
        {"shift+left shrinks", State(16, 2, 5, {2, 3, 4, 5}), {{tkLeft, true}}, false, "2-4", 4},
        {"shift+right grows", State(16, 2, 5, {2, 3, 4, 5}), {{tkRight, true}}, false, "2-6", 6},
        {"ctrl+right adds", State(16, 0, 1, {1}), {{tkRight, false}}, true, "1-2", 2},
        {"up in the first row", State(16, 2, 2, {2}), {{tkUp, false}}, false, "0", 0},
        {"down in the last row", State(16, 13, 13, {13}), {{tkDown, false}}, false, "15", 15},
        {"left at the first item", State(16, 0, 0, {0}), {{tkLeft, false}}, false, "0", 0},
        {"a focus past a shrunken list", State(3, 7, 9, {}), {{tkLeft, false}}, false, "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbSelection s = c.state;
        int scrolled = -1;
        // Only the return of the last key is kept and compared with the final focus.
        for (const auto& [key, shift] : c.keys) scrolled = ThumbKeyDown(s, key, shift, c.ctrl, 4);
        EXPECT_EQ(Selected(s), c.selected);
        EXPECT_EQ(s.focus, c.focus);
        EXPECT_EQ(scrolled, c.focus);
    }

    ThumbSelection empty;
    // A default selection has no items: the result is -1 and focus stays 0.
    EXPECT_EQ(ThumbKeyDown(empty, tkDown, false, false, 4), -1);
    EXPECT_EQ(empty.focus, 0);
    ThumbSelection other = State(4, 0, 1, {1});
    // A non-arrow key clears the selection but leaves focus at 1.
    EXPECT_EQ(ThumbKeyDown(other, 65, false, false, 4), -1);  // not an arrow: only unselects
    EXPECT_EQ(Selected(other), "");
    EXPECT_EQ(other.focus, 1);
}

TEST(ThumbSelection, ShiftClickSelectsFromTheAnchor) {
    // A shift-click replaces the earlier {0,14} with the range from anchor 3 to the clicked item,
    // in either direction.
    ThumbSelection s = State(16, 3, 3, {0, 14});
    EXPECT_TRUE(ThumbShiftClick(s, 12));
    EXPECT_EQ(Selected(s), "3-12");
    EXPECT_EQ(s.focus, 12);
    EXPECT_TRUE(ThumbShiftClick(s, 1));
    EXPECT_EQ(Selected(s), "1-3");
    EXPECT_FALSE(ThumbShiftClick(s, 3));  // the anchor itself
    EXPECT_EQ(Selected(s), "1-3");
    EXPECT_FALSE(ThumbShiftClick(s, -1));
    EXPECT_EQ(s.focus, 3);
}
