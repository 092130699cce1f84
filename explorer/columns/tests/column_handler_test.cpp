/*
 * Checks how a folder's column handler is found and read. GetColumnHandler returns the folder's
 * own IShellDetails or nothing. DescribedColumnCount and DescribeShellColumns turn the handler's
 * captions into columns, sized from a character width. ShellDetailTexts collects one item's texts
 * for every column after the name. The DetailedFolder fake answers each STRRET kind so every way
 * of decoding a record is exercised, while the real My Computer and Recycle Bin folders are
 * checked for their actual captions and texts.
 */
#include <QLocale>
#include <gtest/gtest.h>

#include "explorer/columns/column_handler.h"
#include "explorer/columns/my_computer_details.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/shell_malloc.h"
#include "explorer/columns/detail_texts.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shellverbs/trash.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

using namespace kv::explorer;
using namespace kv::shell;

namespace {

// A folder that describes its own columns from a table; a null caption fails the request.
class DetailedFolder : public FakeShellFolder, public IShellDetails {
public:
    // Indexed by column: the first of each pair is the STRRET kind the answer uses and the second
    // is the caption, where null makes GetDetailsOf fail for that column.
    std::vector<std::pair<UINT, const char*>> captions;  // kind, text
    HRESULT GetDetailsOf(const ItemIdList* pidl, UINT column, SHELLDETAILS& details) override {
        if (column >= captions.size() || !captions[column].second) return E_FAIL;
        details.cxChar = 10;
        details.str.uType = captions[column].first;
        // For an item the text is its name and the column number, e.g. "thing:2", so a test can
        // tell which column each text came from.
        const QString text = pidl ? QStringLiteral("%1:%2").arg(pidl->name()).arg(column) : QString(captions[column].second);
        if (details.str.uType == STRRET_WSTR) details.str.pOleStr = ShellStrDup(text);
        else if (details.str.uType == STRRET_CSTR) qstrncpy(details.str.cStr, text.toUtf8().constData(), 260);
        else details.str.uOffset = 3;  // into the item ID: its name after count and kind
        return S_OK;
    }
};

// A one-item ID that the desktop folder binds to the My Computer folder.
ItemIdList MyComputerPidl() { return ItemIdList::fromItemUtf8(kKindVirtualFolder, kMyComputerId); }

}  // namespace

TEST(ColumnHandler, MyComputerDescribesItsVolumes) {
    ShellFolderPtr desktop, computer;
    SHGetDesktopFolder(desktop);
    ASSERT_EQ(desktop->BindToObject(MyComputerPidl(), computer), S_OK);
    const ShellDetailsPtr handler = GetColumnHandler(computer, MyComputerPidl());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(DescribedColumnCount(*handler), 4);
    // DescribeShellColumns takes the character width, here 6 pixels, to turn each column's width
    // in characters into pixels.
    const QList<ShellColumn> columns = DescribeShellColumns(*handler, 6);
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[0].caption, "Name");
    EXPECT_EQ(columns[1].caption, "Type");
    EXPECT_EQ(columns[2].caption, "Total Size");
    EXPECT_EQ(columns[3].caption, "Free Space");
    // The name column is 25 characters wide, so 6 × 25 = 150 pixels.
    EXPECT_EQ(columns[0].width, 6 * 25);

    // Texts start after the name column, so four columns give three texts: the volume's type, its
    // total size and its free space.
    const QStringList texts = ShellDetailTexts(*handler, ItemIdList::fromItem(kKindVolume, "/"), 4);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "Local Disk");
    EXPECT_TRUE(texts[1].endsWith("B")) << texts[1].toStdString();
    EXPECT_FALSE(texts[2].isEmpty());
    // Other folders have no handler of their own.
    EXPECT_EQ(GetColumnHandler(desktop, ItemIdList::desktop()), nullptr);
}

