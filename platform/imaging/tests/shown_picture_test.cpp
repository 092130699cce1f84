// Pictures decoded to be shown: PNG and TIFF come from their own row-by-row decoders, and must look
// exactly as the general decoder shows them; shrunk while decoding, they must look like the
// picture made smaller.
#include "platform/imaging/imaging_image.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/graphics/decode_budget.h"
#include "platform/graphics/jpeg_stream_guard.h"
#include "platform/imaging/row_shrinker.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Each test writes its fixtures into its own named folder of the shared sandbox.
QString Folder(const char* name) { return test::Sandbox::instance().makeFolder(name); }

// Colour that changes in both directions and alpha that runs from clear to opaque, at an odd size
// so the shrink has partial blocks at the right and bottom edges.
QImage Gradient(int width = 37, int height = 23, bool alpha = true) {
    // At the default 37 x 23, alpha is (x + y) * 255 / 58: 0 at the top-left and 255 at (36, 22).
    // Red runs from 0 to 36 * 255 / 37 = 248 across the picture.
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, (x + y) * 255 / (width + height),
                                       alpha ? (x + y) * 255 / (width + height - 2) : 255));
    return image;
}

// The reference picture as TImagingImage::Load decodes it. A failed load is reported as a test
// failure, but whatever ToImage then holds is still returned.
QImage GeneralDecoder(const QString& path) {
    TImagingImage image;
    QString error;
    EXPECT_TRUE(image.Load(path, 0, 0, 1, &error)) << error.toStdString();
    return image.ToImage();
}

// Decodes through LoadShown. With the default empty size function the picture is decoded at full
// size, as the first test compares against the general decoder.
TImagingShownPicture Shown(const QString& path, const std::function<QSize(QSize)>& shownSize = {}) {
    TImagingShownPicture picture;
    QString error;
    EXPECT_TRUE(TImagingImage::LoadShown(path, shownSize, &picture, &error)) << error.toStdString();
    return picture;
}

// Compared premultiplied: the colour of a clear pixel is no part of how it looks.
int LargestDifference(const QImage& first, const QImage& second) {
    // A size mismatch returns 256, more than any channel can differ, so every tolerance check
    // fails.
    if (first.size() != second.size()) return 256;
    // Premultiplying zeroes the colour of a fully clear pixel, so two clear pixels with different
    // stored colours compare equal.
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

QString WriteWithMagick(const QString& path, const QImage& source, const std::function<void(Magick::Image&)>& set) {
    // ARGB32 lies in memory as B, G, R, A on a little-endian machine, which is the order the
    // "BGRA" map names.
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    Magick::Image image(size_t(argb.width()), size_t(argb.height()), "BGRA", Magick::CharPixel, argb.constBits());
    // Without an alpha channel the fixture is written opaque, so the colour-only cases carry no
    // alpha sample.
    image.matte(source.hasAlphaChannel());
    set(image);
    image.write(path.toStdString());
    return path;
}

// What libtiff reads in a fixture, so a test knows which decoder it exercised.
std::string TiffLayout(const QString& path) {
    // Opened with libtiff directly, independent of both decoders under test.
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff) return "unreadable";
    uint16_t bits = 0, samples = 0, photometric = 0, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    // For example, 8-bit RGB strips with one unassociated extra sample read "8-bit rgb+alpha". Any
    // photometric other than RGB is named grey.
    std::string layout = std::to_string(bits) + "-bit " + (photometric == PHOTOMETRIC_RGB ? "rgb" : "grey") +
                         (extraCount ? (extra[0] == EXTRASAMPLE_UNASSALPHA ? "+alpha" : "+premultiplied") : "") +
                         (TIFFIsTiled(tiff) ? " tiled" : "");
    TIFFClose(tiff);
    return layout;
}

