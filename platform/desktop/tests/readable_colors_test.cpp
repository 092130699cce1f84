#include <QColor>
#include <gtest/gtest.h>

#include "platform/desktop/readable_colors.h"

namespace {

TEST(ReadableColors, FixedGroundsGetTextThatContrasts) {
    EXPECT_EQ(kv::ContrastingTextColor(Qt::white), QColor(Qt::black));
    EXPECT_EQ(kv::ContrastingTextColor(QColor(0xC0, 0xC0, 0xC0)), QColor(Qt::black));  // silver
    EXPECT_EQ(kv::ContrastingTextColor(QColor(0x35, 0x35, 0x35)), QColor(Qt::white));  // a dark window
    EXPECT_NEAR(kv::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
}

TEST(ReadableColors, AFixedTextColourKeepsItsHueAndReadsOnItsGround) {
    const QColor navy(0x00, 0x00, 0x80);
    const struct {
        QColor ground;
        bool kept;
    } cases[] = {
        {QColor(0xF0, 0xF0, 0xF0), true},   // a light window: navy as it is
        {QColor(0x35, 0x35, 0x35), false},  // a dark window: a lighter navy
        {QColor(Qt::black), false},
    };
    for (const auto& c : cases) {
        const QColor shown = kv::ReadableTextColor(navy, c.ground);
        EXPECT_EQ(shown == navy, c.kept) << c.ground.name().toStdString();
        EXPECT_GE(kv::ContrastRatio(shown, c.ground), 4.5) << c.ground.name().toStdString();
        EXPECT_EQ(shown.hslHue(), navy.hslHue()) << shown.name().toStdString();
    }
}

}  // namespace
