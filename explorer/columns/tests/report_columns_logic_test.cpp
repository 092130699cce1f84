/*
 * Checks the logic under the list view's report mode without a view. BuildFolderColumns picks the
 * own columns or a handler's columns and reports whether they changed. SaveHeaderLayout and
 * ApplyHeaderLayout store and restore a QHeaderView's layout per folder ID through
 * ColumnSizeManager, and SetHeaderWidths applies fitted widths. FetchEntryDetails builds one row's
 * texts either from the file or from the folder's handler.
 */
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "explorer/columns/column_size_manager.h"
#include "explorer/columns/report_columns_logic.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "tests/support/sandbox.h"

using namespace kv::explorer;
using namespace kv::shell;

namespace {

ItemIdList MyComputerPidl() { return ItemIdList::fromItemUtf8(kKindVirtualFolder, kMyComputerId); }

ShellFolderPtr Bind(const ItemIdList& pidl) {
    ShellFolderPtr desktop, folder;
    SHGetDesktopFolder(desktop);
    // An empty ID is the desktop itself and needs no binding.
    if (pidl.isEmpty()) return desktop;
    EXPECT_EQ(desktop->BindToObject(pidl, folder), S_OK);
    return folder;
}

QStringList Captions(const QList<ColumnSpec>& columns) {
    QStringList captions;
    for (const ColumnSpec& column : columns) captions << column.caption;
    return captions;
}

// A header over a model of `count` columns.
struct Header {
    QStandardItemModel model;
    QHeaderView view{Qt::Horizontal};
    // One row and count columns give the header count sections, each set to 100 pixels.
    explicit Header(int count) : model(1, count) {
        view.setModel(&model);
        for (int i = 0; i < count; ++i) view.resizeSection(i, 100);
    }
};

}  // namespace

TEST(ReportColumns, OwnColumnsForFileSystemFoldersAndShellColumnsForMyComputer) {
    QList<ColumnSpec> columns;
    bool shellColumns = false;
    const QString dir = kv::test::Sandbox::instance().makeFolder("columns-fs");
    ItemIdList fsPidl;
    ASSERT_TRUE(GetPIDLFromPath(0, dir, fsPidl));

    // True means the columns were rebuilt; 7 is the character width used for a handler's columns.
    EXPECT_TRUE(BuildFolderColumns(Bind(fsPidl), fsPidl, true, 7, columns, shellColumns));
    EXPECT_EQ(Captions(columns), QStringList({"Name", "Size", "Type", "Modified", "Attributes"}));
    // The own Name column starts at 200 pixels.
    EXPECT_EQ(columns[0].width, 200);
    EXPECT_TRUE(columns[1].rightAligned);
    EXPECT_FALSE(shellColumns);
    // Moving between file-system folders keeps the own columns as they are.
    EXPECT_FALSE(BuildFolderColumns(Bind(fsPidl), fsPidl, true, 7, columns, shellColumns));

    EXPECT_TRUE(BuildFolderColumns(Bind(MyComputerPidl()), MyComputerPidl(), false, 7, columns, shellColumns));
    EXPECT_EQ(Captions(columns), QStringList({"Name", "Type", "Total Size", "Free Space"}));
    // Handler widths scale with the character width: 7 × 25 = 175.
    EXPECT_EQ(columns[0].width, 7 * 25);
    EXPECT_TRUE(shellColumns);

    // Leaving My Computer for a file-system folder rebuilds the own columns.
    EXPECT_TRUE(BuildFolderColumns(Bind(fsPidl), fsPidl, true, 7, columns, shellColumns));
    EXPECT_EQ(columns.size(), 5);
    EXPECT_FALSE(shellColumns);

    // A virtual folder without a handler gets the own columns too.
    QList<ColumnSpec> fresh;
    // The desktop has no handler, so even as a folder not marked file-system it gets the five own
    // columns.
    EXPECT_TRUE(BuildFolderColumns(Bind(ItemIdList::desktop()), ItemIdList::desktop(), false, 7, fresh, shellColumns));
    EXPECT_EQ(fresh.size(), 5);
}

