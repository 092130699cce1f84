// The windows at one device pixel per pixel with a 9 pt font, on a 1024 x 768 screen
// (KV_LOOK_SCREEN names another: ctest runs it on 1920 x 1080 too). These screens have room for
// the windows whole, so nothing scrolls.
#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/com/com_runtime.h"
#include "tests/look/look_support.h"

namespace {

// Before the application starts: the screen is read once, when it does.
const bool kOneDevicePixel = kv::look::UseScreen({1024, 768}, 1);

TEST(Look1xTest, EveryWindowShowsItsContentWholeAtTheNormalFont) {
    ASSERT_TRUE(kOneDevicePixel);
    if (qEnvironmentVariableIsEmpty("KV_LOOK_SCREEN")) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1024, 768));
    }
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    QFont normal = QApplication::font();
    normal.setPointSize(9);
    kv::look::ScopedLook look(std::nullopt, normal);
    const QString device = qEnvironmentVariable("KV_LOOK_SCREEN", QStringLiteral("1024x768"));
    kv::look::ExpectEveryWindowFitsTheScreen(
        QStringLiteral("1x-%1-font9").arg(device),
        {QStringLiteral("main"), QStringLiteral("main-info"), QStringLiteral("main-slideshows"),
         QStringLiteral("main-after-slideshows"), QStringLiteral("options"), QStringLiteral("options-filetypes"),
         QStringLiteral("options-display"), QStringLiteral("add-file-type"), QStringLiteral("scan-wizard"),
         QStringLiteral("scan-wizard-location"), QStringLiteral("scan-wizard-types"),
         QStringLiteral("scan-wizard-date-size"), QStringLiteral("scan-wizard-summary"),
         QStringLiteral("conversion-wizard"), QStringLiteral("slideshow-wizard"), QStringLiteral("folder-structure"),
         QStringLiteral("rotate"), QStringLiteral("folder-browser"), QStringLiteral("properties"),
         QStringLiteral("properties-long-name"), QStringLiteral("printing"), QStringLiteral("rerozed"),
         QStringLiteral("rerozed-save-as"), QStringLiteral("rerozed-error-long-name"),
         QStringLiteral("rerozed-error-deep-path"),
         QStringLiteral("rerozed-slideshow"), QStringLiteral("rerozed-resample"), QStringLiteral("rerozed-effect"),
         QStringLiteral("flyer"), QStringLiteral("flyer-file-check"), QStringLiteral("flyer-progress")});
    CoUninitialize();
}

}  // namespace
