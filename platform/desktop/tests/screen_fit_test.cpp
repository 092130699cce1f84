#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "tests/support/wait_until.h"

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

// A scrolling page is no stop of its own: Tab goes from the control above it to the page's first
// control and Shift+Tab from the button below it to the page's last, each of them shown focused.
TEST(ScreenFit, TabMovesThroughAScrollingPagesControlsNotOntoThePage) {
    QDialog window;
    auto* outer = new QVBoxLayout(&window);
    auto* above = new QLineEdit;
    outer->addWidget(above);
    auto* scroll = new kv::VerticalScrollArea;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* first = new QCheckBox(QStringLiteral("First"));
    auto* last = new QCheckBox(QStringLiteral("Last"));
    column->addWidget(first);
    column->addWidget(last);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto* below = new QPushButton(QStringLiteral("Close"));
    outer->addWidget(below);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return window.isActiveWindow(); }));

    const struct {
        QWidget* from;
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
        const char* what;
    } presses[] = {{above, Qt::NoModifier, first, "Tab from above"}, {below, Qt::ShiftModifier, last, "Shift+Tab from below"}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.what);
        press.from->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(kv::test::WaitUntil([&] { return press.from->hasFocus(); }));
        QTest::keyClick(press.from, Qt::Key_Tab, press.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), press.to)
            << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

}  // namespace
