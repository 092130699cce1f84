#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QProcess>
#include <QToolButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/imaging/imaging_image.h"
#include "platform/win/message_dialog.h"
#include "rerozed/core/drop_files_block.h"
#include "rerozed/core/picture_effects.h"
#include "rerozed/forms/picture_view.h"
#include "rerozed/forms/frm_viewer.h"
#include "rerozed/core/display_picture.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/small_imaging_limits.h"
#include "tests/support/test_files.h"
#include "tests/support/unprivileged_access.h"
#include "tests/support/wait_until.h"

namespace {

using namespace kv::rerozed;

QImage Fixture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    return image;
}

QString WriteJpeg(const QString& path, QSize size) {
    kv::test::WriteFile(path, kv::TJPEGImage::Encode(Fixture(size.width(), size.height()), 90));
    return path;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PictureEffects, EachEffectChangesThePictureAsItsNameSays) {
    const QImage picture = Fixture(40, 30);
    EXPECT_EQ(Grayscale8(picture).format(), QImage::Format_Grayscale8);
    EXPECT_EQ(Rotate90(picture).size(), QSize(30, 40));
    // A quarter turn clockwise: the top-left corner goes to the top-right.
    EXPECT_EQ(Rotate90(picture).pixel(29, 0), picture.pixel(0, 0));
    EXPECT_EQ(Resized(picture, 20, 10, true).size(), QSize(20, 10));

    const QImage mosaic = ApplyEffect(picture, Effect::Mosaic, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(mosaic.pixel(x, y), mosaic.pixel(0, 0));
    EXPECT_NE(mosaic.pixel(0, 0), mosaic.pixel(8, 0));
    EXPECT_GT(qGray(ApplyEffect(picture, Effect::Brightness, 50).pixel(5, 5)), qGray(picture.pixel(5, 5)));
    EXPECT_LT(qGray(ApplyEffect(picture, Effect::Gradient, 100).pixel(20, 0)), 3);  // black at the top

    for (Effect effect : {Effect::Contrast, Effect::Hue, Effect::Saturation, Effect::Sharpen, Effect::Blur,
                          Effect::Emboss, Effect::Oilify}) {
        const QImage result = ApplyEffect(picture, effect, RangeOf(effect).initial);
        EXPECT_EQ(result.size(), picture.size()) << int(effect);
        EXPECT_NE(result.convertToFormat(QImage::Format_RGB32), picture) << int(effect);
    }
}

TEST(DropFilesBlock, HeaderThenThePathAndTwoNuls) {
    const QByteArray small = DropFilesBlock(QStringLiteral("/a.jpg"));
    EXPECT_EQ(small, QByteArray("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0/a.jpg\0\0", 28));
    const QString longPath = QLatin1Char('/') + QString(2999, QLatin1Char('x'));
    const QByteArray large = DropFilesBlock(longPath);
    EXPECT_EQ(large.size(), 20 + 3000 + 2);
    EXPECT_EQ(large.mid(20, 3000), longPath.toUtf8());
    EXPECT_TRUE(large.endsWith(QByteArray("\0\0", 2)));
}

// Answers the edit dialogs from a script.
class ScriptedDialogs : public EditDialogs {
public:
    std::deque<int> answers;  // for effect and size dialogs, front first
    SaveChoice save;
    QString folder;
    int effectRuns = 0;

    int runEffect(QWidget*, Effect, const QImage&, int*) override {
        ++effectRuns;
        return next();
    }
    int runSize(QWidget*, bool, int* width, int* height) override {
        *width /= 2;
        *height /= 2;
        return next();
    }
    SaveChoice runSave(QWidget*, const QString&, const QString&) override { return save; }
    QString browseFolder(QWidget*, const QString&) override { return folder; }

private:
    int next() {
        if (answers.empty()) return kDialogCancelled;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class QuickViewerEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kv::test::Sandbox::instance().makeTestFolder();
        a = WriteJpeg(folder + QStringLiteral("/a.jpg"), {120, 80});
        b = WriteJpeg(folder + QStringLiteral("/b.jpg"), {120, 80});
        const QString list = folder + QStringLiteral("/list.txt");
        kv::test::WriteFile(list, (a + "\r\n" + b + "\r\n").toUtf8());
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        window.setEditDialogs(std::move(owned));
        window.setScreenSizeForTesting({1024, 768});
        window.start({QStringLiteral("/RUN"), list, a});
    }
    std::vector<QString> texts() const {
        std::vector<QString> result;
        for (const auto& m : messages.shown)
            if (!m.text.startsWith(QStringLiteral("Translation error"))) result.push_back(m.text);
        return result;
    }

    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    QString folder, a, b;
    TfrmViewer window;
    ScriptedDialogs* dialogs = nullptr;
};

TEST_F(QuickViewerEditTest, ACancelledDialogKeepsAnEarlierEditAndNextAsksToSave) {
    dialogs->answers = {kDialogConfirmed, kDialogCancelled};
    window.BrightnessMnuClick(1);
    window.BrightnessMnuClick(2);
    EXPECT_EQ(dialogs->effectRuns, 2);
    EXPECT_TRUE(window.session().Modified);
    EXPECT_FALSE(window.sbSave->isHidden());
    EXPECT_FALSE(window.sbUndo->isHidden());

    messages.answers = {kv::mrNo};
    window.PreviousThumbnailMnuClick(TfrmViewer::kNextTag);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], QStringLiteral("The file \"%1\" has been modified.  Save changes?").arg(a));
    EXPECT_EQ(window.windowTitle(), b);
    EXPECT_FALSE(window.session().Modified);
    EXPECT_TRUE(window.sbSave->isHidden());
    EXPECT_EQ(Bytes(a), kv::TJPEGImage::Encode(Fixture(120, 80), 90));  // nothing written
}