TEST(ShownPicture, PngAndTiffLookAsTheGeneralDecoderShowsThem) {
    const QString folder = Folder("shown-same");
    const auto at = [&](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
    const QImage colour = Gradient(37, 23, false), clear = Gradient();
    QImage greyClear = clear;
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x) {
            const QRgb p = clear.pixel(x, y);
            greyClear.setPixel(x, y, qRgba(qGray(p), qGray(p), qGray(p), qAlpha(p)));
        }
    QImage palette = colour.convertToFormat(QImage::Format_Indexed8);
    // Thresholding alpha leaves each pixel either fully clear or fully opaque in the palette
    // picture.
    QImage paletteClear = clear.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdAlphaDither);
    struct Case {
        const char* name;
        // Writes the fixture and returns its path, or an empty string when writing failed.
        std::function<QString()> write;
        int tolerance;  // 16-bit samples may round one way or the other
        int bits = 0;   // 0: as the file information says
    } cases[] = {
        {"rgb.png", [&] { return colour.save(at("rgb.png")) ? at("rgb.png") : QString(); }, 0},
        {"rgba.png", [&] { return clear.save(at("rgba.png")) ? at("rgba.png") : QString(); }, 0},
        {"grey.png",
         [&] { return colour.convertToFormat(QImage::Format_Grayscale8).save(at("grey.png")) ? at("grey.png") : QString(); }, 0},
        {"grey16.png",
         [&] { return colour.convertToFormat(QImage::Format_Grayscale16).save(at("grey16.png")) ? at("grey16.png") : QString(); }, 1},
        {"mono.png",
         [&] { return colour.convertToFormat(QImage::Format_Mono).save(at("mono.png")) ? at("mono.png") : QString(); }, 0},
        {"palette.png", [&] { return palette.save(at("palette.png")) ? at("palette.png") : QString(); }, 0},
        {"palette-clear.png", [&] { return paletteClear.save(at("palette-clear.png")) ? at("palette-clear.png") : QString(); }, 0},
        {"rgba64.png",
         [&] { return clear.convertToFormat(QImage::Format_RGBA64).save(at("rgba64.png")) ? at("rgba64.png") : QString(); }, 1},
        {"grey-alpha.png",
         [&] { return WriteWithMagick(at("grey-alpha.png"), greyClear, [](Magick::Image& i) { i.defineValue("png", "color-type", "4"); }); }, 0},
        {"interlaced.png",
         [&] { return WriteWithMagick(at("interlaced.png"), clear, [](Magick::Image& i) { i.interlaceType(MagickCore::LineInterlace); }); }, 0},
        {"rgb.tif",
         [&] { return WriteWithMagick(at("rgb.tif"), colour, [](Magick::Image& i) { i.depth(8); }); }, 0},
        {"rgba.tif",
         [&] { return WriteWithMagick(at("rgba.tif"), clear, [](Magick::Image& i) { i.depth(8); i.defineValue("tiff", "alpha", "unassociated"); }); }, 0,
         32},  // the general decoder's header read misses a TIFF's alpha; its decode has it
        {"grey.tif",
         [&] { return WriteWithMagick(at("grey.tif"), colour, [](Magick::Image& i) { i.depth(8); i.type(MagickCore::GrayscaleType); }); }, 0},
        {"lzw.tif",
         [&] { return WriteWithMagick(at("lzw.tif"), colour, [](Magick::Image& i) { i.depth(8); i.compressType(MagickCore::LZWCompression); }); }, 0},
        // Layouts left to the general decoder.
        {"rgb16.tif",
         [&] { return WriteWithMagick(at("rgb16.tif"), colour, [](Magick::Image& i) { i.depth(16); }); }, 0},
        {"premultiplied.tif",
         [&] { return WriteWithMagick(at("premultiplied.tif"), clear, [](Magick::Image& i) { i.depth(8); i.defineValue("tiff", "alpha", "associated"); }); }, 1},
        {"tiled.tif",
         [&] { return WriteWithMagick(at("tiled.tif"), colour, [](Magick::Image& i) { i.depth(8); i.defineValue("tiff", "tile-geometry", "16x16"); }); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.write();
        ASSERT_FALSE(path.isEmpty());
        // The file information reads PNG and TIFF headers itself; Load still asks the general
        // decoder, so the two are compared here.
        TImagingFileInfo info;
        QString error;
        ASSERT_TRUE(TImagingImage::GetFileInfo(path, &info, 0, &error)) << error.toStdString();
        TImagingImage general;
        ASSERT_TRUE(general.Load(path, 0, 0, 1, &error)) << error.toStdString();
        EXPECT_EQ(QSize(info.Width, info.Height), QSize(general.Width(), general.Height()));
        // Where bits is 0, the file information must agree with the general decoder. rgba.tif
        // instead expects 32, because that decoder's own header read reports less.
        EXPECT_EQ(info.BitsPerPixel, c.bits ? c.bits : general.BitsPerPixel());
        EXPECT_EQ(info.TotalPages, 1);

        const QImage old = general.ToImage();
        const TImagingShownPicture shown = Shown(path);
        // The result must have the same QImage format as the general decoder's, not only the same
        // pixels, so callers can treat either result alike.
        EXPECT_EQ(shown.Image.format(), old.format());
        EXPECT_LE(LargestDifference(shown.Image, old), c.tolerance);
        // Width and Height report the file's size as read from its header, the same figures
        // GetFileInfo gives.
        EXPECT_EQ(QSize(shown.Width, shown.Height), QSize(info.Width, info.Height));
        EXPECT_EQ(shown.BitsPerPixel, info.BitsPerPixel);
        EXPECT_EQ(shown.Format, info.Format);
    }
    // The fixtures are the layouts they are named after.
    EXPECT_EQ(TiffLayout(at("rgb.tif")), "8-bit rgb");
    EXPECT_EQ(TiffLayout(at("rgba.tif")), "8-bit rgb+alpha");
    EXPECT_EQ(TiffLayout(at("grey.tif")), "8-bit grey");
    EXPECT_EQ(TiffLayout(at("premultiplied.tif")), "8-bit rgb+premultiplied");
    EXPECT_EQ(TiffLayout(at("tiled.tif")), "8-bit rgb tiled");
    QFile interlaced(at("interlaced.png"));
    ASSERT_TRUE(interlaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(interlaced.read(29).at(28), 1);  // the header's interlace method: Adam7
}

TEST(ShownPicture, ATiffIsTurnedAsItsOrientationTagSaysBeforeAndAfterShrinking) {
    const QString folder = Folder("shown-turned");
    const QImage mark = test::StoredMarkPicture();  // 64 x 32
    // Tries every one of the eight TIFF orientation values, each written into the tag by
    // ImageMagick.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString path = WriteWithMagick(QDir(folder).filePath(QStringLiteral("o%1.tif").arg(orientation)), mark,
                                             [&](Magick::Image& i) {
                                                 i.depth(8);
                                                 i.orientation(MagickCore::OrientationType(orientation));
                                             });
        const TImagingShownPicture full = Shown(path);
        EXPECT_EQ(QSize(full.Width, full.Height), test::ShownSize(orientation));
        // Unshrunk, the row decoder must turn the picture exactly as the general decoder does,
        // with no difference allowed.
        EXPECT_EQ(LargestDifference(full.Image, GeneralDecoder(path)), 0);
        // Asked for a quarter of the size as shown: shrunk by 4, still turned.
        QSize asked;
        // The callback receives the size as shown, after turning, and returns a quarter of it;
        // asked records what it was given.
        const TImagingShownPicture small = Shown(path, [&](QSize shownFull) { return (asked = shownFull) / 4; });
        EXPECT_EQ(asked, test::ShownSize(orientation));
        EXPECT_EQ(small.Image.size(), test::ShownSize(orientation) / 4);
        EXPECT_EQ(test::Look(small.Image), test::ExpectedLook(orientation));
    }
}

