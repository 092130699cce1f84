/*
 * Tests the thumbnail renderer on real files in a sandbox. Pictures are fitted into a 150-pixel
 * box, written to a disk cache as JPEG entries and served from that cache on the next visit.
 * Non-pictures and broken pictures fall back to a 32 x 32 shell icon. Small helpers write test
 * files, render one path and snapshot the outcome, picture size and error, and decode a cache
 * entry to learn its size. Several tests lower the global decode budget around one render and then
 * restore it, so large pictures must be decoded at cell size. The last tests drive cell drawing
 * directly: frame rings, picture placement and high-density scaling.
 */
#include "explorer/thumbnails/thumb_renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTransform>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/routines/orvanta_routines.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/shell/shell_common.h"
#include "platform/win/program_folder.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/pictures/oriented_pictures.h"
#include "platform/files/user_folders.h"
#include "tests/support/sandbox.h"

namespace kv::explorer {
namespace {

using Outcome = TGXThumbRenderer::Outcome;

// Red ramps across x and green down y, so scaling or cropping changes visible pixels; x * 255 /
// width stays below 255 because x < width.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 80));
    return image;
}

// A failed open is recorded by EXPECT_TRUE but does not stop the test; the path is returned so one
// call can both write and name the file.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QString WriteJpeg(const QString& path, int width, int height) {
    return WriteFile(path, TJPEGImage::Encode(Gradient(width, height), 90));
}

shell::ItemIdList PidlOf(const QString& path) {
    shell::ItemIdList pidl;
    // A failed lookup is reported together with the path, so the test output names the file.
    EXPECT_TRUE(shell::GetPIDLFromPath(0, path, pidl)) << path.toStdString();
    return pidl;
}

// Snapshot of the renderer's results after one call, because the same renderer is reused and the
// next render overwrites its fields.
struct Rendered {
    Outcome outcome;
    QSize picture;
    QString error;
};

Rendered Render(TGXThumbRenderer& renderer, const QString& path) {
    // Only existing paths are looked up through PidlOf, whose EXPECT would fail for a missing one;
    // a missing path is rendered with an empty ID list.
    renderer.RenderThumb(path, QFileInfo::exists(path) ? PidlOf(path) : shell::ItemIdList());
    return {renderer.LastOutcome, renderer.Picture.size(), renderer.LastError};
}

// Decodes the cache entry written for a picture and returns its pixel size. It returns an empty
// QSize when the entry is missing or is not a readable JPEG, so a size comparison fails in either
// case.
QSize EntrySize(const TGXThumbRenderer& renderer, const QString& picture) {
    QFile entry(renderer.Cache.EntryPath(picture));
    if (!entry.open(QIODevice::ReadOnly)) return {};
    TJPEGImage jpeg;
    if (!jpeg.LoadFromBytes(entry.readAll())) return {};
    return QSize(jpeg.Width(), jpeg.Height());
}

