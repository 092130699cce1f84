#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <Magick++.h>
#include <unistd.h>

#include "platform/graphics/jpeg_image.h"
#include "platform/imaging/imaging_image.h"
#include "platform/imaging/imaging_memory.h"
#include "platform/shell/shell_change_notify.h"
#include "platform/win/message_dialog.h"
#include "tests/pictures/gif_fixture.h"
#include "tests/pictures/jpeg_fixture.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/shown_messages.h"
#include "tests/support/small_imaging_limits.h"
#include "tests/support/test_files.h"
#include "tests/support/unprivileged_access.h"
#include "tests/support/wait_until.h"
#include "viewer/convert/conversion_plan.h"
#include "viewer/convert/conversion_run.h"

namespace {

using namespace kv::viewer;

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A width x height picture, blue with a red 5 x 5 corner at the top left.
QString WritePicture(const QString& path, int width = 40, int height = 20, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    image.save(path, format);
    return path;
}

TEST(ConversionPlanTest, DownscaledSizeFitsLandscapeBoxOrItsUprightTurn) {
    struct Case { int w, h, boxW, boxH, outW, outH; };
    const Case cases[] = {
        {1600, 1200, 800, 600, 800, 600},    // wider than the box height: landscape box
        {1200, 1600, 800, 600, 450, 600},    // portrait but wider than 600: still the landscape box
        {500, 900, 800, 600, 444, 800},      // not wider than 600: the box turned upright
        {400, 300, 1200, 1024, 1024, 768},   // small pictures are enlarged to the box
        {3, 1, 5, 2, 5, 2},                  // 3 x 5/3 = 5, 1 x 5/3 = 1.67 -> 2
        {5, 2, 4, 10, 10, 4},                // not wider than 10: the upright box, enlarged twice
        {5, 1, 2, 1, 2, 0},                  // 0.4: a side below half a pixel is reported, not written
        {2, 5, 5, 5, 2, 5},                  // 2 x 1 = 2
        {4, 1, 2, 3, 2, 0},                  // 0.5: 1 x 0.5 = 0.5 rounds to even 0
        {6, 3, 3, 5, 3, 2},                  // 0.5: 3 x 0.5 = 1.5 rounds to even 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownscaledSize(c.w, c.h, c.boxW, c.boxH), QSize(c.outW, c.outH))
            << c.w << "x" << c.h << " into " << c.boxW << "x" << c.boxH;
    EXPECT_EQ(FitFactor(800, 600, 0, 0), 1.0);
}

TEST(ConversionPlanTest, OutputPathFollowsTypeAndFolder) {
    ConversionOptions jpgBeside;
    jpgBeside.type = kTypeJpg;
    EXPECT_EQ(OutputPath("/A/x.bmp", jpgBeside), "/A/x.jpg");
    ConversionOptions rotateOnly;
    rotateOnly.rotation = 90;
    EXPECT_EQ(OutputPath("/A/x.jpg", rotateOnly), "/A/x.jpg");
    ConversionOptions pngElsewhere;
    pngElsewhere.type = kTypePng;
    pngElsewhere.destinationFolder = "/Out";
    EXPECT_EQ(OutputPath("/A/x.gif", pngElsewhere), "/Out/x.png");
    EXPECT_EQ(OutputPath("/A.d/noext", jpgBeside), "/A.d/noext.jpg");
    EXPECT_EQ(OutputPath("/A/.hidden", jpgBeside), "/A/.hidden.jpg");
}

class ConversionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kv::test::Sandbox::instance().makeTestFolder();
    }
    // Runs the batch to its end; true when no file failed.
    bool Run(const QStringList& files, const ConversionOptions& options, int parallel = 3) {
        ConversionRun run(files, options);
        run.setParallelJobs(parallel);
        bool finished = false, succeeded = false;
        run.onFinished = [&](bool ok) {
            finished = true;
            succeeded = ok;
        };
        run.start();
        // A safety net, not a timing: a sanitized build on a busy machine converts slowly.
        EXPECT_TRUE(kv::test::WaitUntil([&] { return finished; }, 120000));
        collected = run.messages();
        return succeeded;
    }
    QStringList texts() const { return kv::test::ShownTexts(messages); }

    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    QString folder;
    QStringList collected;
};

