// The windows on a screen of one and a half device pixels per pixel, where sizes round.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include "flyer/maker/frm_maker.h"

#include "platform/com/com_runtime.h"
#include "tests/look/look_support.h"

namespace {

// Before the application starts: the scale is read once, when it does. A screen of 1024 x 768
// device pixels, so 683 x 512 at one and a half device pixels each.
const bool kOneAndAHalfDevicePixels = kv::look::UseScreen({1024, 768}, 1.5);

class Look15xTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOneAndAHalfDevicePixels);
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(Look15xTest, TheSlideshowWizardAndTheInfoTabFitTheirTextAtSmallAndLargeFonts) {
    kv::look::ExpectWizardAndInfoTabFit();
}

TEST_F(Look15xTest, EveryWindowFitsALowScreenWithALargeFont) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (qEnvironmentVariableIsEmpty("KV_LOOK_SCREEN")) ASSERT_EQ(screen, QSize(683, 512));
    QFont large = QApplication::font();
    large.setPointSize(14);
    kv::look::ScopedLook look(std::nullopt, large);
    const QString device = qEnvironmentVariable("KV_LOOK_SCREEN", QStringLiteral("1024x768"));
    kv::look::ExpectEveryWindowFitsTheScreen(QStringLiteral("1.5x-%1-font14").arg(device));
}

// On this low screen the maker's choices stand in two columns; it opens as high as its settings
// then are, with Create and Cancel just below the last of them rather than a gap away.
TEST_F(Look15xTest, TheRivuzMakerOpensWithoutAGapAboveItsButtons) {
    QFont large = QApplication::font();
    large.setPointSize(14);
    kv::look::ScopedLook look(std::nullopt, large);
    kv::flyer::TfrmMaker maker;
    maker.show();
    QApplication::processEvents();
    const int lastSetting = maker.chbOpenFolder->mapTo(&maker, QPoint(0, maker.chbOpenFolder->height())).y();
    const int buttons = maker.btSend->mapTo(&maker, QPoint(0, 0)).y();
    EXPECT_LE(buttons - lastSetting, maker.fontMetrics().height())
        << "a window of " << maker.width() << " x " << maker.height();
    EXPECT_GE(buttons, lastSetting);
    maker.hide();
}

// Written when KV_LOOK_GRAB_DIR names a folder, for a person to look at; nothing is compared.
TEST(Look15xGrab, WindowsAtOneAndAHalfTheDevicePixelsWithALargeFont) {
    const QString out = qEnvironmentVariable("KV_LOOK_GRAB_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KV_LOOK_GRAB_DIR to write the pictures";
    QFont large = QApplication::font();
    large.setPointSize(14);
    kv::look::ScopedLook look(std::nullopt, large);
    kv::look::GrabWindows(out, QStringLiteral("1.5x-font14"));
}

}  // namespace
