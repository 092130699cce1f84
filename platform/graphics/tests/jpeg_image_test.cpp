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

// Rewrites the frame header's size so the stream claims to be width x height pixels.
QByteArray WithClaimedSize(QByteArray bytes, int width, int height) {
    const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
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
        {"bomb.jpg", WithClaimedSize(EncodeOrFail(Gradient(16, 16)), 60000, 60000), "too large"},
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

}  // namespace
}  // namespace kv
