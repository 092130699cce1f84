#include "platform/graphics/decode_budget.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>

#include <gif_lib.h>

#include "platform/graphics/gif_animation.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/gif_stream_guard.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/pictures/gif_fixture.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace kv {
namespace {

using test::OnePixelFrames;
using test::ProgressiveClaiming;
using test::RepeatedDcScans;

// Restores the budget's limit after a test that changes it.
class BudgetLimit {
public:
    explicit BudgetLimit(qint64 bytes) : m_previous(DecodeBudget::Limit()) { DecodeBudget::SetLimit(bytes); }
    ~BudgetLimit() { DecodeBudget::SetLimit(m_previous); }

private:
    qint64 m_previous;
};

TEST(DecodeBudget, OneLimitForAllDecodesWhichWaitForEachOtherAndCanBeStopped) {
    BudgetLimit limit(1000);
    QString reason;
    DecodeBudget::Reservation first;
    ASSERT_TRUE(DecodeBudget::Reserve(600, &first, &reason));
    EXPECT_EQ(DecodeBudget::InUse(), 600);

    DecodeBudget::Reservation tooMuch;
    EXPECT_FALSE(DecodeBudget::Reserve(1001, &tooMuch, &reason));
    EXPECT_TRUE(reason.contains("at most")) << reason.toStdString();

    // A second decode that fits the limit but not beside the first waits for it.
    std::atomic_bool granted = false;
    std::jthread second([&] {
        DecodeBudget::Reservation memory;
        QString why;
        granted = DecodeBudget::Reserve(600, &memory, &why);
    });
    EXPECT_FALSE(granted);  // it cannot be granted before the first gives its memory back
    first.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return granted.load(); }));
    second.join();
    EXPECT_EQ(DecodeBudget::InUse(), 0);

    // A waiting decode that is no longer wanted ends.
    ASSERT_TRUE(DecodeBudget::Reserve(600, &first, &reason));
    std::atomic_bool refused = false;
    QString stoppedReason;
    std::jthread waiting([&](std::stop_token stop) {
        DecodeBudget::Reservation memory;
        refused = !DecodeBudget::Reserve(600, &memory, &stoppedReason, stop);
    });
    waiting.request_stop();
    waiting.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(stoppedReason, DecodeBudget::StoppedReason());
    first.Release();
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