TEST_F(ConversionRunTest, ConvertsPngToEachTypeAtTheBoxSize) {
    struct Case { int type; const char* extension; int format; };
    const Case cases[] = {{kTypeJpg, ".jpg", kv::kFormatJpeg}, {kTypeBmp, ".bmp", kv::kFormatBmp},
                          {kTypeTif, ".tif", kv::kFormatTif},  {kTypeGif, ".gif", kv::kFormatGif},
                          {kTypePng, ".png", kv::kFormatPng}};
    for (const Case& c : cases) {
        const QString source = WritePicture(folder + QStringLiteral("/p%1.png").arg(c.type), 1600, 1200);
        ConversionOptions options;
        options.type = c.type;
        options.downscale = true;  // 800 x 600
        options.destinationFolder = folder + "/out";
        QDir().mkpath(options.destinationFolder);
        ASSERT_TRUE(Run({source}, options)) << c.extension;
        kv::TImagingFileInfo info;
        const QString output = folder + QStringLiteral("/out/p%1%2").arg(c.type).arg(QLatin1String(c.extension));
        ASSERT_TRUE(kv::TImagingImage::GetFileInfo(output, &info)) << c.extension;
        EXPECT_EQ(info.Format, c.format) << c.extension;
        EXPECT_EQ(QSize(info.Width, info.Height), QSize(800, 600)) << c.extension;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ConversionRunTest, WrittenPicturesAreReportedToOpenViews) {
    // A new output is a creation, one written over an existing file an update.
    QObject receiver;
    std::vector<std::pair<ULONG, kv::shell::ItemIdList>> reports;
    const ULONG id = kv::shell::SHChangeNotifyRegister(
        &receiver, [&](ULONG event, const kv::shell::ItemIdList& pidl, const kv::shell::ItemIdList&) {
            reports.emplace_back(event, pidl);
        });
    const QString fresh = WritePicture(folder + "/fresh.png");
    const QString again = WritePicture(folder + "/again.png");
    WritePicture(folder + "/again.jpg", 10, 10, "JPEG");
    ConversionOptions options;
    options.type = kTypeJpg;
    options.promptOverwrite = false;
    ASSERT_TRUE(Run({fresh, again}, options));
    ASSERT_TRUE(kv::test::WaitUntil([&] { return reports.size() >= 2; }));
    kv::shell::SHChangeNotifyDeregister(id);
    const auto created = kv::shell::PidlOfPathForEvent(kv::shell::SHCNE_CREATE, folder + "/fresh.jpg");
    const auto updated = kv::shell::PidlOfPathForEvent(kv::shell::SHCNE_UPDATEITEM, folder + "/again.jpg");
    EXPECT_NE(std::find(reports.begin(), reports.end(), std::make_pair(ULONG(kv::shell::SHCNE_CREATE), created)), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), std::make_pair(ULONG(kv::shell::SHCNE_UPDATEITEM), updated)),
              reports.end());
}

