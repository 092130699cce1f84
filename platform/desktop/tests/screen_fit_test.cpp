#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"

namespace {

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Windows shown larger than the screen, or placed past its edges, come back inside it; one whose
// least size is larger than the screen keeps its title bar's corner on it.
TEST(ScreenFit, AShownWindowIsMadeSmallerAndMovedInsideTheAvailableArea) {
    const QRect area = Area();
    const struct {
        const char* what;
        QSize size, least;
        QPoint at;
        bool fits;
    } cases[] = {
        {"larger than the screen", area.size() * 2, {100, 80}, {0, 0}, true},
        {"past the right and bottom edges", {300, 200}, {100, 80}, {area.right() - 50, area.bottom() - 20}, true},
        {"past the top left corner", {300, 200}, {100, 80}, {-200, -150}, true},
        {"never smaller than its least size", area.size() * 2, area.size() + QSize(50, 50), {40, 40}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        window.setMinimumSize(c.least);
        window.resize(c.size);
        window.move(c.at);
        kv::KeepOnScreen(&window);
        kv::KeepOnScreen(&window);  // once is enough; twice does no harm
        window.show();
        QApplication::processEvents();
        const QRect frame = window.frameGeometry();
        if (c.fits) {
            EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << " x " << frame.height();
            EXPECT_LE(window.width(), kv::RoomForWindow(&window).width());
        } else {
            EXPECT_EQ(window.size(), c.least);
            EXPECT_EQ(frame.topLeft(), area.topLeft());
        }
    }
}

// Content too high for the screen scrolls up and down, never sideways, and keeps its least width.
TEST(ScreenFit, AVerticalScrollAreaScrollsOnlyUpAndDown) {
    QDialog window;
    auto* outer = new QVBoxLayout(&window);
    auto* scroll = new kv::VerticalScrollArea(&window);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* wide = new QPushButton(QString(60, QLatin1Char('W')));
    column->addWidget(wide);
    for (int i = 0; i < 80; ++i) column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
    scroll->setWidget(content);
    outer->addWidget(scroll);
    outer->addWidget(new QPushButton(QStringLiteral("Close")));
    kv::KeepOnScreen(&window);
    window.resize(window.sizeHint());
    window.show();
    QApplication::processEvents();

    EXPECT_GT(scroll->sizeHint().height(), Area().height());  // it asks for all its lines
    EXPECT_TRUE(Area().contains(window.frameGeometry()));
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_GE(wide->width(), wide->minimumSizeHint().width());
    EXPECT_LE(wide->geometry().right(), scroll->viewport()->width() - 1);
}

}  // namespace
