/*
 * Tests the ItemIdList value type and the helpers around it. The "#n#n..." text form made by
 * PIDLToString must read back through StringToPIDL, and damaged text must give a null list or a
 * ConvertError. PidlManager must combine, copy and free lists, and IndexOfPIDL must match on the
 * first item id. Bytes builds a list from raw byte values, so a test can spell out an exact
 * encoding.
 */
#include <gtest/gtest.h>

#include "platform/shell/tests/qstring_printer.h"

#include "platform/shell/pidl_manager.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_new.h"

using namespace kv::shell;

namespace {

// Appends each value as one char in the given order, so a test can write a whole encoded list,
// count bytes and terminator included.
ItemIdList Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) bytes.append(char(v));
    return ItemIdList::fromBytes(bytes);
}

}  // namespace

TEST(ItemIdListText, WritesEveryByteWithTerminatorAndReadsItBack) {
    // Traced: 4,0 is a count of 4 that covers the count itself plus the bytes 5 and 6. The closing
    // 0,0 ends the list, and the text form writes every one of these six bytes as "#" followed by
    // its decimal value.
    const ItemIdList one = Bytes({4, 0, 5, 6, 0, 0});
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(PIDLToString(one), QStringLiteral("#4#0#5#6#0#0"));
    EXPECT_EQ(StringToPIDL(QStringLiteral("#4#0#5#6#0#0")), one);

    // Two items with non-ASCII names check that the round trip holds beyond plain single-byte
    // text.
    const ItemIdList deep = ItemIdList::fromItem(kKindFolder, QStringLiteral("Bilder")) +
                            ItemIdList::fromItem(kKindFile, QStringLiteral("straße.jpg"));
    EXPECT_EQ(StringToPIDL(PIDLToString(deep)), deep);
}

TEST(ItemIdListText, DesktopIsTheEmptyString) {
    EXPECT_EQ(PIDLToString(ItemIdList::desktop()), QString());
    // Reading the null string back gives a list that IsEmptyPIDL accepts, so the desktop survives
    // the round trip.
    const ItemIdList desktop = StringToPIDL(QString());
    EXPECT_TRUE(IsEmptyPIDL(desktop));
}

TEST(ItemIdListText, DamagedTextGivesNoList) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Each case carries its reason, so a failure names the broken rule. Every case must give a
    // null list without throwing, because a throw here would fail the test.
    const Case cases[] = {
        {"#3#0", "count reaches beyond the buffer"},
        {"#1#0#0#0", "count below 2"},
        {"#4#0#5#6", "no terminating zero"},
        {"#4#0#5#6#0#0#7", "bytes after the terminator"},
        {"#0", "half a terminator"},
        {"no hashes at all", "not an ID-list text"},
    };
    for (const Case& c : cases) EXPECT_TRUE(StringToPIDL(QString::fromLatin1(c.text)).isNull()) << c.why;
    // Characters before the first "#" are ignored.
    EXPECT_EQ(StringToPIDL(QStringLiteral("x#4#0#5#6#0#0")), Bytes({4, 0, 5, 6, 0, 0}));
}

// A segment that is not a decimal number, the empty one between two "#" included, throws
// ConvertError instead of returning null as structural damage does.
TEST(ItemIdListText, SegmentThatIsNoNumberRaisesConversionError) {
    try {
        StringToPIDL(QStringLiteral("#4#zz#5#6#0#0"));
        // Reached only when StringToPIDL returned without throwing.
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'zz' is not a valid integer value"));
    }
    EXPECT_THROW(StringToPIDL(QStringLiteral("#4##5#6#0#0")), ConvertError);
}

TEST(ItemIdList, PartsCombineAndSplit) {
    const ItemIdList a = ItemIdList::fromItem(kKindFolder, QStringLiteral("a"));
    const ItemIdList b = ItemIdList::fromItem(kKindFile, QStringLiteral("b.txt"));
    const ItemIdList ab = PidlManager().CombinePIDLs(a, b, QStringLiteral("test"));
    // The combined list holds two items: parent() drops the last item, last() keeps only it, and
    // CopyFirstID keeps only the first.
    EXPECT_EQ(ab.count(), 2);
    EXPECT_EQ(ab.parent(), a);
    EXPECT_EQ(ab.last(), b);
    EXPECT_EQ(PidlManager().CopyFirstID(ab), a);
    EXPECT_EQ(ab.nameAt(1), QStringLiteral("b.txt"));
    EXPECT_EQ(ab.kindAt(1), kKindFile);
    // Copying a null list gives a null list back.
    EXPECT_TRUE(PidlManager().CopyPIDL(ItemIdList()).isNull());
    EXPECT_TRUE(a.parent().isEmpty());
    // FreePIDL nulls only the variable it is handed; ab still counts two items afterwards.
    ItemIdList freed = ab;
    PidlManager().FreePIDL(freed);
    EXPECT_TRUE(freed.isNull());
    EXPECT_EQ(ab.count(), 2);  // the other holder keeps its list
}

TEST(ItemIdList, IndexOfComparesOnlyTheFirstItemId) {
    const ItemIdList a = ItemIdList::fromItem(kKindFile, QStringLiteral("a"));
    const ItemIdList b = ItemIdList::fromItem(kKindFile, QStringLiteral("b"));
    const QList<ItemIdList> list{a, b + ItemIdList::fromItem(kKindFile, QStringLiteral("x"))};
    // b+y matches b+x at index 1 although their second items differ, because only the first item
    // id is compared.
    EXPECT_EQ(IndexOfPIDL(list, b + ItemIdList::fromItem(kKindFile, QStringLiteral("y"))), 1);
    EXPECT_EQ(IndexOfPIDL(list, ItemIdList::fromItem(kKindFolder, QStringLiteral("a"))), -1);  // kind differs
    EXPECT_EQ(IndexOfPIDL(list, ItemIdList::fromItem(kKindFile, QStringLiteral("c"))), -1);
}
