// The preview pane and the Info tab's details inside the main window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/files/safe_file_writer.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/media/media_backend.h"
#include "tests/support/media_files.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/forms/file_details_panel.h"
#include "viewer/forms/preview_pane.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

QString MakePreviewFolder(const QString& name) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(name);
    QImage picture(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(40, 120, 200));
    painter.setBrush(QColor(240, 200, 40));
    painter.drawEllipse(picture.rect().adjusted(300, 200, -300, -200));
    painter.end();
    kv::test::WriteFile(folder + "/big.jpg", kv::TJPEGImage::Encode(picture, 85));
    kv::test::WriteFile(folder + "/small.jpg", kv::TJPEGImage::Encode(picture.scaled(80, 60), 90));
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, 10, "Sea Shanty");
    tag.replace(33, 4, "Crew");
    tag[127] = char(17);
    kv::test::WriteFile(folder + "/song.mp3", QByteArray(2048, '\0') + tag);
    kv::test::WriteFile(folder + "/tune.mid", "MThd not really");
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(QColor(230, 120, 30));
    QPainter bars(&frame);
    bars.fillRect(32, 0, 32, 48, QColor(30, 90, 200));
    bars.end();
    kv::test::WriteFile(folder + "/clip.avi", kv::test::MotionJpegAvi(frame, 10, 10));
    return folder;
}

// Renames a new file over `path` that holds `picture` padded to the old file's size (a JPEG
// ends at its end marker) and carries the old file's time to the nanosecond.
bool ReplaceKeepingSizeAndTime(const QString& path, const QByteArray& picture) {
    const QByteArray name = QFile::encodeName(path);
    struct stat old{};
    if (::stat(name.constData(), &old) != 0 || picture.size() > old.st_size) return false;
    const QString aside = path + ".new";
    kv::test::WriteFile(aside, picture + QByteArray(qsizetype(old.st_size) - picture.size(), '\0'));
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(aside).constData(), times, 0) != 0) return false;
    struct stat replacement{};
    if (::stat(QFile::encodeName(aside).constData(), &replacement) != 0 || replacement.st_size != old.st_size ||
        replacement.st_mtim.tv_sec != old.st_mtim.tv_sec || replacement.st_mtim.tv_nsec != old.st_mtim.tv_nsec)
        return false;
    return ::rename(QFile::encodeName(aside).constData(), name.constData()) == 0;
}

int RowOf(kv::explorer::TGXExplorerListView* list, const QString& path) {
    for (int row = 0; row < list->ItemList().Count(); ++row)
        if (list->GetItemPath(row) == path) return row;
    return -1;
}

class PreviewPaneTest : public ::testing::Test, public ServicesFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        m_folder = MakePreviewFolder(QStringLiteral("preview-%1").arg(++s_count));
        window = std::make_unique<TfmViewer>();
        window->resize(1000, 720);
        window->show();
        window->ExplorerTreeView->SelectPath(m_folder);
        ASSERT_TRUE(WaitUntil([&] { return window->ExplorerListView->Directory() == m_folder; }));
    }
    void TearDown() override {
        window.reset();
        CoUninitialize();
    }
    void Select(const QString& name) {
        const int row = RowOf(window->ExplorerListView, m_folder + "/" + name);
        ASSERT_GE(row, 0) << name.toStdString();
        window->ExplorerListView->SetSelectedRows({row});
    }
    QString Path(const QString& name) const { return m_folder + "/" + name; }
    PreviewPane& pane() { return *window->Preview(); }
    bool Shown(const QString& name) {
        return WaitUntil([&] { return pane().HasPicture() && pane().LastStarted() == Path(name) && !pane().Loading(); });
    }

    std::unique_ptr<TfmViewer> window;
    QString m_folder;
    static inline int s_count = 0;
};

