// The windows with the user's desktop font and with a dark palette, and their grabs.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <gtest/gtest.h>

#include "flyer/maker/frm_maker.h"
#include "platform/com/com_runtime.h"
#include "platform/desktop/readable_colors.h"
#include "platform/win/message_dialog.h"
#include "rerozed/forms/frm_viewer.h"
#include "rerozed/forms/fm_slideshow.h"
#include "tests/look/look_support.h"
#include "viewer/convert/fm_conversion_wizard.h"
#include "viewer/forms/file_details_panel.h"
#include "viewer/forms/fm_folder_structure.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/forms/preview_pane.h"
#include "viewer/forms/frm_scan_wizard.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/rotate/frm_rotate.h"
#include "viewer/slideshowwizard/fm_slideshow_wizard.h"

namespace {

using namespace kv::viewer;

// Each test runs with COM set up on its thread and with message dialogs sent to a recording
// service instead of shown.
class LookTest : public ::testing::Test {
protected:
    // SUCCEEDED also accepts the answer COM gives when this thread is already initialized, and
    // that call still needs the CoUninitialize in TearDown.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
    // Members are built in declaration order, so `scope` receives a recorder that already exists
    // and is destroyed before it.
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
};

TEST_F(LookTest, TheDesktopFontReachesEveryWindowAndTheWindowsMakeRoomForIt) {
    QFont desktop(QStringLiteral("DejaVu Serif"));
    desktop.setPointSize(14);
    // Only the font is set here; the palette is left as it is. `look` is declared before every
    // window, so each window is built under this font and destroyed before the font is restored.
    kv::look::ScopedLook look(std::nullopt, desktop);

    TfmViewer main;
    KindFilters filters;
    TfrmScanWizard scan(filters);
    TfmConversionWizard conversion;
    TfmSlideshowWizard slideshow;
    TfrmPreferences options(filters);
    TfrmRotate rotate;
    kv::rerozed::TfrmViewer quick;
    kv::flyer::TfrmMaker flyer;
    // Each window has a name so a failure can say which one it was. The status line and the
    // scanning window are children of `main` and are listed too, so a font set on one of them
    // alone would show up.
    const std::pair<const char*, QWidget*> windows[] = {
        {"main window", &main},         {"its status line", main.lFileName},
        {"scanning window", main.fmFolderStructure},
        {"scan wizard", &scan},         {"conversion wizard", &conversion},
        {"slideshow wizard", &slideshow}, {"options", &options},
        {"rotate", &rotate},            {"quick viewer", &quick},
        {"flyer dialog", &flyer},
    };
    for (const auto& [name, window] : windows) {
        EXPECT_EQ(window->font().family(), desktop.family()) << name;
        EXPECT_EQ(window->font().pointSize(), 14) << name;
    }
    // Windows of a fixed size grow for the larger text rather than cut it off.
    for (QWidget* fixed : {static_cast<QWidget*>(&scan), static_cast<QWidget*>(main.fmFolderStructure)}) {
        // This compares against the minimum size of the window's layout, so both widgets must have
        // a layout.
        const QSize needed = fixed->layout()->minimumSize();
        EXPECT_GE(fixed->width(), needed.width()) << fixed->objectName().toStdString();
        EXPECT_GE(fixed->height(), needed.height()) << fixed->objectName().toStdString();
    }
    // The toolbar's captions fit their buttons.
    EXPECT_GE(main.btCorvane->width() - 12, main.btCorvane->fontMetrics().horizontalAdvance(QStringLiteral("Wizards")));
    // The button must be at least 32 pixels taller than one line of its font.
    EXPECT_GE(main.btOptions->height(), 32 + main.btOptions->fontMetrics().height());
}

TEST_F(LookTest, TheSlideshowWizardAndTheInfoTabFitTheirTextAtSmallAndLargeFonts) {
    kv::look::ExpectWizardAndInfoTabFit();
}

// The colour a glyph is drawn in: its most opaque pixel.
QColor InkOf(const QIcon& icon) {
    // The icon is converted to ARGB32 so qAlpha can read each pixel's alpha. Because the test is a
    // strict `>`, the first of several equally opaque pixels in row order wins. Starting from -1
    // means even a fully transparent image returns its first pixel.
    const QImage image = icon.pixmap(QSize(14, 14)).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    int alpha = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > alpha) {
                alpha = qAlpha(image.pixel(x, y));
                // QColor built from a QRgb ignores the alpha, so the ink comes back opaque.
                ink = QColor(image.pixel(x, y));
            }
    return ink;
}

