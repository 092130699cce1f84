#include <QColor>
#include <QPalette>
#include <QWidget>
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
        {QColor(0x60, 0x60, 0x60), false},  // a mid grey: a lighter navy
        {QColor(0x35, 0x35, 0x35), false},  // a dark window: a lighter navy
        {QColor(Qt::black), false},
    };
    for (const auto& c : cases) {
        const QColor shown = kv::ReadableTextColor(navy, c.ground);
        EXPECT_EQ(shown == navy, c.kept) << c.ground.name().toStdString();
        // Kept while it reads; once moved, it reads well.
        EXPECT_GE(kv::ContrastRatio(shown, c.ground), c.kept ? 3.0 : 4.5) << c.ground.name().toStdString();
        EXPECT_EQ(shown.hslHue(), navy.hslHue()) << shown.name().toStdString();
    }
    // Red on white reads well enough to stay red.
    EXPECT_EQ(kv::ReadableTextColor(Qt::red, Qt::white), QColor(Qt::red));
}

// A ground's text in every state: enabled text reads on it; disabled text recedes towards the
// ground yet stays legible and plainly apart from the enabled text, on light and dark grounds.
TEST(ReadableColors, DisabledTextOnAFixedGroundRecedesButStaysApartAndLegible) {
    for (const QColor& ground : {QColor(Qt::white), QColor(0xC0, 0xC0, 0xC0), QColor(0x35, 0x35, 0x35), QColor(Qt::black)}) {
        QWidget widget;
        kv::PairTextWithBackground(&widget, ground);
        const QPalette palette = widget.palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
            const std::string where = ground.name().toStdString() + " role " + std::to_string(int(role));
            const QColor enabled = palette.color(QPalette::Active, role);
            const QColor disabled = palette.color(QPalette::Disabled, role);
            EXPECT_EQ(palette.color(QPalette::Inactive, role), enabled) << where;
            EXPECT_GE(kv::ContrastRatio(enabled, ground), 4.5) << where;
            EXPECT_LT(kv::ContrastRatio(disabled, ground), kv::ContrastRatio(enabled, ground)) << where;
            EXPECT_GE(kv::ContrastRatio(disabled, ground), 2.5) << where;
            EXPECT_GE(kv::ContrastRatio(disabled, enabled), 2.0) << where;
        }
    }
}

}  // namespace
