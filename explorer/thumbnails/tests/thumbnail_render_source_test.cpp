/*
 * Tests the thumbnail source that list views use. The source draws blank cells, renders cells
 * through the renderer and its disk cache, and answers from the cache when it can. The first test
 * also installs it in a list view in thumbnail style, runs the item list's thumbnail thread and
 * checks the row's cell and the worker's log lines. The second compares cached cells with rendered
 * ones and checks how a changed or forgotten picture loses its entry.
 */
#include "explorer/thumbnails/thumbnail_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "platform/routines/orvanta_routines.h"
#include "explorer/thumbnails/disk_cache.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/shell/shell_common.h"
#include "platform/files/user_folders.h"
#include "tests/support/sandbox.h"

namespace kv::explorer {
namespace {

TEST(ThumbnailRenderSource, ListViewCellsComeFromTheRendererAndItsCache) {
    const QString folder = test::Sandbox::instance().makeFolder("source-listview");
    const QString logFolder = test::Sandbox::instance().makeFolder("source-listview-log");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(logFolder);  // the trace log lands here
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 30));
    {
        QFile file(folder + "/red.jpg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TJPEGImage::Encode(picture, 90));
    }

    TGXCellColors colors;
    colors.BtnFace = qRgb(10, 20, 30);
    auto source = std::make_shared<TGXThumbnailSource>(colors);
    // The blank cell uses the given colours: the face colour inside and black at the bottom-right
    // corner.
    const QImage blank = source->blankCell(QSize(60, 80));
    EXPECT_EQ(blank.pixel(30, 40), colors.BtnFace);
    EXPECT_EQ(blank.pixel(59, 79), colors.Black);

    shell::ItemIdList pidl;
    ASSERT_TRUE(shell::GetPIDLFromPath(0, folder + "/red.jpg", pidl));
    const QImage cell = source->renderCell(pidl, folder + "/red.jpg", QSize(60, 80), {});
    ASSERT_EQ(cell.size(), QSize(60, 80));
    EXPECT_NEAR(qRed(cell.pixel(30, 40)), 200, 6);

    // Installed in a list view in thumbnail style, its cells arrive for the rows.
    TGXExplorerListView view;
    view.SetThumbnailSource(source);
    // Index 0 is the blank frame, so it shows the source's face colour even before thumbnail style
    // is set.
    EXPECT_EQ(view.ThumbImage(0).pixel(30, 40), colors.BtnFace);  // the blank frame is the source's
    view.SetViewStyleEx(gvsThumb);
    view.SetDirectory(folder);
    ASSERT_EQ(view.ItemList().Count(), 1);
    // Rows are fetched, then the thread is started and awaited; events are then processed so the
    // delivered cells reach the view.
    view.FetchRange(0, 0);
    view.ItemList().StartThumbnailThread();
    ASSERT_TRUE(view.ItemList().WaitForThumbnails());
    QCoreApplication::processEvents();
    const TGXItemData* row = view.ItemList().Items(0);
    // A delivered cell gets an index after the blank frame at 0.
    ASSERT_GT(row->ThumbIndex, 0);
    EXPECT_NEAR(qRed(view.ThumbImage(row->ThumbIndex).pixel(30, 40)), 200, 6);

    QFile log(logFolder + "/Quillet.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The worker's lines: the item, the empty queue it found, its end.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    // At least five lines: earlier lines come from the rest of the run, and the worker's three
    // lines close the file.
    ASSERT_GE(lines.size(), 5);
    const qsizetype n = lines.size();
    EXPECT_TRUE(lines[n - 3].trimmed().endsWith(" - thumb.execute - renderThumb: " + (folder + "/red.jpg").toUtf8()));
    EXPECT_TRUE(lines[n - 2].trimmed().endsWith(" - thumb.execute - faPIDL = nil"));
    EXPECT_TRUE(lines[n - 1].trimmed().endsWith(" - thumb.execute - terminated"));
    QDir::setCurrent(previous);
}

TEST(ThumbnailRenderSource, CachedCellsAreTheCellsRenderedFromTheCacheAndAStaleEntryIsMadeAgain) {
    const QString folder = test::Sandbox::instance().makeFolder("source-cached");
    const QString logFolder = test::Sandbox::instance().makeFolder("source-cached-log");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(logFolder);
    const QString path = folder + "/stripes.jpg";
    {
        QImage picture(300, 200, QImage::Format_RGB32);
        // Stripes 10 pixels wide make the cached and rendered cells easy to tell apart if they
        // come from different pictures.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) picture.setPixel(x, y, (x / 10) % 2 ? qRgb(250, 240, 10) : qRgb(10, 20, 200));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TJPEGImage::Encode(picture, 90));
    }
    shell::ItemIdList pidl;
    ASSERT_TRUE(shell::GetPIDLFromPath(0, path, pidl));
    TGXThumbnailSource source{TGXCellColors()};
    QImage cell;
    EXPECT_FALSE(source.cachedCell(pidl, path, QSize(60, 80), &cell));  // nothing cached yet
    source.renderCell(pidl, path, QSize(60, 80), {});
    TDiskCache cache;
    // A separate cache object pointed at the user cache folder computes the same entry path, so
    // the file can be checked directly.
    cache.CacheFolder = TDiskCache::CacheFolderOf(files::UserCacheFolder());
    const QString entry = cache.EntryPath(path);
    ASSERT_TRUE(QFileInfo::exists(entry));

    // From the cache, the worker's own cell is the one a render would draw.
    ASSERT_TRUE(source.cachedCell(pidl, path, QSize(60, 80), &cell));
    EXPECT_EQ(cell, source.renderCell(pidl, path, QSize(60, 80), {}));
    QFile log(logFolder + "/Quillet.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("renderThumb: " + path.toUtf8()), 3);

    // Touched, the picture's entry is stale: dropped at once and made again with the new date.
    const QDateTime touched(QDate(2016, 3, 4), QTime(10, 11, 12));
    OrvantaRoutines::SetFileDate(path, touched);
    EXPECT_FALSE(source.cachedCell(pidl, path, QSize(60, 80), &cell));
    EXPECT_FALSE(QFileInfo::exists(entry));
    source.renderCell(pidl, path, QSize(60, 80), {});
    EXPECT_EQ(OrvantaRoutines::GetFileDate(entry), touched);
    EXPECT_TRUE(source.cachedCell(pidl, path, QSize(60, 80), &cell));

    // Rewritten within the same file date: only being told so keeps the old picture away.
    source.forgetCell(path);
    EXPECT_FALSE(QFileInfo::exists(entry));
    // After forgetCell the entry is gone and the cache has nothing to offer.
    EXPECT_FALSE(source.cachedCell(pidl, path, QSize(60, 80), &cell));
    QDir::setCurrent(previous);
}

}  // namespace
}  // namespace kv::explorer
