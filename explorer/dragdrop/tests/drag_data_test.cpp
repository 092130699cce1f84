#include <gtest/gtest.h>
#include <QDir>
#include <QUrl>
#include <QtEndian>

#include "explorer/dragdrop/drag_data.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/id_list_array.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv::explorer {
namespace {

quint32 U32(const QByteArray& bytes, int offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); }

TEST(DragData, CarriesTwoItemsAsIdListArrayUriListAndText) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("drag two");
    const QString first = folder + QStringLiteral("/a b.jpg"), second = folder + QStringLiteral("/été.png");
    kv::test::WriteFile(first, "1");
    kv::test::WriteFile(second, "2");
    shell::ItemIdList parent, a, b;
    ASSERT_TRUE(shell::GetPIDLFromPath(0, folder, parent));
    ASSERT_TRUE(shell::GetPIDLFromPath(0, first, a));
    ASSERT_TRUE(shell::GetPIDLFromPath(0, second, b));

    const std::unique_ptr<QMimeData> data = BuildDragData({a, b});
    ASSERT_TRUE(data);
    const QByteArray array = data->data(QString::fromLatin1(shellverbs::kShellIdListArrayFormat));
    // Count, the parent's offset 4 x (N + 2), then each item right after the one before.
    ASSERT_GE(array.size(), 16);
    EXPECT_EQ(U32(array, 0), 2u);
    EXPECT_EQ(U32(array, 4), 16u);
    const QByteArray parentBytes = parent.bytes(), aBytes = a.last().bytes(), bBytes = b.last().bytes();
    EXPECT_EQ(U32(array, 8), 16u + parentBytes.size());
    EXPECT_EQ(U32(array, 12), 16u + parentBytes.size() + aBytes.size());
    EXPECT_EQ(array, QByteArray(array.left(16)) + parentBytes + aBytes + bBytes);

    // The file managers read the same two files back; the text is one path per CR LF line.
    EXPECT_EQ(shellverbs::ReadClipboardFiles(data.get()).paths, QStringList({first, second}));
    EXPECT_TRUE(data->data(QStringLiteral("text/uri-list")).contains("%C3%A9t%C3%A9.png"));
    EXPECT_EQ(data->text(), first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n"));
    EXPECT_TRUE(data->data(QStringLiteral("text/plain")).contains("/\xC3\xA9t\xC3\xA9.png\r\n"));  // UTF-8
    EXPECT_EQ(data->formats(), QStringList({QString::fromLatin1(shellverbs::kShellIdListArrayFormat),
                                            QStringLiteral("text/uri-list"), QStringLiteral("text/plain")}));
}

// Two items of 16-byte lists under a parent of 30 bytes (terminators included): 78 bytes with
// the offsets 16, 46 and 62; the formats come in the order the shell's would.
TEST(DragData, TheIdListArrayOfTwoItemsHasTheShellsLayout) {
    using shell::ItemIdList;
    // One item ID is a 2-byte count, a kind byte and the name: 11-byte names give 14-byte IDs.
    const ItemIdList parent = ItemIdList::fromItem(shell::kKindVirtualFolder, QStringLiteral("parent-one_")) +
                              ItemIdList::fromItem(shell::kKindVirtualFolder, QStringLiteral("parent-two_"));
    const ItemIdList first = parent + ItemIdList::fromItem(shell::kKindVirtualItem, QStringLiteral("item-first_"));
    const ItemIdList second = parent + ItemIdList::fromItem(shell::kKindVirtualItem, QStringLiteral("item-second"));
    ASSERT_EQ(parent.size(), 30);
    ASSERT_EQ(first.last().size(), 16);

    const std::unique_ptr<QMimeData> data = BuildDragData({first, second});
    ASSERT_TRUE(data);
    const QByteArray array = data->data(QString::fromLatin1(shellverbs::kShellIdListArrayFormat));
    ASSERT_EQ(array.size(), 78);
    EXPECT_EQ(U32(array, 0), 2u);
    EXPECT_EQ(U32(array, 4), 16u);
    EXPECT_EQ(U32(array, 8), 46u);
    EXPECT_EQ(U32(array, 12), 62u);
    EXPECT_EQ(array.mid(16), parent.bytes() + first.last().bytes() + second.last().bytes());
}

TEST(DragData, LeavesOutItemsWithoutAPathAndGivesNothingForNoItems) {
    EXPECT_FALSE(BuildDragData({}));
    const shell::ItemIdList virtualItem = shell::ItemIdList::fromItem(shell::kKindVirtualItem, QStringLiteral("printer"));
    const std::unique_ptr<QMimeData> data = BuildDragData({virtualItem});
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->hasUrls());
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(shellverbs::kShellIdListArrayFormat)));
}

}  // namespace
}  // namespace kv::explorer