TEST_F(QuickViewerEditTest, SaveAsWithoutEditsInsertsTheNewFileAtTheCurrentIndex) {
    dialogs->save = {kDialogConfirmed, folder + QStringLiteral("/copy.png"), 75};
    window.SaveAs1Click();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(window.session().Pictures, QStringList({folder + QStringLiteral("/copy.png"), a, b}));
    QImage saved(folder + QStringLiteral("/copy.png"));
    EXPECT_EQ(saved.size(), QSize(120, 80));
}

// The type a file's first bytes say it is.
QString TypeOfBytes(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("png");
    if (bytes.startsWith("\xFF\xD8\xFF")) return QStringLiteral("jpeg");
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4))) return QStringLiteral("tiff");
    if (bytes.startsWith("BM")) return QStringLiteral("bmp");
    return QStringLiteral("unknown");
}

// The name's extension, when it is one of the offered types, decides the type written; any
// other name gets the chosen type's extension.
TEST_F(QuickViewerEditTest, SaveAsWritesTheTypeTheNameSays) {
    const struct {
        const char* typed;
        int chosen;
        const char* written;
        const char* type;
    } cases[] = {
        {"x.png", 73, "x.png", "png"},     {"y.JPG", 75, "y.JPG", "jpeg"},   {"z.tiff", 69, "z.tiff", "tiff"},
        {"w.bmp", 3, "w.bmp", "bmp"},      {"v.Jpeg", 3, "v.Jpeg", "jpeg"},  {"u", 75, "u.png", "png"},
        {"t.gif", 73, "t.gif.jpg", "jpeg"}, {"s.", 69, "s.bmp", "bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString written = folder + QLatin1Char('/') + QLatin1String(c.written);
        dialogs->save = {kDialogConfirmed, folder + QLatin1Char('/') + QLatin1String(c.typed), c.chosen};
        window.SaveAs1Click();
        EXPECT_TRUE(texts().empty()) << texts().front().toStdString();
        EXPECT_EQ(TypeOfBytes(Bytes(written)).toStdString(), c.type);
        EXPECT_EQ(QDir(folder).entryList({QLatin1String(c.typed) + QLatin1Char('*')}, QDir::Files),
                  QStringList{QLatin1String(c.written)});
        EXPECT_EQ(window.session().Pictures.value(window.session().CurrentIndex), written);
    }
}

// The extension alone picks the GIF reader: names Rerozed's own Save As makes ("card.gif" saved as
// JPEG) open, show and edit as what they hold; a GIF in any case of its extension is still one.
TEST_F(QuickViewerEditTest, OnlyTheExtensionSendsAPictureToTheGifReader) {
    const QString pngFile = folder + QStringLiteral("/t.gif.png");
    ASSERT_TRUE(Fixture(90, 60).save(pngFile, "PNG"));
    kv::TGIFImage gif;
    gif.AddFrame(Fixture(70, 50), 10);
    const QString gifFile = folder + QStringLiteral("/still.GIF");
    ASSERT_TRUE(gif.SaveToFile(gifFile));
    const struct {
        QString path;
        QSize size;
    } cases[] = {
        {WriteJpeg(folder + QStringLiteral("/card.gif.jpg"), {110, 70}), {110, 70}},
        {WriteJpeg(folder + QStringLiteral("/birthday.gifts.jpg"), {100, 75}), {100, 75}},
        {pngFile, {90, 60}},
        {gifFile, {70, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        messages.shown.clear();
        window.display(c.path);
        ASSERT_TRUE(texts().empty()) << texts().front().toStdString();
        EXPECT_EQ(window.shownPicture().size(), c.size);
        EXPECT_EQ(window.windowTitle(), c.path);
        window.RotateMnuClick();
        ASSERT_TRUE(texts().empty()) << texts().front().toStdString();
        EXPECT_EQ(window.editor().picture().size(), c.size.transposed());
        window.sbUndoClick();
    }
}

TEST_F(QuickViewerEditTest, AFailedSaveKeepsTheEditAndTheStepWaits) {
    // A folder that does not exist, and the picture itself made read-only: neither is written.
    kv::test::UnprivilegedAccess asOwner;
    const QByteArray before = Bytes(a);
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0444), 0);
    const struct {
        QString target;
        QString reason;
    } cases[] = {
        {folder + QStringLiteral("/no-such-folder/a.jpg"), QString()},
        {a, QStringLiteral("(-1) Cannot write \"%1\": the file is read-only").arg(a)},
    };
    window.BrightnessMnuClick(5);  // grayscale, no dialog
    ASSERT_TRUE(window.session().Modified);
    EXPECT_EQ(window.editor().bitsPerPixel(), 8);
    for (const auto& c : cases) {
        messages.shown.clear();
        dialogs->save = {kDialogConfirmed, c.target, 73};
        messages.answers = {kv::mrYes, kv::mrOk};
        window.PreviousThumbnailMnuClick(TfrmViewer::kNextTag);
        ASSERT_EQ(texts().size(), 2u);
        EXPECT_TRUE(texts()[1].startsWith(QStringLiteral("The following error occured:\r(-1) Cannot write \"")))
            << texts()[1].toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(texts()[1].contains(c.reason)) << texts()[1].toStdString();
        }
        EXPECT_TRUE(texts()[1].endsWith(QStringLiteral(
            ".\rCheck for permission constraints or read-only attributes.\r\rHint: Try to use [Actions-Save As] to "
            "save the file in a different folder")));
        EXPECT_TRUE(window.session().Modified);
        EXPECT_FALSE(window.sbSave->isHidden());
        EXPECT_EQ(window.windowTitle(), a);  // still on the edited picture
    }
    EXPECT_EQ(Bytes(a), before);
    EXPECT_EQ(QFileInfo(a).permissions() & QFileDevice::WriteOwner, 0);
}

