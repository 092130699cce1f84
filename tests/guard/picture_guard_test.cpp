// A JPEG stream the decode guard refuses is refused by every reader a program hands a picture
// file to, whatever the file is called; and a file that only bears a JPEG name still reaches
// the reader its content needs.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/graphics/jpeg_stream_guard.h"
#include "platform/imaging/imaging_image.h"
#include "rerozed/core/display_picture.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/convert/conversion_options.h"
#include "viewer/convert/converted_picture.h"
#include "viewer/core/slideshow_store.h"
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

}  // namespace
}  // namespace kv