TEST_F(ConversionRunTest, ShrunkJpegIsFittedToItsFullSize) {
    // Decoded at 7/8 first; the box must still be fitted to the file's own 1001 x 333.
    QImage photo(1001, 333, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) photo.setPixel(x, y, qRgb(255, 0, 0));
    const QString source = folder + "/photo.jpg";
    kv::test::WriteFile(source, kv::TJPEGImage::Encode(photo, 95));
    ConversionOptions options;
    options.downscale = true;  // 800 x 600
    options.type = kTypePng;
    ASSERT_TRUE(Run({source}, options));
    const QImage result(folder + "/photo.png");
    ASSERT_EQ(result.size(), QSize(800, 266));
    EXPECT_GT(qRed(result.pixel(5, 5)), 200);
    EXPECT_GT(qBlue(result.pixel(700, 200)), 200);

    // Shrunk, then turned a quarter clockwise: the red corner goes to the top right.
    options.rotation = 90;
    options.type = kTypeJpg;
    options.destinationFolder = folder + "/turned";
    QDir().mkpath(options.destinationFolder);
    ASSERT_TRUE(Run({source}, options));
    EXPECT_TRUE(messages.shown.empty());
    const QImage turned(folder + "/turned/photo.jpg");
    ASSERT_EQ(turned.size(), QSize(266, 800));
    EXPECT_GT(qRed(turned.pixel(260, 5)), 200);
    EXPECT_GT(qBlue(turned.pixel(5, 5)), 200);
}

// The sampling factors of each colour component in a baseline JPEG's frame header (h * 16 + v).
std::vector<int> JpegSampling(const QByteArray& jpeg) {
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker == 0xC0 || marker == 0xC1) {
            std::vector<int> factors;
            for (int c = 0; c < uchar(jpeg[at + 9]); ++c) factors.push_back(uchar(jpeg[at + 11 + c * 3]));
            return factors;
        }
        at += 2 + length;
    }
    return {};
}

TEST_F(ConversionRunTest, ShrunkPhotoIsWrittenWithFullColourResolution) {
    // At quality 98 colour is not halved in resolution, as the imaging layer writes JPEG.
    const QString source = folder + "/photo.jpg";
    kv::test::WriteFile(source, kv::TJPEGImage::Encode(QImage(WritePicture(folder + "/p.png", 1600, 1200)), 90));
    ConversionOptions options;
    options.downscale = true;  // 800 x 600
    options.destinationFolder = folder + "/out";
    QDir().mkpath(options.destinationFolder);
    ASSERT_TRUE(Run({source}, options)) << collected.join(QLatin1Char('\n')).toStdString();
    const QByteArray written = Bytes(folder + "/out/photo.jpg");
    EXPECT_EQ(JpegSampling(written), (std::vector<int>{0x11, 0x11, 0x11}));
    EXPECT_EQ(QImage::fromData(written).size(), QSize(800, 600));
}

TEST_F(ConversionRunTest, WritesToOneFileFollowListOrderAndMessagesStayInIt) {
    // a.png and a.bmp both become a.jpg: the second's question must see the first one written,
    // and the file hold the second; many files ahead keep several writes under way meanwhile.
    const QString first = WritePicture(folder + "/a.png", 40, 20);
    const QString second = WritePicture(folder + "/a.bmp", 30, 20, "BMP");
    QStringList files{first, second};
    for (int i = 0; i < 6; ++i) files << WritePicture(folder + QStringLiteral("/m%1.png").arg(i));
    ConversionOptions options;
    options.type = kTypeJpg;
    messages.answers = {kv::mrYes};
    ASSERT_TRUE(Run(files, options, 8));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(folder + "/a.jpg")) << messages.shown[0].text.toStdString();
    EXPECT_EQ(QImage(folder + "/a.jpg").size(), QSize(30, 20));

    // A write that fails (a folder holds the name) is reported before a later file's failure,
    // though it ends after that one is taken.
    QDir().mkpath(folder + "/blocked.jpg");
    const QString blocked = WritePicture(folder + "/blocked.png");
    options.promptOverwrite = false;
    EXPECT_FALSE(Run({blocked, folder + "/missing.png"}, options, 8));
    ASSERT_EQ(collected.size(), 2) << collected.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(collected[0].contains(folder + "/blocked.jpg")) << collected[0].toStdString();
    EXPECT_EQ(collected[1], QStringLiteral("File not found: \"%1\"").arg(folder + "/missing.png"));
}

