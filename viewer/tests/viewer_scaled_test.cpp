// The main window on a high-density screen filled by it: built twice, once at 2x for a
// 1920 x 1080 screen and once at 1.5x for a 1024 x 768 one (KV_SCALE, KV_SCREEN_WIDTH and
// KV_SCREEN_HEIGHT), since the scale is fixed when the application starts.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <gtest/gtest.h>

#include <cmath>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/preview_pane.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

// Before the application starts: the scale is read once, when it does.
const bool kScaled = qputenv("QT_SCALE_FACTOR", KV_SCALE);

// The scale as a number, read the same under any locale (std::atof reads "1.5" as 1 where the
// decimal mark is a comma).
const double kScale = QByteArray(KV_SCALE).toDouble();

// The screen's size in the window's pixels: what a maximized window gets.
QSize ScreenInPixels() {
    return {int(std::lround(KV_SCREEN_WIDTH / kScale)), int(std::lround(KV_SCREEN_HEIGHT / kScale))};
}

QString MakePictureFolder(const QString& name) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(name);
    QImage picture(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(40, 120, 200));
    painter.setPen(QPen(Qt::white, 3));
    for (int x = 0; x < 1600; x += 40) painter.drawLine(x, 0, x, 1200);  // fine lines show a smear
    painter.end();
    kv::test::WriteFile(folder + "/lines.jpg", kv::TJPEGImage::Encode(picture, 90));
    return folder;
}

// Drags the handle between the file list and the preview by `dy` pixels, as the mouse does.
void DragPreviewSplitter(TfmViewer& window, int dy) {
    QWidget* handle = window.sbPreviewSplitter->handle(1);
    const QPoint from(handle->width() / 2, handle->height() / 2), to = from + QPoint(0, dy);
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class ViewerScaledTest : public ::testing::Test, public ServicesFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(kScaled);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        folder = MakePictureFolder(QStringLiteral("scaled-%1").arg(++s_count));
        window = std::make_unique<TfmViewer>();
        window->resize(ScreenInPixels());
        window->show();
        ASSERT_EQ(window->devicePixelRatioF(), kScale);
        window->ExplorerTreeView->SelectPath(folder);
        ASSERT_TRUE(WaitUntil([&] { return window->ExplorerListView->Directory() == folder; }));
    }
    void TearDown() override {
        window.reset();
        CoUninitialize();
    }
    void ShowPicture() {
        window->ExplorerListView->SetSelectedRows({0});
        ASSERT_TRUE(WaitUntil([&] { return Preview().HasPicture() && !Preview().Loading(); }));
    }
    PreviewPane& Preview() { return *window->Preview(); }

    QString folder;
    std::unique_ptr<TfmViewer> window;
    static inline int s_count = 0;
};

TEST_F(ViewerScaledTest, ThePreviewPaneKeepsAUsableHeight) {
    // The window's own layout settles on the first events.
    WaitUntil([] { return false; }, 50);
    const int room = window->sbPreviewSplitter->height();
    EXPECT_GE(window->pnDetails->height(), 100) << "of " << room;
    EXPECT_GE(window->pnDetails->height() * 4, room) << "of " << room;
    // The list keeps room for a line of thumbnails.
    EXPECT_GE(window->ExplorerListView->height(), window->ExplorerListView->ThumbHeight() + 40);
}

// Made larger with the splitter, the preview is decoded again for its new size: the picture it
// paints has at least as many pixels as the pane shows it with, so nothing stays stretched.
TEST_F(ViewerScaledTest, AfterASplitterDragThePreviewIsDrawnForItsNewSize) {
    ShowPicture();
    const qreal ratio = window->devicePixelRatioF();
    // Shrunk to the pane's height (the pane is wide), with a device pixel of the picture for each
    // of the screen's.
    auto drawnForThePane = [&] {
        const QPixmap shown = window->ltPreview->pixmap();
        // The ratio is the device pixels' over the pane's, rounded up to whole device pixels.
        return !Preview().Loading() && std::abs(shown.devicePixelRatio() - ratio) < 0.02 &&
               std::abs(shown.height() - window->pnDetails->height() * ratio) <= 2.0;
    };
    auto describe = [&] {
        const QPixmap shown = window->ltPreview->pixmap();
        return QStringLiteral("painted %1 x %2 at %3 in a pane %4 high, from a picture of %5 x %6")
            .arg(shown.width()).arg(shown.height()).arg(shown.devicePixelRatio()).arg(window->pnDetails->height())
            .arg(Preview().Picture().width()).arg(Preview().Picture().height()).toStdString();
    };
    ASSERT_TRUE(drawnForThePane()) << describe();
    const int paneBefore = window->pnDetails->height();
    DragPreviewSplitter(*window, -120);
    ASSERT_GT(window->pnDetails->height(), paneBefore + 100);
    EXPECT_TRUE(WaitUntil(drawnForThePane)) << describe();
}

// Written when KV_VIEWER_GRAB_DIR names a folder, for a person to look at; nothing is compared.
TEST_F(ViewerScaledTest, GrabTheMainWindow) {
    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KV_VIEWER_GRAB_DIR to write the pictures";
    QDir().mkpath(out);
    ShowPicture();
    auto* list = window->ExplorerListView;
    WaitUntil([&] {
        window->grab();  // a paint queues the thumbnail
        return list->ItemList().Items(0)->ThumbIndex != 0;
    });
    const QString name = QStringLiteral("%1/viewer-%2x-%3x%4").arg(out, QString::fromLatin1(KV_SCALE)).arg(KV_SCREEN_WIDTH).arg(KV_SCREEN_HEIGHT);
    window->grab().save(name + ".png");
    // The preview made larger with the splitter, once it has been drawn afresh.
    DragPreviewSplitter(*window, -120);
    WaitUntil([&] { return false; }, 300);
    WaitUntil([&] { return !Preview().Loading(); });
    window->grab().save(name + "-larger-preview.png");
}

}  // namespace
