#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/graphics/resize_picture.h"

namespace {

// Red, green, blue and white quarters: a channel or a side mixed up shows in the wrong quarter.
QImage Quarters(QImage::Format format) {
    QImage picture(200, 100, format);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 100, 50, Qt::red);
    painter.fillRect(100, 0, 100, 50, Qt::green);
    painter.fillRect(0, 50, 100, 50, Qt::blue);
    painter.fillRect(100, 50, 100, 50, Qt::white);
    return picture;
}

TEST(ResizePictureTest, QuartersKeepTheirColourAndPlaceShrunkOrEnlarged) {
    struct Case {
        QImage::Format format;
        QSize size;
    };
    const Case cases[] = {{QImage::Format_RGB32, {77, 33}},
                          {QImage::Format_RGB32, {190, 95}},
                          {QImage::Format_RGB32, {333, 171}},
                          {QImage::Format_ARGB32, {64, 40}},
                          {QImage::Format_RGB888, {100, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " to " << c.size.width() << "x" << c.size.height());
        QString error;
        const QImage result = kv::ResizePicture(Quarters(c.format), c.size, &error);
        ASSERT_FALSE(result.isNull()) << error.toStdString();
        EXPECT_EQ(result.size(), c.size);
        EXPECT_EQ(result.format(), QImage::Format_RGB32);
        const int w = c.size.width(), h = c.size.height();
        const std::pair<QPoint, QColor> expected[] = {{{w / 4, h / 4}, Qt::red},
                                                      {{3 * w / 4, h / 4}, Qt::green},
                                                      {{w / 4, 3 * h / 4}, Qt::blue},
                                                      {{3 * w / 4, 3 * h / 4}, Qt::white}};
        for (const auto& [point, colour] : expected) {
            const QColor seen = result.pixelColor(point);
            EXPECT_NEAR(seen.red(), colour.red(), 2) << point.x() << "," << point.y();
            EXPECT_NEAR(seen.green(), colour.green(), 2) << point.x() << "," << point.y();
            EXPECT_NEAR(seen.blue(), colour.blue(), 2) << point.x() << "," << point.y();
        }
    }
}

TEST(ResizePictureTest, NothingToResizeIsAnError) {
    QString error;
    EXPECT_TRUE(kv::ResizePicture(Quarters(QImage::Format_RGB32), QSize(0, 10), &error).isNull());
    EXPECT_EQ(error, "Cannot resize a picture of 200 x 100 pixels to 0 x 10 pixels.");
    EXPECT_TRUE(kv::ResizePicture(QImage(), QSize(10, 10), &error).isNull());
    EXPECT_EQ(error, "Cannot resize a picture of 0 x 0 pixels to 10 x 10 pixels.");
}

}  // namespace
