// A JPEG stream the decode guard refuses is refused by every reader a program hands a picture
// file to, whatever the file is called; and a file that only bears a JPEG name still reaches
// the reader its content needs.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include "explorer/thumbnails/thumb_renderer.h"
#include "flyer/player/flyer_file.h"
#include "flyer/writer/flyer_picture.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/jpeg_stream_guard.h"
#include "platform/imaging/imaging_image.h"
#include "rerozed/core/display_picture.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/convert/conversion_options.h"
#include "viewer/convert/converted_picture.h"
#include "viewer/core/slideshow_store.h"
#include "viewer/preview/preview_loader.h"
#include "viewer/print/print_pictures.h"

namespace kv {
namespace {

// Each reader, answering its error (empty when it read the picture).
struct Reader {
    const char* name;
    std::function<QString(const QString& path)> read;
    bool jpegNameFirst = false;  // a .jpg name goes to the JPEG class first
    bool namesFile = true;       // its error names the file
    std::function<bool(const QString& path)> takes;  // the files it reads (empty: all)
};

bool StartsAsJpeg(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && JpegStreamGuard::IsJpegStream(file.read(2));
}

std::vector<Reader> Readers(const QString& slideshowFolder) {
    return {
        {"the quick viewer", [](const QString& path) {
             rerozed::DisplayPicture picture;
             QString error;
             const bool ok = rerozed::LoadDisplayPicture(path, [](QSize) { return QSize(400, 300); }, &picture, &error);
             return ok ? QString() : error;
         }, true},
        {"printing a single", [](const QString& path) {
             viewer::PrintPicture picture;
             QString error;
             return viewer::ReadPrintPicture(path, 0, &picture, &error) ? QString() : error;
         }, true},
        {"printing a thumbnail sheet", [](const QString& path) {
             viewer::PrintPicture picture;
             QString error;
             return viewer::ReadPrintPicture(path, 120, &picture, &error) ? QString() : error;
         }, true},
        {"a slideshow copy", [slideshowFolder](const QString& path) {
             viewer::TSlideshow slideshow;
             return slideshow.CopyImage(path, slideshowFolder) ? QString() : slideshow.error();
         }},
        {"a conversion", [](const QString& path) {
             viewer::ConversionOptions options;
             options.type = viewer::kTypePng;
             return viewer::PrepareConvertedPicture(path, options).error;
         }},
        {"a downscaling conversion", [](const QString& path) {
             viewer::ConversionOptions options;
             options.downscale = true;
             return viewer::PrepareConvertedPicture(path, options).error;
         }},
        {"the imaging layer's header", [](const QString& path) {
             TImagingFileInfo info;
             QString error;
             return TImagingImage::GetFileInfo(path, &info, 0, &error) ? QString() : error;
         }},
        {"the imaging layer's comments", [](const QString& path) {
             QString text, error;
             return TImagingImage::ReadComment(path, 10, &text, &error) >= 0 ? QString() : error;
         }},
        {"a thumbnail", [](const QString& path) {
             explorer::TGXThumbRenderer renderer;
             renderer.RenderThumb(path, shell::ItemIdList());
             return renderer.LastOutcome == explorer::TGXThumbRenderer::Outcome::Decoded ? QString() : renderer.LastError;
         }, false, true, [](const QString& path) { return !QFileInfo(path).suffix().isEmpty(); }},
        {"the preview", [](const QString& path) {
             viewer::PreviewRequest request;
             request.path = path;
             request.paneWidth = 400;
             request.paneHeight = 300;
             return viewer::DecodePreview(request, {}, [](const int&) {}).error;
         }},
        {"the flyer maker", [](const QString& path) {
             const flyer::PreparedFlyerPicture prepared = flyer::PrepareFlyerPicture(path, 0, {});
             return prepared.outcome == flyer::PreparedFlyerPicture::Outcome::Ready ? QString() : prepared.error;
         }, true, true, [](const QString& path) {
             // A .jpg goes to the JPEG class alone.
             return QFileInfo(path).suffix().toLower() != QLatin1String("jpg") || StartsAsJpeg(path);
         }},
        {"a flyer's player", [](const QString& path) {
             QFile file(path);
             QString error;
             if (!file.open(QIODevice::ReadOnly)) return file.errorString();
             return flyer::FlyerFile::DecodePicture(file.readAll(), 1, &error).isNull() ? error : QString();
         }, false, false, StartsAsJpeg},  // a flyer holds the JPEG streams its maker wrote
    };
}

TEST(PictureGuard, EveryReaderRefusesTheBombsWhateverTheirName) {
    // Small files that claim huge pictures: the guard refuses each at once; any other reader
    // would decode it for seconds and hundreds of MB. Libjpeg, and every reader over it, steps
    // over a stray byte after the start, and over a segment whose length is too short to hold
    // itself, to the bomb behind them.
    const QByteArray scanBomb = test::RepeatedDcScans(6000, 6000, 2000);  // 20 KB of 2,000 empty scans
    const struct {
        const char* name;
        QByteArray bytes;
    } bombs[] = {
        {"the scan bomb", scanBomb},
        {"the scan bomb behind a comment of length 0", test::WithBytesAfterStart(scanBomb, QByteArray("\xFF\xFE\x00\x00", 4))},
        {"the scan bomb behind APP0 of length 1", test::WithBytesAfterStart(scanBomb, QByteArray("\xFF\xE0\x00\x01", 4))},
        {"20 KB claiming 15500 x 15500 behind a stray byte", test::WithBytesAfterStart(test::NoiseClaiming(15500, 15500), QByteArray(1, '\0'))},
    };
    const QString folder = test::Sandbox::instance().makeFolder("guard");
    const QString slideshow = test::Sandbox::instance().makeFolder("guard-slideshow");
    for (const auto& bomb : bombs) {
        const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(bomb.bytes);
        ASSERT_TRUE(verdict.refused) << bomb.name;
        for (const char* name : {"bomb.jpg", "bomb.png", "bomb"}) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            test::WriteFile(path, bomb.bytes);
            for (const Reader& reader : Readers(slideshow)) {
                if (reader.takes && !reader.takes(path)) continue;
                SCOPED_TRACE(std::string(bomb.name) + " as " + name + " through " + reader.name);
                const QString error = reader.read(path);
                EXPECT_TRUE(error.contains(verdict.reason)) << error.toStdString();
                if (reader.namesFile) {
                    EXPECT_TRUE(error.contains(path)) << error.toStdString();
                }
                // The JPEG class's refusal is final: the imaging layer ("Cannot load") never gets it.
                if (reader.jpegNameFirst && QByteArray(name).endsWith(".jpg")) {
                    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot decode \"%1\"").arg(path))) << error.toStdString();
                }
            }
        }
    }
    // Nothing of them was passed on.
    EXPECT_TRUE(QDir(slideshow).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(PictureGuard, ARefusalByTheDecodesOwnCountIsFinalToo) {
    // 65 empty DC scans of 3200 x 2400, more work than the stream's 17 KB pay for, but the guard
    // stops its walk after five, at a marker libjpeg stops at too. An eighth-size decode's DC
    // reader reads on past that marker and refuses the stream by its own count; the quick viewer
    // and the thumbnail sheet then hand it to no other reader.
    QByteArray bytes = test::RepeatedDcScans(3200, 2400, 65);
    qsizetype sixthScan = -1;
    for (int i = 0; i < 6; ++i) sixthScan = bytes.indexOf(QByteArray("\xFF\xDA", 2), sixthScan + 1);
    bytes.insert(sixthScan, QByteArray("\xFF\xF0\x00\x02", 4));
    const QByteArray padding = QByteArray("\xFF\xFE\x40\x02", 4) + QByteArray(0x4000, 'x');  // a 16 KB comment
    bytes = test::WithBytesAfterStart(bytes, padding);
    const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(bytes);
    ASSERT_FALSE(verdict.refused) << verdict.reason.toStdString();
    ASSERT_EQ(verdict.scans, 5);
    const QString path = QDir(test::Sandbox::instance().makeFolder("guard-count")).filePath("counted.jpg");
    test::WriteFile(path, bytes);
    for (const Reader& reader : Readers(test::Sandbox::instance().makeFolder("guard-count-slideshow"))) {
        if (reader.name != std::string("the quick viewer") && reader.name != std::string("printing a thumbnail sheet")) continue;
        SCOPED_TRACE(reader.name);
        const QString error = reader.read(path);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot decode \"%1\"").arg(path))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("scans would decode more than"))) << error.toStdString();
    }
}