TEST_F(PreviewPaneTest, ASelectedPictureIsShrunkIntoThePaneAndLoadedOnce) {
    Select("big.jpg");
    ASSERT_TRUE(Shown("big.jpg"));
    EXPECT_EQ(pane().PictureSize(), QSize(1600, 1200));
    // Decoded no larger than the pane needs (a DCT-scaled decode), and painted within the pane.
    EXPECT_LT(pane().Picture().width(), 1600);
    const QSize painted = window->ltPreview->pixmap().size();
    EXPECT_LE(painted.width(), window->pnDetails->width());
    EXPECT_LE(painted.height(), window->pnDetails->height());
    EXPECT_EQ(window->ltPreview->toolTip(), Path("big.jpg"));

    // The same file again starts nothing.
    pane().OpenPreview(Path("big.jpg"));
    EXPECT_FALSE(pane().Loading());
    EXPECT_TRUE(pane().HasPicture());

    // Rewritten under the same name (as a rotation does), the file is loaded again.
    QImage turned(1200, 1600, QImage::Format_RGB32);
    turned.fill(Qt::darkGreen);
    kv::test::WriteFile(Path("big.jpg"), kv::TJPEGImage::Encode(turned, 85));
    pane().OpenPreview(Path("big.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return pane().PictureSize() == QSize(1200, 1600); }));

    // Actual size decodes the whole picture and lets the scroll box scroll.
    window->Preview()->btNormal->click();
    ASSERT_TRUE(Shown("big.jpg"));
    EXPECT_EQ(pane().Picture().size(), QSize(1200, 1600));
    EXPECT_TRUE(window->Action("mmiViewActualSize")->isChecked());
    EXPECT_EQ(window->ltPreview->pixmap().size(), QSize(1200, 1600));

    // Cleared, the name is forgotten: choosing the file again shows it again.
    window->ClearPreview();
    EXPECT_FALSE(pane().HasPicture());
    window->OpenPreview(Path("big.jpg"));
    EXPECT_TRUE(Shown("big.jpg"));
}

// The preview follows its file: another program's save (written aside and renamed over it)
// shows the new picture and the status line its new size; a file deleted or moved away leaves
// the pane empty.
TEST_F(PreviewPaneTest, ThePreviewFollowsItsFile) {
    QImage turned(1200, 1600, QImage::Format_RGB32);
    turned.fill(Qt::darkGreen);
    const QByteArray newPicture = kv::TJPEGImage::Encode(turned, 85);
    const QByteArray smallerPicture = kv::TJPEGImage::Encode(turned.scaled(300, 400), 85);  // padded to size
    const QString elsewhere = kv::test::Sandbox::instance().makeFolder(QStringLiteral("elsewhere-%1").arg(s_count));
    const struct {
        const char* what;
        std::function<bool(const QString&)> change;
        QSize after;  // empty: the pane is left empty
    } cases[] = {
        {"saved by another program",
         [&](const QString& path) { return kv::files::WriteFileSafely(path, newPicture); }, {1200, 1600}},
        {"deleted", [](const QString& path) { return QFile::remove(path); }, {}},
        {"moved to another folder",
         [&](const QString& path) { return QFile::rename(path, elsewhere + "/moved.jpg"); }, {}},
        // Only the file's identity tells this one apart: the same size and the same time.
        {"replaced by a file of the same size and time",
         [&](const QString& path) { return ReplaceKeepingSizeAndTime(path, smallerPicture); }, {300, 400}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("follow%1.jpg").arg(++n);
        ASSERT_TRUE(QFile::copy(Path("big.jpg"), Path(name)));
        ASSERT_TRUE(WaitUntil([&] { return RowOf(window->ExplorerListView, Path(name)) >= 0; }));
        Select(name);
        ASSERT_TRUE(Shown(name));
        ASSERT_TRUE(window->lFileInfo->text().startsWith("1600 x 1200")) << window->lFileInfo->text().toStdString();
        ASSERT_TRUE(c.change(Path(name)));
        if (!c.after.isEmpty()) {
            EXPECT_TRUE(WaitUntil([&] { return pane().PictureSize() == c.after && !pane().Loading(); }));
            EXPECT_TRUE(pane().HasPicture());
            const QString size = QStringLiteral("%1 x %2").arg(c.after.width()).arg(c.after.height());
            EXPECT_TRUE(WaitUntil([&] { return window->lFileInfo->text().startsWith(size); }))
                << window->lFileInfo->text().toStdString();
            EXPECT_GT(window->ltPreview->pixmap().height(), window->ltPreview->pixmap().width());  // upright now
        } else {
            EXPECT_TRUE(WaitUntil([&] { return !pane().HasPicture() && window->ltPreview->pixmap().isNull(); }));
            EXPECT_TRUE(WaitUntil([&] { return !window->lFileInfo->text().startsWith("1600 x 1200"); }));
        }
    }
}

// The pane grown while its picture was decoded for the smaller pane: once that decode is in, a
// larger one follows (the resize came when there was no picture to decode again).
TEST_F(PreviewPaneTest, APaneThatGrewDuringTheDecodeGetsALargerDecodeAfterIt) {
    window->resize(640, 480);
    ASSERT_TRUE(WaitUntil([&] { return window->pnDetails->width() < 500; }));
    const QSize small = window->pnDetails->size();
    {
        // The decode waits for memory while the test holds all of it.
        kv::DecodeBudget::Reservation all;
        QString reason;
        ASSERT_TRUE(kv::DecodeBudget::Reserve(kv::DecodeBudget::Limit() - 4096, &all, &reason)) << reason.toStdString();
        Select("big.jpg");
        ASSERT_TRUE(pane().Loading());
        window->resize(1400, 1000);
        ASSERT_TRUE(WaitUntil([&] { return window->pnDetails->width() > 2 * small.width(); }));
        WaitUntil([] { return false; }, 300);  // the resize has settled
        ASSERT_TRUE(pane().Loading());
        ASSERT_FALSE(pane().HasPicture());
    }
    ASSERT_TRUE(Shown("big.jpg"));
    // Shrunk to fit the grown pane, the picture needs this many pixels across.
    const QSize pane = window->pnDetails->size();
    const double scale = std::min({1.0, pane.width() / 1600.0, pane.height() / 1200.0});
    const int needed = int(1600 * scale) - 1;
    EXPECT_TRUE(WaitUntil([&] { return !this->pane().Loading() && this->pane().Picture().width() >= needed; }))
        << "decoded " << this->pane().Picture().width() << " wide for a picture painted " << needed << " wide";
}

TEST_F(PreviewPaneTest, QuickReselectionShowsOnlyTheLastPicture) {
    for (int i = 0; i < 5; ++i) {
        window->OpenPreview(Path("big.jpg"));
        window->OpenPreview(Path("small.jpg"));
    }
    ASSERT_TRUE(Shown("small.jpg"));
    WaitUntil([] { return false; }, 100);  // anything stale would arrive meanwhile
    EXPECT_EQ(pane().PictureSize(), QSize(80, 60));
    EXPECT_EQ(pane().LastStarted(), Path("small.jpg"));
    EXPECT_FALSE(window->CancelPreview);  // the next progress report cleared it
}

TEST_F(PreviewPaneTest, HidingThePaneKeepsTheFitMode) {
    window->Preview()->btScaled->click();
    QAction* paneItem = window->Action("PreviewPaneMnu");
    paneItem->trigger();
    EXPECT_FALSE(paneItem->isChecked());
    EXPECT_FALSE(window->pnDetails->isVisible());
    EXPECT_TRUE(window->Preview()->btUp->isVisible());
    EXPECT_FALSE(window->Preview()->btScaled->isEnabled());
    Select("small.jpg");
    EXPECT_TRUE(pane().LastStarted().isEmpty());  // hidden: no loader starts
    window->Preview()->btUp->click();
    EXPECT_TRUE(window->pnDetails->isVisible());
    EXPECT_EQ(pane().Fit(), PreviewFit::ScaleToFit);
    ASSERT_TRUE(Shown("small.jpg"));  // shown again: the selection is previewed
    // Scale to fit enlarges the small picture to the pane.
    const QSize painted = window->ltPreview->pixmap().size();
    EXPECT_TRUE(painted.width() == window->pnDetails->width() || painted.height() == window->pnDetails->height());
}

TEST_F(PreviewPaneTest, CopyPutsThePictureBesideTheCopiedFiles) {
    Select("big.jpg");
    ASSERT_TRUE(Shown("big.jpg"));
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(Path("big.jpg"))});
    QApplication::clipboard()->setMimeData(files);
    window->CopyPreviewImage();
    // The preview as decoded at once; the full picture, decoded by a job, takes its place.
    const auto clipboardPicture = [] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()).size() : QSize();
    };
    EXPECT_EQ(clipboardPicture(), pane().Picture().size());
    ASSERT_TRUE(WaitUntil([&] { return clipboardPicture() == QSize(1600, 1200); }));
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(Path("big.jpg"))});
    // The second call (after the copy itself) puts the full picture at once.
    window->CopyPreviewImage();
    EXPECT_EQ(clipboardPicture(), QSize(1600, 1200));
}

