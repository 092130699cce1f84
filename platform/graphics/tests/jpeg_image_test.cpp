#include "platform/graphics/jpeg_image.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "platform/graphics/exif_orientation.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// A picture with smooth gradients and a few hard edges, like a photograph at thumbnail scale.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 96);
    }
    return image;
}

QByteArray EncodeOrFail(const QImage& image, int quality = 90) {
    QString error;
    QByteArray bytes = TJPEGImage::Encode(image, quality, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

QString WriteFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    test::WriteFile(path, bytes);
    return path;
}

int MaxChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

TEST(JpegImage, DecodesWhatItEncodesAtFullAndScaledSize) {
    const QImage source = Gradient(400, 300);
    TJPEGImage jpeg;
    QString error;
    ASSERT_TRUE(jpeg.LoadFromBytes(EncodeOrFail(source), &error)) << error.toStdString();
    EXPECT_EQ(jpeg.Width(), 400);
    EXPECT_EQ(jpeg.Height(), 300);
    EXPECT_FALSE(jpeg.Modified());

    const QImage full = jpeg.ToImage(&error);
    ASSERT_FALSE(full.isNull()) << error.toStdString();
    EXPECT_EQ(full.format(), QImage::Format_RGB32);
    EXPECT_LE(MaxChannelDifference(full.pixel(200, 150), source.pixel(200, 150)), 6);
    EXPECT_LE(MaxChannelDifference(full.pixel(399, 0), source.pixel(399, 0)), 8);

    jpeg.SetScale(1);
    const QImage eighth = jpeg.ToImage(&error);
    ASSERT_EQ(eighth.size(), QSize(50, 38));  // rounded up, as the decoder does
    EXPECT_LE(MaxChannelDifference(eighth.pixel(25, 19), source.pixel(200, 150)), 10);
    // The full size stays the size of the whole picture.
    EXPECT_EQ(jpeg.Width(), 400);
}

TEST(JpegImage, GrayscaleStreamsDecodeToColour) {
    QImage gray(64, 32, QImage::Format_Grayscale8);
    gray.fill(200);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(gray.save(&buffer, "JPG", 95));

    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(bytes));
    const QImage image = jpeg.ToImage();
    ASSERT_EQ(image.size(), QSize(64, 32));
    EXPECT_LE(MaxChannelDifference(image.pixel(10, 10), qRgb(200, 200, 200)), 2);
}

// A CMYK stream as print workflows write it: an Adobe marker and the inks stored inverted.
QByteArray AdobeCmykRed(int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        // No cyan, full magenta and yellow, no black; stored inverted.
        row[size_t(x) * 4 + 0] = 255;
        row[size_t(x) * 4 + 1] = 0;
        row[size_t(x) * 4 + 2] = 0;
        row[size_t(x) * 4 + 3] = 255;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

TEST(JpegImage, AdobeCmykStreamsDecodeToTheirColour) {
    TJPEGImage jpeg;
    QString error;
    ASSERT_TRUE(jpeg.LoadFromBytes(AdobeCmykRed(32, 16), &error)) << error.toStdString();
    const QImage image = jpeg.ToImage(&error);
    ASSERT_EQ(image.size(), QSize(32, 16)) << error.toStdString();
    EXPECT_LE(MaxChannelDifference(image.pixel(16, 8), qRgb(255, 0, 0)), 4);
}

TEST(JpegImage, ScaleToCoverPicksTheSmallestEighthThatIsLargeEnough) {
    struct Case {
        int width, height, minWidth, minHeight, expected;
    } cases[] = {
        {4000, 3000, 150, 113, 1},  // 500 x 375
        {4000, 3000, 150, 150, 1},
        {1000, 750, 150, 113, 2},   // 125 is too narrow, 250 x 188 covers
        {300, 200, 150, 100, 4},    // exactly half
        {301, 201, 150, 100, 4},    // 151 x 101
        {100, 100, 150, 150, 8},    // smaller than wanted: full size
    };
    for (const Case& c : cases)
        EXPECT_EQ(TJPEGImage::ScaleToCover(c.width, c.height, c.minWidth, c.minHeight), c.expected)
            << c.width << "x" << c.height;
}

TEST(JpegImage, UntouchedPictureIsSavedByteForByte) {
    // A comment marker after the header makes the bytes differ from anything re-encoded.
    QByteArray bytes = EncodeOrFail(Gradient(80, 60), 70);
    bytes.insert(2, QByteArray("\xFF\xFE\x00\x07hello", 9));
    const QString folder = test::Sandbox::instance().makeFolder("jpeg-untouched");
    const QString path = WriteFile(folder, "in.jpg", bytes);

    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromFile(path));
    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(jpeg.SaveToStream(out));
    EXPECT_EQ(saved, bytes);

    const QString copy = QDir(folder).filePath("copy.jpg");
    ASSERT_TRUE(jpeg.SaveToFile(copy));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// Saving over a picture follows a symbolic link to the real file and never splits a hard link
// silently: the other name would keep the old picture while this one shows the new.
TEST(JpegImage, SavingOverAPictureKeepsItsLinks) {
    const QString folder = test::Sandbox::instance().makeFolder("jpeg-links");
    const QByteArray old = EncodeOrFail(Gradient(40, 30), 60);
    const QString real = WriteFile(folder, "real.jpg", old);
    const QString alias = QDir(folder).filePath("alias.jpg");
    ASSERT_EQ(::symlink("real.jpg", QFile::encodeName(alias).constData()), 0);
    TJPEGImage picture;
    picture.Assign(Gradient(20, 10));
    QString error;
    ASSERT_TRUE(picture.SaveToFile(alias, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(alias).isSymLink());
    TJPEGImage saved;
    ASSERT_TRUE(saved.LoadFromFile(real));
    EXPECT_EQ(saved.Width(), 20);

    const QString second = QDir(folder).filePath("second-name.jpg");
    ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(second).constData()), 0);
    picture.Assign(Gradient(30, 10));
    EXPECT_FALSE(picture.SaveToFile(real, &error));
    EXPECT_TRUE(error.contains(real) && error.contains("hard links")) << error.toStdString();
    ASSERT_TRUE(saved.LoadFromFile(second));
    EXPECT_EQ(saved.Width(), 20);
}

