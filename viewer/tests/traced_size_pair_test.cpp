#include <gtest/gtest.h>

#include "platform/shell/tests/qstring_printer.h"
#include "viewer/core/traced_size_pair.h"

using namespace kv::viewer;

TEST(TracedSizePair, TheOtherBarFollowsByTheSameDifferenceWithinTheRange) {
    TracedSizePair sizes(kThumbSizeRange, 80, 80);
    sizes.Move(0, 100);
    EXPECT_EQ(sizes.Position(1), 100);

    sizes.Load(1, 140);  // a stored value moves nothing else
    EXPECT_EQ(sizes.Position(0), 100);
    sizes.Move(0, 150);
    EXPECT_EQ(sizes.Position(1), 150);  // 140 + 50, kept at the end of the range

    sizes.Move(1, 10);  // below the range: both stop at 40
    EXPECT_EQ(sizes.Position(0), 40);
    EXPECT_EQ(sizes.Position(1), 40);

    sizes.SetTracing(false);
    sizes.Move(0, 90);
    EXPECT_EQ(sizes.Position(1), 40);
}

TEST(TracedSizePair, SizeTextMustBeADecimalWithinTheRange) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"40", 40}, {"150", 150}, {" 80 ", 80}, {"39", std::nullopt}, {"151", std::nullopt},
                 {"200", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"0x50", std::nullopt},
                 {"8.5", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseSizeText(QString::fromLatin1(c.text), kThumbSizeRange), c.value) << c.text;
    EXPECT_EQ(ParseSizeText("15", kThumbSpaceRange), 15);
    EXPECT_EQ(ParseSizeText("51", kThumbSpaceRange), std::nullopt);
}
