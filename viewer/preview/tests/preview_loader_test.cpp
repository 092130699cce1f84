#include <QDeadlineTimer>
#include <QImage>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_image.h"
#include "platform/imaging/imaging_image.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "viewer/preview/preview_loader.h"

namespace kv::viewer {
namespace {

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 && std::abs(qBlue(a) - qBlue(b)) <= 4;
}

PreviewResult Decode(const QString& path, PreviewFit fit, int paneWidth, int paneHeight) {
    return DecodePreview({path, fit, paneWidth, paneHeight}, {}, [](const int&) {});
}

TEST(PreviewLoader, OnlyTheLastOfQuickSelectionsArrivesAndTheOthersAreStopped) {
    QObject window;
    std::vector<QString> delivered;
    std::vector<int> progress;
    std::mutex mutex;
    std::vector<QString> stoppedDecodes;
    // A and B stand for large pictures: they decode until they are told to stop.
    auto decoder = [&](const PreviewRequest& request, std::stop_token stop, const PreviewReport& report) {
        report(0);
        PreviewResult result;
        result.path = request.path;
        if (request.path != QLatin1String("C")) {
            const QDeadlineTimer deadline(10000);
            while (!stop.stop_requested() && !deadline.hasExpired()) QThread::msleep(1);
            std::lock_guard lock(mutex);
            if (stop.stop_requested()) stoppedDecodes.push_back(request.path);
        }
        result.picture = QImage(4, 4, QImage::Format_RGB32);
        report(100);
        return result;
    };
    PreviewLoader loader(&window, [&](PreviewResult result) { delivered.push_back(result.path); },
                         [&](int percent) { progress.push_back(percent); }, decoder);
    for (const char* name : {"A", "B", "C"}) loader.Open({QString::fromLatin1(name), PreviewFit::ShrinkToFit, 10, 10});
    EXPECT_EQ(loader.CurrentPath(), QStringLiteral("C"));
    ASSERT_TRUE(test::WaitUntil([&] { return !delivered.empty(); }));
    ASSERT_TRUE(test::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return stoppedDecodes.size() == 2;
    }));
    // Anything A or B still queued must not turn up late.
    test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(delivered, std::vector<QString>{QStringLiteral("C")});
    EXPECT_FALSE(loader.Busy());
    EXPECT_EQ(progress.back(), 100);
}

TEST(PreviewLoader, StopDropsTheRunningLoad) {
    QObject window;
    bool delivered = false;
    std::atomic<bool> sawStop{false};
    PreviewLoader loader(&window, [&](PreviewResult) { delivered = true; }, {},
                         [&](const PreviewRequest&, std::stop_token stop, const PreviewReport&) {
                             const QDeadlineTimer deadline(10000);
                             while (!stop.stop_requested() && !deadline.hasExpired()) QThread::msleep(1);
                             sawStop = stop.stop_requested();
                             return PreviewResult{};
                         });
    loader.Open({QStringLiteral("A"), PreviewFit::ShrinkToFit, 10, 10});
    loader.Stop();
    EXPECT_TRUE(loader.CurrentPath().isEmpty());
    ASSERT_TRUE(test::WaitUntil([&] { return sawStop.load(); }));
    test::WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(delivered);
}

TEST(PreviewDecode, DecodesAPictureOnlyAsLargeAsTheFitPaintsIt) {
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("decode"));
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    TImagingImage writer;
    writer.SetImage(picture);
    QString error;
    // JPEG shrinks in the DCT (1/8 covers 100 x 75), PNG and TIFF by whole factors while read.
    for (const auto& [name, format] : {std::pair{"large.jpg", kFormatJpeg}, std::pair{"large.png", kFormatPng},
                                       std::pair{"large.tif", kFormatTif}}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(writer.Save(path, format, 24, 2, &error)) << error.toStdString();

        const PreviewResult shrunk = Decode(path, PreviewFit::ShrinkToFit, 100, 100);
        EXPECT_TRUE(shrunk.error.isEmpty()) << shrunk.error.toStdString();
        EXPECT_EQ(shrunk.fullWidth, 800);
        EXPECT_EQ(shrunk.fullHeight, 600);
        EXPECT_EQ(shrunk.picture.size(), QSize(100, 75));
        EXPECT_TRUE(Near(shrunk.picture.pixel(50, 40), QColor(Qt::darkCyan).rgb()));

        const PreviewResult actual = Decode(path, PreviewFit::ActualSize, 100, 100);
        EXPECT_EQ(actual.picture.size(), QSize(800, 600));

        // Small enough to show unscaled: decoded at full size.
        EXPECT_EQ(Decode(path, PreviewFit::ShrinkToFit, 1000, 1000).picture.size(), QSize(800, 600));
    }
}