TEST(ShownPicture, APictureShrinksByTheLargestWholeFactorThatStillCoversTheShownSize) {
    const QString folder = Folder("shown-shrunk");
    const QImage picture = Gradient(101, 61);
    const QString png = QDir(folder).filePath("big.png");
    ASSERT_TRUE(picture.save(png));
    const QString tif = WriteWithMagick(QDir(folder).filePath("big.tif"), picture, [](Magick::Image& i) {
        i.depth(8);
        i.defineValue("tiff", "alpha", "unassociated");
    });
    // The decoded size is the picture divided by the factor, rounded up. For 50 x 30, factor 2
    // gives 51 x 31, which covers it, while 3 would give 34 x 21, short of 30 rows. For 25 x 20,
    // factor 4 gives 26 x 16, too short, so 3 is kept.
    struct Case {
        QSize shownAt;
        QSize decoded;
    } cases[] = {
        {QSize(), QSize(101, 61)},        // full size
        {QSize(101, 61), QSize(101, 61)},
        {QSize(50, 30), QSize(51, 31)},   // 2: the right and bottom blocks are half blocks
        {QSize(33, 20), QSize(34, 21)},   // 3 covers both sides
        {QSize(25, 20), QSize(34, 21)},   // the height allows only 3
        {QSize(1, 1), QSize(2, 1)},       // at most 64
    };
    // The same pixels must decode to the same sizes through both the PNG path and the TIFF strip
    // path.
    for (const QString& path : {png, tif}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(path.toStdString() + " at " + std::to_string(c.shownAt.width()));
            const TImagingShownPicture shown = Shown(path, [&](QSize) { return c.shownAt; });
            EXPECT_EQ(shown.Image.size(), c.decoded);
            // Width and Height stay the file's size even when the decoded image is smaller.
            EXPECT_EQ(QSize(shown.Width, shown.Height), picture.size());
            // Each pixel is the average of its block: close to a smooth scale of the whole picture.
            if (c.decoded.width() > 4) {
                EXPECT_LE(LargestDifference(shown.Image, picture.scaled(c.decoded, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation)),
                          40);
            }
        }
    }
}

