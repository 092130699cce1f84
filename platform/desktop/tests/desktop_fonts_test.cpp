#include <QFont>
#include <gtest/gtest.h>

#include "platform/desktop/desktop_fonts.h"

namespace {

// A bold font keeps the family and the unit it is sized in, so a pixel-sized desktop font does not
// become a point-sized one (or lose its size) on the way.
TEST(DesktopFonts, BoldFontKeepsFamilyAndUnitAndScales) {
    QFont points(QStringLiteral("Verdana"));
    points.setPointSizeF(10);
    QFont pixels(QStringLiteral("Verdana"));
    pixels.setPixelSize(20);
    const struct {
        QFont base;
        qreal factor;
        qreal pointSize;
        int pixelSize;
    } cases[] = {
        {points, 1.0, 10, -1},
        {points, 1.5, 15, -1},
        {pixels, 1.0, -1, 20},
        {pixels, 1.5, -1, 30},
    };
    for (const auto& c : cases) {
        const QFont bold = kv::BoldFont(c.base, c.factor);
        SCOPED_TRACE(c.base.toString().toStdString() + " x " + std::to_string(c.factor));
        EXPECT_TRUE(bold.bold());
        EXPECT_EQ(bold.family(), c.base.family());
        EXPECT_EQ(bold.pointSizeF(), c.pointSize);
        EXPECT_EQ(bold.pixelSize(), c.pixelSize);
    }
}

}  // namespace
