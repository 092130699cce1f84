/*
 * Checks BuildShellIdListArray by decoding its output with DecodeIdListArray, on lists built from
 * made-up folder and file IDs instead of real paths. Items of one folder come back below their
 * parent as last IDs. Items of different folders come back below the desktop as full lists. No
 * items, or a null list, give empty bytes.
 */
#include "explorer/shellmenu/shell_id_list_array.h"

#include <gtest/gtest.h>

#include "platform/shellverbs/id_list_array.h"

namespace kv::shellmenu {
namespace {
using kv::shell::ItemIdList;
using kv::shell::kKindFile;
using kv::shell::kKindFolder;

// Desktop, then one ID per folder, then the file ID; e.g. path({"home","pics"},"a.jpg") has three
// IDs and its parent is home/pics.
ItemIdList path(std::initializer_list<const char*> folders, const char* file) {
    ItemIdList list = ItemIdList::desktop();
    for (const char* f : folders) list = list + ItemIdList::fromItem(kKindFolder, QString::fromUtf8(f));
    return list + ItemIdList::fromItem(kKindFile, QString::fromUtf8(file));
}

TEST(ShellIdListArray, ItemsOfOneFolderAreNamedBelowTheirParent) {
    const QList<ItemIdList> items{path({"home", "pics"}, "a.jpg"), path({"home", "pics"}, "b.jpg")};
    const auto decoded = kv::shellverbs::DecodeIdListArray(BuildShellIdListArray(items));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->parent, items[0].parent().bytes());
    EXPECT_EQ(decoded->children, (QList<QByteArray>{items[0].last().bytes(), items[1].last().bytes()}));
}

TEST(ShellIdListArray, ItemsOfSeveralFoldersAreNamedBelowTheDesktop) {
    // Both items are named x.jpg, so only their full lists keep them apart.
    const QList<ItemIdList> items{path({"a"}, "x.jpg"), path({"b"}, "x.jpg")};
    const auto decoded = kv::shellverbs::DecodeIdListArray(BuildShellIdListArray(items));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->parent, ItemIdList::desktop().bytes());
    EXPECT_EQ(decoded->children, (QList<QByteArray>{items[0].bytes(), items[1].bytes()}));
    EXPECT_TRUE(BuildShellIdListArray({}).isEmpty());
    // A default-built ItemIdList is null, so the result is empty.
    EXPECT_TRUE(BuildShellIdListArray({ItemIdList()}).isEmpty());
}

}  // namespace
}  // namespace kv::shellmenu
