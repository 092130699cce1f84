// Rerozed on a screen of one and a half device pixels per pixel, as on a 1024 x 768 screen
// scaled to 1.5: a window of about 680 x 510 pixels.
#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/graphics/jpeg_image.h"
#include "platform/win/message_dialog.h"
#include "rerozed/forms/frm_viewer.h"
#include "rerozed/forms/info_line.h"
#include "tests/support/sandbox.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_files.h"

namespace {

// Before the application starts: the scale is read once, when it does.
const bool kOneAndAHalfDevicePixels = qputenv("QT_SCALE_FACTOR", "1.5");

using namespace kv::rerozed;

QString WriteJpeg(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 140));
    kv::test::WriteFile(path, kv::TJPEGImage::Encode(image, 85));
    return path;
}

class QuickViewer1_5xTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kOneAndAHalfDevicePixels); }
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
};

// A long name gives way in the middle; the picture's size and the file's size are always shown,
// inside the line, left of the buttons.
TEST_F(QuickViewer1_5xTest, ALongNameIsShortenedButNeverTheSizes) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("info-line-1.5x"));
    const QString longName = QStringLiteral("Holiday at the seaside with the whole family, summer 2019 (copy).jpg");
    const struct {
        QString name;
        bool shortened;
    } cases[] = {{QStringLiteral("a.jpg"), false}, {longName, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString picture = WriteJpeg(folder + QLatin1Char('/') + c.name, {1600, 1200});
        TfrmViewer window;
        window.setScreenSizeForTesting({683, 512});
        window.show();
        window.start({picture});
        ASSERT_EQ(window.devicePixelRatioF(), 1.5);
        const QString details = QStringLiteral(" / 1600 x 1200 x 24 (%1 Kb)").arg(QFileInfo(picture).size() / 1024 + 1);
        EXPECT_EQ(window.lbSlogan->text(), c.name + details);  // the whole text stays the label's

        const QString shown = window.lbSlogan->shownText();
        EXPECT_TRUE(shown.endsWith(details)) << shown.toStdString();
        EXPECT_EQ(shown.contains(QChar(0x2026)), c.shortened) << shown.toStdString();
        if (c.shortened) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Holiday"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("(copy).jpg / "))) << shown.toStdString();
        }
        EXPECT_LE(window.lbSlogan->fontMetrics().horizontalAdvance(shown), window.lbSlogan->contentsRect().width());
        EXPECT_LE(window.lbSlogan->geometry().right(), window.sbTasks->geometry().left());
        kv::test::Grab(&window, QStringLiteral("rerozed-1.5x-") + (c.shortened ? QStringLiteral("long") : QStringLiteral("short")));
        window.close();
    }
}

// The title is drawn with the screen's device pixels, not enlarged from a picture of half as many.
TEST_F(QuickViewer1_5xTest, TheTitleIsDrawnWithTheScreensDevicePixels) {
    TfrmViewer window;
    window.setScreenSizeForTesting({683, 512});
    window.show();
    const QPixmap logo = window.imBanner->pixmap();
    EXPECT_EQ(logo.devicePixelRatio(), 1.5);
    EXPECT_EQ(logo.deviceIndependentSize().toSize(), QSize(TfrmViewer::kBannerLogoWidth, TfrmViewer::kBannerLogoHeight));
}

}  // namespace
