/*
 * Tests TImagingImage end to end through real files: every writable format round trip, stored bit
 * depths, rotation, resizing and colour reduction, and multi-page TIFFs. It also covers the
 * refusal texts for unreadable, hostile or oversized files, the decode budget and stop token, GIF
 * guards against frames claiming more pixels than their data, comment reading and orientation
 * tags. Most pictures come from Halves, whose red left and blue right make a turn readable at two
 * points. Colours are compared with Near because lossy formats shift them a little.
 */
#include "platform/imaging/imaging_image.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <list>

#include "platform/graphics/decode_budget.h"
#include "tests/pictures/gif_fixture.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Left half red, right half blue: orientation after a turn is easy to read off.
QImage Halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, x < width / 2 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
    return image;
}

// Each test passes its own folder name, so its files stay apart from the other tests'.
QString Folder(const char* name) { return test::Sandbox::instance().makeFolder(name); }

QString WriteBytes(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    test::WriteFile(path, bytes);
    return path;
}

// A failed open is recorded as a test failure but still returns the empty array read from the
// unopened file, so the test goes on.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Compares colour channels only, ignoring alpha, within 24 per channel so JPEG and palette
// rounding still pass.
bool Near(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Each format is saved and read back; the variant numbers kFormatJpeg73 and kFormatBmp69 must
// write files reported as plain JPEG and BMP.
TEST(ImagingImage, EveryWritableFormatRoundTripsWithItsNumber) {
    const QString folder = Folder("imaging-formats");
    TImagingImage source;
    source.SetImage(Halves(64, 48));
    struct Case {
        int format;
        int reported;  // what the file information says the file holds
        const char* name;
    } cases[] = {
        {kFormatTif, kFormatTif, "a.tif"},    {kFormatBmp, kFormatBmp, "a.bmp"},
        {kFormatJpeg, kFormatJpeg, "a.jpg"},  {kFormatPng, kFormatPng, "a.png"},
        {kFormatJpeg73, kFormatJpeg, "b.jpg"}, {kFormatBmp69, kFormatBmp, "b.bmp"},
        {kFormatGif, kFormatGif, "a.gif"},    {kFormatPcx, kFormatPcx, "a.pcx"},
        {kFormatTga, kFormatTga, "a.tga"},    {kFormatPsd, kFormatPsd, "a.psd"},
    };
    for (const Case& c : cases) {
        const QString path = QDir(folder).filePath(c.name);
        QString error;
        ASSERT_TRUE(source.Save(path, c.format, 0, 2, &error)) << c.name << ": " << error.toStdString();
        TImagingFileInfo info;
        ASSERT_TRUE(TImagingImage::GetFileInfo(path, &info, 0, &error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(info.Format, c.reported) << c.name;
        EXPECT_EQ(QSize(info.Width, info.Height), QSize(64, 48)) << c.name;
        EXPECT_EQ(info.TotalPages, 1) << c.name;
        // The reported disk size must equal the file's byte count.
        EXPECT_EQ(info.SizeDisk, QFileInfo(path).size()) << c.name;

        TImagingImage loaded;
        ASSERT_TRUE(loaded.Load(path, 0, 0, -1, &error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(loaded.Format(), c.reported);
        const QImage image = loaded.ToImage();
        ASSERT_EQ(image.size(), QSize(64, 48)) << c.name;
        // At width 64, points 5 and 60 lie well inside each half, away from the seam that lossy
        // formats blur.
        EXPECT_TRUE(Near(image.pixel(5, 24), qRgb(220, 0, 0))) << c.name;
        EXPECT_TRUE(Near(image.pixel(60, 24), qRgb(0, 0, 220))) << c.name;
    }
}

TEST(ImagingImage, FileInformationReportsTheStoredDepth) {
    const QString folder = Folder("imaging-depth");
    QImage gray(40, 30, QImage::Format_Grayscale8);
    gray.fill(100);
    ASSERT_TRUE(gray.save(QDir(folder).filePath("gray.jpg"), "JPG"));
    QImage alpha(40, 30, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 0));
    ASSERT_TRUE(alpha.save(QDir(folder).filePath("alpha.png"), "PNG"));
    ASSERT_TRUE(Halves(40, 30).save(QDir(folder).filePath("colour.jpg"), "JPG"));
    QImage gradient(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) gradient.setPixel(x, y, qRgb(x * 6, y * 8, 50));
    TImagingImage palette;
    palette.SetImage(gradient);
    // Saved with 8 bits, the gradient BMP needs a palette and must report 8 bits per pixel.
    ASSERT_TRUE(palette.Save(QDir(folder).filePath("palette.bmp"), kFormatBmp, 8));

    struct Case {
        const char* name;
        int bits;
    } cases[] = {{"gray.jpg", 8}, {"alpha.png", 32}, {"colour.jpg", 24}, {"palette.bmp", 8}};
    for (const Case& c : cases) {
        TImagingFileInfo info;
        QString error;
        ASSERT_TRUE(TImagingImage::GetFileInfo(QDir(folder).filePath(c.name), &info, 0, &error))
            << error.toStdString();
        EXPECT_EQ(info.BitsPerPixel, c.bits) << c.name;
    }

    // A fully transparent PNG must load with its alpha kept, not flattened: the pixel's alpha
    // stays 0.
    TImagingImage transparent;
    ASSERT_TRUE(transparent.Load(QDir(folder).filePath("alpha.png")));
    EXPECT_EQ(transparent.ToImage().format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(transparent.ToImage().pixel(3, 3)), 0);
}

TEST(ImagingImage, RotationIsClockwiseInHundredthsOfADegree) {
    struct Case {
        int hundredths;
        int flags;
        QSize size;
        QPoint redAt;  // a point that must be red afterwards
    } cases[] = {
        {9000, TImagingImage::kRotateResize, {40, 80}, {20, 5}},    // left half goes to the top
        {-9000, TImagingImage::kRotateResize, {40, 80}, {20, 75}},  // ... or to the bottom
        {18000, TImagingImage::kRotateResize, {80, 40}, {75, 20}},
        {27000, TImagingImage::kRotateResize, {40, 80}, {20, 75}},
    };
    // Halves(80, 40) turned clockwise by 90 degrees puts the red left half on top, so (20, 5) is
    // red; -9000 and 27000 both put it at the bottom, and 18000 moves it to the right.
    for (const Case& c : cases) {
        TImagingImage image;
        image.SetImage(Halves(80, 40));
        QString error;
        ASSERT_TRUE(image.Rotate(c.hundredths, c.flags, 0, &error)) << error.toStdString();
        const QImage turned = image.ToImage();
        EXPECT_EQ(turned.size(), c.size) << c.hundredths;
        EXPECT_TRUE(Near(turned.pixel(c.redAt), qRgb(220, 0, 0))) << c.hundredths;
    }

    // An odd angle grows the area and fills the corners with the fill colour (COLORREF order).
    TImagingImage odd;
    odd.SetImage(Halves(80, 40));
    // Turned by 45 degrees with kRotateResize, the corner (1, 1) lies outside the turned picture
    // and must read as the green given as fill colour.
    ASSERT_TRUE(odd.Rotate(4500, TImagingImage::kRotateResize, 0x0000FF00));
    EXPECT_GT(odd.Width(), 80);
    EXPECT_TRUE(Near(odd.ToImage().pixel(1, 1), qRgb(0, 255, 0)));
    TImagingImage kept;
    kept.SetImage(Halves(80, 40));
    // Without kRotateResize an odd angle keeps the 80 x 40 size.
    ASSERT_TRUE(kept.Rotate(4500, 0, 0));
    EXPECT_EQ(QSize(kept.Width(), kept.Height()), QSize(80, 40));
}

// A loaded picture carries nothing of its load's call: turning, resizing and saving it later
// (the sanitizers, watching for use of returned stack frames, catch a reach back into the load).
TEST(ImagingImage, WorkOnALoadedPictureOutlivesItsLoad) {
    const QString folder = Folder("after-load");
    ASSERT_TRUE(Halves(80, 40).save(folder + QStringLiteral("/halves.png")));
    TImagingImage image;
    QString error;
    ASSERT_TRUE(image.Load(folder + QStringLiteral("/halves.png"), 0, 0, 1, &error)) << error.toStdString();
    ASSERT_TRUE(image.Rotate(9000, TImagingImage::kRotateResize, 0, &error)) << error.toStdString();
    // The 90-degree turn leaves 40 x 80; sizing to 20 x 40 must then be what the saved file holds.
    ASSERT_TRUE(image.Size(20, 40, TImagingImage::kResizeResample, &error)) << error.toStdString();
    ASSERT_TRUE(image.Save(folder + QStringLiteral("/turned.png"), kFormatPng, 0, 2, &error)) << error.toStdString();
    EXPECT_EQ(QImage(folder + QStringLiteral("/turned.png")).size(), QSize(20, 40));
}

TEST(ImagingImage, ResizeAndColourReduction) {
    TImagingImage image;
    image.SetImage(Halves(80, 40));
    ASSERT_TRUE(image.Size(30, 20, TImagingImage::kResizeResample));
    EXPECT_EQ(image.ToImage().size(), QSize(30, 20));
    // A zero width is refused.
    EXPECT_FALSE(image.Size(0, 20));

    QImage gradient(128, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) gradient.setPixel(x, y, qRgb(x * 2, y * 4, 128));
    TImagingImage reduced;
    reduced.SetImage(gradient);
    // Reduced to 4 bits, the gradient keeps at most 16 colours but more than 4, so it was not
    // collapsed to a handful.
    ASSERT_TRUE(reduced.ColorRes(4, 1, 0, 0));
    EXPECT_EQ(reduced.BitsPerPixel(), 4);
    const QImage shown = reduced.ToImage();
    QSet<QRgb> colours;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) colours.insert(shown.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_GT(colours.size(), 4);
}

TEST(ImagingImage, PagesOfAMultiPageFile) {
    const QString path = QDir(Folder("imaging-pages")).filePath("two.tif");
    std::list<Magick::Image> pages;
    // Two pages of different sizes: a 20 x 10 Halves and a 30 x 15 all blue. Magick takes the BGRA
    // bytes straight from each QImage.
    for (const QImage& page : {Halves(20, 10), QImage(30, 15, QImage::Format_RGB32)}) {
        QImage filled = page;
        if (filled.width() == 30) filled.fill(qRgb(0, 0, 255));
        pages.emplace_back(size_t(filled.width()), size_t(filled.height()), "BGRA", Magick::CharPixel,
                           filled.constBits());
    }
    Magick::writeImages(pages.begin(), pages.end(), path.toStdString());

    TImagingFileInfo info;
    // Page index 1 gives the second page's size.
    ASSERT_TRUE(TImagingImage::GetFileInfo(path, &info, 1));
    EXPECT_EQ(info.TotalPages, 2);
    EXPECT_EQ(QSize(info.Width, info.Height), QSize(30, 15));
    TImagingImage second;
    // Page indexes count from 0: 1 is the blue page, and 2 does not exist and is reported as page
    // 3.
    ASSERT_TRUE(second.Load(path, 0, 1));
    EXPECT_TRUE(Near(second.ToImage().pixel(3, 3), qRgb(0, 0, 255)));
    QString error;
    EXPECT_FALSE(second.Load(path, 0, 2, -1, &error));
    EXPECT_TRUE(error.contains("no page 3")) << error.toStdString();

    // The second directory's "next" pointing back at the first: the pages are counted once.
    QByteArray looped = ReadBytes(path);
    // The header's offset at byte 4 leads to the first directory. Each directory holds a 2-byte
    // entry count, 12 bytes per entry, then the 4-byte offset of the next. secondAt is read after
    // the first directory's entries, and link is where the second's next-offset sits.
    const quint32 first = qFromLittleEndian<quint32>(looped.constData() + 4);
    const quint32 secondAt = qFromLittleEndian<quint32>(looped.constData() + first + 2 +
                                                        12 * qFromLittleEndian<quint16>(looped.constData() + first));
    const qsizetype link = secondAt + 2 + 12 * qFromLittleEndian<quint16>(looped.constData() + secondAt);
    // Writing the first directory's offset there closes the chain into a loop.
    qToLittleEndian<quint32>(first, looped.data() + link);
    const QString loop = WriteBytes(Folder("imaging-loop"), "loop.tif", looped);
    ASSERT_TRUE(TImagingImage::GetFileInfo(loop, &info, 0, &error)) << error.toStdString();
    EXPECT_EQ(info.TotalPages, 2);
}

TEST(ImagingImage, UnreadableFilesAreRefusedWithTheFileName) {
    const QString folder = Folder("imaging-bad");
    QByteArray png = ReadBytes([&] {
        const QString p = QDir(folder).filePath("good.png");
        Halves(10, 10).save(p, "PNG");
        return p;
    }());
    QByteArray bmp;
    {
        TImagingImage image;
        image.SetImage(Halves(10, 10));
        const QString p = QDir(folder).filePath("good.bmp");
        ASSERT_TRUE(image.Save(p, kFormatBmp));
        bmp = ReadBytes(p);
        // Width and height of the bitmap header: 60000 x 60000.
        for (int offset : {18, 22}) {
            bmp[offset] = char(0x60);
            bmp[offset + 1] = char(0xEA);
            bmp[offset + 2] = 0;
            bmp[offset + 3] = 0;
        }
    }
    QByteArray emf(64, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");

    // Text named .jpg and drawing commands named .png must both be refused as unknown formats, so
    // the content decides, not the extension. png.left(30) keeps only the PNG's first 30 bytes.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"notes.jpg", "just some text", "not a picture in a format that can be read here"},
        {"script.png", "push graphic-context\nviewbox 0 0 10 10\npop graphic-context\n",
         "not a picture in a format that can be read here"},
        {"drawing.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", "PostScript pictures cannot be read here"},
        {"drawing.emf", emf, "EMF pictures cannot be read here"},
        {"broken.png", png.left(30), "not a valid PNG picture"},
        {"huge.bmp", bmp, "too large"},
    };
    // Both the file information and the load must refuse each file, name its path in the error,
    // and leave the picture empty.
    for (const Case& c : cases) {
        const QString path = WriteBytes(folder, c.name, c.bytes);
        TImagingFileInfo info;
        QString error;
        EXPECT_FALSE(TImagingImage::GetFileInfo(path, &info, 0, &error)) << c.name;
        EXPECT_TRUE(error.contains(path) && error.contains(c.expected)) << c.name << ": " << error.toStdString();
        TImagingImage image;
        error.clear();
        EXPECT_FALSE(image.Load(path, 0, 0, -1, &error)) << c.name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(image.Empty());
    }

    QString error;
    TImagingImage small;
    // A pixel limit of 50 is below good.png's 10 x 10 = 100 pixels.
    small.SetPixelLimit(50);
    EXPECT_FALSE(small.Load(QDir(folder).filePath("good.png"), 0, 0, -1, &error));
    EXPECT_TRUE(error.contains("too large")) << error.toStdString();
    TImagingImage tight;
    // The memory limit is one byte short of 8 bytes for each of the 100 pixels; the error must
    // name memory and the file.
    tight.SetMemoryLimit(10 * 10 * 8 - 1);
    EXPECT_FALSE(tight.Load(QDir(folder).filePath("good.png"), 0, 0, -1, &error));
    EXPECT_TRUE(error.contains("memory") && error.contains("good.png")) << error.toStdString();
    // A missing file fails with its name in the error.
    EXPECT_FALSE(small.Load(QDir(folder).filePath("missing.png"), 0, 0, -1, &error));
    EXPECT_TRUE(error.contains("missing.png"));
}

using kv::test::OnePixelFrames;

TEST(ImagingImage, OnlyThePageAskedForIsReadAndItsDecodeIsBudgetedAndStoppable) {
    const QString folder = Folder("imaging-budget");
    // A GIF of 10,000 frames: the file information counts them all, and loading page 0 must still
    // succeed.
    const QString flood = WriteBytes(folder, "flood.gif", OnePixelFrames(200, 100, 10'000));
    TImagingFileInfo info;
    QString error;
    ASSERT_TRUE(TImagingImage::GetFileInfo(flood, &info, 0, &error)) << error.toStdString();
    EXPECT_EQ(info.TotalPages, 10'000);
    TImagingImage first;
    ASSERT_TRUE(first.Load(flood, 0, 0, -1, &error)) << error.toStdString();
    EXPECT_FALSE(first.Empty());

    const QString path = QDir(folder).filePath("still.png");
    ASSERT_TRUE(Halves(40, 20).save(path, "PNG"));
    // A stop requested before the load starts makes it fail with the budget's stopped reason and
    // the path.
    std::stop_source stopped;
    stopped.request_stop();
    TImagingImage unwanted;
    EXPECT_FALSE(unwanted.Load(path, 0, 0, -1, &error, stopped.get_token()));
    EXPECT_TRUE(error.contains(DecodeBudget::StoppedReason()) && error.contains(path)) << error.toStdString();

    const qint64 limit = DecodeBudget::Limit();
    // The budget is set one byte short of the whole 40 x 20 picture at kBytesPerDecodedPixel. The
    // old limit is restored before the assertions, and nothing may stay reserved after the failed
    // load.
    DecodeBudget::SetLimit(40 * 20 * TImagingImage::kBytesPerDecodedPixel - 1);
    TImagingImage tight;
    EXPECT_FALSE(tight.Load(path, 0, 0, -1, &error));
    DecodeBudget::SetLimit(limit);
    EXPECT_TRUE(error.contains("of memory to decode") && error.contains(path)) << error.toStdString();
    EXPECT_TRUE(tight.Empty());
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

TEST(ImagingImage, AGifWithoutAWholeFrameIsRefusedBeforeAnyCanvasAndAHugeScreenCostsOnlyItsFrames) {
    const QString folder = Folder("imaging-gif-guard");
    // A 9000 x 9000 logical screen: with no frame at all (header, screen, trailer); with one
    // frame claiming the whole screen from one byte of data; with one 1 x 1 frame.
    const QByteArray frameless = "GIF89a" + QByteArray("\x28\x23\x28\x23\x00\x00\x00;", 8);
    QByteArray unpaid = OnePixelFrames(9000, 9000, 1);
    unpaid.replace(24, 4, QByteArray("\x28\x23\x28\x23", 4));  // the frame's width and height
    const QByteArray dot = OnePixelFrames(9000, 9000, 1);
    // The sizes pin the byte layout that the offset replaced in `unpaid` depends on.
    ASSERT_EQ(frameless.size(), 14);
    ASSERT_EQ(dot.size(), 35);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;  // null: read, at the frame's size
    } cases[] = {
        {"frameless.gif", frameless, "it holds no whole GIF frame."},
        // Named as something else: the guard goes by the content.
        {"unpaid.png", unpaid, "it holds no whole GIF frame (frame 1 holds 2 bytes, too few for its 9000 x 9000 pixels)."},
        {"dot.gif", dot, nullptr},
    };
    // A decode that reserved the screen (or a frame claiming it) would be refused for it here.
    const qint64 limit = DecodeBudget::Limit();
    // 64 MiB is far below 9000 x 9000 pixels at 4 bytes (about 309 MiB), so the dot can pass only
    // by reserving its frame alone.
    DecodeBudget::SetLimit(qint64(64) << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteBytes(folder, c.name, c.bytes);
        // A refused file must give exactly this text, path and reason, and the accepted one no
        // error at all.
        const std::string expected =
            c.reason ? QStringLiteral("Cannot load \"%1\": %2").arg(path, QLatin1String(c.reason)).toStdString() : "";
        const QSize size = c.reason ? QSize(0, 0) : QSize(1, 1);
        QString error;
        TImagingFileInfo info;
        EXPECT_EQ(TImagingImage::GetFileInfo(path, &info, 0, &error), !c.reason);
        EXPECT_EQ(info.Refused, bool(c.reason));
        EXPECT_EQ(error.toStdString(), expected);
        // The file information gives the picture's size, its logical screen's.
        EXPECT_EQ(QSize(info.Width, info.Height), c.reason ? QSize(0, 0) : QSize(9000, 9000));
        error.clear();
        TImagingImage image;
        EXPECT_EQ(image.Load(path, 0, 0, -1, &error), !c.reason);
        EXPECT_EQ(error.toStdString(), expected);
        // The dot loads as its 1 x 1 frame, not as the screen.
        EXPECT_EQ(QSize(image.Width(), image.Height()), size);
        error.clear();
        TImagingShownPicture shown;
        // LoadShown, asked to paint at 100 x 100, must refuse or accept exactly as the other two
        // ways do.
        EXPECT_EQ(TImagingImage::LoadShown(path, [](QSize) { return QSize(100, 100); }, &shown, &error), !c.reason);
        EXPECT_EQ(error.toStdString(), expected);
        EXPECT_EQ(shown.Image.isNull() ? QSize(0, 0) : shown.Image.size(), size);
    }
    DecodeBudget::SetLimit(limit);
    // No reservation may outlive any of the three ways of reading.
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

TEST(ImagingImage, AnAnimatedGifStillLoadsEveryWay) {
    const QString folder = Folder("imaging-gif-normal");
    // Two frames: a full 64 x 48 red one, then a smaller blue patch.
    const QString path = WriteBytes(folder, "moving.gif",
                                    test::GifWithFrames(QSize(64, 48), {{{0, 0, 64, 48}, test::kGifRed},
                                                                        {{8, 8, 16, 16}, test::kGifBlue}}));
    QString error;
    TImagingFileInfo info;
    ASSERT_TRUE(TImagingImage::GetFileInfo(path, &info, 0, &error)) << error.toStdString();
    EXPECT_EQ(QSize(info.Width, info.Height), QSize(64, 48));
    EXPECT_EQ(info.TotalPages, 2);
    TImagingImage second;
    ASSERT_TRUE(second.Load(path, 0, 1, -1, &error)) << error.toStdString();
    EXPECT_FALSE(second.Empty());
    TImagingShownPicture shown;
    // With no size callback, LoadShown gives the full 64 x 48 picture; (40, 30) lies outside the
    // blue patch and must stay red.
    ASSERT_TRUE(TImagingImage::LoadShown(path, {}, &shown, &error)) << error.toStdString();
    EXPECT_EQ(shown.Image.size(), QSize(64, 48));
    EXPECT_TRUE(Near(shown.Image.pixel(40, 30), qRgb(255, 0, 0)));
}

// A JPEG with an EXIF block holding one date-and-time entry, and a comment marker.
QByteArray JpegWithComments(const QString& folder) {
    const QString path = QDir(folder).filePath("plain.jpg");
    Halves(16, 16).save(path, "JPG");
    QByteArray jpeg = ReadBytes(path);
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                                            // one entry
    tiff += QByteArray("\x32\x01\x02\0\x14\0\0\0\x1a\0\0\0", 12);               // DateTime, ASCII, 20 at 26
    tiff += QByteArray(4, '\0');                                               // no next IFD
    tiff += QByteArray("2001:05:17 10:22:33\0", 20);
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length counts its own two length bytes but not the marker.
    segment += char((app1.size() + 2) >> 8);
    segment += char((app1.size() + 2) & 0xFF);
    segment += app1;
    const QByteArray text("a day at the sea");
    QByteArray com("\xFF\xFE", 2);
    com += char(0);
    // The comment marker's length likewise counts its two length bytes: 16 text bytes give 18.
    com += char(text.size() + 2);
    com += text;
    // Inserted at offset 2, right after the start-of-image marker, so both segments come before
    // the picture data.
    jpeg.insert(2, segment + com);
    return jpeg;
}

TEST(ImagingImage, CommentsByType) {
    const QString folder = Folder("imaging-comments");
    const QString path = WriteBytes(folder, "commented.jpg", JpegWithComments(folder));
    QString text, error;
    // Type 2 returns the date's 19 characters without the terminating zero, and type 10 the
    // comment's 16. Type 0 finds nothing and returns 0 with empty text; type 11 and a missing file
    // return -1.
    EXPECT_EQ(TImagingImage::ReadComment(path, 2, &text, &error), 19) << error.toStdString();
    EXPECT_EQ(text, "2001:05:17 10:22:33");
    EXPECT_EQ(TImagingImage::ReadComment(path, 10, &text), 16);
    EXPECT_EQ(text, "a day at the sea");
    EXPECT_EQ(TImagingImage::ReadComment(path, 0, &text), 0);  // no artist
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(TImagingImage::ReadComment(path, 11, &text, &error), -1);
    EXPECT_EQ(TImagingImage::ReadComment(QDir(folder).filePath("none.jpg"), 2, &text, &error), -1);
    EXPECT_TRUE(error.contains("none.jpg"));
}

TEST(ImagingImage, PicturesAreLoadedAndSavedAsTheirOrientationTagSays) {
    const QString folder = Folder("imaging-orientation");
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString path = WriteBytes(folder, QStringLiteral("o%1.jpg").arg(orientation), test::OrientedJpeg(orientation));
        TImagingFileInfo info;
        QString error;
        ASSERT_TRUE(TImagingImage::GetFileInfo(path, &info, 0, &error)) << error.toStdString();
        EXPECT_EQ(QSize(info.Width, info.Height), test::ShownSize(orientation));
        // Orientation 0 must be reported as 1.
        EXPECT_EQ(info.Orientation, std::max(1, orientation));

        TImagingImage image;
        ASSERT_TRUE(image.Load(path, 0, 0, 1, &error)) << error.toStdString();
        EXPECT_EQ(QSize(image.Width(), image.Height()), test::ShownSize(orientation));
        EXPECT_EQ(test::Look(image.ToImage()), test::ExpectedLook(orientation));

        // Written back, the file holds the pixels as seen and a tag that leaves them so.
        const QString saved = QDir(folder).filePath(QStringLiteral("saved%1.jpg").arg(orientation));
        ASSERT_TRUE(image.Save(saved, kFormatJpeg, 24, 2, &error)) << error.toStdString();
        EXPECT_EQ(test::StoredLook(saved), test::ExpectedLook(orientation));
        // The saved tag may be 0 or 1, each leaving the stored pixels as seen.
        EXPECT_LE(test::StoredOrientation(saved), 1);
        EXPECT_GE(test::StoredOrientation(saved), 0);
    }

    // A TIFF carries its orientation in a tag of its own.
    Magick::Image tiff(64, 32, "BGRA", Magick::CharPixel, test::StoredMarkPicture().constBits());
    // RightTopOrientation is EXIF orientation 6, so the load must look like ExpectedLook(6).
    tiff.orientation(MagickCore::RightTopOrientation);
    tiff.magick("TIFF");
    const QString tiffPath = QDir(folder).filePath(QStringLiteral("o6.tif"));
    tiff.write(tiffPath.toStdString());
    TImagingImage image;
    QString error;
    ASSERT_TRUE(image.Load(tiffPath, 0, 0, 1, &error)) << error.toStdString();
    EXPECT_EQ(test::Look(image.ToImage()), test::ExpectedLook(6));
    // Saved over itself, the TIFF must hold turned pixels with tag 1, and reloading must look the
    // same.
    ASSERT_TRUE(image.Save(tiffPath, kFormatTif, 24, 2, &error)) << error.toStdString();
    EXPECT_EQ(test::StoredOrientation(tiffPath), 1);
    TImagingImage reread;
    ASSERT_TRUE(reread.Load(tiffPath, 0, 0, 1, &error)) << error.toStdString();
    EXPECT_EQ(test::Look(reread.ToImage()), test::ExpectedLook(6));
}

}  // namespace
}  // namespace kv