// The shown picture replaced by a FIFO: changing the fit, Copy and showing the pane again never
// wait for a writer, on the GUI thread or in a job (which would keep the process from ending).
TEST_F(PreviewPaneTest, APictureThatBecameAFifoBlocksNothing) {
    Select("big.jpg");
    ASSERT_TRUE(Shown("big.jpg"));
    const QByteArray fifo = QFile::encodeName(Path("big.jpg"));
    ASSERT_EQ(::unlink(fifo.constData()), 0);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Whatever still waits for a writer is let go by one, so the test can end.
    struct ReleaseReaders {
        QByteArray path;
        ~ReleaseReaders() {
            for (int i = 0; i < 4; ++i) {
                const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
            }
        }
    } release{fifo};

    const QImage shown = pane().Picture();
    window->CopyPreviewImage();  // returns: the full decode is a job's
    window->Preview()->btNormal->click();
    ASSERT_TRUE(WaitUntil([&] { return !pane().Loading(); }, 10000)) << "the re-decode waits for a writer";
    EXPECT_TRUE(pane().LastError().contains("FIFO")) << pane().LastError().toStdString();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), shown.size());

    QAction* paneItem = window->Action("PreviewPaneMnu");
    paneItem->trigger();
    window->ClearPreview();
    paneItem->trigger();
    ASSERT_TRUE(WaitUntil([&] { return pane().LastStarted() == Path("big.jpg") && !pane().Loading(); }, 10000));
    EXPECT_TRUE(pane().LastError().contains("FIFO")) << pane().LastError().toStdString();
}