TEST_F(ConversionRunTest, QuarterTurnIsClockwiseAndResultsKeepListOrder) {
    // Eight files on three jobs: each result must be its own source turned, not a neighbour's.
    QStringList files;
    for (int i = 0; i < 8; ++i) files << WritePicture(folder + QStringLiteral("/r%1.png").arg(i), 40 + i, 20);
    ConversionOptions options;
    options.rotation = 90;
    options.type = kTypeBmp;
    ASSERT_TRUE(Run(files, options));
    for (int i = 0; i < 8; ++i) {
        const QImage turned(folder + QStringLiteral("/r%1.bmp").arg(i));
        ASSERT_EQ(turned.size(), QSize(20, 40 + i));
        EXPECT_EQ(QColor(turned.pixel(turned.width() - 2, 1)), QColor(Qt::red)) << i;  // top left went top right
        EXPECT_EQ(QColor(turned.pixel(1, 1)), QColor(Qt::blue)) << i;
    }
}

// A photo of 401 x 301 with detail in it: a gradient with a grid.
QImage Photo() {
    QImage image(401, 301, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x % 16 == 0 || y % 16 == 0) ? qRgb(250, 250, 250) : qRgb(x * 255 / 400, y * 255 / 300, 120));
    return image;
}

// The ordinary kinds of JPEG a camera or an editor writes, twelve of them, converted with eight
// in flight: every one is admitted when ImageMagick has room for it, none fails for want of it.
TEST_F(ConversionRunTest, ABatchOfPhotosConvertsWholeWithEightInFlightWithinImageMagicksLimits) {
    using Configure = std::function<void(jpeg_compress_struct&)>;
    const auto sampling = [](int h, int v) {
        return [h, v](jpeg_compress_struct& c) {
            c.comp_info[0].h_samp_factor = h;
            c.comp_info[0].v_samp_factor = v;
        };
    };
    const auto progressive = [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); };
    const auto restarts = [](jpeg_compress_struct& c) { c.restart_interval = 4; };
    const auto grey = [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_GRAYSCALE); };
    const auto both = [](Configure a, Configure b) {
        return [a, b](jpeg_compress_struct& c) {
            a(c);
            b(c);
        };
    };
    const Configure kinds[] = {
        {}, progressive, sampling(1, 1), sampling(2, 1), sampling(2, 2), restarts, grey,
        both(progressive, sampling(1, 1)), both(grey, progressive), both(restarts, sampling(2, 1)),
        both(progressive, restarts),
    };
    const QImage photo = Photo();
    QStringList files;
    for (const Configure& kind : kinds) {
        files << folder + QStringLiteral("/photo%1.jpg").arg(files.size());
        kv::test::WriteFile(files.last(), kv::test::EncodeJpegFixture(photo, 90, {kind, {}}));
    }
    // And one in CMYK, which ImageMagick holds with a fifth sample a pixel.
    files << folder + QStringLiteral("/photo%1.jpg").arg(files.size());
    {
        const QImage rgb = photo.convertToFormat(QImage::Format_RGBX8888);  // rows without padding
        Magick::Image cmyk(size_t(rgb.width()), size_t(rgb.height()), "RGBP", Magick::CharPixel, rgb.constBits());
        cmyk.colorSpace(MagickCore::CMYKColorspace);
        Magick::Blob blob;
        cmyk.write(&blob, "JPEG");
        kv::test::WriteFile(files.last(), QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length())));
    }
    ASSERT_EQ(files.size(), 12);

    // ImageMagick's limits lowered so that these photos stand for 12 MP ones under the system's
    // policy: each converts alone, but not eight at once.
    kv::test::SmallImagingLimits small(qint64(2) << 20, qint64(4) << 20);
    const struct {
        const char* what;
        int type;
        int rotation;
        QSize size;
    } runs[] = {{"to PNG", kTypePng, 0, {401, 301}},
                {"turned, to JPEG", kTypeJpg, 90, {301, 401}},
                {"to TIFF, through ImageMagick", kTypeTif, 0, {401, 301}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        ConversionOptions options;
        options.type = r.type;
        options.rotation = r.rotation;
        options.destinationFolder = kv::test::Sandbox::instance().makeTestFolder();
        options.promptOverwrite = false;
        EXPECT_TRUE(Run(files, options, 8));
        EXPECT_TRUE(collected.isEmpty()) << collected.join(QLatin1Char('\n')).toStdString();
        for (const QString& file : files) {
            const QString written = OutputPath(file, options);
            kv::TImagingFileInfo info;
            EXPECT_TRUE(kv::TImagingImage::GetFileInfo(written, &info)) << written.toStdString();
            EXPECT_EQ(QSize(info.Width, info.Height), r.size) << written.toStdString();
        }
        EXPECT_EQ(kv::ImagingMemory::InUse(), 0);
    }
}

