#include <QDir>
#include <QFile>
#include <QImage>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QScopeGuard>
#include <QFileDialog>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop/readable_colors.h"
#include "platform/routines/orvanta_routines.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_message_dialog_service.h"
#include "rerozed/forms/picture_view.h"
#include "rerozed/forms/frm_viewer.h"
#include "rerozed/forms/fm_slideshow.h"
#include "platform/com/hresult.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"
#include "platform/win/program_start.h"
#include "tests/support/fake_opener.h"
#include "tests/support/sandbox.h"
#include "tests/support/screenshots.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/server_registration.h"
#include "tests/support/shown_messages.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tests/support/when_modal.h"

namespace {

using namespace kv::rerozed;

QString WriteJpeg(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    kv::test::WriteFile(path, kv::TJPEGImage::Encode(image, 85));
    return path;
}

QString TemporaryFolder() {
    QString folder;
    kv::OrvantaRoutines::GetTempDirectory(folder);
    return folder;
}

// The name a user types into a save dialog, whether or not its name box has the focus yet:
// selectFile() leaves a focused name box as it is, and a file still selected in the list
// (the proposed name's) would be saved instead of the text.
void TypeFileName(QFileDialog* dialog, const QString& name) {
    dialog->selectFile(name);  // clears the list's selection
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
}

class QuickViewerWindowTest : public ::testing::Test {
protected:
    // Failures to open a picture; the language message (no settings server here) is not one.
    QString allTexts() const { return kv::test::ShownTexts(messages).join(QLatin1Char('|')); }
    size_t openErrors() const {
        return size_t(std::count_if(messages.shown.begin(), messages.shown.end(), [](const kv::MessageRequest& m) {
            return m.text.startsWith(QStringLiteral("Error opening file"));
        }));
    }

    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
};

TEST_F(QuickViewerWindowTest, AMissingPictureIsReportedAndClosesTheViewer) {
    TfrmViewer window;
    window.show();
    window.start({QStringLiteral("/no/such/picture.jpg")});
    ASSERT_EQ(openErrors(), 1u);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Error opening file: /no/such/picture.jpg.\rReason: File not found."));
    EXPECT_EQ(messages.shown.back().type, kv::MsgDlgType::Error);
    EXPECT_FALSE(window.isVisible());
}

// The home page goes to the desktop's opener as a web address; the window closes once the opener
// has answered, after telling a failure.
TEST_F(QuickViewerWindowTest, TheHomePageOpensOrSaysWhyNotThenTheWindowCloses) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-homepage"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {300, 200});
    kv::ProcessProgramStartService processes;
    kv::ScopedProgramStartService useProcesses(processes);
    for (const int exitStatus : {0, 3}) {
        kv::test::FakeOpener opener(exitStatus);
        TfrmViewer window;
        window.show();
        window.start({a});
        messages.shown.clear();
        window.VisitTavolinsHomepageMnuClick();
        ASSERT_TRUE(kv::test::WaitUntil([&] { return !window.isVisible(); })) << exitStatus;
        ASSERT_EQ(opener.opened().size(), 1);
        EXPECT_TRUE(opener.opened()[0].startsWith(QStringLiteral("https://"))) << opener.opened()[0].toStdString();
        if (exitStatus == 0) {
            EXPECT_EQ(openErrors(), 0u) << allTexts().toStdString();
        } else {
            ASSERT_EQ(openErrors(), 1u) << allTexts().toStdString();
            EXPECT_TRUE(allTexts().contains(QStringLiteral("Error opening file: %1.\rReason: No program associated.")
                                                .arg(opener.opened()[0])))
                << allTexts().toStdString();
        }
    }
}

// An opener that answers only when the test says so, as the desktop's opener does when it looks
// for a browser that is not there and gives up after some seconds.
class LateOpener : public kv::ProgramStartService {
public:
    int start(const kv::ProgramStartRequest&) override { return kv::kShellExecuteOk; }
    void startAndReport(const kv::ProgramStartRequest& request, QObject*, kv::StartOutcome outcome) override {
        requests.push_back(request);
        answer = std::move(outcome);
    }
    std::vector<kv::ProgramStartRequest> requests;
    kv::StartOutcome answer;
};