TEST_F(LookTest, OnADarkPaletteFixedGroundsGetTextThatReadsAndTheRestFollowsThePalette) {
    // Only the palette changes here; the font stays as the application has it.
    kv::look::ScopedLook look(kv::look::DarkPalette(), std::nullopt);
    TfmViewer main;
    kv::flyer::TfrmMaker flyer;
    kv::rerozed::TfrmViewer quick;
    TfrmRotate rotate;
    rotate.show();  // the panels take their colours when shown

    // `text` reads WindowText unless told otherwise; the tool buttons pass ButtonText. `ground`
    // reads whichever role the widget paints its own background with.
    auto text = [](QWidget* w, QPalette::ColorRole role = QPalette::WindowText) { return w->palette().color(role); };
    auto ground = [](QWidget* w) { return w->palette().color(w->backgroundRole()); };
    // Takes the first label findChildren returns, so the panel must hold at least one label.
    QLabel* infoCaption = main.pnSettings->findChildren<QLabel*>().front();
    QLabel* degrees = rotate.findChild<QFrame*>(QStringLiteral("pan90"))->findChild<QLabel*>();
    // Each case pairs a colour with the ground it is drawn on and the least contrast ratio it must
    // reach. The captions and labels need 4.5; the navy lines and the glyphs need 3.0.
    const struct {
        const char* what;
        QColor text, ground;
        double needed;
    } cases[] = {
        {"Info tab caption on its white panel", text(infoCaption), ground(main.pnSettings), 4.5},
        {"Info tab file name", text(main.FileDetails()->lbFilename), ground(main.pnSettings), 4.5},
        {"navy hint line", text(main.lHint), ground(main.panStatusBar), 3.0},
        {"flyer dialog's navy intro", text(flyer.Label2), ground(&flyer), 3.0},
        {"Rerozed's Actions", text(quick.sbTasks, QPalette::ButtonText), ground(quick.pnBanner), 4.5},
        {"Rerozed's Close", text(quick.sbClose, QPalette::ButtonText), ground(quick.pnBanner), 4.5},
        {"Rerozed's slideshow dialog", text(quick.fmSlideshow->cbLoop), ground(quick.fmSlideshow), 4.5},
        {"rotate panel caption", text(degrees), ground(degrees->parentWidget()), 4.5},
        {"preview fit glyph", InkOf(main.Preview()->btScaled->icon()), ground(main.pnPreviewCaption), 3.0},
        {"preview hide glyph", InkOf(main.Preview()->btDown->icon()), ground(main.pnPreviewCaption), 3.0},
    };
    // The failure message names both colours, so a report shows the exact pair that fell short.
    for (const auto& c : cases)
        EXPECT_GE(kv::ContrastRatio(c.text, c.ground), c.needed)
            << c.what << ": " << c.text.name().toStdString() << " on " << c.ground.name().toStdString();
    // Where nothing is fixed, the palette's own colours stay.
    EXPECT_EQ(ground(main.panStatusBar), kv::look::DarkPalette().color(QPalette::Window));
    EXPECT_EQ(text(main.lFileName), kv::look::DarkPalette().color(QPalette::WindowText));
}

// Written when KV_LOOK_GRAB_DIR names a folder, for a person to look at; nothing is compared.
TEST(LookGrab, WindowsOnAPlainADarkAndALargeFontDesktop) {
    const QString out = qEnvironmentVariable("KV_LOOK_GRAB_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KV_LOOK_GRAB_DIR to write the pictures";
    // The plain grabs come first, with the application's own look. The dark grabs sit in their own
    // block so the palette is restored before the font grabs start.
    kv::look::GrabWindows(out, QStringLiteral("plain"));
    {
        kv::look::ScopedLook look(kv::look::DarkPalette(), std::nullopt);
        kv::look::GrabWindows(out, QStringLiteral("dark"));
    }
    // The large font starts from the current application font, so only the point size changes, to
    // 14.
    QFont large = QApplication::font();
    large.setPointSize(14);
    kv::look::ScopedLook look(std::nullopt, large);
    kv::look::GrabWindows(out, QStringLiteral("font14"));
}

}  // namespace