TEST_F(PreviewPaneTest, TheInfoTabShowsCommentsTagsAndMediaErrors) {
    window->pgTagMenu->setCurrentIndex(2);
    FileDetailsPanel* details = window->FileDetails();
    Select("small.jpg");
    EXPECT_EQ(details->lbFilename->text(), "small.jpg");
    EXPECT_EQ(details->lbType->text(), "JPG");
    EXPECT_EQ(details->ImageComment->toPlainText(), "No comments in file");
    EXPECT_TRUE(details->pnImage->isVisible());
    EXPECT_FALSE(details->pnMP3->isVisible());

    Select("song.mp3");
    EXPECT_FALSE(details->pnImage->isVisible());
    EXPECT_TRUE(details->pnMP3->isVisible());
    EXPECT_EQ(details->lbTitle->text(), "Sea Shanty");
    EXPECT_EQ(details->lbArtist->text(), "Crew");
    EXPECT_EQ(details->lbGenre->text(), "Rock");
    EXPECT_EQ(details->lbSize->text(), "2");
    EXPECT_TRUE(details->lbPlay->isVisible());

    // No player here for MIDI: the message shows and nothing plays.
    Select("tune.mid");
    EXPECT_FALSE(details->lbMediaErrorMsg->isVisible());
    details->lbPlayClick(details->lbPlay);
    EXPECT_TRUE(details->lbMediaErrorMsg->isVisible());
    EXPECT_EQ(details->lbMediaErrorMsg->text(), "Unable to play media");
    EXPECT_NE(details->Player().Mode(), kv::media::TMPModes::mpPlaying);
    EXPECT_EQ(details->lbPlay->text(), "Play");

    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        window->grab().save(out + "/viewer-info-details.png");
        window->pgTagMenu->setCurrentIndex(0);
        Select("big.jpg");
        if (Shown("big.jpg")) window->grab().save(out + "/viewer-preview.png");
    }
}

