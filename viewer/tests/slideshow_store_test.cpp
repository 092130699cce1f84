/*
 * Tests the slideshow store and the helpers that go with it. The store tests cover making the
 * workspace and its permissions, writing the play list into a private temporary file, and copying
 * pictures that are downscaled to JPEG, turned by their orientation tag, never left half-written
 * and only replaced when confirmed. Alongside these come the choice of what to play from a
 * selection, the start of the quick viewer with its failure messages, and the fit-within scaling
 * arithmetic. The fixture gives each test its own sandbox folder and points TMPDIR at a tmp folder
 * inside it, so TempFiles sees only files that test made. A recording program-start service stands
 * in for launching the viewer.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>

#include <sys/stat.h>

#include "platform/shell/tests/qstring_printer.h"
#include "platform/win/program_start.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "viewer/core/play_files_plan.h"
#include "viewer/core/rerozed_launch.h"
#include "viewer/core/slideshow_store.h"
#include "viewer/core/viewer_error.h"

using namespace kv::viewer;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assert inside a void helper ends only the helper, and the calling test carries on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns the path so a picture can be made inline as a call argument. A failed save is flagged
// but does not stop the test.
QString MakePicture(const QString& path, int width, int height, const char* format) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(path, format));
    return path;
}

// Each test lists its own temporary folder, so the files it finds there are its own.
class SlideshowStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kv::test::Sandbox::instance().makeTestFolder();
        temp = folder + "/tmp";
        ASSERT_TRUE(QDir().mkpath(temp));
        // The list file is created under TMPDIR, which keeps each test's temporary files inside
        // its own folder.
        environment.set("TMPDIR", temp);
    }
    QStringList TempFiles() const { return QDir(temp).entryList(QDir::Files | QDir::Hidden); }

    QString folder, temp;
    kv::test::ScopedEnvironment environment;
};

}  // namespace

TEST_F(SlideshowStoreTest, TheWorkspaceIsMadeOnceAndAFolderInTheWayIsReported) {
    TSlideshow store;
    // The returned workspace ends in a slash. A program folder given with a trailing slash yields
    // the same path, and an existing workspace keeps its content.
    EXPECT_EQ(store.SetWorkspace(folder), folder + "/My Slideshows/");
    EXPECT_TRUE(QFileInfo(folder + "/My Slideshows").isDir());
    WriteAll(folder + "/My Slideshows/keep.txt", "kept");
    EXPECT_EQ(store.SetWorkspace(folder + "/"), folder + "/My Slideshows/");  // an existing one is kept
    EXPECT_EQ(ReadAll(folder + "/My Slideshows/keep.txt"), "kept");

    // A file of that name, or a program folder that is not there, leaves no workspace. (A
    // read-only folder does not stop root, so the file in the way stands for it.)
    const QString blocked = folder + "/blocked";
    ASSERT_TRUE(QDir().mkdir(blocked));
    WriteAll(blocked + "/My Slideshows", "a file");
    // Both cases fail the same way. A file already named "My Slideshows" blocks it, and a missing
    // parent is not created, as the final check shows. Each throws ViewerError with the target
    // path and leaves Workspace() empty.
    for (const QString& programFolder : {blocked, folder + "/missing/deeper"}) {
        TSlideshow other;
        try {
            other.SetWorkspace(programFolder);
            ADD_FAILURE() << "no workspace can be made in " << programFolder.toStdString();
        } catch (const ViewerError& e) {
            EXPECT_EQ(e.message(),
                      "Unable to create working space for slideshows (" + programFolder + "/My Slideshows/)");
        }
        EXPECT_TRUE(other.Workspace().isEmpty());
    }
    EXPECT_EQ(ReadAll(blocked + "/My Slideshows"), "a file");
    EXPECT_FALSE(QFileInfo::exists(folder + "/missing"));
}

// What the user keeps in My Slideshows is theirs alone, whatever the umask and the source's rights.
TEST_F(SlideshowStoreTest, SlideshowFoldersAndTheirPicturesArePrivate) {
    // Under umask 022 a plain mkdir would give 0755, so a 0700 result shows the mode is set
    // explicitly. The guard restores the previous umask even if an assert fails.
    const mode_t previous = ::umask(022);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    // The helper returns mode_t(-1) when stat fails, which never equals an expected mode.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    };
    TSlideshow store;
    const QString workspace = store.SetWorkspace(folder);
    EXPECT_EQ(mode(workspace), 0700u);
    ::chmod(QFile::encodeName(workspace).constData(), 0755);  // made by an older version
    // Setting the same workspace again narrows an existing 0755 folder back to 0700.
    EXPECT_EQ(store.SetWorkspace(folder), workspace);
    EXPECT_EQ(mode(workspace), 0700u);

    const QString show = workspace + "trip";
    ASSERT_TRUE(TSlideshow::CreateSlideshowFolder(show));
    EXPECT_EQ(mode(show), 0700u);
    // Creating a slideshow folder that already exists reports false.
    EXPECT_FALSE(TSlideshow::CreateSlideshowFolder(show));  // there already

    // With bounds of 50 by 40, the 200x100 picture is downscaled and stored as large.jpg, while
    // the 20x20 one is copied as small.png. Every copy ends up 0600 even though its source is
    // 0644.
    store.MaxWidth = 50;
    store.MaxHeight = 40;
    const QString small = MakePicture(folder + "/small.png", 20, 20, "PNG");
    const QString text = folder + "/notes.txt";
    WriteAll(text, "notes");
    for (const QString& source : {small, text}) ::chmod(QFile::encodeName(source).constData(), 0644);
    ASSERT_TRUE(store.CopyImage(MakePicture(folder + "/large.png", 200, 100, "PNG"), show)) << store.error().toStdString();
    ASSERT_TRUE(store.CopyImage(small, show)) << store.error().toStdString();
    ASSERT_TRUE(store.CopyFile(text, show)) << store.error().toStdString();
    for (const char* name : {"large.jpg", "small.png", "notes.txt"}) EXPECT_EQ(mode(show + "/" + name), 0600u) << name;
}

// The list file holds ">" and the location, "+" and the delay, then "#", then one path per line.
// Every line ends in CRLF, and paths are UTF-8, as the two bytes for ü show.
TEST_F(SlideshowStoreTest, TheListFileHoldsTheHeaderAndPicturesWithCrLfInANewPrivateTempFile) {
    TSlideshow store;
    // Play: location, delay, loop.
    store.BeginPlaylist("/pics/trip", 2, true);
    store.AddToPlaylist("/pics/trip/a.jpg");
    store.AddToPlaylist("/pics/trip/ü b.png");
    EXPECT_EQ(store.PlaylistCount(), 2);
    QString played;
    ASSERT_TRUE(store.WritePlaylist(played)) << store.error().toStdString();
    EXPECT_EQ(ReadAll(played), QByteArray(">/pics/trip\r\n+2\r\n#\r\n/pics/trip/a.jpg\r\n/pics/trip/\xc3\xbc b.png\r\n"));
    // Writing empties the pending list, so the next BeginPlaylist starts clean.
    EXPECT_EQ(store.PlaylistCount(), 0);
    EXPECT_TRUE(store.PlaylistLines().isEmpty());
    EXPECT_EQ(QFileInfo(played).absolutePath(), QFileInfo(temp).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(played).fileName().startsWith("Temp"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(played).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Double-click: no delay, no folder selected in the tree; a new file, the first one kept.
    store.BeginPlaylist(QString(), 0, true);
    store.AddToPlaylist("/x/c.gif");
    QString clicked;
    ASSERT_TRUE(store.WritePlaylist(clicked));
    EXPECT_NE(clicked, played);
    EXPECT_EQ(ReadAll(clicked), QByteArray("#\r\n/x/c.gif\r\n"));
    // Each write makes a new file and keeps the earlier one, so two remain in the temp folder.
    EXPECT_EQ(TempFiles().size(), 2);
}

TEST_F(SlideshowStoreTest, AListFileThatCannotBeMadeIsReportedAndLeavesNothing) {
    // A TMPDIR that does not exist makes the write fail with an empty path and an error naming
    // that folder.
    environment.set("TMPDIR", folder + "/no such folder");
    TSlideshow store;
    store.BeginPlaylist("/p", 2, true);
    store.AddToPlaylist("/p/a.jpg");
    QString path;
    EXPECT_FALSE(store.WritePlaylist(path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(store.error().contains(folder + "/no such folder/")) << store.error().toStdString();
}

TEST(PlanPlayFiles, TheSelectionDecidesTheCandidatesAndTheStartPicture) {
    // Only the first item is a folder. notes.txt is the one entry that is not a picture.
    const QList<PlayItem> items = {{"/p/sub", true}, {"/p/a.jpg"}, {"/p/notes.txt"}, {"/p/b.PNG"}, {"/p/c.gif"}};
    const QStringList all = {"/p/a.jpg", "/p/b.PNG", "/p/c.gif"};
    struct Case {
        const char* name;
        QList<int> selected;
        QString selectedPath;
        int seconds;
        PlayFilesPlan::Kind kind;
        QStringList pictures;
        QString start;
    };
    // The cases map the selection to a result. Nothing selected plays all pictures with no start.
    // One picture plays all and starts there. One folder opens it. Several play only the selected
    // pictures in list order. A non-picture start is kept only when there is a delay, otherwise
    // the first candidate is used. A selection without pictures gives NothingToPlay.
    const Case cases[] = {
        {"nothing selected", {}, "", 2, PlayFilesPlan::Play, all, ""},
        {"one picture", {3}, "/p/b.PNG", 0, PlayFilesPlan::Play, all, "/p/b.PNG"},
        {"one folder", {0}, "/p/sub", 2, PlayFilesPlan::OpenFolder, {}, ""},
        {"many: only those, in list order", {4, 2, 1}, "/p/c.gif", 2, PlayFilesPlan::Play, {"/p/a.jpg", "/p/c.gif"},
         "/p/c.gif"},
        {"a non-picture start with a delay", {2}, "/p/notes.txt", 2, PlayFilesPlan::Play, all, "/p/notes.txt"},
        {"a non-picture start without a delay", {2}, "/p/notes.txt", 0, PlayFilesPlan::Play, all, "/p/a.jpg"},
        {"a folder first without a delay", {0, 3}, "/p/sub", 0, PlayFilesPlan::Play, {"/p/b.PNG"}, "/p/b.PNG"},
        {"no picture among the selected", {0, 2}, "/p/sub", 2, PlayFilesPlan::NothingToPlay, {}, "/p/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayFilesPlan plan = PlanPlayFiles(items, c.selected, c.selectedPath, c.seconds);
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.pictures, c.pictures);
        // plan.folder is checked only when a folder is opened, and the start only when something
        // plays, since those fields are not part of the other results.
        if (c.kind == PlayFilesPlan::OpenFolder) {
            EXPECT_EQ(plan.folder, c.selectedPath);
        }
        if (c.kind == PlayFilesPlan::Play) {
            EXPECT_EQ(plan.startPicture, c.start);
        }
    }

    // The optional callback is called once per item, counting from 1. An empty item list yields no
    // call, and five items yield 1 to 5.
    QList<int> steps;
    EXPECT_EQ(PlanPlayFiles({}, {}, QString(), 2, [&](int step) { steps.append(step); }).kind,
              PlayFilesPlan::NothingToPlay);
    PlanPlayFiles(items, {1}, "/p/a.jpg", 2, [&](int step) { steps.append(step); });
    EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5}));
}

TEST_F(SlideshowStoreTest, TheQuickViewerGetsThreeArgumentsAndAFailedStartRemovesTheListFile) {
    // The recording service captures each start request instead of launching a program. The scoped
    // object installs it for this test.
    kv::RecordingProgramStartService starter;
    kv::ScopedProgramStartService scoped(starter);
    const QString list = temp + "/Temp1";
    WriteAll(list, "#\r\n/p/a.jpg\r\n");

    // Success returns an empty message. The program path is the program folder plus Rerozed, and
    // the arguments are /RUN, the list file, and the start picture (empty here). The start is not
    // opened as a document.
    EXPECT_EQ(LaunchRerozed(1, list, QString(), "/opt/prog"), "");
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].file, "/opt/prog/Rerozed");
    EXPECT_EQ(starter.started[0].arguments, QStringList({"/RUN", list, ""}));
    EXPECT_FALSE(starter.started[0].openDocument);
    EXPECT_TRUE(QFileInfo::exists(list));  // the quick viewer deletes it when it closes

    // Each failure code maps to a fixed message, and the list file is removed, since the viewer
    // that would delete it never starts.
    const std::pair<int, QString> failures[] = {{kv::SE_ERR_FNF, "File not found"},
                                                {kv::SE_ERR_PNF, "Path not found"},
                                                {kv::ERROR_CANCELLED, "No accociated program found 1223"}};
    for (const auto& [result, message] : failures) {
        WriteAll(list, "#\r\n/p/a.jpg\r\n");
        starter.result = result;
        EXPECT_EQ(LaunchRerozed(1, list, "/p/a.jpg", "/opt/prog"), message);
        EXPECT_FALSE(QFileInfo::exists(list)) << message.toStdString();
    }
    EXPECT_EQ(LaunchFailureMessage(0), "");
}

// The scale is the smaller of maxWidth/width and maxHeight/height. Each side is rounded half to
// even and is never below one pixel. For example, 800x600 into 400x400 uses 0.5, giving 400x300.
TEST(FitWithin, ScalesByTheTighterBoundAndRoundsHalvesToEven) {
    struct Case {
        int width, height, maxWidth, maxHeight, expectedWidth, expectedHeight;
    } const cases[] = {
        {800, 600, 400, 400, 400, 300},
        {600, 800, 400, 400, 300, 400},
        {5, 3, 2, 2, 2, 1},     // scale 0.4: 2.0 x 1.2
        {5, 4, 3, 2, 2, 2},     // scale 0.5: 2.5 -> 2, 2
        {7, 2, 3, 3, 3, 1},     // scale 3/7: 3 x 0.857
        {7, 2, 4, 1, 4, 1},     // scale 0.5: 3.5 -> 4
        {3, 1000, 10, 10, 1, 10},  // never below one pixel
    };
    for (const Case& c : cases) {
        const ScaledSize size = FitWithin(c.width, c.height, c.maxWidth, c.maxHeight);
        EXPECT_EQ(size.width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.expectedHeight) << c.width << "x" << c.height;
    }
}

// 200x100 into 50x40 uses min(0.25, 0.4) = 0.25, giving 50x25. The copy takes a .jpg name and the
// .png name is not created.
TEST_F(SlideshowStoreTest, ALargePictureBecomesAScaledJpegAndOthersAreCopiedUnchanged) {
    const QString show = folder + "/show";
    ASSERT_TRUE(QDir().mkdir(show));
    TSlideshow store;
    store.MaxWidth = 50;
    store.MaxHeight = 40;
    store.Quality = 80;

    ASSERT_TRUE(store.CopyImage(MakePicture(folder + "/wide.png", 200, 100, "PNG"), show)) << store.error().toStdString();
    QImageReader copy(show + "/wide.jpg");
    EXPECT_EQ(copy.format(), "jpeg");
    EXPECT_EQ(copy.size(), QSize(50, 25));
    EXPECT_FALSE(QFileInfo::exists(show + "/wide.png"));

    // A picture already within the bounds, and a file that cannot be decoded as a picture, are
    // each copied byte for byte under their own name.
    const QString small = MakePicture(folder + "/small.png", 50, 40, "PNG");
    const QString unreadable = folder + "/broken.jpg";
    WriteAll(unreadable, "not a picture at all");
    for (const QString& source : {small, unreadable}) {
        ASSERT_TRUE(store.CopyImage(source, show)) << store.error().toStdString();
        EXPECT_EQ(ReadAll(show + "/" + QFileInfo(source).fileName()), ReadAll(source));
    }
    // The three files are wide.jpg, small.png and broken.jpg, so no intermediate file was left
    // behind.
    EXPECT_EQ(QDir(show).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary left over
}

TEST_F(SlideshowStoreTest, ScaledCopiesOfPhotosAreTurnedAsTheirOrientationTagSays) {
    const QString show = folder + "/show";
    ASSERT_TRUE(QDir().mkdir(show));
    TSlideshow store;
    store.MaxWidth = 40;
    store.MaxHeight = 40;
    // For each of the eight orientation values, the copy must look as the tag says. Its size is
    // the shown, possibly rotated, size scaled by 40/64.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString photo = folder + QStringLiteral("/o%1.jpg").arg(orientation);
        WriteAll(photo, kv::test::OrientedJpeg(orientation));
        ASSERT_TRUE(store.CopyImage(photo, show)) << store.error().toStdString();
        const QString copy = show + QStringLiteral("/o%1.jpg").arg(orientation);
        EXPECT_EQ(kv::test::StoredLook(copy), kv::test::ExpectedLook(orientation));
        EXPECT_EQ(QImageReader(copy).size(), kv::test::ShownSize(orientation) * 40 / 64);
    }
}

TEST_F(SlideshowStoreTest, AFailedCopyLeavesNoPartialFileAndAnExistingCopyIsOnlyReplacedWhenConfirmed) {
    const QString show = folder + "/show";
    ASSERT_TRUE(QDir().mkdir(show));
    TSlideshow store;
    // Bounds of 10 by 10 force the 40x40 picture to be downscaled, so its copy is big.jpg, a name
    // already taken by a folder.
    store.MaxWidth = 10;
    store.MaxHeight = 10;

    // A downscaled copy that cannot be written: the target name is taken by a folder.
    ASSERT_TRUE(QDir().mkdir(show + "/big.jpg"));
    EXPECT_FALSE(store.CopyImage(MakePicture(folder + "/big.png", 40, 40, "PNG"), show));
    EXPECT_FALSE(store.error().isEmpty());
    // The failed write sets an error and leaves no file at all in the show folder.
    EXPECT_EQ(QDir(show).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString small = MakePicture(folder + "/small.png", 8, 8, "PNG");
    WriteAll(show + "/small.png", "older copy");
    // Without a ConfirmReplace handler, an existing copy is not overwritten and the copy fails.
    EXPECT_FALSE(store.CopyImage(small, show));  // no one agreed to replace it
    EXPECT_EQ(ReadAll(show + "/small.png"), "older copy");
    QString asked;
    // The handler receives the full path of the existing copy, and returning true lets the copy
    // replace it.
    store.ConfirmReplace = [&](const QString& existing) {
        asked = existing;
        return true;
    };
    EXPECT_TRUE(store.CopyImage(small, show));
    EXPECT_EQ(asked, show + "/small.png");
    EXPECT_EQ(ReadAll(show + "/small.png"), ReadAll(small));

    // A missing source fails and adds nothing, leaving only small.png.
    EXPECT_FALSE(store.CopyImage(folder + "/missing.png", show));
    EXPECT_EQ(QDir(show).entryList(QDir::Files | QDir::Hidden), QStringList({"small.png"}));
}