TEST(ShownPicture, TheShrinkAveragesBlocksAndTransparentPixelsLendNoColour) {
    // Two rows of three pixels shrunk by 2: one full block and a half block at the right edge.
    const uchar rows[2][12] = {
        {0, 0, 200, 255, /**/ 0, 0, 100, 255, /**/ 10, 20, 30, 255},
        {0, 0, 0, 0, /**/ 0, 0, 100, 255, /**/ 30, 40, 50, 255},
    };
    // The bytes are B, G, R, A, so the red averages checked below come from the third byte of each
    // pixel.
    RowShrinker solid(3, 2, 2, false);
    RowShrinker clear(3, 2, 2, true);
    for (const auto& row : rows) {
        solid.AddRow(row);
        clear.AddRow(row);
    }
    const QImage opaque = solid.Take(), transparent = clear.Take();
    ASSERT_EQ(opaque.size(), QSize(2, 1));
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(100, 0, 0));  // (200 + 100 + 0 + 100) / 4, alpha ignored
    // The right-hand half block averages only its two pixels: red (30 + 50) / 2 = 40, green (20 +
    // 40) / 2 = 30, blue (10 + 30) / 2 = 20.
    EXPECT_EQ(opaque.pixel(1, 0), qRgb(40, 30, 20));
    // The clear pixel weighs nothing in the colour, and a quarter in the alpha.
    EXPECT_EQ(transparent.pixel(0, 0), qRgba(133, 0, 0, 191));
    EXPECT_EQ(transparent.pixel(1, 0), qRgba(40, 30, 20, 255));
}