// A turned picture larger than ImageMagick allows (its limits lowered so that 120 x 80 pixels
// stand for 16000 x 9000 under the system's policy) is refused with a message naming the file;
// the window stays with the edit, and nothing is written.
TEST_F(QuickViewerEditTest, APictureTooLargeToSaveKeepsTheWindowAndTheEdit) {
    const QByteArray before = Bytes(a);
    window.RotateMnuClick();
    ASSERT_TRUE(window.session().Modified);
    kv::test::SmallImagingLimits small(32 << 10, 64 << 10);
    dialogs->save = {kDialogConfirmed, a, 73};
    messages.answers = {kv::mrYes, kv::mrOk};
    window.PreviousThumbnailMnuClick(TfrmViewer::kNextTag);
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_TRUE(texts()[1].startsWith(
        QStringLiteral("The following error occured:\r(-1) Cannot save \"%1\": the picture of 80 x 120 pixels is too large: ")
            .arg(a)))
        << texts()[1].toStdString();
    EXPECT_TRUE(window.session().Modified);
    EXPECT_EQ(window.windowTitle(), a);
    EXPECT_EQ(window.editor().picture().size(), QSize(80, 120));
    EXPECT_EQ(Bytes(a), before);
}

TEST_F(QuickViewerEditTest, RotatingTwiceWithFitKeepsTheWindowAndResizeRelaysIt) {
    const QSize before = window.geometry().size();
    window.RotateMnuClick();
    EXPECT_EQ(window.PictureWidth, 80);
    EXPECT_EQ(window.PictureHeight, 120);
    window.RotateMnuClick();
    EXPECT_EQ(window.geometry().size(), before);
    EXPECT_EQ(window.editor().picture().size(), QSize(120, 80));

    dialogs->answers = {kDialogConfirmed};
    window.BrightnessMnuClick(27);  // resample to half
    EXPECT_EQ(window.editor().picture().size(), QSize(60, 40));
    EXPECT_EQ(window.PictureWidth, 60);
}