// A photo written as PNG at its own size holds exactly what the JPEG class decodes, and a grey
// one stays grey.
TEST_F(ConversionRunTest, PhotoWrittenAsPngHoldsTheDecodedPixels) {
    const auto progressive = [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); };
    const auto grey = [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_GRAYSCALE); };
    const struct {
        const char* what;
        std::function<void(jpeg_compress_struct&)> kind;
        QImage::Format written;
    } kinds[] = {{"baseline", {}, QImage::Format_RGB32},
                 {"progressive", progressive, QImage::Format_RGB32},
                 {"grey", grey, QImage::Format_Grayscale8}};
    ConversionOptions options;
    options.type = kTypePng;
    options.promptOverwrite = false;
    QStringList files;
    for (const auto& k : kinds) {
        files << folder + QStringLiteral("/%1.jpg").arg(k.what);
        kv::test::WriteFile(files.last(), kv::test::EncodeJpegFixture(Photo(), 90, {k.kind, {}}));
    }
    ASSERT_TRUE(Run(files, options));
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(kinds[i].what);
        kv::TJPEGImage jpeg;
        ASSERT_TRUE(jpeg.LoadFromFile(files[i]));
        const QImage decoded = jpeg.ToImage();
        const QImage written(OutputPath(files[i], options));
        ASSERT_EQ(written.format(), kinds[i].written);
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), decoded);
    }
}

TEST_F(ConversionRunTest, PhotosAreConvertedAsSeenAndTurnedFromWhatWasSeen) {
    QStringList files;
    for (int orientation = 0; orientation <= 8; ++orientation) {
        files << folder + QStringLiteral("/o%1.jpg").arg(orientation);
        kv::test::WriteFile(files.last(), kv::test::OrientedJpeg(orientation));
    }
    // A quarter turn of the photo as seen, kept a JPEG; and a downscale (a scaled decode) to PNG.
    ConversionOptions turn;
    turn.rotation = 90;
    turn.destinationFolder = folder + "/turned";
    ConversionOptions shrink;
    shrink.downscale = true;
    shrink.boxWidth = QStringLiteral("32");
    shrink.boxHeight = QStringLiteral("32");
    shrink.type = kTypePng;
    shrink.destinationFolder = folder + "/shrunk";
    for (const ConversionOptions* options : {&turn, &shrink}) {
        QDir().mkpath(options->destinationFolder);
        ASSERT_TRUE(Run(files, *options)) << collected.join(QLatin1Char('\n')).toStdString();
    }
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        // Other programs see the written files as the user saw them: pixels turned, tag 1 or none.
        const QString turned = folder + QStringLiteral("/turned/o%1.jpg").arg(orientation);
        EXPECT_EQ(kv::test::StoredLook(turned), kv::test::ExpectedLook(orientation, 1));
        EXPECT_LE(kv::test::StoredOrientation(turned), 1);
        EXPECT_GE(kv::test::StoredOrientation(turned), 0);
        const QString shrunk = folder + QStringLiteral("/shrunk/o%1.png").arg(orientation);
        EXPECT_EQ(kv::test::StoredLook(shrunk), kv::test::ExpectedLook(orientation));
        EXPECT_EQ(QImage(shrunk).size(), kv::test::ShownSize(orientation) / 2);
    }
}