TEST(PictureGuard, AFileWithAJpegNameStillReachesTheReaderItsContentNeeds) {
    QImage picture(900, 700, QImage::Format_RGB32);
    picture.fill(qRgb(30, 140, 200));
    const QString path = QDir(test::Sandbox::instance().makeFolder("guard-named")).filePath("photo.jpg");
    ASSERT_TRUE(picture.save(path, "PNG"));
    for (const Reader& reader : Readers(test::Sandbox::instance().makeFolder("guard-named-slideshow"))) {
        if (reader.takes && !reader.takes(path)) continue;
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(reader.read(path), QString());
    }
}

TEST(PictureGuard, AFewPixelsOnAHugeGifScreenCostWhatEachReaderShows) {
    // 35 bytes: one pixel on a 15,800 x 15,800 screen, which at its own size takes 998 MB, and
    // as much again for a copy. Every reader that shows it asks for the size it shows, within a
    // budget of 16 MB, and says the picture is the size of its screen.
    const QString path = QDir(test::Sandbox::instance().makeFolder("guard-screen")).filePath("screen.gif");
    test::WriteFile(path, test::OnePixelFrames(15800, 15800, 1));
    const QSize screen(15800, 15800);
    const qint64 previous = DecodeBudget::Limit();
    DecodeBudget::SetLimit(16 << 20);
    const struct {
        const char* name;
        std::function<QString(QSize* full, QSize* shown)> read;  // the error, empty when shown
        QSize most;  // the largest picture the reader may make
    } readers[] = {
        {"the preview", [&](QSize* full, QSize* shown) {
             viewer::PreviewRequest request;
             request.path = path;
             request.paneWidth = 400;
             request.paneHeight = 300;
             const viewer::PreviewResult result = viewer::DecodePreview(request, {}, [](const int&) {});
             *full = QSize(result.fullWidth, result.fullHeight);
             *shown = result.picture.size();
             return result.error;
         }, QSize(400, 300)},
        {"the quick viewer", [&](QSize* full, QSize* shown) {
             rerozed::DisplayPicture picture;
             QString error;
             rerozed::LoadDisplayPicture(path, [](QSize) { return QSize(400, 300); }, &picture, &error);
             *full = QSize(picture.width, picture.height);
             *shown = picture.image.size();
             return error;
         }, QSize(400, 300)},
        {"printing a single", [&](QSize* full, QSize* shown) {
             viewer::PrintPicture picture;
             QString error;
             viewer::ReadPrintPicture(path, 0, &picture, &error);
             *full = QSize(picture.width, picture.height);
             *shown = viewer::DecodeForPrint(path, QSize(1000, 1000)).size();
             return error;
         }, QSize(1000, 1000)},
        {"printing a thumbnail sheet", [&](QSize* full, QSize* shown) {
             viewer::PrintPicture picture;
             QString error;
             viewer::ReadPrintPicture(path, 120, &picture, &error);
             *full = QSize(picture.width, picture.height);
             *shown = picture.thumb.size();
             return error;
         }, QSize(120, 120)},
        {"the flyer maker", [&](QSize* full, QSize* shown) {
             const flyer::PreparedFlyerPicture prepared = flyer::PrepareFlyerPicture(path, 0, {480, 640, 0, false});
             TJPEGImage jpeg;
             jpeg.LoadFromBytes(prepared.jpeg);
             *full = screen;  // the flyer holds the picture at its bound
             *shown = QSize(jpeg.Width(), jpeg.Height());
             return prepared.error;
         }, QSize(640, 480)},
        {"the status bar", [&](QSize* full, QSize* shown) {
             TImagingFileInfo info;
             QString error;
             TImagingImage::GetFileInfo(path, &info, 0, &error);
             *full = *shown = QSize(info.Width, info.Height);
             return error;
         }, screen},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        QSize full, shown;
        const QString error = reader.read(&full, &shown);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(full, screen);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.width() <= reader.most.width() && shown.height() <= reader.most.height())
            << shown.width() << " x " << shown.height();
    }
    DecodeBudget::SetLimit(previous);
    EXPECT_EQ(DecodeBudget::InUse(), 0);
}

}  // namespace
}  // namespace kv
