// The windows on a screen of one and a half device pixels per pixel, where sizes round.
#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/com/com_runtime.h"
#include "tests/look/look_support.h"

namespace {

// Before the application starts: the scale is read once, when it does.
const bool kOneAndAHalfDevicePixels = qputenv("QT_SCALE_FACTOR", "1.5");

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
