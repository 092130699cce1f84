#include "platform/shellverbs/id_list_array.h"

#include <gtest/gtest.h>

namespace kv::shellverbs {
namespace {
// One item ID list: [count incl. itself][kind][name] per item, then a 16-bit zero.
QByteArray list(std::initializer_list<const char*> names) {
    QByteArray out;
    for (const char* name : names) {
        const QByteArray id = QByteArray(1, char(0x31)) + name;
        const quint16 count = quint16(id.size() + 2);
        out.append(char(count & 0xFF)).append(char(count >> 8)).append(id);
    }
    return out.append(2, '\0');
}

TEST(IdListArray, EncodesCountOffsetsParentAndChildrenAndDecodesThemBack) {
    const IdListArray array{list({"home", "pictures"}), {list({"a.jpg"}), list({"b.jpg"})}};
    const QByteArray bytes = EncodeIdListArray(array);

    ASSERT_GE(bytes.size(), 16);
    auto u32 = [&](int at) { return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
                                    quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24; };
    EXPECT_EQ(u32(0), 2u);
    EXPECT_EQ(u32(4), 16u);  // the parent follows count and three offsets
    EXPECT_EQ(u32(8), 16u + quint32(array.parent.size()));
    EXPECT_EQ(u32(12), u32(8) + quint32(array.children[0].size()));
    EXPECT_EQ(bytes.mid(16, array.parent.size()), array.parent);
    EXPECT_EQ(bytes.size(), int(u32(12)) + array.children[1].size());

    const auto decoded = DecodeIdListArray(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->parent, array.parent);
    EXPECT_EQ(decoded->children, array.children);
}

TEST(IdListArray, DesktopParentIsTheTerminatorAlone) {
    const QByteArray bytes = EncodeIdListArray({list({}), {list({"x"})}});
    const auto decoded = DecodeIdListArray(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->parent, QByteArray(2, '\0'));
}

TEST(IdListArray, MalformedInputIsRefused) {
    const QByteArray good = EncodeIdListArray({list({"p"}), {list({"c"})}});
    QByteArray badOffset = good;
    badOffset[8] = char(0x7F);  // the child's offset points past the end
    QByteArray unterminated = good;
    unterminated.chop(2);
    const QByteArray hugeCount = QByteArray::fromHex("ffffffff00000000");
    for (const QByteArray& bytes : {QByteArray("\x01\x00", 2), badOffset, unterminated, hugeCount})
        EXPECT_FALSE(DecodeIdListArray(bytes)) << bytes.toHex().toStdString();
    // An ID list without its terminator is refused when encoding too.
    EXPECT_TRUE(EncodeIdListArray({list({"p"}).chopped(2), {}}).isEmpty());
}

TEST(IdListArray, OffsetsSharingOneListAreRefused) {
    // Three children and the parent all point at the one list behind the header: a block that
    // claims more list bytes than it holds, the way a small block could claim gigabytes.
    const QByteArray shared = QByteArray::fromHex("03000000" "14000000" "14000000" "14000000" "14000000"
                                                  "040031780000");
    EXPECT_FALSE(DecodeIdListArray(shared));
}

}  // namespace
}  // namespace kv::shellverbs