TEST(ReportColumns, HeaderLayoutIsRememberedPerFolder) {
    ColumnSizeManager().Clear();
    const ItemIdList first = ItemIdList::fromItem(kKindFolder, "first");
    const ItemIdList second = ItemIdList::fromItem(kKindFolder, "second");
    Header header(5);
    header.view.resizeSection(1, 140);
    header.view.moveSection(3, 1);  // Modified shown second
    // Stores widths, visual order and the sort (column 3, descending) under the folder's ID.
    SaveHeaderLayout(header.view, first, 3, sdDesc);

    Header other(5);
    SaveHeaderLayout(other.view, second, 0, sdAsc);

    Header back(5);
    int sortColumn = 0;
    TGXSortDirection direction = sdAsc;
    // True when a layout is remembered for the folder, which also hands back its stored sort.
    ASSERT_TRUE(ApplyHeaderLayout(back.view, first, sortColumn, direction));
    EXPECT_EQ(back.view.sectionSize(1), 140);
    EXPECT_EQ(back.view.logicalIndex(1), 3);
    // HeaderLayout reads the order back from a header, so the two headers are compared by what
    // they show.
    EXPECT_EQ(HeaderLayout(back.view, 0, sdAsc).order, HeaderLayout(header.view, 0, sdAsc).order);
    EXPECT_EQ(sortColumn, 3);
    EXPECT_EQ(direction, sdDesc);
    // Applying leaves the most-recently-stored order alone.
    EXPECT_EQ(ColumnSizeManager().IndexOfFolder(second), 0);

    // An order of other columns (shell columns remembered for the folder) is not applied.
    Header three(3);
    // The stored order covers five columns and is skipped for a three-section header, while widths
    // still apply by index.
    ASSERT_TRUE(ApplyHeaderLayout(three.view, first, sortColumn, direction));
    EXPECT_EQ(three.view.logicalIndex(1), 1);
    EXPECT_EQ(three.view.sectionSize(1), 140);
    // A folder with no stored layout returns false.
    EXPECT_FALSE(ApplyHeaderLayout(three.view, ItemIdList::fromItem(kKindFolder, "unknown"), sortColumn, direction));

    Header fitted(3);
    // A width of 0 means there was nothing to fit, so that section keeps its current size.
    SetHeaderWidths(fitted.view, {44, 0, 66});
    EXPECT_EQ(fitted.view.sectionSize(0), 44);
    EXPECT_EQ(fitted.view.sectionSize(1), 100);  // nothing to fit: the column stays visible
    EXPECT_EQ(fitted.view.sectionSize(2), 66);
    ColumnSizeManager().Clear();
}

TEST(ReportColumns, RowDetailsFromTheFileOrTheHandler) {
    const QString dir = kv::test::Sandbox::instance().makeFolder("columns-rows");
    QFile file(dir + "/photo.xyz");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2560, 'x'));
    file.close();
    DetailRequest request;
    ASSERT_TRUE(GetPIDLFromPath(0, dir, request.listFolderPidl));
    request.listFolder = Bind(request.listFolderPidl);
    request.fileSystemFolder = true;
    request.relativePidl = ItemIdList::fromItem(kKindFile, "photo.xyz");
    request.absolutePidl = request.listFolderPidl + request.relativePidl;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 2560 bytes is 2.5 KB, rounded half to even to 2KB, and the size value holds that 2.
    EntryDetails details = FetchEntryDetails(request, english);
    ASSERT_EQ(details.texts.size(), 4);
    EXPECT_EQ(details.texts[0], "2KB");
    EXPECT_EQ(details.texts[1], "xyz File");
    EXPECT_TRUE(details.sizeRead);
    EXPECT_EQ(details.size, 2);
    EXPECT_GT(details.modified, 0);
    request.sizeStyle = ssFull;
    EXPECT_EQ(FetchEntryDetails(request, english).texts[0], "2,560");
    // Kind 0 marks a folder row, whose size text is empty.
    request.kind = 0;  // a folder row shows no size
    EXPECT_EQ(FetchEntryDetails(request, english).texts[0], "");

    DetailRequest volume;
    volume.listFolderPidl = MyComputerPidl();
    volume.listFolder = Bind(volume.listFolderPidl);
    volume.relativePidl = ItemIdList::fromItem(kKindVolume, "/");
    volume.absolutePidl = volume.listFolderPidl + volume.relativePidl;
    // Through the handler, four columns give three texts and no size value is read.
    volume.columnCount = 4;
    details = FetchEntryDetails(volume, english);
    EXPECT_FALSE(details.sizeRead);
    ASSERT_EQ(details.texts.size(), 3);
    EXPECT_EQ(details.texts[0], "Local Disk");
}