TEST_F(ConversionRunTest, FailuresAreCollectedAndNothingOfThemIsWritten) {
    const QString corrupt = folder + "/corrupt.png";
    kv::test::WriteFile(corrupt, QByteArray("\x89PNG\r\n\x1a\nnot really a picture", 28));
    const QString good = WritePicture(folder + "/good.png");
    ConversionOptions options;
    options.type = kTypeJpg;
    options.rotation = 180;
    EXPECT_FALSE(Run({folder + "/missing.png", corrupt, good}, options));
    ASSERT_EQ(collected.size(), 2);
    EXPECT_EQ(collected[0], QStringLiteral("File not found: \"%1\"").arg(folder + "/missing.png"));
    EXPECT_TRUE(collected[1].contains(corrupt)) << collected[1].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/corrupt.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "/good.jpg"));

    // A custom size that is no whole number fails every file before anything is written.
    options.downscale = true;
    options.boxWidth = "abc";
    EXPECT_FALSE(Run({good, good}, options));
    EXPECT_EQ(collected, QStringList({"'abc' is not a valid integer value", "'abc' is not a valid integer value"}));
}

// Pictures larger than ImageMagick allows (its limits lowered so that 600 x 600 pixels stand
// for the GIF of 15800 x 15800 or the 16000 x 9000 photo under the system's policy) are refused
// with their names, whichever reader takes them; the run goes on to the end.
TEST_F(ConversionRunTest, PicturesLargerThanImageMagickAllowsAreRefusedAndTheRunGoesOn) {
    const QString gif = folder + "/large.gif", png = WritePicture(folder + "/large.png", 600, 600),
                  good = WritePicture(folder + "/good.png");
    kv::test::WriteFile(gif, kv::test::GifWithFrames({600, 600}, {{QRect(0, 0, 600, 600), kv::test::kGifRed}}));
    kv::test::SmallImagingLimits small(qint64(1) << 20, qint64(2) << 20);
    ConversionOptions options;
    options.type = kTypeJpg;
    EXPECT_FALSE(Run({gif, png, good}, options));
    ASSERT_EQ(collected.size(), 2) << collected.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(collected[i].startsWith(QStringLiteral("Cannot convert \"%1\": the picture would need ").arg(i ? png : gif)))
            << collected[i].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/large.jpg"));
    EXPECT_EQ(QImage(folder + "/good.jpg").size(), QSize(40, 20));
}

TEST_F(ConversionRunTest, OverwriteAnswersDecideEachWrite) {
    const QString a = WritePicture(folder + "/a.png"), b = WritePicture(folder + "/b.png"),
                  c = WritePicture(folder + "/c.png");
    const QByteArray original = Bytes(a);
    ConversionOptions options;
    options.rotation = 90;  // written over the sources themselves

    messages.answers = {kv::mrNo, kv::mrYesToAll};
    EXPECT_TRUE(Run({a, b, c}, options));
    ASSERT_EQ(messages.shown.size(), 2u);  // no question after Yes to all
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("This folder already contains a file named \"%1\"\rWould you like to replace the "
                             "existing file?").arg(a));
    EXPECT_EQ(messages.shown[0].buttons, unsigned(kv::mbYes | kv::mbNo | kv::mbNoToAll | kv::mbYesToAll));
    EXPECT_EQ(Bytes(a), original);
    EXPECT_EQ(QImage(b).size(), QSize(20, 40));
    EXPECT_EQ(QImage(c).size(), QSize(20, 40));

    // No to all: nothing more written, the stop noted, and the cancel question before the next file.
    messages.shown.clear();
    messages.answers = {kv::mrNoToAll, kv::mrYes};
    EXPECT_FALSE(Run({a, b}, options));
    EXPECT_EQ(collected, QStringList{"Process interrupted by user!"});
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts()[1], "Are you sure you want to cancel the process?");
    EXPECT_EQ(Bytes(a), original);
    EXPECT_EQ(QImage(b).size(), QSize(20, 40));
}