// Worked: 300 x 200 scales by 0.5 to 150 x 100. 400 x 300 gives 150 x 112.5, taken as 112. 10000 x
// 10 gives a height of 0.1, which is kept at one pixel rather than zero.
TEST(ThumbRenderer, FittedSizeRoundsHalvesToEven) {
    struct Case {
        QSize picture, fitted;
    } cases[] = {
        {{300, 200}, {150, 100}}, {{400, 300}, {150, 112}},  // 112.5 rounds to the even 112
        {{100, 100}, {150, 150}},                            // enlarged
        {{200, 300}, {100, 150}}, {{4000, 3000}, {150, 112}}, {{10000, 10}, {150, 0 + 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGXThumbRenderer::FittedSize(c.picture.width(), c.picture.height()), c.fitted) << c.picture.width();
    // FitScale takes the smaller of 150/300 and 150/200, which is 0.5.
    EXPECT_DOUBLE_EQ(TGXThumbRenderer::FitScale(300, 200, 150, 150), 0.5);
}

TEST(ThumbRenderer, PicturesAreFittedCachedAndServedFromTheCache) {
    const QString folder = test::Sandbox::instance().makeFolder("render-cache");
    TGXThumbRenderer renderer;
    struct Case {
        const char* name;
        QSize size, entry;
    } cases[] = {{"wide.jpg", {300, 200}, {150, 100}},
                 {"four.JPG", {400, 300}, {150, 112}},
                 {"small.jpeg", {100, 100}, {150, 150}}};
    for (const Case& c : cases) {
        const QString path = WriteJpeg(folder + "/" + c.name, c.size.width(), c.size.height());
        const Rendered first = Render(renderer, path);
        EXPECT_EQ(first.outcome, Outcome::Decoded) << c.name << first.error.toStdString();
        EXPECT_EQ(first.picture, c.entry) << c.name;
        EXPECT_EQ(EntrySize(renderer, path), c.entry) << c.name;
        EXPECT_EQ(renderer.Cache.CacheFolder, test::Sandbox::instance().cacheHome() + "/kestrova/Thumbnails/");
        // The entry carries the picture's date.
        EXPECT_EQ(OrvantaRoutines::GetFileDate(renderer.Cache.EntryPath(path)), OrvantaRoutines::GetFileDate(path));

        // The same renderer, asked again, must answer from the entry without decoding.
        const Rendered second = Render(renderer, path);
        EXPECT_EQ(second.outcome, Outcome::CacheHit) << c.name;
        EXPECT_EQ(second.picture, c.entry) << c.name;
    }

    // Touching the picture makes the next visit replace its entry.
    const QString touched = folder + "/wide.jpg";
    // Giving the picture a different date makes it disagree with the entry's date.
    OrvantaRoutines::SetFileDate(touched, QDateTime(QDate(2015, 6, 1), QTime(8, 0)));
    EXPECT_EQ(Render(renderer, touched).outcome, Outcome::Decoded);
    // The rewritten entry copies the picture's new date.
    EXPECT_EQ(OrvantaRoutines::GetFileDate(renderer.Cache.EntryPath(touched)), QDateTime(QDate(2015, 6, 1), QTime(8, 0)));
}

TEST(ThumbRenderer, PhotosAreShownAndCachedTurnedAsTheirOrientationTagSays) {
    const QString folder = test::Sandbox::instance().makeFolder("render-orientation");
    TGXThumbRenderer renderer;
    // Each orientation value from 0 to 8 gets its own photo. The thumbnail must have the size and
    // look of the picture as shown, both when fresh and when read from the cache.
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString path = WriteFile(folder + QStringLiteral("/o%1.jpg").arg(orientation), test::OrientedJpeg(orientation));
        const Rendered first = Render(renderer, path);
        ASSERT_EQ(first.outcome, Outcome::Decoded) << first.error.toStdString();
        EXPECT_EQ(first.picture, TGXThumbRenderer::FittedSize(test::ShownSize(orientation).width(),
                                                              test::ShownSize(orientation).height()));
        EXPECT_EQ(test::Look(renderer.Picture), test::ExpectedLook(orientation));
        // The entry holds the thumbnail as shown, so any reader of it sees the same.
        EXPECT_EQ(test::StoredLook(renderer.Cache.EntryPath(path)), test::ExpectedLook(orientation));
        // The cache hit must give the same look, so the stored entry is not turned a second time
        // on reading.
        ASSERT_EQ(Render(renderer, path).outcome, Outcome::CacheHit);
        EXPECT_EQ(test::Look(renderer.Picture), test::ExpectedLook(orientation));
    }
}

TEST(ThumbRenderer, TheCacheIsTheUsersAloneAndOlderOpenFoldersAreTightened) {
    // Returns the permission bits of a path, or 07777 when stat fails. No expectation below
    // accepts 07777, so a missing path fails the test.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
    };
    const QString folder = test::Sandbox::instance().makeFolder("render-private");
    const QString picture = WriteJpeg(folder + "/p.jpg", 40, 30);
    TGXThumbRenderer renderer;
    const QString root = test::Sandbox::instance().cacheHome() + "/kestrova";
    const QString thumbnails = root + "/Thumbnails";
    // As an earlier version left them: readable by everyone.
    QDir().mkpath(thumbnails);
    // Both folders are made readable by everyone before the renderer runs, so the expectations
    // below can pass only if the renderer narrows existing folders.
    for (const QString& open : {root, thumbnails}) ::chmod(QFile::encodeName(open).constData(), 0755);
    ASSERT_EQ(Render(renderer, picture).outcome, Outcome::Decoded);
    const QString entry = renderer.Cache.EntryPath(picture);
    ASSERT_TRUE(entry.startsWith(thumbnails + "/"));
    // The folders end up owner-only (0700) and the entry file owner read-write (0600), including
    // the subfolder that holds the entry.
    EXPECT_EQ(mode(root), mode_t(0700));
    EXPECT_EQ(mode(thumbnails), mode_t(0700));
    EXPECT_EQ(mode(QFileInfo(entry).absolutePath()), mode_t(0700));
    EXPECT_EQ(mode(entry), mode_t(0600));
}