TEST_F(QuickViewerEditTest, TheInfoLineTellsOfTheSavedPictureAfterARotateAndSave) {
    EXPECT_TRUE(window.lbSlogan->text().startsWith(QStringLiteral("a.jpg / 120 x 80 x ")))
        << window.lbSlogan->text().toStdString();
    window.RotateMnu->trigger();
    dialogs->save = {kDialogConfirmed, a, 73};
    QTest::mouseClick(window.sbSave, Qt::LeftButton);
    ASSERT_TRUE(texts().empty()) << texts()[0].toStdString();
    ASSERT_EQ(QImage(a).size(), QSize(80, 120));
    EXPECT_TRUE(window.lbSlogan->text().startsWith(QStringLiteral("a.jpg / 80 x 120 x ")))
        << window.lbSlogan->text().toStdString();
}

TEST_F(QuickViewerEditTest, TheSlideshowDisablesEditingAndCopiesGoBesideAClash) {
    window.Slideshow->start(100000);
    window.pmActionPopup();
    for (QAction* action : std::initializer_list<QAction*>{window.NextThumbnailMnu, window.PreviousThumbnailMnu, window.EditMnu->menuAction(),
                            window.SendToTavolin1, window.SaveImagetoMnu, window.FitToScreenMnu, window.StayOnTopMnu,
                            window.RotateMnu, window.FullscreenMnu})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(window.CopyImage1->isEnabled());
    window.Slideshow->stop();
    window.pmActionPopup();
    EXPECT_TRUE(window.EditMnu->menuAction()->isEnabled());

    const QString target = kv::test::Sandbox::instance().makeFolder(QStringLiteral("copy-target"));
    kv::test::WriteFile(target + QStringLiteral("/a.jpg"), "someone else's a.jpg");
    dialogs->folder = target;
    window.SaveImagetoMnuClick();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(Bytes(target + QStringLiteral("/a.jpg")), "someone else's a.jpg");
    const QStringList names = QDir(target).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(Bytes(target + QLatin1Char('/') + names.at(0)), Bytes(a));

    window.CopyImage1Click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(data->data(QString::fromLatin1(kDropFilesFormat)), DropFilesBlock(a));
    EXPECT_EQ(data->urls().value(0).toLocalFile(), a);
}

// Changing the layout shows the picture again, an unsaved edit included.
TEST_F(QuickViewerEditTest, LayoutChangesKeepAnUnsavedEdit) {
    window.RotateMnuClick();
    ASSERT_TRUE(window.session().Modified);
    ASSERT_EQ(window.PictureWidth, 80);
    for (QAction* layout : {window.FullscreenMnu, window.FullscreenMnu, window.FitToScreenMnu, window.FitToScreenMnu}) {
        layout->trigger();
        EXPECT_TRUE(window.session().Modified) << layout->text().toStdString();
        EXPECT_EQ(window.PictureWidth, 80) << layout->text().toStdString();
        EXPECT_EQ(window.PictureHeight, 120) << layout->text().toStdString();
    }
}

// Pressed over the picture, each shortcut the menu shows runs its command, and only while the
// menu would offer that command.
TEST_F(QuickViewerEditTest, TheMenusShortcutsWorkOverThePicture) {
    const QString target = kv::test::Sandbox::instance().makeFolder(QStringLiteral("shortcut-target"));
    dialogs->folder = target;
    auto press = [this](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(window.ltPreview->viewport(), &event);
    };
    QGuiApplication::clipboard()->clear();
    const struct {
        int key;
        std::function<bool()> done;
    } cases[] = {
        {Qt::Key_F, [&] { return window.FullscreenMnu->isChecked(); }},  // shows the picture anew
        {Qt::Key_R, [&] { return window.session().Modified && window.PictureWidth == 80; }},
        {Qt::Key_S, [&] { return QDir(target).entryList(QDir::Files).size() == 1; }},
        {Qt::Key_C, [&] {
             const QMimeData* data = QGuiApplication::clipboard()->mimeData();
             return data && data->hasImage();
         }},
    };
    for (const auto& c : cases) {
        press(c.key);
        EXPECT_TRUE(c.done()) << QKeySequence(c.key).toString().toStdString();
    }

    // While a slideshow runs the menu offers no rotation, and neither does the key.
    window.Slideshow->start(100000);
    press(Qt::Key_R);
    EXPECT_EQ(window.PictureWidth, 80);
    window.Slideshow->stop();
    press(Qt::Key_R);
    EXPECT_EQ(window.PictureWidth, 120);
}

