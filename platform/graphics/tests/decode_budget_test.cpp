#include "platform/graphics/decode_budget.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>

#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/pictures/hostile_pictures.h"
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
    const QByteArray screenBomb = OnePixelFrames(15800, 15800, 1);
    ASSERT_EQ(screenBomb.size(), 35);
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