TEST(ShownPicture, ATiffsJpegStripsAreDecodedScaledAndPassTheJpegGuardWhicheverDecoderTakesThem) {
    const QString folder = Folder("shown-jpeg-strips");
    // 640 x 480 in strips of 48 rows, the tables in their tag: shown at 80 x 60 from eighths,
    // at full size as the general decoder shows it.
    const QString good = folder + QStringLiteral("/strips.tif");
    test::WriteFile(good, test::TiffWithJpegStrips(640, 480, 48, qRgb(230, 120, 30)));
    // 640 / 80 gives factor 8, and 48-row strips divide by 8. So the TIFF decoder takes the whole
    // factor in the DCT, an eighth, and leaves the shrinker a factor of 1.
    const TImagingShownPicture small = Shown(good, [](QSize) { return QSize(80, 60); });
    EXPECT_EQ(QSize(small.Width, small.Height), QSize(640, 480));
    ASSERT_EQ(small.Image.size(), QSize(80, 60));
    const QImage whole = GeneralDecoder(good);
    ASSERT_EQ(whole.size(), QSize(640, 480));
    // The eighth-scale decode, the full-size shown decode and the general decode must all keep the
    // strip colour within JPEG rounding.
    for (const QImage& image : {small.Image, Shown(good).Image, whole}) {
        const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
        EXPECT_NEAR(qRed(middle), 230, 6);
        EXPECT_NEAR(qGreen(middle), 120, 6);
        EXPECT_NEAR(qBlue(middle), 30, 6);
    }
    // Its one strip 20 KB of 2,000 empty scans over 2000 x 2000: refused by either decoder for
    // the guard's reason (its numbers count the tables' bytes too), before it decodes.
    const QByteArray scans = test::RepeatedDcScans(2000, 2000, 2000);
    QString reason = JpegStreamGuard::Check(scans).reason;
    ASSERT_FALSE(reason.isEmpty());
    // Cutting at the first digit keeps the guard's wording and drops its counts, which differ once
    // the strip is joined with the tables.
    reason = reason.left(reason.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
    const QString bomb = folder + QStringLiteral("/scans.tif");
    test::WriteFile(bomb, test::TiffWithJpegStrips(2000, 2000, 2000, qRgb(0, 0, 0), scans));
    TImagingShownPicture shown;
    QString error;
    EXPECT_FALSE(TImagingImage::LoadShown(bomb, [](QSize) { return QSize(100, 100); }, &shown, &error));
    EXPECT_TRUE(error.contains(reason) && error.contains(bomb)) << error.toStdString();
    TImagingImage image;
    error.clear();
    EXPECT_FALSE(image.Load(bomb, 0, 0, 1, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot load \"%1\": strip 1 of page 1: %2").arg(bomb, reason)))
        << error.toStdString();
    // Both refusals must have given back every byte reserved from the decode budget.
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

TEST(ShownPicture, BadFilesAreRefusedWithTheFileNameAndNothingHeld) {
    const QString folder = Folder("shown-bad");
    const QString good = QDir(folder).filePath("good.png");
    ASSERT_TRUE(Gradient(200, 100, false).save(good));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray png = goodFile.readAll();
    const QString tif = WriteWithMagick(QDir(folder).filePath("good.tif"), Gradient(200, 100, false),
                                        [](Magick::Image& i) { i.depth(8); });
    QFile tifFile(tif);
    ASSERT_TRUE(tifFile.open(QIODevice::ReadOnly));
    const QByteArray tiff = tifFile.readAll();
    QByteArray badStrip = tiff;  // the first directory pointing past the end of the file
    badStrip[4] = '\xF0';
    badStrip[5] = '\xFF';
    badStrip[6] = '\xFF';
    badStrip[7] = '\x0F';
    QByteArray badCrc = png;
    // Flipping bits inside the first IDAT chunk leaves the file complete in length, but no longer
    // matching its checksums.
    badCrc[png.indexOf("IDAT") + 10] = char(badCrc[png.indexOf("IDAT") + 10] ^ 0x55);

    std::stop_source stopped;
    // Stopped before any call, so the stop cases refuse at their first check.
    stopped.request_stop();
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: not written
        // The huge cases pass 200 * 100 - 1, one pixel short of the 200 x 100 fixtures.
        qint64 pixelLimit;
        std::stop_token stop;
        QString says;
    } cases[] = {
        // The system's own words, in the user's language.
        {"missing.png", {}, TImagingImage::kDefaultPixelLimit, {}, QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"truncated.png", png.left(png.size() / 2), TImagingImage::kDefaultPixelLimit, {}, "not a valid PNG picture"},
        {"damaged.png", badCrc, TImagingImage::kDefaultPixelLimit, {}, "not a valid PNG picture"},
        {"huge.png", png, 200 * 100 - 1, {}, "too large"},
        {"stopped.png", png, TImagingImage::kDefaultPixelLimit, stopped.get_token(), "stopped"},
        {"truncated.tif", tiff.left(tiff.size() / 2), TImagingImage::kDefaultPixelLimit, {}, "TIF"},
        {"nowhere.tif", badStrip, TImagingImage::kDefaultPixelLimit, {}, "not a valid TIF picture"},
        {"huge.tif", tiff, 200 * 100 - 1, {}, "too large"},
        {"stopped.tif", tiff, TImagingImage::kDefaultPixelLimit, stopped.get_token(), "stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty()) test::WriteFile(path, c.bytes);
        TImagingShownPicture picture;
        QString error;
        // An empty size function asks for full size, so only the file, the stop token or the pixel
        // limit can cause the refusal.
        EXPECT_FALSE(TImagingImage::LoadShown(path, {}, &picture, &error, c.stop, c.pixelLimit));
        EXPECT_TRUE(error.contains(path) && error.contains(c.says)) << error.toStdString();
        // Whichever step refused, the picture must stay null and the decode budget empty.
        EXPECT_TRUE(picture.Image.isNull());
        EXPECT_EQ(DecodeBudget::InUse(), 0);
    }
}

}  // namespace
}  // namespace kv