TEST(QuickViewerLoad, PngAndTiffComeOutAtTheSizeTheyAreShown) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("shown-size"));
    QImage stripes(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, x < 300 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    kv::TImagingImage writer;
    writer.SetImage(stripes);
    for (const auto& [name, format] : {std::pair{"p.png", kv::kFormatPng}, std::pair{"p.tif", kv::kFormatTif}}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QString error;
        ASSERT_TRUE(writer.Save(path, format, 24, 2, &error)) << error.toStdString();
        // 600 x 400 on a 250 x 250 area: shrunk by 2 while decoding, then smoothly to the size the
        // whole picture would have been scaled to.
        const auto area = [](QSize full) { return full.scaled(250, 250, Qt::KeepAspectRatio); };
        DisplayPicture picture;
        ASSERT_TRUE(LoadDisplayPicture(path, area, &picture, &error)) << error.toStdString();
        EXPECT_EQ(QSize(picture.width, picture.height), QSize(600, 400));
        EXPECT_EQ(picture.image.size(), stripes.size().scaled(area(stripes.size()), Qt::KeepAspectRatio));
        EXPECT_EQ(picture.image.pixel(10, 80), qRgb(200, 30, 30));
        EXPECT_EQ(picture.image.pixel(240, 80), qRgb(30, 30, 200));
    }
}

TEST(QuickViewerOrientation, PhotosAreShownTurnedAsTheirTagSaysAndARotateWritesWhatWasSeen) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("orientation"));
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString path = folder + QStringLiteral("/o%1.jpg").arg(orientation);
        kv::test::WriteFile(path, kv::test::OrientedJpeg(orientation));
        // Loaded for the screen at full size and shrunk (a scaled decode).
        for (const int shrink : {1, 3}) {
            DisplayPicture picture;
            QString error;
            ASSERT_TRUE(LoadDisplayPicture(path, [shrink](QSize full) { return full / shrink; }, &picture, &error))
                << error.toStdString();
            EXPECT_EQ(QSize(picture.width, picture.height), kv::test::ShownSize(orientation));
            EXPECT_EQ(kv::test::Look(picture.image), kv::test::ExpectedLook(orientation)) << "shrink " << shrink;
        }

        TfrmViewer window;
        auto owned = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs* dialogs = owned.get();
        window.setEditDialogs(std::move(owned));
        window.setScreenSizeForTesting({1024, 768});
        window.start({path});
        EXPECT_EQ(QSize(window.PictureWidth, window.PictureHeight), kv::test::ShownSize(orientation));
        window.RotateMnuClick();
        EXPECT_EQ(kv::test::Look(window.editor().picture()), kv::test::ExpectedLook(orientation, 1));
        const QString saved = folder + QStringLiteral("/turned%1.jpg").arg(orientation);
        dialogs->save = {kDialogConfirmed, saved, 73};
        window.SaveAs1Click();
        // Any other program sees the turned picture as it was seen here: the pixels turned, no tag.
        EXPECT_EQ(kv::test::StoredLook(saved), kv::test::ExpectedLook(orientation, 1));
        EXPECT_EQ(kv::test::StoredOrientation(saved), 0);
    }
    for (const auto& m : messages.shown)
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Translation error"))) << m.text.toStdString();
}

TEST(QuickViewerSave, AKilledSaveLeavesTheOriginalByteIdentical) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("killed-save"));
    const QString source = WriteJpeg(folder + QStringLiteral("/source.jpg"), {1200, 900});
    const QString original = folder + QStringLiteral("/original.jpg");
    kv::test::WriteFile(original, "the original bytes");
    QProcess writer;
    writer.start(QStringLiteral(KV_SAVE_PROBE), {source, original});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(kv::test::WaitUntil([&] {
        writer.waitForReadyRead(50);
        return writer.readAllStandardOutput().contains("writing") || writer.state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_EQ(writer.state(), QProcess::Running);
    writer.kill();  // SIGKILL in the middle of writing
    ASSERT_TRUE(writer.waitForFinished());
    EXPECT_EQ(Bytes(original), "the original bytes");
}

}  // namespace
