/*
 * Checks the per-folder memory of column layouts and the column width fitter. TGXColumnSizeManager
 * keeps one TGXColumnSizes per folder ID, most recently stored first and at most 100 of them, each
 * holding the widths, display order and sort of a layout. ColumnWidthFitter widens each column to
 * its widest text, measured by the function it is given, plus padding.
 */
#include <gtest/gtest.h>

#include "explorer/columns/column_size_manager.h"
#include "explorer/columns/column_width_fitter.h"

using namespace kv::explorer;
using kv::shell::ItemIdList;

namespace {

ItemIdList FolderId(int n) { return ItemIdList::fromItem(kv::shell::kKindFolder, QStringLiteral("folder%1").arg(n)); }

// Five widths, a display order that swaps columns 1 and 2, and a descending sort on column 3;
// sizeWidth lets one folder's entry be told apart.
ColumnLayout Layout(int sizeWidth) {
    return ColumnLayout{{200, sizeWidth, 120, 120, 100}, {0, 2, 1, 3, 4}, 3, sdDesc};
}

}  // namespace

TEST(ColumnMemory, KeptAfter99OtherFoldersAndLostAfter100) {
    TGXColumnSizeManager manager;
    manager.AddColumns(FolderId(0), Layout(77));
    for (int i = 1; i <= 99; ++i) manager.AddColumns(FolderId(i), Layout(50));
    const TGXColumnSizes* kept = manager.Find(FolderId(0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Widths[1], 77);
    EXPECT_EQ(kept->Order, QList<int>({0, 2, 1, 3, 4}));
    EXPECT_TRUE(kept->HasOrder());
    EXPECT_EQ(kept->SortColumn, 3);
    EXPECT_EQ(kept->SortDirection, sdDesc);
    // Newest entries go to index 0, so after 99 newer folders the first one sits last, at index
    // 99.
    EXPECT_EQ(manager.IndexOfFolder(FolderId(0)), 99);

    // A 101st folder pushes the oldest out and the count stays at 100.
    manager.AddColumns(FolderId(100), Layout(50));
    EXPECT_EQ(manager.Count(), 100);
    EXPECT_EQ(manager.Find(FolderId(0)), nullptr);
    EXPECT_EQ(manager.IndexOfFolder(FolderId(100)), 0);
}

TEST(ColumnMemory, StoringAgainMovesTheFolderToTheFrontWithoutACopy) {
    TGXColumnSizeManager manager;
    manager.AddColumns(FolderId(1), Layout(60));
    manager.AddColumns(FolderId(2), Layout(60));
    // Storing a known folder again replaces its entry and moves it to the front; the count stays
    // 2.
    manager.AddColumns(FolderId(1), Layout(90));
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.IndexOfFolder(FolderId(1)), 0);
    EXPECT_EQ(manager.Get(0)->Widths[1], 90);
    // The remembered list is a copy: the caller's list may change or go.
    EXPECT_EQ(manager.Get(0)->FolderPIDL, FolderId(1));
    manager.Delete(0);
    EXPECT_EQ(manager.Find(FolderId(1)), nullptr);
    manager.Clear();
    EXPECT_EQ(manager.Count(), 0);
}

TEST(ColumnMemory, LayoutsOfManyColumnsAreKeptWhole) {
    TGXColumnSizeManager manager;
    ColumnLayout wide;
    for (int i = 0; i < 15; ++i) {
        wide.widths << 10 + i;
        wide.order << 14 - i;
    }
    manager.AddColumns(FolderId(7), wide);
    const TGXColumnSizes* entry = manager.Find(FolderId(7));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Widths, wide.widths);
    EXPECT_EQ(entry->Order, wide.order);

    TGXColumnSizes noOrder(&manager);
    // An order that repeats an index is not taken as an order.
    noOrder.StoreColumns(ColumnLayout{{100, 50}, {0, 0}, 0, sdAsc});
    EXPECT_FALSE(noOrder.HasOrder());
}

TEST(ColumnWidths, EveryColumnFitsItsWidestText) {
    // 7 pixels per character.
    ColumnWidthFitter fitter(5, [](const QString& text) { return int(text.size()) * 7; });
    fitter.Add("a.jpg", {"1KB", "JPEG image", "3/5/2024", ""});
    fitter.Add("longer name.txt", {"1,234KB", "Plain text document", "", "RH"});
    fitter.Add("sub", {});
    // Each column is its widest text plus padding, 24 pixels for the name column and 20 for the
    // others; "sub" has no detail texts and only counts toward the name.
    EXPECT_EQ(fitter.Widths(), QList<int>({15 * 7 + 24, 7 * 7 + 20, 19 * 7 + 20, 8 * 7 + 20, 2 * 7 + 20}));

    // Texts beyond the columns are ignored; a column no row fills stays 0.
    ColumnWidthFitter narrow(3, [](const QString& text) { return int(text.size()); });
    narrow.Add("x", {"abc", "", "too many", "columns"});
    // Three columns take the name and two texts, so "too many" and "columns" are dropped, and the
    // empty third text still gets its 20 pixels of padding.
    EXPECT_EQ(narrow.Widths(), QList<int>({25, 23, 20}));
    ColumnWidthFitter empty(4, [](const QString&) { return 1; });
    // With no rows added, every column stays 0.
    EXPECT_EQ(empty.Widths(), QList<int>({0, 0, 0, 0}));
}
