/*
 * Checks the run and its helpers against real files in a sandbox folder. The settings and name
 * rules go through tables of cases, and whole runs go through SlideshowWizardRun with callbacks
 * swapped in to record steps, count copies, force failures or request a cancel. Each TEST_F starts
 * from the same three files, a large PNG, a small PNG and a text file, with an empty root folder
 * beside them.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include "tests/support/sandbox.h"
#include "viewer/slideshowwizard/slideshow_wizard_run.h"

namespace {

using namespace kv::viewer;

QString TestFolder() {
    return kv::test::Sandbox::instance().makeTestFolder();
}

// Writes a plain filled PNG of the given size; an ASSERT inside a void helper ends only the
// helper, not the test.
void WritePicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path, "PNG"));
}

void WriteText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(SlideshowWizardSettings, TrackBarsAndCustomBoxes) {
    struct Case {
        int quality, size;
        QString width, height;
        SlideshowImageSettings expected;
        QString error;
    };
    const QString tooSmall = "Values must be greater than 25";
    const std::vector<Case> cases{
        {0, 0, "640", "400", {95, 1200, 1024}, {}},
        {1, 1, "640", "400", {80, 1024, 768}, {}},
        {4, 2, "x", "y", {50, 800, 600}, {}},  // custom boxes are not read unless custom is chosen
        {3, 3, "25", "25", {60, 25, 25}, {}},
        {2, 3, "24", "400", {}, tooSmall},
        {2, 3, "400", "12.5", {}, tooSmall},  // not a whole number: same message, wizard stays open
        {2, 3, "", "400", {}, tooSmall},
    };
    // As one trace, quality 3 with a custom 25 by 25 gives settings 60, 25, 25. Rows with an error
    // skip GetImageSettings, since its custom values rely on the check having passed.
    for (const Case& c : cases) {
        SlideshowWizardChoices choices;
        choices.qualityPosition = c.quality;
        choices.sizePosition = c.size;
        choices.customWidth = c.width;
        choices.customHeight = c.height;
        SCOPED_TRACE((c.width + "x" + c.height).toStdString());
        EXPECT_EQ(CustomSizeError(choices), c.error);
        if (!c.error.isEmpty()) continue;
        const SlideshowImageSettings s = GetImageSettings(choices);
        EXPECT_EQ(s.quality, c.expected.quality);
        EXPECT_EQ(s.maxWidth, c.expected.maxWidth);
        EXPECT_EQ(s.maxHeight, c.expected.maxHeight);
    }
}

TEST(SlideshowWizardSettings, GoFollowsTheModeAndNamesStayBelowTheRoot) {
    SlideshowWizardChoices choices;
    // Default choices are a new slideshow with an empty name, so Go starts off.
    EXPECT_FALSE(GoEnabled(choices));
    choices.name = "Holiday";
    EXPECT_TRUE(GoEnabled(choices));
    choices.newSlideshow = false;  // a name typed earlier does not enable Go for an existing slideshow
    EXPECT_FALSE(GoEnabled(choices));
    choices.existingPath = "/somewhere/Show";
    EXPECT_TRUE(GoEnabled(choices));

    // "a/b" and "../up" are refused for their slash, which keeps a new slideshow one folder below
    // the root.
    for (const char* bad : {"", ".", "..", "a/b", "../up"}) EXPECT_FALSE(IsValidSlideshowName(bad)) << bad;
    for (const char* good : {"Holiday", "a.b", "...", "with blank"}) EXPECT_TRUE(IsValidSlideshowName(good)) << good;

    // Every message, the last one included, ends in a carriage return.
    EXPECT_EQ(BatchReport({"one", "two"}), "The following messages were encountered during the process.\r\rone\rtwo\r");
}

class SlideshowWizardRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder();
        root = folder + "/root";
        ASSERT_TRUE(QDir().mkpath(root));
        // 1600 by 1200 is twice the 800 by 600 box in both directions, so downscaling gives
        // exactly 800 by 600.
        WritePicture(folder + "/big.png", 1600, 1200);
        WritePicture(folder + "/small.png", 100, 50);
        WriteText(folder + "/notes.txt", "plain words");
        // The text file sits between the two pictures, so a mixed run alternates between copyImage
        // and copyFile.
        files = {folder + "/big.png", folder + "/notes.txt", folder + "/small.png"};
    }
    QString folder, root;
    QStringList files;
};

TEST_F(SlideshowWizardRunTest, DownscalesPicturesAndCopiesOtherFilesIntoANewSlideshow) {
    SlideshowWizardChoices choices;
    choices.name = "Trip";
    choices.downscale = true;
    // Positions 4 and 2 map to quality 50 and an 800 by 600 box, as the wrapper below expects.
    choices.qualityPosition = 4;
    choices.sizePosition = 2;
    SlideshowWizardRun run(root, files, choices);
    std::vector<std::pair<int, QString>> steps;
    run.onStep = [&](int n, const QString& text) { steps.emplace_back(n, text); };
    // Which files go through the picture copy, and with what settings.
    QStringList pictures;
    // The wrapper keeps the store's copy, so files are still written while names and settings are
    // recorded.
    auto storeCopy = run.copyImage;
    run.copyImage = [&](const QString& s, const QString& f, const SlideshowImageSettings& settings) {
        EXPECT_EQ(settings.quality, 50);
        EXPECT_EQ(settings.maxWidth, 800);
        EXPECT_EQ(settings.maxHeight, 600);
        pictures << QFileInfo(s).fileName();
        return storeCopy(s, f, settings);
    };

    EXPECT_EQ(run.Run(), SlideshowRunResult::Succeeded);
    EXPECT_TRUE(run.Messages().isEmpty());
    EXPECT_EQ(run.TargetFolder(), root + "/Trip");
    // notes.txt is absent here because a non-image never reaches copyImage.
    EXPECT_EQ(pictures, (QStringList{"big.png", "small.png"}));

    const QString show = root + "/Trip/";
    // The test expects the downscaled picture as a JPEG named big.jpg.
    EXPECT_EQ(QImageReader(show + "big.jpg").size(), QSize(800, 600));
    EXPECT_EQ(QImageReader(show + "big.jpg").format(), "jpeg");
    EXPECT_EQ(QImageReader(show + "small.png").size(), QSize(100, 50));  // fits already: copied as it is
    QFile text(show + "notes.txt");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), "plain words");

    // Two steps per file: a Downscaling line, used for notes.txt too because the text follows the
    // choice, then Successful.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0], std::make_pair(1, QString("Downscaling: big.png")));
    EXPECT_EQ(steps[1], std::make_pair(1, QString("Successful")));
    EXPECT_EQ(steps[5], std::make_pair(3, QString("Successful")));
}

TEST_F(SlideshowWizardRunTest, AnExistingNameTakesTheFilesAndFailuresAreCollected) {
    // Making Trip beforehand makes the run's own creation fail, which a valid name survives.
    ASSERT_TRUE(QDir().mkdir(root + "/Trip"));
    SlideshowWizardChoices choices;
    choices.name = "Trip";
    {
        // Only small.png is sent; takeLast also removes it from files, leaving big.png and
        // notes.txt.
        SlideshowWizardRun run(root, {files.takeLast()}, choices);
        EXPECT_EQ(run.Run(), SlideshowRunResult::Succeeded);  // creation message kept, nothing shown
        EXPECT_TRUE(QFile::exists(root + "/Trip/small.png"));
    }
    // missing.png becomes the second file; it does not exist, so it takes copyFile and yields a
    // copy message.
    files.insert(1, folder + "/missing.png");
    SlideshowWizardRun run(root, files, choices);
    QStringList steps;
    run.onStep = [&](int, const QString& t) { steps << t; };
    EXPECT_EQ(run.Run(), SlideshowRunResult::Failed);
    ASSERT_EQ(run.Messages().size(), 2);
    EXPECT_TRUE(run.Messages()[0].startsWith("Could not create slideshow, please check the following:\r\r"));
    EXPECT_TRUE(run.Messages()[0].endsWith("\r(" + root + "/Trip)"));
    EXPECT_EQ(run.Messages()[1], "Could not copy file:  " + folder + "/missing.png");
    // Steps 0 and 1 belong to big.png, so entries 2 and 3 are the missing file's.
    EXPECT_EQ(steps.mid(2, 2), (QStringList{"Copying: missing.png", "Failed"}));
    EXPECT_TRUE(QFile::exists(root + "/Trip/notes.txt"));  // the run goes on after a failure
}

TEST_F(SlideshowWizardRunTest, APictureThatCannotBeDownscaledIsReported) {
    SlideshowWizardChoices choices;
    choices.name = "Trip";
    choices.downscale = true;
    SlideshowWizardRun run(root, files, choices);
    // Every picture copy fails, while notes.txt still goes through the real copyFile, so only the
    // two pictures are reported.
    run.copyImage = [](const QString&, const QString&, const SlideshowImageSettings&) { return false; };
    EXPECT_EQ(run.Run(), SlideshowRunResult::Failed);
    EXPECT_EQ(run.Messages(), (QStringList{
                                  "Could not resize " + folder + "/big.png\rMake sure the file is not read-only.",
                                  "Could not resize " + folder + "/small.png\rMake sure the file is not read-only.",
                              }));
}

TEST_F(SlideshowWizardRunTest, NoFolderMeansNothingIsCopied) {
    struct Case {
        bool newSlideshow;
        QString name, existing;
        int messages;
    };
    const std::vector<Case> cases{
        {true, "../escape", {}, 1},            // refused name: reported, nothing made outside the root
        {true, "a/b", {}, 1},                  // parent missing: creation fails
        {false, {}, {}, 0},                    // existing chosen, no folder picked
        {false, {}, folder + "/gone", 0},      // picked folder vanished
    };
    // "../escape" and "a/b" both fail IsValidSlideshowName and end with the creation message; the
    // existing-folder cases end at the folder check with no message.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + c.existing).toStdString());
        SlideshowWizardChoices choices;
        choices.newSlideshow = c.newSlideshow;
        choices.name = c.name;
        choices.existingPath = c.existing;
        SlideshowWizardRun run(root, files, choices);
        int copies = 0;
        // Counts copies without touching the disk; the count must stay 0 because every case stops
        // before the loop.
        run.copyFile = [&](const QString&, const QString&) { return ++copies, true; };
        EXPECT_EQ(run.Run(), SlideshowRunResult::Failed);
        EXPECT_EQ(run.Messages().size(), c.messages);
        EXPECT_EQ(copies, 0);
    }
    // The refused name left nothing beside the root.
    EXPECT_FALSE(QFile::exists(folder + "/escape"));
}

TEST_F(SlideshowWizardRunTest, CancelAsksBeforeTheNextFile) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        SlideshowWizardChoices choices;
        choices.name = stop ? "Stopped" : "Goes on";
        SlideshowWizardRun run(root, files, choices);
        int asked = 0;
        QStringList copied;
        run.copyFile = [&](const QString& s, const QString&) {
            copied << QFileInfo(s).fileName();
            // Clearing m_running during the first file makes the loop ask before the second.
            if (copied.size() == 1) run.RequestCancel();  // Cancel pressed during the first file
            return true;
        };
        // Counts questions: a declined cancel resets the flag, so asked stays 1 and all three
        // files are copied.
        run.confirmCancel = [&] { return ++asked, stop; };
        EXPECT_EQ(run.Run(), stop ? SlideshowRunResult::Cancelled : SlideshowRunResult::Succeeded);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(copied.size(), stop ? 1 : 3);
        // Whether stopped or not, the flag is cleared when Run returns.
        EXPECT_FALSE(run.IsRunning());
    }
}

}  // namespace