// The window closes while the opener is still looking; its failure, when it comes, is told all
// the same.
TEST_F(QuickViewerWindowTest, AHomePageFailureThatComesAfterTheWindowClosedIsStillTold) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-homepage-late"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {300, 200});
    LateOpener opener;
    kv::ScopedProgramStartService useOpener(opener);
    TfrmViewer window;
    window.show();
    window.start({a});
    messages.shown.clear();
    window.VisitTavolinsHomepageMnuClick();
    window.VisitTavolinsHomepageMnuClick();  // a second click while the first is on its way
    ASSERT_EQ(opener.requests.size(), 1u);
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(openErrors(), 0u) << allTexts().toStdString();

    ASSERT_TRUE(opener.answer);
    opener.answer(kv::SE_ERR_NOASSOC);
    ASSERT_EQ(openErrors(), 1u) << allTexts().toStdString();
    EXPECT_EQ(messages.shown.back().text,
              QStringLiteral("Error opening file: %1.\rReason: No program associated.").arg(opener.requests[0].file));
    EXPECT_EQ(messages.shown.back().type, kv::MsgDlgType::Error);
}

// A press that the window system turns into a move takes the release away from the control
// under it: only a drag, on the picture or the banner's background, moves the window.
TEST_F(QuickViewerWindowTest, OnlyADragOnThePictureOrTheBannersBackgroundMovesTheWindow) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-move"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {600, 400});
    TfrmViewer window;
    int moves = 0;
    window.setSystemMoveForTesting([&] { ++moves; });
    window.setScreenSizeForTesting({1024, 768});
    window.show();
    window.start({a});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    const int far = QApplication::startDragDistance() + 1;
    const int near = std::max(1, QApplication::startDragDistance() - 2);
    const QPoint onActions = window.sbTasks->mapTo(&window, window.sbTasks->rect().center());
    const QPoint onPicture = window.ltPreview->mapTo(&window, window.ltPreview->rect().center());
    const QPoint onLogo = window.imBanner->mapTo(&window, QPoint(250, 8));
    const QPoint onBanner(window.width() - 3, 3);
    ASSERT_EQ(window.childAt(onLogo), window.imBanner);
    ASSERT_EQ(window.childAt(onBanner), window.pnBanner);
    ASSERT_TRUE(window.ltPreview->isAncestorOf(window.childAt(onPicture)));

    const struct {
        const char* what;
        QPoint at;
        int drag;
        int moves;
        bool opensMenu;
    } cases[] = {
        {"a quick click on Actions", onActions, 0, 0, true},
        {"a drag within Actions", onActions, far, 0, true},  // still a click of the button
        {"a click on the picture", onPicture, 0, 0, false},
        {"a short drag on the picture", onPicture + QPoint(0, 30), near, 0, false},
        {"a drag on the picture", onPicture + QPoint(0, 60), far, 1, false},
        {"a drag on the logo", onLogo, far, 1, false},
        {"a drag on the banner", onBanner, -far, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        moves = 0;
        // As a quick tool sends it: press and release with no pause, through the window system.
        QTest::mousePress(handle, Qt::LeftButton, {}, c.at);
        if (c.drag != 0) QTest::mouseMove(handle, c.at + QPoint(c.drag, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, c.at + QPoint(c.drag, 0));
        QApplication::processEvents();
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(window.pmAction->isVisible(), c.opensMenu);
        if (c.at == onActions && c.drag == 0) {
            kv::test::Grab(&window, QStringLiteral("rerozed-actions-clicked"));
            kv::test::Grab(window.pmAction, QStringLiteral("rerozed-actions-menu"));
        }
        window.pmAction->hide();
        ASSERT_TRUE(window.isVisible());
    }

    // At actual size the picture scrolls: a drag of its scroll bar's handle scrolls it and moves
    // no window.
    window.display(WriteJpeg(folder + QStringLiteral("/large.jpg"), {2400, 1800}));
    window.FitToScreenMnu->trigger();
    ASSERT_FALSE(window.FitToScreenMnu->isChecked());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollBar* bar = window.ltPreview->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect handleRect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_FALSE(handleRect.isEmpty());
    const QPoint onHandle = bar->mapTo(&window, handleRect.center());
    ASSERT_EQ(window.childAt(onHandle), bar);
    moves = 0;
    handle = window.windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, onHandle);
    QTest::mouseMove(handle, onHandle + QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, onHandle + QPoint(0, 40));
    QApplication::processEvents();
    EXPECT_EQ(moves, 0);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(window.isVisible());
}

