/*
 * Tests the process-wide ImageMagick limits that ImagingMemory reads and enforces. The first test
 * checks that a scoped shrink of the limits changes what Current reports, and that both limits
 * come back exactly afterwards. The second checks that every TImagingImage operation refuses a
 * picture too large for those limits, names the file, and leaves the held picture as it was. The
 * third checks that Admit blocks a request until enough is released or its stop token fires. The
 * limits and the in-use count are shared static state, so each test scopes its limits with
 * SmallImagingLimits and releases every admission before it ends.
 */
#include "platform/imaging/imaging_memory.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <thread>

#include "platform/imaging/imaging_image.h"
#include "tests/support/sandbox.h"
#include "tests/support/small_imaging_limits.h"
#include "tests/support/wait_until.h"

namespace kv {
namespace {

// One mebibyte, so the limits set below compare directly with the byte counts Current reports.
constexpr qint64 kMiB = qint64(1) << 20;

using test::SmallImagingLimits;

// A solid-colour 32-bit picture; only its size matters to these tests.
QImage Plain(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 120, 200));
    return image;
}

// The SmallImagingLimits object must change what Current reads while it lives, and put back both
// limits unchanged when its block ends.
TEST(ImagingMemory, TheLimitsAreImageMagicksOwn) {
    const ImagingMemory::Limits before = ImagingMemory::Current();
    EXPECT_GT(before.memory, 0);
    EXPECT_GT(before.disk, 0);
    {
        SmallImagingLimits small(3 * kMiB, 5 * kMiB);
        EXPECT_EQ(ImagingMemory::Current().memory, 3 * kMiB);
        EXPECT_EQ(ImagingMemory::Current().disk, 5 * kMiB);
    }
    EXPECT_EQ(ImagingMemory::Current().memory, before.memory);
    EXPECT_EQ(ImagingMemory::Current().disk, before.disk);
}

// Memory 1 MiB and disk 2 MiB: a 400 x 300 picture (about 1.2 MB in ImageMagick) is held on
// disk, but not twice; one of 600 x 600 not at all. Every call refuses before ImageMagick would
// run out, names the file, and leaves the picture as it was.
TEST(ImagingMemory, APictureLargerThanImageMagickAllowsIsRefusedByEveryCallAndTheProcessLives) {
    const QString folder = test::Sandbox::instance().makeFolder("imaging-memory");
    const QString large = QDir(folder).filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(Plain(600, 600).save(large, "PNG"));
    const QString named = QDir(folder).filePath(QStringLiteral("named.png"));
    // From here to the end of the test, ImageMagick has 1 MiB of memory and 2 MiB of disk; the
    // large PNG was already written.
    SmallImagingLimits small(1 * kMiB, 2 * kMiB);

    TImagingImage image;
    ASSERT_TRUE(image.SetImage(Plain(400, 300)));
    image.SetFileName(named);
    QString error;
    // The refused SetImage must keep the 400 x 300 picture; every case below checks that this size
    // survives.
    EXPECT_FALSE(image.SetImage(Plain(600, 600), 0, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("the picture of 600 x 600 pixels is too large: "))) << error.toStdString();

    const struct {
        const char* call;
        std::function<bool(TImagingImage&, QString*)> run;
        QString starts;
    } cases[] = {
        {"load", [&](TImagingImage& i, QString* e) { return i.Load(large, 0, 0, 1, e); },
         QStringLiteral("Cannot load \"%1\": the picture of 600 x 600 pixels is too large").arg(large)},
        {"save", [&](TImagingImage& i, QString* e) { return i.Save(named, kFormatPng, 0, 2, e); },
         QStringLiteral("Cannot save \"%1\": the picture would need").arg(named)},
        {"rotate", [](TImagingImage& i, QString* e) { return i.Rotate(9000, TImagingImage::kRotateResize, 0, e); },
         QStringLiteral("Cannot rotate \"%1\": ").arg(named)},
        {"resize", [](TImagingImage& i, QString* e) { return i.Size(800, 600, TImagingImage::kResizeResample, e); },
         QStringLiteral("Cannot resize \"%1\" to 800 x 600 pixels: ").arg(named)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        error.clear();
        EXPECT_FALSE(c.run(image, &error));
        EXPECT_TRUE(error.startsWith(c.starts)) << error.toStdString();
        // Whichever call fails, the picture held is still the 400 x 300 one.
        EXPECT_EQ(QSize(image.Width(), image.Height()), QSize(400, 300));
    }
    // The refused save left no file behind.
    EXPECT_FALSE(QFile::exists(named));
}

TEST(ImagingMemory, APictureWaitsForRoomAndOneThatNeverFitsIsRefusedAtOnce) {
    SmallImagingLimits small(4 * kMiB, 8 * kMiB);
    QString reason;
    ImagingMemory::Admission never;
    // A request that can never be admitted returns false at once with a reason, and nothing is
    // left counted in use.
    EXPECT_FALSE(ImagingMemory::Admit({9 * kMiB}, &never, &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("the picture would need 9.0 MB of ImageMagick's pixel memory")))
        << reason.toStdString();
    EXPECT_EQ(ImagingMemory::InUse(), 0);

    // Two caches of 3 MiB leave 6 MiB; a third picture would leave no room for the largest cache
    // to move to disk, so it waits for the first to end.
    ImagingMemory::Admission first, second;
    ASSERT_TRUE(ImagingMemory::Admit({3 * kMiB}, &first, &reason));
    ASSERT_TRUE(ImagingMemory::Admit({3 * kMiB}, &second, &reason));
    // Atomic because the worker thread writes it while the main thread polls it.
    std::atomic<bool> admitted = false;
    std::jthread third([&] {
        ImagingMemory::Admission admission;
        QString why;
        admitted = ImagingMemory::Admit({3 * kMiB, 1 * kMiB}, &admission, &why);
    });
    // Waiting reaching one shows the third thread is blocked inside Admit, not merely unstarted.
    ASSERT_TRUE(test::WaitUntil([] { return ImagingMemory::Waiting() == 1; }, 10000));
    EXPECT_FALSE(admitted);
    // Releasing one 3 MiB admission is what lets the waiting third request in.
    first.Release();
    EXPECT_TRUE(test::WaitUntil([&] { return admitted.load(); }, 10000));
    third.join();

    // A picture with a cache larger than the memory runs alone; its wait ends when stopped.
    std::stop_source stop;
    // -1 while Admit has not returned; 1 if it admitted, 0 if it refused.
    std::atomic<int> outcome = -1;
    std::jthread alone([&] {
        ImagingMemory::Admission admission;
        QString why;
        outcome = ImagingMemory::Admit({5 * kMiB}, &admission, &why, stop.get_token()) ? 1 : 0;
    });
    ASSERT_TRUE(test::WaitUntil([] { return ImagingMemory::Waiting() == 1; }, 10000));
    EXPECT_EQ(outcome, -1);
    // The stop makes the blocked Admit return false instead of waiting for room.
    stop.request_stop();
    EXPECT_TRUE(test::WaitUntil([&] { return outcome.load() == 0; }, 10000));
    alone.join();
    // Once every admission is released, nothing must remain counted in use.
    second.Release();
    EXPECT_EQ(ImagingMemory::InUse(), 0);
}

}  // namespace
}  // namespace kv