TEST(ThumbRenderer, GifByExactExtensionAndOtherFormatsThroughTheImagingLayer) {
    const QString folder = test::Sandbox::instance().makeFolder("render-formats");
    TGIFImage gif;
    // The 60 x 30 picture fits to 150 x 75; the same GIF is saved under a lower-case and an
    // upper-case extension.
    gif.Assign(Gradient(60, 30));
    ASSERT_TRUE(gif.SaveToFile(folder + "/photo.gif"));
    ASSERT_TRUE(gif.SaveToFile(folder + "/PHOTO.GIF"));
    ASSERT_TRUE(Gradient(30, 60).save(folder + "/tall.png", "PNG"));
    ASSERT_TRUE(Gradient(30, 60).save(folder + "/png-inside.jpg", "PNG"));  // the content decides

    TGXThumbRenderer renderer;
    for (const char* name : {"photo.gif", "PHOTO.GIF"}) {
        const Rendered r = Render(renderer, folder + "/" + name);
        EXPECT_EQ(r.outcome, Outcome::Decoded) << name << r.error.toStdString();
        EXPECT_EQ(r.picture, QSize(150, 75)) << name;
        EXPECT_EQ(EntrySize(renderer, folder + "/" + name), QSize(150, 75)) << name;
    }
    // The portrait 30 x 60 picture fits to 75 x 150; the second file is PNG data under a .jpg name
    // and must still decode.
    for (const char* name : {"tall.png", "png-inside.jpg"}) {
        const Rendered r = Render(renderer, folder + "/" + name);
        EXPECT_EQ(r.outcome, Outcome::Decoded) << name << r.error.toStdString();
        EXPECT_EQ(r.picture, QSize(75, 150)) << name;
    }
}

TEST(ThumbRenderer, AnAnimatedGifIsDecodedFromItsFirstFrameAlone) {
    // 300 frames would need far more than the budget left here; the first alone fits.
    const QString folder = test::Sandbox::instance().makeFolder("render-animated");
    TGIFImage gif;
    for (int i = 0; i < 300; ++i) gif.AddFrame(Gradient(64, 32));
    ASSERT_TRUE(gif.SaveToFile(folder + "/many.gif"));
    // The global limit is saved, lowered to 1 MiB for this one render and restored straight after
    // it, before any expectation runs.
    const qint64 limit = DecodeBudget::Limit();
    DecodeBudget::SetLimit(1 << 20);
    TGXThumbRenderer renderer;
    const Rendered r = Render(renderer, folder + "/many.gif");
    DecodeBudget::SetLimit(limit);
    EXPECT_EQ(r.outcome, Outcome::Decoded) << r.error.toStdString();
    // The first 64 x 32 frame fits to 150 x 75.
    EXPECT_EQ(r.picture, QSize(150, 75));
}

TEST(ThumbRenderer, AFewPixelsOnAHugeGifScreenAreDrawnAtTheCellsSize) {
    // 35 bytes: one pixel on a 9,000 x 9,000 screen. The screen would take 324 MB; the
    // thumbnail takes what the cell and the pixel need.
    const QString path = WriteFile(test::Sandbox::instance().makeFolder("render-gif-screen") + "/corner.gif",
                                   test::OnePixelFrames(9000, 9000, 1));
    const qint64 limit = DecodeBudget::Limit();
    DecodeBudget::SetLimit(1 << 20);
    TGXThumbRenderer renderer;
    const Rendered r = Render(renderer, path);
    DecodeBudget::SetLimit(limit);
    EXPECT_EQ(r.outcome, Outcome::Decoded) << r.error.toStdString();
    // A square screen fills the whole 150 x 150 box.
    EXPECT_EQ(r.picture, QSize(150, 150));
}