// The info line is a link: a press and release on it without a drag opens the web site; a press
// dragged away from it, even back again, is no click.
TEST_F(QuickViewerWindowTest, OnlyAClickOnTheInfoLineOpensTheWebSite) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-info-drag"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {600, 400});
    const int far = QApplication::startDragDistance() + 1;
    const int near = std::max(1, QApplication::startDragDistance() - 2);
    const struct {
        const char* what;
        std::vector<QPoint> path;  // from the line's centre, where the mouse goes after the press
        size_t opened;
    } cases[] = {
        {"a drag onto the picture", {{0, 40}, {0, 130}}, 0},
        {"a drag along the line and back", {{far, 0}, {0, 0}}, 0},
        {"a click that shakes a little", {{near, 0}}, 1},
        {"a click", {{0, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LateOpener opener;
        kv::ScopedProgramStartService useOpener(opener);
        TfrmViewer window;
        window.setSystemMoveForTesting([] {});
        window.setScreenSizeForTesting({1024, 768});
        window.show();
        window.start({a});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        const QPoint onLine = window.lbSlogan->mapTo(&window, window.lbSlogan->rect().center());
        ASSERT_TRUE(window.ltPreview->isAncestorOf(window.childAt(onLine + QPoint(0, 130))));
        // As a person does it, through the window system: the line keeps the mouse until the release.
        QTest::mousePress(handle, Qt::LeftButton, {}, onLine);
        for (const QPoint& step : c.path) QTest::mouseMove(handle, onLine + step);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, onLine + c.path.back());
        QApplication::processEvents();
        EXPECT_EQ(opener.requests.size(), c.opened);
        EXPECT_TRUE(window.isVisible());
    }
}

// The window manager may hand the activation to another window as a box of the slideshow
// closes; the show takes the keys back, so Esc still ends it.
TEST_F(QuickViewerWindowTest, AfterItsErrorBoxTheSlideshowHasTheKeysAgain) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-show-keys"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {64, 48});
    const QString broken = folder + QStringLiteral("/broken.jpg");
    kv::test::WriteFile(broken, QByteArray("not a picture at all"));
    const QString b = WriteJpeg(folder + QStringLiteral("/b.jpg"), {64, 48});
    const QString list = folder + QStringLiteral("/list.txt");
    kv::test::WriteFile(list, ("+600\r\n" + a + "\r\n" + broken + "\r\n" + b + "\r\n").toUtf8());
    kv::WidgetMessageDialogService widgets;
    kv::ScopedMessageDialogService realBoxes{widgets};

    QWidget elsewhere;  // another program's window
    elsewhere.setWindowTitle(QStringLiteral("elsewhere"));
    elsewhere.show();
    TfrmViewer window;
    window.setScreenSizeForTesting({1024, 768});
    // Every box is answered; as the picture's error box goes, the activation goes elsewhere.
    QStringList told;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        told << box->text();
        if (box->text().startsWith(QStringLiteral("Error opening file")))
            QObject::connect(box, &QDialog::finished, &elsewhere, [&] { elsewhere.activateWindow(); });
        box->accept();
    });
    answer.start(10);
    window.show();
    // The language message comes on the first activation (no settings server here).
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !told.isEmpty(); }));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTimer::singleShot(0, window.fmSlideshow, [&] { window.fmSlideshow->btPlay->click(); });
    window.start({QStringLiteral("/RUN"), list, a});
    ASSERT_TRUE(window.Slideshow->isActive());

    window.SlideshowTimer();  // the next picture cannot be read
    ASSERT_TRUE(told.filter(QStringLiteral("Error opening file")).size() == 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(kv::test::WaitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, 3000))
        << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title().toStdString() : "none");
    kv::test::Grab(&window, QStringLiteral("rerozed-slideshow-after-error"));
    // Through the window system, as a key press comes.
    if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(window.Slideshow->isActive());
    EXPECT_FALSE(window.isVisible());
}

// The opener may wait for the browser it started, for as long as the browser runs: once the
// window has closed, Rerozed waits for a late failure only so long, then ends.
TEST_F(QuickViewerWindowTest, RerozedEndsAWhileAfterItsWindowClosedThoughTheOpenerStillRuns) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-homepage-stays"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {300, 200});
    kv::ProcessProgramStartService processes;
    kv::ScopedProgramStartService useProcesses(processes);
    constexpr int kStaySeconds = 60;
    kv::test::FakeOpener opener(0, kStaySeconds);
    TfrmViewer window;
    constexpr int kWaitAfterCloseMs = 300;
    window.setOpenerWaitAfterCloseForTesting(kWaitAfterCloseMs);
    window.show();
    window.start({a});
    QElapsedTimer sinceClick;
    sinceClick.start();
    window.VisitTavolinsHomepageMnuClick();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !window.isVisible(); }));
    ASSERT_TRUE(kv::test::WaitUntil([&] { return opener.opened().size() == 1; }));
    QElapsedTimer sinceClosed;
    sinceClosed.start();

    // Ended by the event loop's own end, as Rerozed's main ends; the guard only stops a hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    const int status = QApplication::exec();
    EXPECT_EQ(status, 0) << "still running " << sinceClosed.elapsed() << " ms after the window closed";
    EXPECT_GE(sinceClosed.elapsed(), kWaitAfterCloseMs - 50);  // it did wait for a late failure
    EXPECT_LT(sinceClick.elapsed(), kStaySeconds * 1000);     // while the opener still ran
}

