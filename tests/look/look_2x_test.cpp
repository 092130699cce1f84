// The windows on a screen of two device pixels per pixel.
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/shell/system_image_list.h"
#include "platform/win/message_dialog.h"
#include "rerozed/forms/frm_viewer.h"
#include "tests/look/look_support.h"
#include "tests/support/icon_theme.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "viewer/forms/fm_viewer.h"

namespace {

// Before the application starts: the scale is read once, when it does. A screen of 1920 x 1080
// device pixels, so 960 x 540 at two device pixels each.
const bool kTwiceTheDevicePixels = kv::look::UseScreen({1920, 1080}, 2);

using namespace kv::viewer;

int RowOf(kv::explorer::TGXExplorerListView* list, const QString& path) {
    for (int row = 0; row < list->ItemList().Count(); ++row)
        if (list->GetItemPath(row) == path) return row;
    return -1;
}

class Look2xTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTwiceTheDevicePixels);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override { CoUninitialize(); }
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
};

TEST_F(Look2xTest, ThePreviewAndTheThumbnailsAreDrawnWithTheScreensDevicePixels) {
    const QString folder = kv::look::PictureFolder(QStringLiteral("sharp-2x"));
    const QString picture = folder + QStringLiteral("/IMG_1001.jpg");  // 1600 x 1200
    TfmViewer window;
    window.resize(1024, 768);
    window.show();
    ASSERT_EQ(window.devicePixelRatioF(), 2.0);
    window.ExplorerTreeView->SelectPath(folder);
    auto* list = window.ExplorerListView;
    ASSERT_TRUE(kv::test::WaitUntil([&] { return list->Directory() == folder; }));
    list->SetSelectedRows({RowOf(list, picture)});
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !window.ltPreview->pixmap().isNull(); }));

    // Shrunk to fit, the picture touches the pane on one side, with two device pixels to each
    // of the pane's pixels there.
    const QPixmap shown = window.ltPreview->pixmap();
    const QSize pane = window.pnDetails->size();
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_TRUE(std::abs(shown.width() - 2 * pane.width()) <= 1 || std::abs(shown.height() - 2 * pane.height()) <= 1)
        << shown.width() << " x " << shown.height() << " in a pane of " << pane.width() << " x " << pane.height();
    EXPECT_LE(shown.width(), 2 * pane.width() + 1);
    EXPECT_LE(shown.height(), 2 * pane.height() + 1);

    // A thumbnail cell keeps its size in the view and has the screen's pixels.
    const int row = RowOf(list, picture);
    window.grab();  // the first paint queues the thumbnails
    ASSERT_TRUE(kv::test::WaitUntil([&] {
        window.grab();
        return list->ItemList().Items(row)->ThumbIndex != 0;
    }));
    const QImage cell = list->ThumbImage(list->ItemList().Items(row)->ThumbIndex);
    EXPECT_EQ(cell.devicePixelRatio(), 2.0);
    EXPECT_EQ(cell.size(), 2 * QSize(list->ThumbWidth(), list->ThumbHeight()));
}

TEST_F(Look2xTest, LargeIconsAreDrawnTwiceTheSizeOfSmallIconsFromTheThemesLargerPictures) {
    // The theme's picture for JPEG files is a solid square of one colour per size, so the colour
    // drawn tells which file was used and its count how large.
    const QString theme = kv::test::MakeSizedIconTheme(QStringLiteral("theme-2x"));
    kv::shell::SystemImageList& icons = kv::shell::SystemImageList::instance();
    icons.setIconSearchPaths({theme});
    const auto restore = qScopeGuard([&] { icons.setIconSearchPaths({QStringLiteral("/usr/share/icons")}); });
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("icons-2x"));
    kv::test::WriteFile(folder + QStringLiteral("/photo.jpg"), QByteArray("not decoded for an icon"));

    kv::explorer::TGXExplorerListView list;
    list.SetDirectory(folder);
    list.resize(400, 300);
    list.show();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return list.ItemList().Count() == 1; }));
    auto drawn = [&](kv::explorer::TGXViewStyle style, QRgb colour) {
        list.SetViewStyleEx(style);
        QCoreApplication::processEvents();
        const QImage picture = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) count += picture.pixel(x, y) == colour;
        return count;
    };
    // Device pixels: a 16-pixel icon from the 32-pixel file, a 32-pixel one from the 64-pixel file.
    EXPECT_EQ(drawn(kv::explorer::gvsSmallIcon, qRgb(0, 255, 0)), 32 * 32);
    EXPECT_EQ(drawn(kv::explorer::gvsIcon, qRgb(0, 0, 255)), 64 * 64);
}

TEST_F(Look2xTest, RerozedDecodesForTheScreensDevicePixels) {
    const QString folder = kv::look::PictureFolder(QStringLiteral("rerozed-2x"));
    kv::rerozed::TfrmViewer quick;
    quick.setScreenSizeForTesting({1024, 768});
    quick.show();
    quick.start({folder + QStringLiteral("/IMG_1001.jpg")});  // 1600 x 1200
    // The window shows it 951 pixels wide: 1902 device pixels, so every pixel it has is used.
    EXPECT_EQ(quick.width(), 951);
    EXPECT_EQ(quick.shownPicture().size(), QSize(1600, 1200));
    quick.close();
}

TEST_F(Look2xTest, TheSlideshowWizardAndTheInfoTabFitTheirTextAtSmallAndLargeFonts) {
    kv::look::ExpectWizardAndInfoTabFit();
}

TEST_F(Look2xTest, EveryWindowFitsTheScreenWithALargeFont) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (qEnvironmentVariableIsEmpty("KV_LOOK_SCREEN")) ASSERT_EQ(screen, QSize(960, 540));
    QFont large = QApplication::font();
    large.setPointSize(14);
    kv::look::ScopedLook look(std::nullopt, large);
    const QString device = qEnvironmentVariable("KV_LOOK_SCREEN", QStringLiteral("1920x1080"));
    kv::look::ExpectEveryWindowFitsTheScreen(QStringLiteral("2x-%1-font14").arg(device));
}

// Written when KV_LOOK_GRAB_DIR names a folder, for a person to look at; nothing is compared.
TEST(Look2xGrab, WindowsAtTwiceTheDevicePixels) {
    const QString out = qEnvironmentVariable("KV_LOOK_GRAB_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KV_LOOK_GRAB_DIR to write the pictures";
    kv::look::GrabWindows(out, QStringLiteral("2x"));
    QFont large = QApplication::font();
    large.setPointSize(14);
    kv::look::ScopedLook look(std::nullopt, large);
    kv::look::GrabWindows(out, QStringLiteral("2x-font14"));
}

}  // namespace