// Tab reaches the Info tab's two links and then Play and Stop; Return or Space presses them.
TEST_F(PreviewPaneTest, TabReachesTheInfoTabsLinksAndPlayAndStopAndTheKeysPressThem) {
    window->pgTagMenu->setCurrentIndex(2);
    FileDetailsPanel* details = window->FileDetails();
    Select("tune.mid");
    ASSERT_TRUE(details->lbPlay->isVisible());
    window->activateWindow();
    window->pgTagMenu->tabBar()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == window->pgTagMenu->tabBar(); }));
    QList<QWidget*> reached;
    for (int i = 0; i < 20 && !reached.contains(details->lbStop); ++i) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    const QList<QWidget*> expected = {window->lbFileFormats, window->lbThumbnailSize, details->lbPlay, details->lbStop};
    qsizetype previous = -1;
    for (QWidget* control : expected) {
        const qsizetype at = reached.indexOf(control);
        EXPECT_GT(at, previous) << control->objectName().toStdString() << " is not reached by Tab, or out of turn";
        previous = at;
    }
    if (const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR"); !out.isEmpty()) {
        QDir().mkpath(out);
        window->pnSettings->grab().save(out + "/viewer-info-keys.png");  // Stop has the focus
    }

    // No player here for MIDI: Return on Play shows the message, as a click does.
    details->lbPlay->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(details->lbMediaErrorMsg->isVisible());

    // Each link opens the options on its page: by Space and by Return.
    const struct {
        QLabel* link;
        Qt::Key key;
        int page;
    } links[] = {{window->lbFileFormats, Qt::Key_Space, 1}, {window->lbThumbnailSize, Qt::Key_Return, 0}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.link->objectName().toStdString());
        l.link->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == l.link; }));
        int shownPage = -1;
        kv::test::WhenModalWindow([](QWidget* w) { return qobject_cast<TfrmPreferences*>(w) != nullptr; },
                                  [&](QWidget* w) {
                                      shownPage = static_cast<TfrmPreferences*>(w)->PageControl1->currentIndex();
                                      static_cast<TfrmPreferences*>(w)->reject();
                                  },
                                  "options", 5000);
        QTest::keyClick(window->windowHandle(), l.key);
        EXPECT_EQ(shownPage, l.page);
    }
}

TEST_F(PreviewPaneTest, AVideoPlaysOnTheInfoTabUntilItsEnd) {
    const auto& backend = kv::media::PrepareMediaBackend();
    if (!backend.usable) GTEST_SKIP() << "this machine cannot play media: " << backend.reason.toStdString();
    window->pgTagMenu->setCurrentIndex(2);
    FileDetailsPanel* details = window->FileDetails();
    Select("clip.avi");
    ASSERT_TRUE(details->pnVideo->isVisible());
    details->lbPlayClick(details->lbPlay);
    EXPECT_FALSE(details->lbMediaErrorMsg->isVisible());
    EXPECT_EQ(details->lbPlay->text(), "Playing...");

    // The first frame shows on the video panel: orange on the left, blue on the right.
    auto* surface = details->pnVideo->findChild<QWidget*>(QStringLiteral("oVidDisplay"));
    ASSERT_NE(surface, nullptr);
    const QPoint left(surface->width() / 2 - 10, surface->height() / 2);
    ASSERT_TRUE(WaitUntil([&] { return surface->grab().toImage().pixelColor(left).red() > 180; }))
        << "no frame showed";
    const QImage shown = surface->grab().toImage();
    EXPECT_GT(shown.pixelColor(surface->width() / 2 + 10, surface->height() / 2).blue(), 150);
    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        window->grab().save(out + "/viewer-info-video.png");
    }

    // A second of video without sound runs on the clock alone: it ends, and Play is offered again.
    EXPECT_TRUE(WaitUntil([&] { return details->lbPlay->text() == "Play"; }));
    EXPECT_EQ(details->lbStop->property("Tag").toInt(), 2);
}

}  // namespace
