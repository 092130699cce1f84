/*
 * Checks TGXExplorerListView's columns end to end: the five own columns for file-system folders, a
 * handler's columns for My Computer, per-folder layouts kept in the shared ColumnSizeManager, and
 * column fitting. Each test changes the header through its QHeaderView, moves to another folder
 * and comes back to see what was restored. ColumnSizeManager is global, so each test clears it
 * before and after to keep layouts from leaking between tests.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <gtest/gtest.h>

#include "explorer/columns/column_size_manager.h"
#include "explorer/columns/own_columns.h"
#include "explorer/listview/explorer_list_view.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "tests/support/sandbox.h"

using namespace kv::explorer;
using namespace kv::shell;

namespace {

QString FolderWith(const QString& name, const QStringList& files) {
    const QString dir = kv::test::Sandbox::instance().makeFolder(name);
    for (const QString& file : files) {
        QFile f(dir + "/" + file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // 100 bytes per file, so each size shows as 1KB.
        f.write(QByteArray(100, 'x'));
    }
    return dir;
}

QStringList Captions(const TGXExplorerListView& view) {
    QStringList captions;
    for (const auto& column : view.Columns()) captions << column.caption;
    return captions;
}

// Binds the list to `count` virtual folders, one after the other.
void VisitOtherFolders(TGXExplorerListView& view, int count) {
    for (int i = 0; i < count; ++i) {
        const ItemIdList pidl = ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("elsewhere%1").arg(i));
        // Each new folder takes a place among the remembered layouts, which is what pushes older
        // folders out.
        view.SetFolderandPIDL(std::make_shared<FakeShellFolder>(pidl), pidl);
    }
}

QHeaderView& Header(TGXExplorerListView& view) { return *view.ReportView()->header(); }

}  // namespace

TEST(ListViewColumns, AFolderGetsItsWidthsOrderAndSortBack) {
    ColumnSizeManager().Clear();
    const QString first = FolderWith("lv-first", {"a.xyz"});
    const QString second = FolderWith("lv-second", {"b.xyz"});
    TGXExplorerListView view;
    view.SetDirectory(first);
    EXPECT_EQ(Captions(view), QStringList({"Name", "Size", "Type", "Modified", "Attributes"}));
    // Section 1 is Size; moving section 3 (Modified) to visual position 1 and sorting on it
    // descending makes a layout to look for later.
    Header(view).resizeSection(1, 140);
    Header(view).moveSection(3, 1);
    view.SetSortColumn(3);
    view.SetSortDirection(sdDesc);

    // Changing folders stores the first folder's layout before the second is shown.
    view.SetDirectory(second);
    Header(view).resizeSection(1, 60);
    Header(view).moveSection(1, 3);
    view.SetSortColumn(0);
    view.SetSortDirection(sdAsc);

    view.SetDirectory(first);
    EXPECT_EQ(Header(view).sectionSize(1), 140);
    // Visual position 1 shows logical column 3 again.
    EXPECT_EQ(Header(view).logicalIndex(1), 3);
    EXPECT_EQ(view.SortColumn(), 3);
    EXPECT_EQ(view.SortDirection(), sdDesc);

    // Kept after 99 other folders, gone after 100.
    VisitOtherFolders(view, 99);
    view.SetDirectory(first);
    EXPECT_EQ(Header(view).sectionSize(1), 140);
    Header(view).resizeSection(1, 77);
    view.SetSortColumn(0);
    // A hundred other folders push it out, so the 77-pixel width is not restored.
    VisitOtherFolders(view, 100);
    view.SetDirectory(first);
    EXPECT_NE(Header(view).sectionSize(1), 77);
    ColumnSizeManager().Clear();
}

TEST(ListViewColumns, MyComputerShowsItsOwnColumnsUntilTheNextFileSystemFolder) {
    ColumnSizeManager().Clear();
    const QString dir = FolderWith("lv-computer", {"c.xyz"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    Header(view).resizeSection(2, 133);
    view.SetSortColumn(4);

    const ItemIdList computerPidl = ItemIdList::fromItemUtf8(kKindVirtualFolder, kMyComputerId);
    ShellFolderPtr desktop, computer;
    SHGetDesktopFolder(desktop);
    ASSERT_EQ(desktop->BindToObject(computerPidl, computer), S_OK);
    view.SetFolderandPIDL(computer, computerPidl);
    // My Computer brings its handler's four columns, and ShellColumns reports that these are not
    // the own ones.
    EXPECT_EQ(Captions(view), QStringList({"Name", "Type", "Total Size", "Free Space"}));
    EXPECT_TRUE(view.ShellColumns());
    // Sort column 4 does not exist among four columns, so it becomes 3, the last.
    EXPECT_EQ(view.SortColumn(), 3);  // the last column there is
    ASSERT_GT(view.ItemList().Count(), 0);
    TGXItemData& volume = *view.ItemList().Items(0);
    view.FetchDetails(volume);
    // Details hold the texts after the name: three for four columns.
    EXPECT_EQ(volume.Details.size(), 3);

    view.SetDirectory(dir);
    EXPECT_EQ(Captions(view), QStringList({"Name", "Size", "Type", "Modified", "Attributes"}));
    EXPECT_FALSE(view.ShellColumns());
    // Back in a file-system folder, its stored layout returns: width 133 and sort on column 4.
    EXPECT_EQ(Header(view).sectionSize(2), 133);
    EXPECT_EQ(view.SortColumn(), 4);
    ColumnSizeManager().Clear();
}

TEST(ListViewColumns, AutoSizeFitsEveryColumnToItsWidestText) {
    ColumnSizeManager().Clear();
    const QString dir = FolderWith("lv-autosize", {"short.xyz", "a much longer file name.xyz"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    view.AutoSizeColumns();
    const QFontMetrics metrics(view.ReportView()->font());
    // The name column gets 24 pixels of padding, the other columns 20.
    EXPECT_EQ(Header(view).sectionSize(0), metrics.horizontalAdvance("a much longer file name.xyz") + 24);
    EXPECT_EQ(Header(view).sectionSize(2), metrics.horizontalAdvance("xyz File") + 20);
    EXPECT_EQ(Header(view).sectionSize(1), metrics.horizontalAdvance("1KB") + 20);
    ColumnSizeManager().Clear();
}

TEST(ListViewColumns, TheFirstFolderShowsTheOwnColumnsWideEnoughForTheirTexts) {
    ColumnSizeManager().Clear();
    const QString dir = FolderWith("lv-first-widths", {"a.xyz"});
    {
        // A large file (sparse) written late in the evening of a month with a long name.
        QFile big(dir + "/big.xyz");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 9876543210 bytes is over 32 bits, so the size text is long in both styles.
        ASSERT_TRUE(big.resize(9876543210LL));
        ASSERT_TRUE(big.setFileTime(QDateTime(QDate(2026, 9, 28), QTime(23, 58, 58)), QFileDevice::FileModificationTime));
    }
    TGXExplorerListView view;
    view.SetViewStyleEx(gvsReport);
    for (const TGXSizeStyle style : {ssAbbreviated, ssFull}) {
        view.SetSizeStyle(style);
        view.SetDirectory(dir);
        // No own column is narrower than its default width in kOwnColumns.
        for (int i = 0; i < int(kOwnColumns.size()); ++i) EXPECT_GE(Header(view).sectionSize(i), kOwnColumns[i].width) << i;
        ASSERT_EQ(view.ItemList().Count(), 2);
        // Loads the details of both rows so their texts can be measured.
        view.FetchRange(0, 1);
        const QFontMetrics metrics(view.ReportView()->font());
        for (int r = 0; r < 2; ++r) {
            const TGXItemData& entry = *view.ItemList().Items(r);
            ASSERT_EQ(entry.Details.size(), 4);
            // The view keeps a few pixels of margin on each side of a text.
            EXPECT_GE(Header(view).sectionSize(1), metrics.horizontalAdvance(entry.Details[0]) + 12) << entry.Details[0].toStdString();
            EXPECT_GE(Header(view).sectionSize(3), metrics.horizontalAdvance(entry.Details[2]) + 12) << entry.Details[2].toStdString();
        }
        ColumnSizeManager().Clear();
    }
}
