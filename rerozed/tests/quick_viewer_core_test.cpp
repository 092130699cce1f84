#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "rerozed/core/quick_viewer_layout.h"
#include "rerozed/core/quick_viewer_session.h"
#include "rerozed/core/quick_viewer_texts.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace {

using namespace kv::rerozed;

QString Folder(const char* name) { return kv::test::Sandbox::instance().makeFolder(QString::fromLatin1(name)); }

TEST(QuickViewerCommandLine, ReadsListsAndSinglePictures) {
    const QString folder = Folder("command-line");
    const QString list = folder + QStringLiteral("/Temp1.tmp");
    const QString lfList = folder + QStringLiteral("/Temp2.tmp");
    const QString noStart = folder + QStringLiteral("/Temp3.tmp");
    kv::test::WriteFile(list, ">/pics/\r\n+5\r\n#\r\n/pics/a.jpg\r\n/pics/b.jpg\r\n/pics/a.jpg\r\n/pics/c.jpg\r\n");
    kv::test::WriteFile(lfList, ">/pics/\n/pics/a.jpg\n/pics/b.jpg\n");
    kv::test::WriteFile(noStart, "+2\n/pics/a.jpg\n/pics/b.jpg\n");

    struct Case {
        const char* name;
        QStringList arguments;
        QString startFile;
        int currentIndex;
        bool listReady, fullScreen, loop, openSlideshow;
        int delay;
        qsizetype pictures;
    };
    const Case cases[] = {
        // The last of several equal lines sets the index.
        {"list", {QStringLiteral("/RUN"), list, QStringLiteral("/pics/a.jpg")}, QStringLiteral("/pics/a.jpg"), 2, true, true, true, true, 5, 4},
        {"LF list", {QStringLiteral("/RUN"), lfList, QStringLiteral("/pics/b.jpg")}, QStringLiteral("/pics/b.jpg"), 1, true, false, false, false, 0, 2},
        {"no start match", {QStringLiteral("/RUN"), lfList, QStringLiteral("/pics/x.jpg")}, QString(), 0, true, false, false, false, 0, 2},
        // A delay without a start match starts at the first picture.
        {"delay without match", {QStringLiteral("/RUN"), noStart, QStringLiteral("/none")}, QStringLiteral("/pics/a.jpg"), 0, true, true, false, true, 2, 2},
        {"lower-case /run", {QStringLiteral("/run"), list, QStringLiteral("/pics/a.jpg")}, QStringLiteral("/run"), 0, false, false, false, false, 0, 1},
        {"missing list", {QStringLiteral("/RUN"), folder + QStringLiteral("/gone.tmp"), QStringLiteral("/pics/a.jpg")}, QStringLiteral("/RUN"), 0, false, false, false, false, 0, 1},
        {"single", {QStringLiteral("/pics/one.png")}, QStringLiteral("/pics/one.png"), 0, false, false, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        QuickViewerSession session;
        const StartPlan plan = session.readCommandLine(c.arguments);
        EXPECT_TRUE(plan.error.isEmpty()) << c.name << ": " << plan.error.toStdString();
        EXPECT_EQ(plan.startFile, c.startFile) << c.name;
        EXPECT_EQ(session.CurrentIndex, c.currentIndex) << c.name;
        EXPECT_EQ(session.ListReady, c.listReady) << c.name;
        EXPECT_EQ(session.FullScreen, c.fullScreen) << c.name;
        EXPECT_EQ(session.Loop, c.loop) << c.name;
        EXPECT_EQ(plan.openSlideshow, c.openSlideshow) << c.name;
        EXPECT_EQ(session.Delay, c.delay) << c.name;
        EXPECT_EQ(session.Pictures.size(), c.pictures) << c.name;
    }
}

TEST(QuickViewerCommandLine, RefusesDamagedAndOversizedLists) {
    const QString folder = Folder("bad-lists");
    const QString notNumber = folder + QStringLiteral("/Temp1.tmp");
    const QString longLine = folder + QStringLiteral("/Temp2.tmp");
    const QString huge = folder + QStringLiteral("/Temp3.tmp");
    kv::test::WriteFile(notNumber, "/pics/a.jpg\r\n+abc\r\n");
    kv::test::WriteFile(longLine, "/pics/a.jpg\n/" + QByteArray(5000, 'x') + "\n");
    kv::test::WriteFile(huge, "/pics/a.jpg\n");
    ASSERT_TRUE(QFile::resize(huge, 17 * 1024 * 1024));

    const std::pair<QString, const char*> cases[] = {
        {notNumber, "'abc' is not a valid integer value"},
        {longLine, "Line 2 of the list file"},
        {huge, "larger than 16 MB"},
    };
    for (const auto& [path, message] : cases) {
        QuickViewerSession session;
        const StartPlan plan = session.readCommandLine({QStringLiteral("/RUN"), path, QStringLiteral("/pics/a.jpg")});
        EXPECT_TRUE(plan.error.contains(QLatin1String(message))) << plan.error.toStdString();
        EXPECT_TRUE(plan.startFile.isEmpty());
        EXPECT_TRUE(session.ListReady);
    }
}

TEST(QuickViewerLayout, FitsWithoutEnlargingAndKeepsTheMinimum) {
    struct Case { QSize picture, screen; bool fullScreen; QRect window; bool fit; };
    const Case cases[] = {
        // s = min(1024/4000, 713/3000) = 0.2377: client 951 x 768, centred.
        {{4000, 3000}, {1024, 768}, false, QRect(37, 0, 951, 768), true},
        // Small pictures keep their size inside the 550 x 60 minimum.
        {{100, 50}, {1024, 768}, false, QRect(237, 332, 550, 105), true},
        {{100, 2}, {1024, 768}, false, QRect(237, 354, 550, 60), true},
        // 103 x 0.5 + 55 = 106.5 rounds to the even 106.
        {{2000, 103}, {1000, 2000}, false, QRect(0, 947, 1000, 106), true},
        // A picture reporting no size keeps the smallest window.
        {{0, 0}, {1024, 768}, false, QRect(237, 354, 550, 60), true},
        // A screen narrower than the minimum (1024 x 768 at twice the pixels) bounds the window.
        {{1600, 1200}, {512, 384}, false, QRect(0, 0, 512, 384), true},
        {{100, 50}, {512, 384}, false, QRect(0, 140, 512, 105), true},
        {{4000, 3000}, {1024, 768}, true, QRect(0, 0, 1024, 768), true},
        {{400, 300}, {1024, 768}, true, QRect(0, 0, 1024, 768), false},
    };
    for (const Case& c : cases) {
        const QuickViewerLayout layout = ComputeQuickViewerLayout(c.picture, c.screen, 55, 57, c.fullScreen);
        EXPECT_EQ(layout.window, c.window) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(layout.fitPicture, c.fit) << c.picture.width() << "x" << c.picture.height();
        EXPECT_LE(layout.scale, 1.0);
    }
    const QuickViewerLayout centred = ComputeQuickViewerLayout({400, 300}, {1024, 768}, 55, 57, true);
    EXPECT_EQ(centred.picture, QRect(312, 234, 400, 300));
    EXPECT_NEAR(ComputeQuickViewerLayout({4000, 3000}, {1024, 768}, 55, 57, false).scale, 713.0 / 3000, 1e-9);
}

TEST(QuickViewerTexts, InfoLineDelayChecksAndTheListFileGuard) {
    EXPECT_EQ(InfoLineText(QStringLiteral("a.jpg"), 640, 480, 24, 1023), QStringLiteral("a.jpg / 640 x 480 x 24 (1 Kb)"));
    EXPECT_EQ(InfoLineText(QStringLiteral("a.jpg"), 640, 480, 24, 1024), QStringLiteral("a.jpg / 640 x 480 x 24 (2 Kb)"));
    EXPECT_EQ(InfoLineText(QStringLiteral("a.jpg"), 1, 1, 8, -1), QStringLiteral("a.jpg / 1 x 1 x 8 (1 Kb)"));

    struct DelayCase { const char* text; DelayCheck::Outcome outcome; int delay; const char* message; };
    const DelayCase delays[] = {
        {"5", DelayCheck::Accepted, 5, ""},
        {"0", DelayCheck::TooSmall, 0, "Value must be greater than 1 second."},
        {"-3", DelayCheck::TooSmall, 0, "Value must be greater than 1 second."},
        {"abc", DelayCheck::NotANumber, 0, "Enter a numeric value for the slideshow interval."},
        {"", DelayCheck::NotANumber, 0, "Enter a numeric value for the slideshow interval."},
        {"2147484", DelayCheck::TooLarge, 0, "Value must not be greater than 2147483 seconds."},
    };
    for (const DelayCase& c : delays) {
        const DelayCheck check = CheckSlideshowDelay(QString::fromLatin1(c.text));
        EXPECT_EQ(check.outcome, c.outcome) << c.text;
        EXPECT_EQ(check.delay, c.delay) << c.text;
        EXPECT_EQ(check.message, QString::fromLatin1(c.message)) << c.text;
    }

    const QString temp = Folder("guard-temp");
    const QString other = Folder("guard-other");
    EXPECT_TRUE(IsViewerListFile(temp + QStringLiteral("/Temp1A2.tmp"), temp));
    EXPECT_FALSE(IsViewerListFile(temp + QStringLiteral("/photo.jpg"), temp));
    EXPECT_FALSE(IsViewerListFile(other + QStringLiteral("/Temp1A2.tmp"), temp));
    EXPECT_FALSE(IsViewerListFile(QString(), temp));
}

TEST(QuickViewerNavigation, ScansTheFolderOnceAndStepsWithinTheList) {
    const QString folder = Folder("scan") + QLatin1Char('/');
    // Made out of order: the scan gives the name order of Viewer's list, whatever the file system's.
    for (const char* name : {"p17.jpg", "b.txt", "p3.PNG", "c.J", "f.pg", "d", "e.", "P2.gif", "p14.jpeg", "x.jpe"})
        kv::test::WriteFile(folder + QLatin1String(name), "x");
    QDir(folder).mkdir(QStringLiteral("sub.jpg"));

    QuickViewerSession session;
    session.CurrentFile = folder + QStringLiteral("p14.jpeg");
    session.ensureListReady();
    EXPECT_TRUE(session.ListReady);
    EXPECT_EQ(session.Location, folder);
    // Whole extensions only: "f.pg", "c.J" and "x.jpe" are parts of listed ones, not pictures.
    EXPECT_EQ(session.Pictures, QStringList({folder + QStringLiteral("P2.gif"), folder + QStringLiteral("p3.PNG"),
                                             folder + QStringLiteral("p14.jpeg"), folder + QStringLiteral("p17.jpg")}));
    EXPECT_EQ(session.CurrentIndex, 2);

    // Next at the end: again the last without loop (and the slideshow stops in full screen),
    // the first with loop; previous at 0 stays.
    session.CurrentIndex = 3;
    EXPECT_EQ(session.next().index, 3);
    session.FullScreen = true;
    EXPECT_TRUE(session.next().stopSlideshow);
    session.Loop = true;
    EXPECT_EQ(session.next().index, 0);
    EXPECT_EQ(session.previous().index, 0);
    // Play on the last picture: the first tick shows the first.
    session.Loop = false;
    session.CurrentIndex = 3;
    session.rewindIfAtEnd();
    EXPECT_EQ(session.next().index, 0);

    QuickViewerSession empty;
    EXPECT_FALSE(empty.next().moved);
    EXPECT_FALSE(empty.previous().moved);
}

// The picture Rerozed was given may be named in another case than the folder lists it (a
// case-blind volume): an exact name wins, else the first name equal without regard to case.
TEST(QuickViewerNavigation, TheCurrentPictureIsFoundWhateverTheCaseOfItsName) {
    const QString folder = Folder("scan-case") + QLatin1Char('/');
    for (const char* name : {"a.jpg", "Photo.JPG", "photo.jpg", "z.jpg"}) kv::test::WriteFile(folder + QLatin1String(name), "x");
    const struct {
        const char* given;
        const char* found;
    } cases[] = {
        {"Photo.JPG", "Photo.JPG"},  // both variants land on themselves, whichever is listed first
        {"photo.jpg", "photo.jpg"},
        {"Z.JPG", "z.jpg"},
        {"a.JPG", "a.jpg"},
    };
    for (const auto& c : cases) {
        QuickViewerSession session;
        session.CurrentFile = folder + QLatin1String(c.given);
        session.CurrentIndex = 1;
        session.ensureListReady();
        ASSERT_EQ(session.Pictures.size(), 4);
        EXPECT_EQ(session.Pictures.value(session.CurrentIndex), folder + QLatin1String(c.found)) << c.given;
    }
    // Two case variants and a third spelling: the first of the two in the list's order.
    QuickViewerSession session;
    session.CurrentFile = folder + QStringLiteral("PHOTO.jpg");
    session.ensureListReady();
    const qsizetype first = std::min(session.Pictures.indexOf(folder + QStringLiteral("Photo.JPG")),
                                     session.Pictures.indexOf(folder + QStringLiteral("photo.jpg")));
    EXPECT_EQ(session.CurrentIndex, first);
}

}  // namespace
