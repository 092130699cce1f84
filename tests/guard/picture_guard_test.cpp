// A JPEG stream the decode guard refuses is refused by every reader a program hands a picture
// file to, whatever the file is called; and a file that only bears a JPEG name still reaches
// the reader its content needs.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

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
};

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
    };
}

TEST(PictureGuard, EveryReaderRefusesTheScanBombWhateverItsName) {
    // 20 KB of 2,000 empty scans claiming 6000 x 6000: the JPEG class refuses it at once; any
    // other reader would decode it for seconds and hundreds of MB.
    const QByteArray bomb = test::RepeatedDcScans(6000, 6000, 2000);
    const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(bomb);
    ASSERT_TRUE(verdict.refused);
    const QString folder = test::Sandbox::instance().makeFolder("guard");
    const QString slideshow = test::Sandbox::instance().makeFolder("guard-slideshow");
    for (const char* name : {"bomb.jpg", "bomb.png"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        test::WriteFile(path, bomb);
        for (const Reader& reader : Readers(slideshow)) {
            SCOPED_TRACE(std::string(name) + " through " + reader.name);
            const QString error = reader.read(path);
            EXPECT_TRUE(error.contains(verdict.reason)) << error.toStdString();
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            // The JPEG class's refusal is final: the imaging layer ("Cannot load") never gets it.
            if (reader.jpegNameFirst && QByteArray(name).endsWith(".jpg")) {
                EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot decode \"%1\"").arg(path))) << error.toStdString();
            }
        }
    }
    // Nothing of it was passed on.
    EXPECT_TRUE(QDir(slideshow).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(PictureGuard, AFileWithAJpegNameStillReachesTheReaderItsContentNeeds) {
    QImage picture(900, 700, QImage::Format_RGB32);
    picture.fill(qRgb(30, 140, 200));
    const QString path = QDir(test::Sandbox::instance().makeFolder("guard-named")).filePath("photo.jpg");
    ASSERT_TRUE(picture.save(path, "PNG"));
    for (const Reader& reader : Readers(test::Sandbox::instance().makeFolder("guard-named-slideshow"))) {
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