TEST(DecodeBudget, TinyFilesClaimingHugePicturesAreRefusedBeforeAnythingIsAllocated) {
    // Frames kept whole cost a screen each: two pixels on a 15,800 x 15,800 screen (2 GB) and
    // 10,000 frames of 200 x 200 (1.6 GB) are refused before any is decoded.
    const QByteArray screenBomb = OnePixelFrames(15800, 15800, 2);
    ASSERT_EQ(screenBomb.size(), 50);
    const QByteArray frameFlood = OnePixelFrames(200, 200, 10'000);
    EXPECT_LT(frameFlood.size(), 160'000);

    for (const QByteArray& bytes : {screenBomb, frameFlood}) {
        TGIFImage gif;
        QString error;
        EXPECT_FALSE(gif.LoadFromBytes(bytes, &error));
        EXPECT_TRUE(error.contains("of memory to decode")) << error.toStdString();
        EXPECT_TRUE(gif.Empty());
    }

    // A few hundred bytes cannot hold that many blocks, whatever the coding: arithmetic coding
    // needs less than a bit a block, but decoding each block once is work the bytes must pay
    // for. Both are refused before any memory is asked for, at full size and at an eighth.
    const QByteArray huffman = ProgressiveClaiming(15000, 15000);
    const QByteArray arithmetic = RepeatedDcScans(13500, 13500, 32, true);
    ASSERT_FALSE(huffman.isEmpty());
    EXPECT_LT(huffman.size(), 1000);
    EXPECT_LT(arithmetic.size(), 1000);
    BudgetLimit limit(qint64(64) << 20);
    for (const QByteArray& bytes : {huffman, arithmetic}) {
        TJPEGImage jpeg;
        QString error;
        ASSERT_TRUE(jpeg.LoadFromBytes(bytes, &error)) << error.toStdString();
        for (int scale : {8, 1}) {
            jpeg.SetScale(scale);
            EXPECT_TRUE(jpeg.ToImage(&error).isNull());
            EXPECT_TRUE(error.contains("cut off")) << error.toStdString();
        }
    }
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

// A GIF header with a logical screen of width x height, no colour map, and `rest` after it.
QByteArray GifScreen(int width, int height, const QByteArray& rest) {
    const char size[] = {char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8)};
    return QByteArray("GIF89a") + QByteArray(size, 4) + QByteArray(3, 0) + rest;
}

TEST(DecodeBudget, AGifWithoutAWholeFrameIsRefusedBeforeAnythingIsReserved) {
    // A frame on the 9,000 x 9,000 screen that claims all of it with two bytes of LZW data.
    QByteArray unpaidFrame = OnePixelFrames(9000, 9000, 1);
    ASSERT_EQ(unpaidFrame.size(), 35);
    unpaidFrame.replace(24, 4, QByteArray("\x28\x23\x28\x23", 4));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"screen and trailer", GifScreen(9000, 9000, ";"), "the file holds no picture"},
        {"screen cut in an extension", GifScreen(9000, 9000, "\x21\xF9"), "not a valid GIF picture"},
        {"frame without the bytes for its pixels", unpaidFrame, "frame 1 holds 2 bytes, too few for its 9000 x 9000 pixels"},
    };
    ASSERT_EQ(cases[1].bytes.size(), 15);
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("gif-no-frame"));
    BudgetLimit nothing(0);  // any reservation fails, naming the memory
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        QString error;
        EXPECT_FALSE(gif.LoadFromBytes(c.bytes, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(gif.Empty());

        const QString path = folder + QStringLiteral("/picture.gif");
        test::WriteFile(path, c.bytes);
        GifAnimation animation;
        EXPECT_FALSE(animation.open(path, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST(DecodeBudget, AGifFrameCostsThePartOfTheScreenItPaints) {
    // 35 bytes: one black pixel in the corner of a 9,000 x 9,000 screen, for a 150 x 150 cell.
    const QByteArray corner = OnePixelFrames(9000, 9000, 1);
    {
        BudgetLimit limit(1 << 20);
        TGIFImage gif;
        gif.SetFrameLimit(1);
        gif.SetShownSize(QSize(150, 150));
        QString error;
        ASSERT_TRUE(gif.LoadFromBytes(corner, &error)) << error.toStdString();
        EXPECT_EQ(QSize(gif.Width(), gif.Height()), QSize(9000, 9000));
        const QImage bitmap = gif.Bitmap();
        EXPECT_EQ(bitmap.size(), QSize(150, 150));
        EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 0, 0));  // a pixel of the cell at the least
        EXPECT_EQ(bitmap.pixel(1, 1), qRgb(255, 255, 255));
    }
    // At the screen's size the frame costs its 3,000 x 3,000 pixels, 36,000,000 bytes, and
    // nothing of the size of the screen beside it.
    const QByteArray smaller = OnePixelFrames(3000, 3000, 1);
    for (const qint64 bytes : {35'000'000, 37'000'000}) {
        BudgetLimit limit(bytes);
        TGIFImage gif;
        QString error;
        const bool loaded = gif.LoadFromBytes(smaller, &error);
        EXPECT_EQ(loaded, bytes > 36'000'000) << error.toStdString();
        if (!loaded) {
            EXPECT_TRUE(error.contains("of memory to decode")) << error.toStdString();
            continue;
        }
        EXPECT_EQ(gif.Frame(0).size(), QSize(3000, 3000));
        EXPECT_EQ(gif.Frame(0).pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(qAlpha(gif.Frame(0).pixel(2999, 2999)), 0);
    }

    // An 800 x 800 red frame in the lower right quarter of a 1,600 x 1,600 screen: composed on
    // its own 2.56 MB when shown at 160 x 160; the whole screen (10.24 MB) does not fit 4 MB.
    const QByteArray quarter = test::GifWithFrames(QSize(1600, 1600), {{QRect(800, 800, 800, 800), test::kGifRed}});
    ASSERT_FALSE(quarter.isEmpty());
    BudgetLimit limit(4'000'000);
    TGIFImage shown;
    shown.SetShownSize(QSize(160, 160));
    QString error;
    ASSERT_TRUE(shown.LoadFromBytes(quarter, &error)) << error.toStdString();
    const QImage bitmap = shown.Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(160, 160));
    for (const QPoint white : {QPoint(0, 0), QPoint(79, 79), QPoint(120, 40)}) EXPECT_EQ(bitmap.pixel(white), qRgb(255, 255, 255));
    for (const QPoint red : {QPoint(80, 80), QPoint(159, 159)}) EXPECT_EQ(bitmap.pixel(red), qRgb(255, 0, 0));
    TGIFImage whole;
    EXPECT_FALSE(whole.LoadFromBytes(quarter, &error));
    EXPECT_TRUE(error.contains("of memory to decode")) << error.toStdString();
}

TEST(DecodeBudget, AFrameAsLargeAsAHugeScreenIsComposedAtTheShownSize) {
    // One white frame covering all of a 4,000 x 4,000 screen. At its own size the canvas alone
    // takes 64 MB; for a 150 x 150 cell the whole decode fits 1 MB, and so does the bitmap made
    // of it.
    const QByteArray screen = test::OneColourScreen(4000, 4000);
    EXPECT_LT(screen.size(), 20'000);
    EXPECT_EQ(GifStreamGuard::Check(screen).frames, 1);
    BudgetLimit limit(1 << 20);
    TGIFImage gif;
    gif.SetFrameLimit(1);
    gif.SetShownSize(QSize(150, 150));
    QString error;
    ASSERT_TRUE(gif.LoadFromBytes(screen, &error)) << error.toStdString();
    EXPECT_EQ(QSize(gif.Width(), gif.Height()), QSize(4000, 4000));
    const QImage bitmap = gif.Bitmap(&error);
    ASSERT_EQ(bitmap.size(), QSize(150, 150)) << error.toStdString();
    for (const QPoint at : {QPoint(0, 0), QPoint(75, 75), QPoint(149, 149)}) EXPECT_EQ(bitmap.pixel(at), qRgb(255, 255, 255));
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

TEST(DecodeBudget, AShrunkCanvasComposesFramesAsTheWholeScreenDoes) {
    // Frames over a 400 x 400 screen shown at 100 x 100 (cells of 4 x 4): a red background, a
    // blue square cleared after it is shown, a green corner that puts back what was under it and
    // a black bar that ends halfway into a cell. Each frame's pixel is its cell's at full size,
    // and the half-covered cells mix the bar with what lies under it.
    using test::GifFixtureFrame;
    const QByteArray bytes = test::GifWithFrames(QSize(400, 400), {GifFixtureFrame{QRect(0, 0, 400, 400), test::kGifRed, DISPOSE_DO_NOT},
                                                                   GifFixtureFrame{QRect(100, 100, 200, 200), test::kGifBlue, DISPOSE_BACKGROUND},
                                                                   GifFixtureFrame{QRect(0, 0, 40, 40), test::kGifGreen, DISPOSE_PREVIOUS},
                                                                   GifFixtureFrame{QRect(0, 40, 102, 4), test::kGifBlack, DISPOSE_DO_NOT}});
    ASSERT_FALSE(bytes.isEmpty());
    TGIFImage whole, shown;
    shown.SetShownSize(QSize(100, 100));
    QString error;
    ASSERT_TRUE(whole.LoadFromBytes(bytes, &error)) << error.toStdString();
    ASSERT_TRUE(shown.LoadFromBytes(bytes, &error)) << error.toStdString();
    ASSERT_EQ(shown.FrameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(shown.Frame(i).size(), QSize(100, 100));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (i == 3 && y == 10 && x == 25) continue;  // the bar's last, half-covered cell
                ASSERT_EQ(shown.Frame(i).pixel(x, y), whole.Frame(i).pixel(x * 4 + 1, y * 4 + 1)) << x << "," << y;
            }
    }
    // The bar's end covers half of the cell from (100, 40) to (103, 43), over red.
    const QRgb half = shown.Frame(3).pixel(25, 10);
    EXPECT_EQ(qAlpha(half), 255);
    EXPECT_NEAR(qRed(half), 128, 2);
    EXPECT_EQ(qGreen(half), 0);
}

TEST(DecodeBudget, TheBitmapCopyIsReservedBesideTheFrameItCopies) {
    // The 3,000 x 3,000 frame takes 36 MB to decode; its copy takes as much again while the
    // frame is held.
    const QByteArray smaller = OnePixelFrames(3000, 3000, 1);
    TGIFImage gif;
    QString error;
    {
        BudgetLimit limit(40'000'000);
        ASSERT_TRUE(gif.LoadFromBytes(smaller, &error)) << error.toStdString();
        QString reason;
        EXPECT_TRUE(gif.Bitmap(&reason).isNull());
        EXPECT_TRUE(reason.contains("of memory to decode")) << reason.toStdString();
    }
    BudgetLimit limit(80'000'000);
    EXPECT_EQ(gif.Bitmap(&error).size(), QSize(3000, 3000));
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

TEST(DecodeBudget, AnimationLoadedForItsFirstFrameDecodesNoOther) {
    TGIFImage gif;
    gif.SetFrameLimit(1);
    QString error;
    ASSERT_TRUE(gif.LoadFromBytes(OnePixelFrames(200, 200, 10'000), &error)) << error.toStdString();
    EXPECT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.Bitmap().size(), QSize(200, 200));
    EXPECT_EQ(TGIFImage::CountFrames(OnePixelFrames(200, 200, 10'000)), 10'000);
}

TEST(DecodeBudget, AStoppedDecodeEndsWithoutAPicture) {
    std::stop_source source;
    source.request_stop();
    QString error;
    TGIFImage gif;
    EXPECT_FALSE(gif.LoadFromBytes(OnePixelFrames(20, 20, 3), &error, source.get_token()));
    EXPECT_TRUE(error.contains(DecodeBudget::StoppedReason())) << error.toStdString();

    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(TJPEGImage::Encode(picture, 90)));
    EXPECT_TRUE(jpeg.ToImage(&error, source.get_token()).isNull());
    EXPECT_TRUE(error.contains(DecodeBudget::StoppedReason())) << error.toStdString();
    EXPECT_FALSE(jpeg.ToImage(&error).isNull());
}

// A program quitting while a background job decodes: the job is stopped and joined before the
// budget it gives its memory back to is destroyed (the sanitizer reports the use of a destroyed
// budget otherwise).
TEST(DecodeBudget, OutlivesTheJobsOfAProgramThatQuitsMidDecode) {
    QProcess probe;
    probe.start(QStringLiteral(KV_EXIT_WHILE_DECODING_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("Sanitizer"))) << errors.toStdString();
}

}  // namespace
}  // namespace kv