TEST_F(ConversionRunTest, WritesOverASourceReplaceItWholeOrNotAtAll) {
    const QString source = WritePicture(folder + "/over.png");
    const QByteArray original = Bytes(source);
    ConversionOptions options;
    options.rotation = 270;
    options.promptOverwrite = false;

    // A file with a second hard link is not split silently: the write is refused, both names keep it.
    const QString link = folder + "/link.png";
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(Run({source}, options));
    ASSERT_EQ(collected.size(), 1);
    EXPECT_TRUE(collected[0].contains(source)) << collected[0].toStdString();
    EXPECT_EQ(Bytes(source), original);
    EXPECT_EQ(Bytes(link), original);
    ASSERT_TRUE(QFile::remove(link));

    // Nor is a file its user may not write: that file's own error, the file as it was.
    {
        kv::test::UnprivilegedAccess asOwner;
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0444), 0);
        EXPECT_FALSE(Run({source}, options));
        EXPECT_EQ(collected, QStringList(QStringLiteral("Cannot write \"%1\": the file is read-only").arg(source)));
        EXPECT_EQ(Bytes(source), original);
        EXPECT_EQ(QFileInfo(source).permissions() & QFileDevice::WriteOwner, 0);
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0644), 0);
    }

    // Replaced by a rename: a reader that opened the old file still reads the old bytes whole.
    QFile before(source);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Run({source}, options));
    EXPECT_EQ(before.readAll(), original);
    EXPECT_EQ(QImage(source).size(), QSize(20, 40));
}

TEST_F(ConversionRunTest, CancelAskedBeforeNextFileAndKeepsTheResult) {
    QStringList files;
    for (int i = 0; i < 4; ++i) files << WritePicture(folder + QStringLiteral("/c%1.png").arg(i));
    ConversionOptions options;
    options.type = kTypeJpg;
    ConversionRun run(files, options);
    run.setParallelJobs(1);
    bool finished = false, succeeded = false;
    run.onFinished = [&](bool ok) {
        finished = true;
        succeeded = ok;
    };
    messages.answers = {kv::mrYes};
    run.start();
    run.requestCancel();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return finished; }));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(texts(), QStringList{"Are you sure you want to cancel the process?"});
    EXPECT_FALSE(QFile::exists(folder + "/c3.jpg"));
}

TEST_F(ConversionRunTest, MultiPageTiffIsNotWrittenOverItself) {
    Magick::InitializeMagick(nullptr);
    const QString tiff = folder + "/pages.tif";
    std::vector<Magick::Image> pages(2);
    for (Magick::Image& page : pages) {
        const QByteArray png = Bytes(WritePicture(folder + "/page.png", 30, 20));
        page.read(Magick::Blob(png.constData(), size_t(png.size())));
    }
    Magick::writeImages(pages.begin(), pages.end(), tiff.toStdString());
    const QByteArray original = Bytes(tiff);
    ConversionOptions options;
    options.rotation = 90;
    options.promptOverwrite = false;
    EXPECT_FALSE(Run({tiff}, options));
    ASSERT_EQ(collected.size(), 1);
    EXPECT_TRUE(collected[0].contains("2 pages")) << collected[0].toStdString();
    EXPECT_EQ(Bytes(tiff), original);

    // Written elsewhere, its first page converts normally.
    options.type = kTypePng;
    EXPECT_TRUE(Run({tiff}, options));
    EXPECT_EQ(QImage(folder + "/pages.png").size(), QSize(20, 30));
}

}  // namespace