TEST(ThumbRenderer, LargePicturesInSmallFilesAreDecodedAtTheCellsSizeWithin100MB) {
    // A GIF frame covering 11,000 x 11,000 in 70 KB, an icon holding an 8,000 x 8,000 PNG and a
    // TIFF of 10,000 x 10,000 in JPEG strips: at their own size they take 484 MB, 512 MB and
    // 800 MB to decode; for a cell, within 100 MB of the decode budget.
    const QString folder = test::Sandbox::instance().makeFolder("render-large");
    const struct {
        const char* name;
        QByteArray bytes;
        QRgb colour;
    } cases[] = {
        {"screen.gif", test::OneColourScreen(11000, 11000), qRgb(255, 255, 255)},
        {"large.ico", test::IconHoldingPng(8000, 8000, qRgb(40, 160, 90)), qRgb(40, 160, 90)},
        {"strips.tif", test::TiffWithJpegStrips(10000, 10000, 400, qRgb(230, 120, 30)), qRgb(230, 120, 30)},
    };
    const qint64 limit = DecodeBudget::Limit();
    // 100 << 20 is 100 MiB, shared by all three cases.
    DecodeBudget::SetLimit(100 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty payload means the helper could not build the case; stopping here keeps a
        // meaningless render out of the results.
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = WriteFile(folder + "/" + c.name, c.bytes);
        // Each case gets a fresh renderer, so no renderer state carries between formats.
        TGXThumbRenderer renderer;
        const Rendered r = Render(renderer, path);
        EXPECT_EQ(r.outcome, Outcome::Decoded) << r.error.toStdString();
        EXPECT_EQ(r.picture, QSize(150, 150));
        // Skips pixel() on an empty picture after a failed render.
        if (r.picture.isEmpty()) continue;
        // The centre of a one-colour picture must keep that colour within 6 per channel, allowing
        // for JPEG and scaling loss.
        const QRgb middle = renderer.Picture.pixel(75, 75);
        EXPECT_NEAR(qRed(middle), qRed(c.colour), 6);
        EXPECT_NEAR(qGreen(middle), qGreen(c.colour), 6);
        EXPECT_NEAR(qBlue(middle), qBlue(c.colour), 6);
    }
    DecodeBudget::SetLimit(limit);
    // Every decode must have returned its share of the budget once the renders are done.
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

TEST(ThumbRenderer, NonPicturesAndBrokenPicturesGetTheirShellIconAndNoEntry) {
    const QString folder = test::Sandbox::instance().makeFolder("render-icons");
    WriteFile(folder + "/noextension", "data");
    WriteFile(folder + "/notes.txt", "text");
    // A JPEG start-of-image and APP0 marker followed by text, cut off after 14 bytes.
    WriteFile(folder + "/broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 cut short", 14));
    // A header that claims 60000 x 60000 pixels.
    QByteArray bomb = TJPEGImage::Encode(Gradient(16, 16), 90);
    // Finds the baseline start-of-frame marker. In the JPEG layout, bytes 5-6 after it hold the
    // height and bytes 7-8 the width, both big-endian.
    const int sof = int(bomb.indexOf(QByteArray("\xFF\xC0", 2)));
    bomb[sof + 5] = char(0xEA);
    bomb[sof + 6] = char(0x60);
    bomb[sof + 7] = char(0xEA);
    bomb[sof + 8] = char(0x60);
    WriteFile(folder + "/bomb.jpg", bomb);
    // A named pipe with no writer: opening it for reading would block.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/pipe.jpg").constData(), 0600), 0);

    TGXThumbRenderer renderer;
    struct Case {
        QString path;
        const char* error;  // part of the reason, when it tried to decode
    } cases[] = {
        {folder + "/noextension", nullptr},
        {folder + "/notes.txt", nullptr},
        {folder, nullptr},  // a folder
        {folder + "/pipe.jpg", nullptr},  // no writer: reading it would never return
        {folder + "/broken.jpg", "broken.jpg"},
        {folder + "/bomb.jpg", "too large"},
    };
    for (const Case& c : cases) {
        // Each case must fall back to a 32 x 32 shell icon and leave no cache entry behind.
        const Rendered r = Render(renderer, c.path);
        EXPECT_EQ(r.outcome, Outcome::ShellIcon) << c.path.toStdString();
        EXPECT_EQ(r.picture, QSize(32, 32)) << c.path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(renderer.Cache.EntryPath(c.path))) << c.path.toStdString();
        if (c.error) {
            EXPECT_TRUE(r.error.contains(c.error)) << r.error.toStdString();
        }
    }
    // No path and no ID list: nothing to show but the empty cell.
    renderer.RenderThumb(QString(), shell::ItemIdList());
    EXPECT_TRUE(renderer.Picture.isNull());
}