// The window manager may hand the activation to the window the Save dialog blocks (a message box
// or a menu closed just before it mapped): the dialog takes it back, with the focus in its name
// box, so the first Return saves.
TEST_F(QuickViewerWindowTest, TheSaveDialogTakesTheKeysWithTheFocusInItsNameBox) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-save-focus"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {300, 200});
    TfrmViewer window;
    window.setScreenSizeForTesting({1024, 768});
    window.show();
    window.start({a});
    window.RotateMnuClick();
    ASSERT_TRUE(window.sbSave->isVisible());

    bool keysInNameBox = false;
    kv::test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameBox, nullptr);
        TypeFileName(dialog, QStringLiteral("turned.jpg"));
        window.activateWindow();  // as the window manager does
        keysInNameBox = kv::test::WaitUntil(
            [&] { return QApplication::activeWindow() == dialog && QApplication::focusWidget() == nameBox; }, 3000);
        // Through the window system, as a key press comes: a window the dialog blocks drops it.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        if (dialog->isVisible()) dialog->reject();
    });
    window.sbSave->click();
    EXPECT_TRUE(keysInNameBox);
    EXPECT_EQ(QImage(folder + QStringLiteral("/turned.jpg")).size(), QSize(200, 300));
}

// A name the save dialog took as it was ("x.foo", the dialog asked about that one) gets the
// type's extension; a file of that new name is not written over unless the user says so, and
// No brings the dialog back with the new name.
TEST_F(QuickViewerWindowTest, AnExtensionAddedAfterTheSaveDialogAsksBeforeReplacing) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-save-replace"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {300, 200});
    const QString taken = folder + QStringLiteral("/x.foo.jpg");
    for (const int answer : {kv::mrNo, kv::mrYes}) {
        SCOPED_TRACE(answer);
        kv::test::WriteFile(taken, "someone else's picture");
        TfrmViewer window;
        window.setScreenSizeForTesting({1024, 768});
        window.show();
        window.start({a});
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        messages.shown.clear();
        // The language message on a later activation may take one too.
        messages.answers = {answer, answer, answer};
        QString offeredAgain;
        kv::test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectNameFilter(QStringLiteral("JPEG (*.jpg *.jpeg)"));
            TypeFileName(dialog, QStringLiteral("x.foo"));
            static_cast<QDialog*>(dialog)->accept();  // as its Save button does
            if (answer == kv::mrNo)
                kv::test::WhenModal<QFileDialog>([&](QFileDialog* again) {
                    offeredAgain = again->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                    again->reject();
                });
        });
        window.SaveAs1Click();
        ASSERT_EQ(openErrors(), 0u);
        EXPECT_TRUE(allTexts().contains(QStringLiteral("x.foo.jpg already exists.\rDo you want to replace it?")))
            << allTexts().toStdString();
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.foo")));
        if (answer == kv::mrNo) {
            EXPECT_EQ(offeredAgain, QStringLiteral("x.foo.jpg"));
            QFile kept(taken);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "someone else's picture");
        } else {
            EXPECT_EQ(QImage(taken).size(), QSize(300, 200));
        }
    }
}

