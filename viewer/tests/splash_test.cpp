/*
 * Tests TSplash in both modes of ShowSplash. With false it is the start-up splash: clicks, Escape
 * and close are ignored until its single-shot timer fires, and then it may close. With true it
 * runs as a modal about box that closes on the first click or Escape. Click and Key send synthetic
 * events straight to the widget.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "viewer/forms/splash.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;

namespace {

void Click(QWidget& widget) {
    // Only a press is sent, with no release.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

void Key(QWidget& widget) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &key);
}

}  // namespace

TEST(Splash, TheStartUpSplashCannotBeClosedBeforeItsTimerFired) {
    // The default interval is read from a fresh instance before the test shortens it.
    EXPECT_EQ(TSplash().Timer.interval(), 3000);
    TSplash splash;
    splash.Timer.setInterval(200);  // the same behaviour, sooner
    ShowSplash(splash, false);
    EXPECT_EQ(splash.size(), QSize(400, 300));  // the picture's size
    EXPECT_FALSE(splash.Image.isNull());
    EXPECT_TRUE(splash.Timer.isActive());
    Click(splash);
    Key(splash);
    splash.close();
    EXPECT_TRUE(splash.isVisible());

    // Once it has fired (it fires once), closing is allowed.
    ASSERT_TRUE(kv::viewer::test::WaitUntil([&] { return !splash.Timer.isActive(); }, 10000));
    EXPECT_TRUE(splash.CanClose());
    splash.close();
    EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, TheAboutBoxClosesOnTheFirstClickOrKey) {
    for (const bool byKey : {false, true}) {
        TSplash about;
        // The callback gets the box while ShowSplash blocks and sends the closing event from
        // inside.
        kv::viewer::test::WhenModal<TSplash>([byKey](TSplash& box) { byKey ? Key(box) : Click(box); });
        ShowSplash(about, true);  // returns once closed
        EXPECT_FALSE(about.isVisible());
        EXPECT_FALSE(about.Timer.isActive());
    }
}