TEST(ThumbRenderer, CorruptCacheEntryIsReplaced) {
    const QString folder = test::Sandbox::instance().makeFolder("render-corrupt-entry");
    const QString path = WriteJpeg(folder + "/p.jpg", 300, 200);
    TGXThumbRenderer renderer;
    ASSERT_EQ(Render(renderer, path).outcome, Outcome::Decoded);
    const QString entry = renderer.Cache.EntryPath(path);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // Entries are not synced to the disk: after a power loss one may be cut short, its name
    // record whole but not its picture (which would decode, grey at the bottom).
    for (const QByteArray& damaged : {QByteArray("garbage"), whole.left(whole.size() * 2 / 3)}) {
        // The entry's date is put back after it is overwritten, so the dates still match and only
        // the damaged content can make the renderer reject the entry.
        const QDateTime date = OrvantaRoutines::GetFileDate(entry);
        WriteFile(entry, damaged);
        OrvantaRoutines::SetFileDate(entry, date);

        // The damage is detected, the picture is decoded again and a whole 150 x 100 entry is
        // written, which the next render then serves as a hit.
        const Rendered r = Render(renderer, path);
        EXPECT_EQ(r.outcome, Outcome::Decoded);
        EXPECT_EQ(r.picture, QSize(150, 100));
        EXPECT_EQ(EntrySize(renderer, path), QSize(150, 100));
        EXPECT_EQ(Render(renderer, path).outcome, Outcome::CacheHit);
    }
}

TEST(ThumbRenderer, CellsForAHighDensityScreenHaveItsPixelsWhileTheEntryKeepsItsForm) {
    const QString folder = test::Sandbox::instance().makeFolder("render-2x");
    const QString path = WriteJpeg(folder + "/big.jpg", 1600, 1200);
    TGXThumbRenderer first;
    // Ratio 2 asks for device pixels at twice the cell's size, so a 60 x 80 cell becomes 120 x
    // 160.
    first.Ratio = 2;
    const QImage cell = first.RenderCell(path, PidlOf(path), QSize(60, 80));
    EXPECT_EQ(first.LastOutcome, Outcome::Decoded);
    EXPECT_EQ(cell.size(), QSize(120, 160));
    EXPECT_EQ(cell.devicePixelRatio(), 2.0);  // still paints as a 60 x 80 cell
    // The entry is fitted as for ratio 1: 1600 x 1200 gives 150 x 112.
    EXPECT_EQ(EntrySize(first, path), QSize(150, 112));
    // Each ring of the frame is two device pixels thick.
    EXPECT_EQ(cell.pixel(119, 80), qRgb(0, 0, 0));
    EXPECT_EQ(cell.pixel(118, 80), qRgb(0, 0, 0));
    // Column 117 is the right side of the inner ring, drawn in shadow rather than black.
    EXPECT_NE(cell.pixel(117, 80), qRgb(0, 0, 0));

    // A small cell at 2x still comes from the cache; a large one needs more than the entry's
    // 150 pixels and is made from the picture, leaving the entry as it was.
    TGXThumbRenderer second;
    second.Ratio = 2;
    // A 60 x 80 cell at ratio 2 needs 120 x 160 device pixels, within the 150-pixel entry.
    EXPECT_TRUE(second.RenderCachedCell(path, QSize(60, 80)));
    EXPECT_EQ(second.Thumb.size(), QSize(120, 160));
    EXPECT_FALSE(second.RenderCachedCell(path, QSize(150, 150)));
    const QImage large = second.RenderCell(path, PidlOf(path), QSize(150, 150));
    EXPECT_EQ(second.LastOutcome, Outcome::Decoded);
    // The picture is decoded at twice the entry's 150 x 112 for the larger cell, while the entry
    // on disk keeps its size.
    EXPECT_EQ(second.Picture.size(), QSize(300, 224));
    EXPECT_EQ(large.size(), QSize(300, 300));
    EXPECT_EQ(EntrySize(second, path), QSize(150, 112));
}