// Shown for real: the start-up errors open above the stay-on-top window, owned by it, whether or
// not the window is active yet.
TEST_F(QuickViewerWindowTest, StartUpErrorBoxesOpenAboveTheStayOnTopWindow) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-start-errors"));
    const QString broken = folder + QStringLiteral("/broken.jpg");
    kv::test::WriteFile(broken, QByteArray("not a picture at all"));
    kv::WidgetMessageDialogService widgets;
    kv::ScopedMessageDialogService realBoxes{widgets};

    const QStringList startErrors[] = {{}, {QStringLiteral("/no/such/picture.jpg")}, {folder}, {broken}};
    for (const QStringList& arguments : startErrors) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        TfrmViewer window;
        window.setScreenSizeForTesting({1024, 768});
        window.show();
        struct Seen {
            QString text;
            QWidget* owner;
            bool onTop;
        };
        std::vector<Seen> seen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen.push_back({box->text(), box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            box->accept();
        });
        answer.start(10);
        window.start(arguments);
        answer.stop();

        const auto error = std::find_if(seen.begin(), seen.end(),
                                        [](const Seen& s) { return s.text.startsWith(QStringLiteral("Error opening file")); });
        ASSERT_NE(error, seen.end());
        EXPECT_EQ(error->owner, &window);
        EXPECT_TRUE(error->onTop);
    }
}

// With a small desktop font a long info line ends on the light end of the banner's logo; it
// still reads there: somewhere under the text over the light ground, ink and what rims it differ
// as much as readable text does.
TEST_F(QuickViewerWindowTest, TheInfoLineReadsOnTheLightEndOfTheLogoAtSevenPoints) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-info-7pt"));
    const QString picture =
        WriteJpeg(folder + QStringLiteral("/Holiday at the seaside with the whole family, summer 2019.jpg"), {1600, 1200});
    const QFont before = QApplication::font();
    QFont small = before;
    small.setPointSize(7);
    QApplication::setFont(small);
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });

    TfrmViewer window;
    window.setScreenSizeForTesting({1024, 768});
    window.show();
    window.start({picture});
    const QImage banner = window.pnBanner->grab().toImage().scaled(window.pnBanner->size());
    const QRect line = window.lbSlogan->geometry();
    const int textEnd = line.left() + window.lbSlogan->fontMetrics().horizontalAdvance(window.lbSlogan->shownText());
    // Where white alone no longer reads: past 60 % of the logo's navy-to-silver run.
    const int lightFrom = TfrmViewer::kBannerLogoWidth * 6 / 10;
    ASSERT_GT(textEnd, lightFrom + 20) << "the line must reach the light ground";
    double best = 1.0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        QColor darkest = Qt::white, lightest = Qt::black;
        for (int x = lightFrom; x < textEnd; ++x) {
            const QColor pixel = banner.pixelColor(x, y);
            if (pixel.lightness() < darkest.lightness()) darkest = pixel;
            if (pixel.lightness() > lightest.lightness()) lightest = pixel;
        }
        best = std::max(best, kv::ContrastRatio(lightest, darkest));
    }
    EXPECT_GE(best, 4.5);
    kv::test::Grab(window.pnBanner, QStringLiteral("rerozed-banner-7pt"));
}

TEST_F(QuickViewerWindowTest, ShowsAListedPictureDecodedForTheScreenAndDeletesOnlyViewersListFile) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-list"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {3000, 2000});
    const QString b = WriteJpeg(folder + QStringLiteral("/b.jpg"), {300, 200});
    const QString viewerList = TemporaryFolder() + QStringLiteral("TempRz1.tmp");
    const QString userList = folder + QStringLiteral("/Temp-kept.txt");
    for (const QString& list : {viewerList, userList}) kv::test::WriteFile(list, (">" + folder + "\r\n" + a + "\r\n" + b + "\r\n").toUtf8());

    for (const QString& list : {viewerList, userList}) {
        TfrmViewer window;
        window.setScreenSizeForTesting({1024, 768});
        window.show();
        window.start({QStringLiteral("/RUN"), list, a});
        EXPECT_EQ(openErrors(), 0u) << allTexts().toStdString();
        EXPECT_EQ(window.windowTitle(), a);
        EXPECT_TRUE(window.lbSlogan->text().startsWith(QStringLiteral("a.jpg / 3000 x 2000 x 24 (")));
        // Shown at 1024/3000 of its size: decoded no larger than the window shows it.
        EXPECT_EQ(window.geometry().size(), QSize(1024, 738));
        EXPECT_LE(window.shownPicture().width(), 1024);
        EXPECT_GE(window.shownPicture().width(), 1000);

        window.PreviousThumbnailMnuClick(TfrmViewer::kNextTag);
        EXPECT_EQ(window.windowTitle(), b);
        EXPECT_EQ(window.shownPicture().size(), QSize(300, 200));
        window.PreviousThumbnailMnuClick(TfrmViewer::kNextTag);  // the end without loop stays
        EXPECT_EQ(window.session().CurrentIndex, 1);
        window.close();
    }
    EXPECT_FALSE(QFile::exists(viewerList));
    EXPECT_TRUE(QFile::exists(userList));
}