TEST(JpegImage, AssignOrQualityChangeReencodes) {
    const QByteArray original = EncodeOrFail(Gradient(80, 60), 90);
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(original));
    jpeg.SetCompressionQuality(20);
    EXPECT_TRUE(jpeg.Modified());
    QByteArray low;
    QBuffer out(&low);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(jpeg.SaveToStream(out));
    EXPECT_NE(low, original);
    EXPECT_LT(low.size(), original.size());

    TJPEGImage assigned;
    assigned.Assign(Gradient(30, 20));
    EXPECT_TRUE(assigned.Modified());
    EXPECT_TRUE(assigned.OriginalBytes().isEmpty());
    EXPECT_EQ(assigned.CompressionQuality(), 90);
    QByteArray encoded;
    QBuffer out2(&encoded);
    out2.open(QIODevice::WriteOnly);
    ASSERT_TRUE(assigned.SaveToStream(out2));
    TJPEGImage reread;
    ASSERT_TRUE(reread.LoadFromBytes(encoded));
    EXPECT_EQ(QSize(reread.Width(), reread.Height()), QSize(30, 20));
}

TEST(JpegImage, BadInputIsRefusedWithTheFileName) {
    const QString folder = test::Sandbox::instance().makeFolder("jpeg-bad");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"garbage.jpg", QByteArray("this is not a picture at all"), "not a valid JPEG"},
        {"empty.jpg", QByteArray(), "not a valid JPEG"},
        {"bomb.jpg", test::WithClaimedSize(EncodeOrFail(Gradient(16, 16)), 60000, 60000), "too large"},
    };
    for (const Case& c : cases) {
        const QString path = WriteFile(folder, c.name, c.bytes);
        TJPEGImage jpeg;
        QString error;
        EXPECT_FALSE(jpeg.LoadFromFile(path, &error)) << c.name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        EXPECT_TRUE(jpeg.Empty());
    }

    TJPEGImage missing;
    QString error;
    EXPECT_FALSE(missing.LoadFromFile(QDir(folder).filePath("none.jpg"), &error));
    EXPECT_TRUE(error.contains("none.jpg"));
}

TEST(JpegImage, TruncatedStreamFailsToDecodeOrDecodesPartially) {
    // The header survives, the entropy-coded data is cut: the decoder fills the rest and must
    // neither crash nor exit.
    const QByteArray bytes = EncodeOrFail(Gradient(200, 200));
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(bytes.left(bytes.size() / 2)));
    const QImage image = jpeg.ToImage();
    EXPECT_EQ(image.size(), QSize(200, 200));
}