TEST(ThumbRenderer, CellDrawing) {
    TGXCellColors colors;
    colors.BtnFace = qRgb(200, 200, 200);
    colors.BtnHighlight = qRgb(255, 255, 255);
    colors.BtnShadow = qRgb(100, 100, 100);
    const QRgb red = qRgb(255, 0, 0);

    // A 150 x 100 entry in a 60 x 80 cell is stretched into (0, 20)-(58, 58).
    QImage entry(150, 100, QImage::Format_RGB32);
    entry.fill(red);
    // Worked: the usable area is 58 x 78. 150 x 100 scales by 58/150 to a height of int(38.67) =
    // 38, centred at (78 - 38) / 2 = 20, so it fills rows 20 to 57.
    const QImage cell = DrawThumbCell(entry, 60, 80, colors);
    ASSERT_EQ(cell.size(), QSize(60, 80));
    EXPECT_EQ(cell.pixel(30, 20), red);
    EXPECT_EQ(cell.pixel(30, 57), red);
    EXPECT_EQ(cell.pixel(30, 19), colors.BtnFace);
    EXPECT_EQ(cell.pixel(30, 58), colors.BtnFace);
    EXPECT_EQ(cell.pixel(57, 40), red);
    EXPECT_EQ(cell.pixel(1, 40), colors.BtnHighlight);  // the frame covers the first columns
    // The frame: outer ring face/black, inner ring highlight/shadow.
    EXPECT_EQ(cell.pixel(0, 0), colors.BtnFace);
    EXPECT_EQ(cell.pixel(59, 0), colors.Black);
    EXPECT_EQ(cell.pixel(30, 79), colors.Black);
    EXPECT_EQ(cell.pixel(59, 40), colors.Black);
    EXPECT_EQ(cell.pixel(1, 1), colors.BtnHighlight);
    EXPECT_EQ(cell.pixel(30, 1), colors.BtnHighlight);
    EXPECT_EQ(cell.pixel(58, 40), colors.BtnShadow);
    EXPECT_EQ(cell.pixel(30, 78), colors.BtnShadow);

    // A 32 x 32 icon is drawn unscaled at (13, 23).
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(red);
    // (58 - 32) / 2 = 13 and (78 - 32) / 2 = 23, so the icon covers columns 13-44 and rows 23-54.
    const QImage iconCell = DrawThumbCell(icon, 60, 80, colors);
    EXPECT_EQ(iconCell.pixel(13, 23), red);
    EXPECT_EQ(iconCell.pixel(44, 54), red);
    EXPECT_EQ(iconCell.pixel(12, 23), colors.BtnFace);
    EXPECT_EQ(iconCell.pixel(45, 54), colors.BtnFace);

    // A panorama thinner than a pixel once fitted still shows as one line, across or down.
    QImage strip(150, 1, QImage::Format_RGB32);
    strip.fill(red);
    // 150 x 1 scales to a height of int(0.39), kept at 1, on row (78 - 1) / 2 = 38. Turned into an
    // 80 x 60 cell, the same happens across, at column 38.
    EXPECT_EQ(DrawThumbCell(strip, 60, 80, colors).pixel(30, 38), red);
    EXPECT_EQ(DrawThumbCell(strip.transformed(QTransform().rotate(90)), 80, 60, colors).pixel(38, 30), red);

    // A blank cell has only the face fill and the frame.
    const QImage blank = DrawBlankCell(60, 80, colors);
    EXPECT_EQ(blank.pixel(30, 40), colors.BtnFace);
    EXPECT_EQ(blank.pixel(59, 79), colors.Black);
    // A zero-width cell gives a null image instead of a drawing.
    EXPECT_TRUE(DrawThumbCell(icon, 0, 80, colors).isNull());
}

}  // namespace
}  // namespace kv::explorer
