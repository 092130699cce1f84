#include "platform/graphics/gif_image.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_animation.h"
#include "tests/pictures/gif_fixture.h"
#include "tests/pictures/hostile_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

QByteArray Save(const TGIFImage& gif) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(gif.SaveToStream(out, &error)) << error.toStdString();
    return bytes;
}

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

int AppendToArray(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// An interlaced 1 x 8 picture whose row r has palette index r, written with giflib directly
// (rows are handed over in the four interlace passes).
QByteArray InterlacedColumn() {
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToArray, &error);
    GifColorType colours[8];
    for (int i = 0; i < 8; ++i) colours[i] = {GifByteType(i * 30), 0, 0};
    ColorMapObject* map = GifMakeMapObject(8, colours);
    EGifPutScreenDesc(gif, 1, 8, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, 1, 8, true, nullptr);
    for (int row : {0, 4, 2, 6, 1, 3, 5, 7}) {
        GifPixelType pixel = GifPixelType(row);
        EGifPutLine(gif, &pixel, 1);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

TEST(GifImage, AnimationRoundTripKeepsFramesDelaysAndTransparency) {
    QImage first = Filled(20, 10, Qt::red);
    first.setPixel(0, 0, qRgba(0, 0, 0, 0));
    TGIFImage gif;
    gif.AddFrame(first, 100);
    gif.AddFrame(Filled(20, 10, Qt::blue), 250);
    gif.SetLoopCount(3);

    TGIFImage read;
    QString error;
    ASSERT_TRUE(read.LoadFromBytes(Save(gif), &error)) << error.toStdString();
    ASSERT_EQ(read.FrameCount(), 2);
    EXPECT_EQ(QSize(read.Width(), read.Height()), QSize(20, 10));
    EXPECT_EQ(read.FrameDelay(0), 100);
    EXPECT_EQ(read.FrameDelay(1), 250);
    EXPECT_EQ(read.LoopCount(), 3);
    EXPECT_EQ(read.BitsPerPixel(), 1);  // red and the transparent slot; blue alone
    EXPECT_EQ(read.Frame(0).pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(read.Frame(0).pixel(0, 0)), 0);
    EXPECT_EQ(read.Frame(1).pixel(5, 5), qRgb(0, 0, 255));
    // The bitmap shows the first frame over white.
    EXPECT_EQ(read.Bitmap().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(read.Bitmap().pixel(1, 0), qRgb(255, 0, 0));
}

TEST(GifImage, ManyColoursAreReducedToEightBits) {
    QImage gradient(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) gradient.setPixel(x, y, qRgb(x, y * 4, 255 - x));
    TGIFImage gif;
    gif.Assign(gradient);
    TGIFImage read;
    ASSERT_TRUE(read.LoadFromBytes(Save(gif)));
    EXPECT_EQ(read.BitsPerPixel(), 8);
    EXPECT_LE(read.Palette().size(), 256);
    const QRgb pixel = read.Frame(0).pixel(128, 32);
    EXPECT_NEAR(qRed(pixel), 128, 16);
    EXPECT_NEAR(qGreen(pixel), 128, 16);
    EXPECT_NEAR(qBlue(pixel), 127, 16);
}

TEST(GifImage, InterlacedRowsLandInPlace) {
    TGIFImage gif;
    QString error;
    ASSERT_TRUE(gif.LoadFromBytes(InterlacedColumn(), &error)) << error.toStdString();
    for (int row = 0; row < 8; ++row) EXPECT_EQ(qRed(gif.Frame(0).pixel(0, row)), row * 30) << row;
}

TEST(GifImage, FramesWithOffsetsAndDisposalAreComposedOnTheWholeScreen) {
    // On a 10 x 10 screen the frames paint only the 7 x 7 from (1, 1): a red square left in
    // place, a blue one cleared after it is shown, a green pixel that puts back what was under
    // it, and a black pixel.
    using test::GifFixtureFrame;
    const QByteArray bytes = test::GifWithFrames(QSize(10, 10), {GifFixtureFrame{QRect(1, 1, 4, 4), test::kGifRed, DISPOSE_DO_NOT},
                                                                 GifFixtureFrame{QRect(6, 6, 2, 2), test::kGifBlue, DISPOSE_BACKGROUND},
                                                                 GifFixtureFrame{QRect(6, 1, 1, 1), test::kGifGreen, DISPOSE_PREVIOUS},
                                                                 GifFixtureFrame{QRect(2, 2, 1, 1), test::kGifBlack, DISPOSE_DO_NOT}});
    ASSERT_FALSE(bytes.isEmpty());
    const QRgb none = qRgba(0, 0, 0, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    const struct {
        QPoint at;
        QRgb expected[4];  // in frames 1 to 4
    } pixels[] = {
        {{0, 0}, {none, none, none, none}}, {{6, 1}, {none, none, green, none}}, {{1, 1}, {red, red, red, red}},
        {{2, 2}, {red, red, red, qRgb(0, 0, 0)}}, {{4, 4}, {red, red, red, red}},
        {{5, 5}, {none, none, none, none}}, {{6, 6}, {none, blue, none, none}},
        {{7, 7}, {none, blue, none, none}}, {{9, 9}, {none, none, none, none}},
    };
    TGIFImage gif;
    QString error;
    ASSERT_TRUE(gif.LoadFromBytes(bytes, &error)) << error.toStdString();
    ASSERT_EQ(gif.FrameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(gif.Frame(i).size(), QSize(10, 10));
        for (const auto& p : pixels) EXPECT_EQ(gif.Frame(i).pixel(p.at), p.expected[i]) << p.at.x() << "," << p.at.y();
    }

    // Played frame by frame, the same frames.
    const QString path = test::Sandbox::instance().makeFolder("gif-offsets") + QStringLiteral("/frames.gif");
    test::WriteFile(path, bytes);
    GifAnimation animation;
    ASSERT_TRUE(animation.open(path, &error)) << error.toStdString();
    for (int i = 0; i < 4; ++i, animation.advance()) EXPECT_EQ(animation.frame(), gif.Frame(i)) << i;

    // Shown no smaller than the screen, frames keep its size; shown smaller, frames that cover
    // it all come at the shown size too.
    TGIFImage shownLarger;
    shownLarger.SetShownSize(QSize(20, 20));
    ASSERT_TRUE(shownLarger.LoadFromBytes(bytes));
    EXPECT_EQ(shownLarger.Frame(3), gif.Frame(3));
    TGIFImage whole;
    whole.AddFrame(Filled(32, 32, Qt::green));
    TGIFImage shownSmaller;
    shownSmaller.SetShownSize(QSize(8, 8));
    ASSERT_TRUE(shownSmaller.LoadFromBytes(Save(whole)));
    EXPECT_EQ(shownSmaller.Frame(0).size(), QSize(8, 8));
    EXPECT_EQ(shownSmaller.Frame(0).pixel(4, 4), qRgb(0, 255, 0));
}

TEST(GifImage, BadInputIsRefusedWithTheFileName) {
    TGIFImage two;
    two.AddFrame(Filled(32, 32, Qt::green));
    two.AddFrame(Filled(32, 32, Qt::yellow));
    const QByteArray good = Save(two);
    QByteArray bomb = good;
    bomb[6] = bomb[7] = bomb[8] = bomb[9] = char(0xFF);  // logical screen 65535 x 65535

    const QString folder = test::Sandbox::instance().makeFolder("gif-bad");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"garbage.gif", QByteArray("plain text, not a picture"), "not a valid GIF"},
        {"cut-in-first-frame.gif", good.left(40), "not a valid GIF"},
        {"bomb.gif", bomb, "too large"},
    };
    for (const Case& c : cases) {
        const QString path = QDir(folder).filePath(c.name);
        test::WriteFile(path, c.bytes);
        TGIFImage gif;
        QString error;
        EXPECT_FALSE(gif.LoadFromFile(path, &error)) << c.name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        EXPECT_TRUE(gif.Empty());
    }

    // Cut inside the second frame: the whole first frame is still a picture.
    TGIFImage cut;
    ASSERT_TRUE(cut.LoadFromBytes(good.left(good.size() - 8)));
    EXPECT_EQ(cut.FrameCount(), 1);
}

// Sub-blocks after a frame's end code (some writers pad) are skipped: the next frame is read
// where it starts.
TEST(GifImage, DataAfterAFramesEndCodeIsSkipped) {
    QByteArray bytes = test::GifWithFrames(QSize(4, 4), {{QRect(0, 0, 4, 4), test::kGifRed}, {QRect(0, 0, 4, 4), test::kGifGreen}});
    // The first frame's code stream ends at the first empty sub-block after its descriptor.
    const auto byte = [&](qsizetype at) { return quint8(bytes.at(at)); };
    qsizetype at = 13 + ((byte(10) & 0x80) ? 3 * (2 << (byte(10) & 7)) : 0);
    while (byte(at) == 0x21) {  // extensions: introducer, label, sub-blocks
        at += 2;
        while (byte(at) != 0) at += 1 + byte(at);
        ++at;
    }
    ASSERT_EQ(byte(at), 0x2C);
    at += 10 + ((byte(at + 9) & 0x80) ? 3 * (2 << (byte(at + 9) & 7)) : 0) + 1;
    while (byte(at) != 0) at += 1 + byte(at);
    bytes.insert(at, QByteArray("\x04\xFF\x0F\xAA\x55\x01\x00", 7));

    TGIFImage gif;
    QString error;
    ASSERT_TRUE(gif.LoadFromBytes(bytes, &error)) << error.toStdString();
    ASSERT_EQ(gif.FrameCount(), 2);
    EXPECT_EQ(gif.Frame(0).pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(gif.Frame(1).pixel(3, 3), qRgb(0, 255, 0));
}

}  // namespace
}  // namespace kv

namespace {

// 10,000 one-pixel frames on a 160 x 160 screen: kept as whole screens they take a gigabyte.
TEST(GifAnimation, PlaysManySmallFramesHoldingAFewScreensAtATime) {
    const QByteArray bytes = kv::test::OnePixelFrames(160, 160, 10000);
    const QString path = kv::test::Sandbox::instance().makeFolder(QStringLiteral("animation")) + QStringLiteral("/many.gif");
    kv::test::WriteFile(path, bytes);
    const qint64 before = kv::DecodeBudget::InUse();
    kv::GifAnimation animation;
    QString error;
    ASSERT_TRUE(animation.open(path, &error)) << error.toStdString();
    EXPECT_EQ(animation.frameCount(), 10000);
    EXPECT_LE(kv::DecodeBudget::InUse() - before, qint64(160) * 160 * 4 * 4);

    // Frame by frame what the whole decode composes, and after the last one the first again.
    kv::TGIFImage whole;
    whole.SetFrameLimit(40);
    ASSERT_TRUE(whole.LoadFromBytes(bytes, &error)) << error.toStdString();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(animation.frame(), whole.Frame(i)) << i;
        animation.advance();
    }
    for (int i = 40; i < 10000; ++i) animation.advance();
    EXPECT_EQ(animation.frame(), whole.Frame(0));

    kv::GifAnimation broken;
    kv::test::WriteFile(path, "GIF89a and nothing else");
    EXPECT_FALSE(broken.open(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

}  // namespace