TEST(PreviewDecode, PhotosAreShownTurnedAsTheirOrientationTagSaysWithTheirShownSize) {
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("decode-orientation"));
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString path = folder + QStringLiteral("/o%1.jpg").arg(orientation);
        test::WriteFile(path, test::OrientedJpeg(orientation));
        // Full size, and shrunk into a small pane (a scaled decode).
        for (const auto& [fit, pane] : {std::pair{PreviewFit::ActualSize, 100}, std::pair{PreviewFit::ShrinkToFit, 20}}) {
            const PreviewResult result = Decode(path, fit, pane, pane);
            ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
            EXPECT_EQ(QSize(result.fullWidth, result.fullHeight), test::ShownSize(orientation));
            EXPECT_EQ(test::Look(result.picture), test::ExpectedLook(orientation)) << "pane " << pane;
        }
    }
}

TEST(PreviewDecode, ReadsGifAndOtherFormatsAndRefusesWhatItCannotShow) {
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("formats"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const QString png = folder + QStringLiteral("/small.png");
    ASSERT_TRUE(picture.save(png));
    const PreviewResult fromPng = Decode(png, PreviewFit::ShrinkToFit, 400, 300);
    EXPECT_EQ(fromPng.picture.size(), QSize(30, 20)) << fromPng.error.toStdString();

    const QString gif = folder + QStringLiteral("/small.gif");
    TGIFImage writer;
    writer.Assign(picture);
    QString error;
    ASSERT_TRUE(writer.SaveToFile(gif, &error)) << error.toStdString();
    const PreviewResult fromGif = Decode(gif, PreviewFit::ShrinkToFit, 400, 300);
    EXPECT_EQ(fromGif.picture.size(), QSize(30, 20)) << fromGif.error.toStdString();

    const QString corrupt = folder + QStringLiteral("/corrupt.jpg");
    test::WriteFile(corrupt, QByteArray("\xFF\xD8\xFF\xE0 truncated", 15));
    const PreviewResult broken = Decode(corrupt, PreviewFit::ShrinkToFit, 400, 300);
    EXPECT_TRUE(broken.picture.isNull());
    EXPECT_FALSE(broken.error.isEmpty());

    // A BMP whose header claims 20000 x 20000 pixels: refused from the header, never decoded.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(54 + 16, bmp.data() + 2);
    qToLittleEndian<quint32>(54, bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(20000, bmp.data() + 18);
    qToLittleEndian<qint32>(20000, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(24, bmp.data() + 28);
    bmp += QByteArray(16, '\x7F');
    const QString huge = folder + QStringLiteral("/huge.bmp");
    test::WriteFile(huge, bmp);
    const PreviewResult refused = Decode(huge, PreviewFit::ShrinkToFit, 400, 300);
    EXPECT_TRUE(refused.picture.isNull());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("huge.bmp"))) << refused.error.toStdString();
}

TEST(PreviewDecode, AnAnimatedGifIsPreviewedFromItsFirstFrameAlone) {
    // 300 frames would need far more than the budget left here; the first alone fits.
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("animated"));
    TGIFImage writer;
    for (int i = 0; i < 300; ++i) {
        QImage frame(64, 32, QImage::Format_RGB32);
        frame.fill(i == 0 ? Qt::red : Qt::blue);
        writer.AddFrame(frame);
    }
    const QString gif = folder + QStringLiteral("/many.gif");
    ASSERT_TRUE(writer.SaveToFile(gif));
    const qint64 limit = DecodeBudget::Limit();
    DecodeBudget::SetLimit(1 << 20);
    const PreviewResult result = Decode(gif, PreviewFit::ShrinkToFit, 400, 300);
    DecodeBudget::SetLimit(limit);
    ASSERT_EQ(result.picture.size(), QSize(64, 32)) << result.error.toStdString();
    EXPECT_EQ(result.picture.pixel(5, 5), qRgb(255, 0, 0));
}

TEST(PreviewDecode, GifNamesAreThoseWhoseExtensionOccursWithinDotGif) {
    struct Case {
        const char* name;
        bool gif;
    };
    for (const Case& c : {Case{"a.gif", true}, Case{"a.GIF", true}, Case{"a.g", true}, Case{"a.Gi", true},
                          Case{"a.", true}, Case{"a", false}, Case{"a.if", false}, Case{"a.jpg", false},
                          Case{"a.gifs", false}, Case{"dir.gif/a", false}})
        EXPECT_EQ(IsGifPreviewName(QString::fromLatin1(c.name)), c.gif) << c.name;
}

}  // namespace
}  // namespace kv::viewer