// Each trashed item shows where it was deleted from and when; an item without a readable record
// is still described, with those two left blank.
TEST(ColumnHandler, TheRecycleBinTellsWhereFromAndWhen) {
    const QString root = kv::test::Sandbox::instance().makeFolder(QStringLiteral("bin-columns"));
    kv::test::ScopedEnvironment environment;
    // The trash is looked up under XDG_DATA_HOME, which is pointed inside the sandbox so the test
    // neither reads nor changes the user's own trash.
    environment.set("XDG_DATA_HOME", root + QStringLiteral("/data"));
    kv::test::WriteFile(root + QStringLiteral("/pics/a.jpg"), QByteArray(3000, 'x'));
    const auto trashed = kv::shellverbs::Trash::moveToTrash(root + QStringLiteral("/pics/a.jpg"));
    ASSERT_TRUE(trashed.ok()) << trashed.message.toStdString();
    // A file put straight into the trash's files folder has no deletion record beside it.
    kv::test::WriteFile(TrashFilesDirectory() + QStringLiteral("/stray.txt"), "no record");

    ItemIdList bin;
    ASSERT_EQ(SHGetSpecialFolderLocation(0, CSIDL_BITBUCKET, bin), S_OK);
    ShellFolderPtr desktop, binFolder;
    SHGetDesktopFolder(desktop);
    ASSERT_EQ(desktop->BindToObject(bin, binFolder), S_OK);
    const ShellDetailsPtr handler = GetColumnHandler(binFolder, bin);
    ASSERT_NE(handler, nullptr);
    QStringList captions;
    for (const ShellColumn& column : DescribeShellColumns(*handler, 7)) captions << column.caption;
    EXPECT_EQ(captions, QStringList({"Name", "Original Location", "Date Deleted", "Size", "Type"}));

    const QDateTime deleted = kv::shellverbs::Trash::deletionDateOf(trashed.trashedPath);
    ASSERT_TRUE(deleted.isValid());
    // The deletion time must be within a minute of now, so the record moveToTrash wrote is the one
    // read back.
    EXPECT_LE(qAbs(deleted.secsTo(QDateTime::currentDateTime())), 60);
    const QStringList texts = ShellDetailTexts(*handler, ItemIdList::fromItem(kKindFile, QStringLiteral("a.jpg")), 5);
    // Expected: the folder the file left, the deletion time in DateTimeText's form, 3000 bytes
    // shown as 3KB, and the type name built from the item's ID and its trashed path.
    EXPECT_EQ(texts, QStringList({root + QStringLiteral("/pics"), DateTimeText(deleted), QStringLiteral("3KB"),
                                  TypeText(ItemTypeName(bin + ItemIdList::fromItem(kKindFile, QStringLiteral("a.jpg"))),
                                           trashed.trashedPath)}));
    const QStringList stray = ShellDetailTexts(*handler, ItemIdList::fromItem(kKindFile, QStringLiteral("stray.txt")), 5);
    // Only location and date are checked here, the two texts that depend on the missing record.
    EXPECT_EQ(stray.mid(0, 2), QStringList({QString(), QString()}));
}

TEST(ColumnHandler, ListingStopsAtARepeatedCaptionOrAFailure) {
    auto folder = std::make_shared<DetailedFolder>();
    // Column 1 is a CSTR "Size" and column 2 a WSTR "Size", so the repeat is caught across record
    // kinds.
    folder->captions = {{STRRET_WSTR, "Name"}, {STRRET_CSTR, "Size"}, {STRRET_WSTR, "Size"}, {STRRET_WSTR, "Late"}};
    const ShellDetailsPtr handler = GetColumnHandler(folder, ItemIdList::desktop());
    // The folder implements IShellDetails itself, so the handler is the very same object.
    ASSERT_EQ(handler.get(), static_cast<IShellDetails*>(folder.get()));
    // All four captions answer, so the count is 4, yet the listing stops before the repeated
    // "Size" and keeps two columns.
    EXPECT_EQ(DescribedColumnCount(*handler), 4);
    QList<ShellColumn> columns = DescribeShellColumns(*handler, 5);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[1].caption, "Size");
    // Width is cxChar times the character width: 10 × 5 = 50.
    EXPECT_EQ(columns[1].width, 50);

    folder->captions = {{STRRET_WSTR, "Name"}, {STRRET_WSTR, "Kind"}, {STRRET_WSTR, nullptr}, {STRRET_WSTR, "Late"}};
    // The null caption makes column 2 fail, so counting and listing both stop at two.
    EXPECT_EQ(DescribedColumnCount(*handler), 2);
    EXPECT_EQ(DescribeShellColumns(*handler, 5).size(), 2);

    // An offset caption has no item to point into: it is empty.
    folder->captions = {{STRRET_WSTR, "Name"}, {STRRET_OFFSET, "x"}, {STRRET_WSTR, "Size"}};
    columns = DescribeShellColumns(*handler, 5);
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[1].caption, "");
}

TEST(ColumnHandler, ItemTextsFromEveryKindOfRecord) {
    auto folder = std::make_shared<DetailedFolder>();
    folder->captions = {{STRRET_WSTR, "Name"}, {STRRET_WSTR, "A"}, {STRRET_CSTR, "B"}, {STRRET_OFFSET, "C"}, {STRRET_WSTR, nullptr}};
    const ItemIdList child = ItemIdList::fromItem(kKindVirtualItem, "thing");
    const size_t liveBefore = SHGetMalloc().liveBlocks();
    // Columns 1 to 4 give a WSTR text, a CSTR text, an offset that resolves to the item's name,
    // and a failed column that yields an empty text; column 0 is not included.
    EXPECT_EQ(ShellDetailTexts(*folder, child, 5), QStringList({"thing:1", "thing:2", "thing", ""}));
    EXPECT_EQ(SHGetMalloc().liveBlocks(), liveBefore);  // every shell string went back
}

TEST(ColumnHandler, ByteSizesInThreeDigits) {
    EXPECT_EQ(FormatByteSize(512), "512 bytes");
    // 1536 bytes is 1.5 KB with two decimals; the number goes through QLocale, so its separator
    // follows the current locale.
    EXPECT_EQ(FormatByteSize(1536), QLocale().toString(1.5, 'f', 2) + " KB");
    EXPECT_EQ(FormatByteSize(qint64(80) << 30), QLocale().toString(80.0, 'f', 1) + " GB");  // any LANG
    // One byte short of 2^40 still reads as GB, shown as 1023 with no decimals rather than 1024 or
    // a larger unit.
    EXPECT_EQ(FormatByteSize((qint64(1) << 40) - 1), "1023 GB");
}