TEST_F(QuickViewerWindowTest, AnAnimatedGifPlaysItsFramesInTurnAndStartsOver) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-animated"));
    kv::TGIFImage writer;
    for (const Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue}) {
        QImage frame(80, 60, QImage::Format_RGB32);
        frame.fill(colour);
        writer.AddFrame(frame, 20);
    }
    const QString gif = folder + QStringLiteral("/moving.gif");
    ASSERT_TRUE(writer.SaveToFile(gif));
    TfrmViewer window;
    window.setScreenSizeForTesting({1024, 768});
    window.show();
    window.start({gif});
    EXPECT_EQ(openErrors(), 0u) << allTexts().toStdString();
    auto shows = [&](QRgb colour) {
        const QImage& shown = window.imgAnimatedPreview->picture();
        return !shown.isNull() && shown.pixel(40, 30) == colour;
    };
    for (const QRgb colour : {qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0)})
        EXPECT_TRUE(kv::test::WaitUntil([&] { return shows(colour); }, 5000)) << std::hex << colour;
    kv::test::Grab(&window, QStringLiteral("rerozed_animated"));
}

TEST_F(QuickViewerWindowTest, PlayOnTheLastPictureStartsOverAtTheFirstTick) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("window-play"));
    const QString a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {64, 48});
    const QString b = WriteJpeg(folder + QStringLiteral("/b.jpg"), {64, 48});
    const QString list = folder + QStringLiteral("/list.txt");
    kv::test::WriteFile(list, ("+5\r\n#\r\n" + a + "\r\n" + b + "\r\n").toUtf8());

    TfrmViewer window;
    window.setScreenSizeForTesting({1024, 768});
    window.show();
    int shownDelay = 0;
    bool shownLoop = false;
    QTimer::singleShot(0, window.fmSlideshow, [&] {
        shownDelay = window.fmSlideshow->edDelay->text().toInt();
        shownLoop = window.fmSlideshow->cbLoop->isChecked();
        window.fmSlideshow->btPlay->click();
    });
    window.start({QStringLiteral("/RUN"), list, b});
    EXPECT_EQ(shownDelay, 5);
    EXPECT_TRUE(shownLoop);
    EXPECT_TRUE(window.Slideshow->isActive());
    EXPECT_EQ(window.Slideshow->interval(), 5000);
    EXPECT_TRUE(window.pnBanner->isHidden());
    window.SlideshowTimer();
    EXPECT_EQ(window.windowTitle(), a);
    EXPECT_EQ(openErrors(), 0u) << allTexts().toStdString();
}

TEST_F(QuickViewerWindowTest, TheLanguageMessageComesOncePerRealActivationWithoutOrvanta) {
    TfrmViewer window;
    window.FormActivate();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        QStringLiteral("Translation error in file  or file not found.\rNative language will be used.\rError: ")))
        << messages.shown[0].text.toStdString();
    window.FormActivate();  // the echo of our own message box closing
    EXPECT_EQ(messages.shown.size(), 1u);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return since.elapsed() > 600; }));
    window.FormActivate();
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(QuickViewerWindowTest, TheSettingsServerGivesTheLanguageAndTheWindowIsTranslated) {
    // A registry of this test's own, with Orvanta registered and the language set.
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("orvanta-language"));
    kv::test::ScopedEnvironment environment;
    environment.set("KESTROVA_REGISTRY", folder + QStringLiteral("/registry.db"));
    ASSERT_TRUE(kv::test::RegisterServerWithLanguage(KV_ORVANTA_SERVER, QStringLiteral("7")));
    kv::WriteDictionary(kv::ParseDictionarySource(R"(native 1 "English"
language 7 "Deutsch"
text "C&lose"
  7 "Sch&liessen"
text "Close Window [ESC]"
  7 "Fenster schliessen [ESC]"
)", QStringLiteral("rerozed")),
                        folder + QStringLiteral("/Rerozed.mld"));

    TfrmViewer window;
    window.setDictionaryPath(folder + QStringLiteral("/Rerozed.mld"));
    window.FormActivate();
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
    EXPECT_EQ(window.findChild<QAbstractButton*>(QStringLiteral("sbClose"))->text(), QStringLiteral("Sch&liessen"));
    EXPECT_EQ(window.findChild<QAbstractButton*>(QStringLiteral("sbClose"))->toolTip(),
              QStringLiteral("Fenster schliessen [ESC]"));
}

}  // namespace
