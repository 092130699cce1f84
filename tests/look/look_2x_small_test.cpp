// The windows on a small screen of two device pixels per pixel: 1024 x 768, so 512 x 384 in all.
#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/com/com_runtime.h"
#include "tests/look/look_support.h"

namespace {

// Before the application starts: the scale is read once, when it does.
const bool kSmallScreen = kv::look::UseScreen({1024, 768}, 2);

TEST(Look2xSmallScreenTest, TheWindowsFitALowNarrowScreenWithALargeFont) {
    ASSERT_TRUE(kSmallScreen);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (qEnvironmentVariableIsEmpty("KV_LOOK_SCREEN")) {
        ASSERT_EQ(screen, QSize(512, 384));
    }
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    QFont large = QApplication::font();
    large.setPointSize(14);
    kv::look::ScopedLook look(std::nullopt, large);
    const QString device = qEnvironmentVariable("KV_LOOK_SCREEN", QStringLiteral("1024x768"));
    kv::look::ExpectEveryWindowFitsTheScreen(
        QStringLiteral("2x-%1-font14").arg(device),
        {QStringLiteral("rerozed"), QStringLiteral("scan-wizard"), QStringLiteral("scan-wizard-location"),
         QStringLiteral("scan-wizard-types"), QStringLiteral("scan-wizard-date-size"), QStringLiteral("scan-wizard-summary"),
         QStringLiteral("rotate"), QStringLiteral("slideshow-wizard"),
         QStringLiteral("rerozed-slideshow"), QStringLiteral("options"),
         QStringLiteral("folder-structure"), QStringLiteral("flyer"),
         QStringLiteral("conversion-wizard"), QStringLiteral("main-slideshows"), QStringLiteral("main-after-slideshows"),
         QStringLiteral("folder-browser"), QStringLiteral("properties"), QStringLiteral("properties-long-name"),
         QStringLiteral("rerozed-save-as"), QStringLiteral("rerozed-error-long-name"),
         QStringLiteral("rerozed-error-deep-path")});
    CoUninitialize();
}

}  // namespace