TEST(JpegImage, PixelLimitIsCheckedBeforeDecoding) {
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(EncodeOrFail(Gradient(100, 100))));
    jpeg.SetPixelLimit(5000);
    QString error;
    EXPECT_TRUE(jpeg.ToImage(&error).isNull());
    EXPECT_TRUE(error.contains("too large")) << error.toStdString();
}

TEST(JpegImage, PicturesAreSeenTurnedAsTheirOrientationTagSays) {
    // 0: no EXIF segment at all.
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        TJPEGImage jpeg;
        QString error;
        ASSERT_TRUE(jpeg.LoadFromBytes(test::OrientedJpeg(orientation), &error)) << error.toStdString();
        EXPECT_EQ(jpeg.Orientation(), std::max(1, orientation));
        EXPECT_EQ(QSize(jpeg.Width(), jpeg.Height()), test::ShownSize(orientation));
        EXPECT_EQ(test::Look(jpeg.ToImage(&error)), test::ExpectedLook(orientation)) << error.toStdString();
        jpeg.SetScale(2);  // the scaled decode turns the same way
        const QImage quarter = jpeg.ToImage(&error);
        EXPECT_EQ(quarter.size(), test::ShownSize(orientation) / 4);
        EXPECT_EQ(test::Look(quarter), test::ExpectedLook(orientation));

        // Re-encoded, the stream holds the pixels as seen and no tag that would turn them again.
        jpeg.SetScale(8);
        jpeg.SetCompressionQuality(80);
        QByteArray encoded;
        QBuffer out(&encoded);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(jpeg.SaveToStream(out, &error)) << error.toStdString();
        TJPEGImage reread;
        ASSERT_TRUE(reread.LoadFromBytes(encoded));
        EXPECT_EQ(reread.Orientation(), 1);
        EXPECT_EQ(test::Look(reread.ToImage()), test::ExpectedLook(orientation));
    }
    TJPEGImage assigned;
    ASSERT_TRUE(assigned.LoadFromBytes(test::OrientedJpeg(6)));
    assigned.Assign(test::StoredMarkPicture());
    EXPECT_EQ(assigned.Orientation(), 1);
    EXPECT_EQ(test::Look(assigned.ToImage()), test::ExpectedLook(1));
}

TEST(JpegImage, OrientationTagIsReadFromTheExifSegmentAndDamageMeansAsStored) {
    const auto bytePair = [](int first, int second) { return QByteArray(1, char(first)) + QByteArray(1, char(second)); };
    const auto payload = [&bytePair](const char* order, int type, int value) {
        const bool little = order[0] == 'I';
        const auto u16 = [&](int v) { return little ? bytePair(v & 0xFF, v >> 8) : bytePair(v >> 8, v & 0xFF); };
        const auto u32 = [&](int v) { return little ? u16(v) + u16(0) : u16(0) + u16(v); };
        return QByteArray("Exif\0\0", 6) + QByteArray(order, 2) + u16(42) + u32(8) + u16(1) + u16(0x0112) +
               u16(type) + u32(1) + u16(value) + u16(0) + u32(0);
    };
    struct Case {
        const char* what;
        QByteArray payload;
        int orientation;
    } cases[] = {
        {"little-endian", payload("II", 3, 6), 6},
        {"big-endian", payload("MM", 3, 8), 8},
        {"value 0", payload("II", 3, 0), 1},
        {"value 9", payload("MM", 3, 9), 1},
        {"not a SHORT", payload("II", 4, 6), 1},
        {"cut inside the entry", payload("II", 3, 6).left(20), 1},
        {"no TIFF header", QByteArray("Exif\0\0garbage", 13), 1},
        {"empty", QByteArray(), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ExifOrientation(c.payload), c.orientation) << c.what;

    // An XMP segment shares APP1; the EXIF one after it still counts.
    QByteArray bytes = test::OrientedJpeg(6);
    static const char kXmp[] = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>";
    const QByteArray xmp(kXmp, sizeof kXmp - 1);
    bytes.insert(2, QByteArray("\xFF\xE1", 2) + bytePair((xmp.size() + 2) >> 8, (xmp.size() + 2) & 0xFF) + xmp);
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(bytes));
    EXPECT_EQ(jpeg.Orientation(), 6);
}

}  // namespace
}  // namespace kv
