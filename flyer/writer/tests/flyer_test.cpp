/*
 * Tests the flyer writer from start to finish: TFlyer builds a program file from a list of
 * pictures in a sandbox folder, and the tests read the result back through ReadFlyerContents to
 * compare the stub bytes, the streams, the index and the trailer. FakeDialog and ProgressWindow
 * stand in for the host dialog and the progress window, the latter recording each window message
 * together with the writer's state when it arrived, while recording services capture shown
 * messages and started programs. Each FlyerTest installs a 200-byte dummy stub; PlayerTest
 * installs the built player instead and runs the flyers it writes to check what they list, show
 * and refuse.
 */
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QtEndian>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "flyer/writer/flyer.h"
#include "platform/shell/native_path.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_stream_guard.h"
#include "platform/imaging/imaging_image.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/win/program_start.h"
#include "platform/winwidgets/widget_handles.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/shown_messages.h"
#include "tests/support/test_files.h"

using namespace kv::flyer;
using kv::test::WriteFile;

namespace {

// Keeps every caption the writer sets, in order, and names the flyer "My Rivuz", which the tests
// expect to find again in the finishing caption and the ready message.
class FakeDialog : public FlyerHost {
public:
    void SetCaption(const QString& caption) override { captions.append(caption); }
    QString FlyerName() const override { return QStringLiteral("My Rivuz"); }
    QWidget* Window() const override { return nullptr; }
    QStringList captions;
};

// One progress message as it was seen: the message and its wParam, plus the writer's CurrentFile,
// index count and Busy flag read on arrival.
struct ReceivedMessage {
    UINT msg;
    WPARAM wParam;
    QString currentFile;
    int indexCount;
    bool busy;
};

// Stands for the progress dialog: records every message with the writer's state at that moment.
class ProgressWindow : public QWidget {
public:
    explicit ProgressWindow(TFlyer& flyer) : m_flyer(flyer) {}
    std::vector<ReceivedMessage> received;
    std::function<void(const ReceivedMessage&)> onMessage;

protected:
    // Only window-message events are recorded and taken; all other events go on to QWidget. The
    // writer's state is read when the event is delivered, so for a posted message it is the state
    // when the event loop ran, not when the message was posted.
    bool event(QEvent* e) override {
        if (e->type() != kv::WindowMessageEvent::eventType()) return QWidget::event(e);
        auto* message = static_cast<kv::WindowMessageEvent*>(e);
        received.push_back({message->msg, message->wParam, m_flyer.CurrentFile, m_flyer.GetIndexCount(),
                            m_flyer.Busy});
        if (onMessage) onMessage(received.back());
        return true;
    }

private:
    TFlyer& m_flyer;
};

// Red rises across the width, green down the height, and blue stays at 90; at the centre of a
// 320x200 picture red is 160*255/320 = 127 and green 100*255/200 = 127, which the player test
// checks against 128, 128, 90.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
    return image;
}

// Saves at quality 85. A failed save is reported as a test failure, but the path is still
// returned, so the caller goes on.
QString SavePicture(const QString& folder, const QString& name, const QImage& image, const char* format) {
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path, format, 85)) << path.toStdString();
    return path;
}

// GIF files are written through the toolkit's GIF class rather than QImage::save.
QString SaveGif(const QString& folder, const QString& name, const QImage& image) {
    const QString path = QDir(folder).filePath(name);
    kv::TGIFImage gif;
    gif.Assign(image);
    QString error;
    EXPECT_TRUE(gif.SaveToFile(path, &error)) << error.toStdString();
    return path;
}

// TIFF files go through the imaging layer rather than QImage::save.
QString SaveTiff(const QString& folder, const QString& name, const QImage& image) {
    const QString path = QDir(folder).filePath(name);
    kv::TImagingImage tiff;
    tiff.SetImage(image);
    QString error;
    EXPECT_TRUE(tiff.Save(path, kv::kFormatTif, 24, 2, &error)) << error.toStdString();
    return path;
}

// Gives an empty array when the file cannot be opened, so a missing output compares unequal to any
// expected non-empty bytes.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The file the tests replace to give the writer its player; the "player missing" case shows the
// writer refusing to build without it.
QString StubPath() { return QDir(kv::ProgramFolder()).filePath(QStringLiteral("Rivuz.dat")); }

// A stub of size bytes, all 'S', makes the stub's end easy to find: with 200 the first stream
// starts at offset 200.
void InstallDummyStub(int size) {
    QFile::remove(StubPath());
    WriteFile(StubPath(), QByteArray(size, 'S'));
}

// Copies the real player from the build output folder named by KV_BUILD_BIN, so the written flyers
// can be run.
void InstallBuiltStub() {
    QFile::remove(StubPath());
    const QString built = QDir(qEnvironmentVariable("KV_BUILD_BIN")).filePath(QStringLiteral("Rivuz.dat"));
    ASSERT_TRUE(QFile::copy(built, StubPath())) << built.toStdString();
}

// Failures are reported as expectations, and whatever contents were read, possibly the defaults,
// are still returned.
FlyerContents ReadContents(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    FlyerContents contents;
    QString error;
    EXPECT_TRUE(ReadFlyerContents(file, &contents, &error)) << error.toStdString();
    return contents;
}

// Cuts from the whole flyer's bytes the stream that an index entry points at.
QByteArray Stream(const QByteArray& flyer, const FlyerIndexEntry& entry) {
    return flyer.mid(entry.offset, entry.size);
}

// The first value of the first quantisation table: the DC step, which the quality scales.
int LuminanceDcStep(const QByteArray& jpeg) {
    // Starts after the two-byte start-of-image marker and steps through the segments. Each segment
    // is 0xFF, a marker byte and a big-endian length that counts itself but not the two marker
    // bytes, so the next segment begins 2 + length further on. In a DQT segment (0xDB) the byte
    // after the length is the table's precision and id byte, so at + 5 is the table's first value.
    // The walk answers -1 at any byte that is not 0xFF, or when no DQT segment comes before the
    // end.
    for (qsizetype at = 2; at + 5 < jpeg.size();) {
        if (uchar(jpeg[at]) != 0xFF) return -1;
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker == 0xDB) return uchar(jpeg[at + 5]);
        at += 2 + length;
    }
    return -1;
}

// libjpeg's scaling of the standard luminance DC step (16) for a quality.
int ExpectedDcStep(int quality) {
    // Worked values: quality 90 gives scale 20 and (320 + 50) / 100 = 3; quality 70 gives scale 60
    // and 10; quality 50 gives scale 100 and 16; quality 85, the helpers' save quality, gives 5.
    // The quality must be at least 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    return std::clamp((16 * scale + 50) / 100, 1, 255);
}

class FlyerTest : public ::testing::Test {
protected:
    // Each test gets a fresh sandbox folder and a 200-byte dummy player, which later steps may
    // replace.
    void SetUp() override {
        folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("flyer"));
        InstallDummyStub(200);
    }

    // Builds with the progress window's handle and then turns the event loop once, so the tests
    // look at a complete message record.
    HRESULT Build() {
        const HRESULT result = flyer.Build(kv::HandleOf(&progress));
        QCoreApplication::processEvents();  // delivers the posted WM_FINISH
        return result;
    }

    // Hidden files are listed too, so a leftover temporary file from a build would show in the
    // comparison.
    QStringList FolderEntries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString folder;
    FakeDialog dialog;
    // Members are built in declaration order, so the flyer gets a live dialog and the progress
    // window a live flyer.
    TFlyer flyer{&dialog};
    ProgressWindow progress{flyer};
    // The recording service is installed for as long as the fixture lives; scopedMessages must
    // follow messages because it is built from it.
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopedMessages{messages};
};

TEST_F(FlyerTest, UntouchedJpgFilesAreStoredByteForByteBehindTheStub) {
    const QStringList pictures = {SavePicture(folder, "a.JPG", Gradient(40, 30), "JPEG"),
                                  SavePicture(folder, "b.jpg", Gradient(90, 60), "JPEG"),
                                  SavePicture(folder, "c.Jpg", Gradient(300, 200), "JPEG")};
    for (const QString& picture : pictures) flyer.AddFile(picture);
    flyer.SetBackColor(0x00112233);
    flyer.SetOutputFile(QDir(folder).filePath("show.flyer"));
    // A chosen .flyer extension is replaced by .exe.
    EXPECT_EQ(flyer.GetOutputFile(), QDir(folder).filePath("show.exe"));

    ASSERT_EQ(Build(), S_OK);

    const QByteArray written = ReadAll(flyer.GetOutputFile());
    EXPECT_EQ(written.left(200), QByteArray(200, 'S'));
    // The streams follow the 200-byte stub in the order they were added, each starting where the
    // one before it ends.
    qint64 offset = 200;
    QByteArray expectedIndex;
    QByteArray expectedStreams;
    for (const QString& picture : pictures) {
        const QByteArray bytes = ReadAll(picture);
        expectedStreams += bytes;
        expectedIndex += FlyerIndex{{{int32_t(offset), int32_t(bytes.size())}}}.ToBytes();
        offset += bytes.size();
    }
    EXPECT_EQ(written.mid(200, expectedStreams.size()), expectedStreams);
    EXPECT_EQ(written.mid(offset, 24), expectedIndex);
    // backColor 0x00112233 as little-endian bytes, then the count 3 and the marker 111, making 12
    // bytes after the 24-byte index of three entries.
    const char trailer[] = {0x33, 0x22, 0x11, 0, 3, 0, 0, 0, 111, 0, 0, 0};
    EXPECT_EQ(written.mid(offset + 24), QByteArray(trailer, 12));
    EXPECT_EQ(written.size(), offset + 24 + 12);
    // The index count counts two numbers per picture, so three pictures give 6.
    EXPECT_EQ(flyer.GetIndexCount(), 6);

    EXPECT_TRUE(QFileInfo(flyer.GetOutputFile()).isExecutable());
    EXPECT_EQ(FolderEntries(), (QStringList{"a.JPG", "b.jpg", "c.Jpg", "show.exe"}));
    // The writer shows the two captions in this order: first the format check, then the finish.
    EXPECT_EQ(dialog.captions, (QStringList{"Checking for file format support", "Finished creating My Rivuz"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Information);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Your flyer (My Rivuz) is now ready in the folder:\r\"%1\"").arg(folder));
}

// Names a disk may hold: not UTF-8, a line break, 255 bytes, a leading dash, "%", "#", "?" and
// spaces. Each picture is read by its own bytes and stored as it is.
TEST_F(FlyerTest, PicturesWithHostileNamesAreReadByTheirBytes) {
    // The files are made with open and write on raw byte paths, so names that are not UTF-8 reach
    // the disk unchanged; PathFromBytes turns each path into the QString the writer is given, and
    // the writer must reach the same bytes again.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Gradient(40, 30).save(&buffer, "JPEG"));
    const QByteArray jpeg = buffer.data();
    // 251 'n' characters plus ".jpg" make a 255-byte name.
    const QByteArray names[] = {"caf\xE9.jpg", "two\nlines.jpg", QByteArray(251, 'n') + ".jpg", "-rf.jpg",
                                "100% .jpg",   "#1.jpg",         "what?.jpg",                  " spaced  out .jpg"};
    QByteArray expected;
    for (const QByteArray& name : names) {
        const QByteArray path = kv::shell::PathToBytes(folder) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::write(fd, jpeg.constData(), size_t(jpeg.size())), jpeg.size());
        ::close(fd);
        flyer.AddFile(kv::shell::PathFromBytes(path));
        expected += jpeg;
    }
    flyer.SetOutputFile(QDir(folder).filePath("show.flyer"));
    ASSERT_EQ(Build(), S_OK);
    EXPECT_EQ(ReadAll(flyer.GetOutputFile()).mid(200, expected.size()), expected);
    // Eight names give sixteen index numbers.
    EXPECT_EQ(flyer.GetIndexCount(), 2 * int(std::size(names)));
    // The files are removed through their byte paths, the same way they were made.
    for (const QByteArray& name : names) ::unlink((kv::shell::PathToBytes(folder) + '/' + name).constData());
}

// Only the .jpg extension, in any letter case, is kept as it is (see the first test); .jpeg and
// every other format here must come out as a new JPEG stream.
TEST_F(FlyerTest, OtherExtensionsAreReencodedAtTheDefaultQuality) {
    struct Case {
        QString name;
        const char* format;
    };
    const std::vector<Case> cases = {
        {"d.jpeg", "JPEG"}, {"e.JPEG", "JPEG"}, {"f.png", "PNG"},
        {"g.bmp", "BMP"},   {"h.gif", "GIF"},   {"i.tif", "TIFF"}};
    for (const Case& c : cases) {
        const QImage picture = Gradient(120, 80);
        const QByteArray format(c.format);
        flyer.AddFile(format == "GIF"    ? SaveGif(folder, c.name, picture)
                      : format == "TIFF" ? SaveTiff(folder, c.name, picture)
                                         : SavePicture(folder, c.name, picture, c.format));
    }
    flyer.SetOutputFile(QDir(folder).filePath("show"));
    ASSERT_EQ(Build(), S_OK);

    const QByteArray written = ReadAll(flyer.GetOutputFile());
    const FlyerContents contents = ReadContents(flyer.GetOutputFile());
    ASSERT_EQ(contents.index.entries.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        const QByteArray stream = Stream(written, contents.index.entries[i]);
        // A stream that differs from its file proves it was re-encoded, even for the .jpeg files
        // that were JPEG already.
        EXPECT_NE(stream, ReadAll(QDir(folder).filePath(cases[i].name)));
        // The default quality 90 gives a DC step of 3, where a file saved at 85 would keep a step
        // of 5.
        EXPECT_EQ(LuminanceDcStep(stream), ExpectedDcStep(90));
        EXPECT_EQ(QImage::fromData(stream, "JPEG").size(), QSize(120, 80));
    }
}

// Nine orientations with two extensions each give 18 entries added in pairs, so entry i holds
// orientation i / 2 and the even entries are the .JPG copies.
TEST_F(FlyerTest, PhotosGoOnTheFlyerTurnedAsTheirOrientationTagSays) {
    // .JPG files as they are, and .jpeg ones through the imaging layer; each flyer as chosen
    // and once more with a height bound (a scaled decode).
    for (int orientation = 0; orientation <= 8; ++orientation) {
        for (const char* extension : {"JPG", "jpeg"})
            WriteFile(QDir(folder).filePath(QStringLiteral("o%1.%2").arg(orientation).arg(QLatin1String(extension))),
                      kv::test::OrientedJpeg(orientation));
        flyer.AddFile(QDir(folder).filePath(QStringLiteral("o%1.JPG").arg(orientation)));
        flyer.AddFile(QDir(folder).filePath(QStringLiteral("o%1.jpeg").arg(orientation)));
    }
    // Bound 0 adds no limit; bound 16 forces a scaled decode, after which the expected size is a
    // quarter of the shown size.
    for (const int bound : {0, 16}) {
        flyer.SetMaxSize(bound, bound);
        flyer.SetOutputFile(QDir(folder).filePath(QStringLiteral("turned%1").arg(bound)));
        ASSERT_EQ(Build(), S_OK);
        const QByteArray written = ReadAll(flyer.GetOutputFile());
        const FlyerContents contents = ReadContents(flyer.GetOutputFile());
        ASSERT_EQ(contents.index.entries.size(), 18u);
        for (size_t i = 0; i < 18; ++i) {
            const int orientation = int(i / 2);
            SCOPED_TRACE("orientation " + std::to_string(orientation) + (i % 2 ? " jpeg" : " JPG") + " bound " +
                         std::to_string(bound));
            // A decoder that turns nothing sees the picture as it was meant to be seen.
            const QString stream = QDir(folder).filePath(QStringLiteral("stream.jpg"));
            WriteFile(stream, Stream(written, contents.index.entries[i]));
            EXPECT_EQ(kv::test::StoredLook(stream), kv::test::ExpectedLook(orientation));
            // The stored stream must already be upright, as the shown size of its orientation,
            // since a reader that turns nothing reports the stored size.
            EXPECT_EQ(QImageReader(stream).size(), kv::test::ShownSize(orientation) / (bound ? 4 : 1));
            QFile::remove(stream);
        }
    }
}

TEST_F(FlyerTest, SizeChoiceBoundsTheHeightWithItsFirstNumber) {
    flyer.AddFile(SavePicture(folder, "landscape.JPG", Gradient(1600, 1200), "JPEG"));
    flyer.AddFile(SavePicture(folder, "portrait.JPG", Gradient(1200, 1600), "JPEG"));
    flyer.AddFile(SavePicture(folder, "small.JPG", Gradient(500, 300), "JPEG"));
    flyer.AddFile(SavePicture(folder, "wide.png", Gradient(2000, 500), "PNG"));
    // The first number, 1024, bounds the height and the second, 768, bounds the width, as the
    // expected sizes below show.
    flyer.SetMaxSize(1024, 768);
    flyer.SetOutputFile(QDir(folder).filePath("sized"));
    ASSERT_EQ(Build(), S_OK);

    const QByteArray written = ReadAll(flyer.GetOutputFile());
    const FlyerContents contents = ReadContents(flyer.GetOutputFile());
    ASSERT_EQ(contents.index.entries.size(), 4u);
    // Traces: 1600x1200 is bound by the width, 768 / 1600 = 0.48, giving 768x576; 1200x1600 is
    // bound by the height, 1024 / 1600 = 0.64, giving 768x1024; 500x300 fits as it is; 2000x500 at
    // 768 / 2000 gives 768x192.
    const std::vector<QSize> expected = {{768, 576}, {768, 1024}, {500, 300}, {768, 192}};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(QImage::fromData(Stream(written, contents.index.entries[i]), "JPEG").size(), expected[i]) << i;
    // A small .JPG needs no resize and keeps its bytes.
    EXPECT_EQ(Stream(written, contents.index.entries[2]), ReadAll(QDir(folder).filePath("small.JPG")));
}

TEST_F(FlyerTest, ChosenQualityShowsInTheWrittenStreams) {
    struct Case {
        int quality;
        bool showFilenames;
        int maxSize;
        int expectedQuality;
    };
    // A quality of 0 takes the default of 90. A size bound, captions or a chosen quality each make
    // the kept .JPG be re-encoded, which the DC step shows: the file itself was saved at 85, with
    // step 5.
    const std::vector<Case> cases = {
        {70, false, 0, 70}, {50, false, 800, 50}, {0, false, 800, 90}, {0, true, 0, 90}, {50, true, 0, 50}};
    const QString picture = SavePicture(folder, "p.JPG", Gradient(1000, 700), "JPEG");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " caption " << c.showFilenames);
        // Each case starts over with one picture, so the stream checked is always index entry 0.
        flyer.Reset();
        flyer.AddFile(picture);
        flyer.SetQuality(c.quality);
        flyer.SetMaxSize(c.maxSize, c.maxSize);
        flyer.ShowFilenames = c.showFilenames;
        flyer.SetOutputFile(QDir(folder).filePath("q"));
        ASSERT_EQ(Build(), S_OK);
        const QByteArray written = ReadAll(flyer.GetOutputFile());
        const QByteArray stream = Stream(written, ReadContents(flyer.GetOutputFile()).index.entries.at(0));
        EXPECT_EQ(LuminanceDcStep(stream), ExpectedDcStep(c.expectedQuality));
    }
}

// The picture keeps its 300x100 size, so the caption band is drawn over its top rows rather than
// added above it.
TEST_F(FlyerTest, CaptionBandCarriesNumberAndNameOnWhite) {
    QImage dark(300, 100, QImage::Format_RGB32);
    dark.fill(QColor(20, 20, 120));
    flyer.AddFile(SavePicture(folder, "first.JPG", dark, "JPEG"));
    flyer.AddFile(SavePicture(folder, "second.png", dark, "PNG"));
    flyer.ShowFilenames = true;
    flyer.SetOutputFile(QDir(folder).filePath("captions"));
    ASSERT_EQ(Build(), S_OK);

    const QByteArray written = ReadAll(flyer.GetOutputFile());
    const FlyerContents contents = ReadContents(flyer.GetOutputFile());
    for (const FlyerIndexEntry& entry : contents.index.entries) {
        const QImage shown = QImage::fromData(Stream(written, entry), "JPEG");
        ASSERT_EQ(shown.size(), QSize(300, 100));
        // Near the right edge of the top rows, past any text, the band must be almost white, while
        // the picture lower down stays dark.
        EXPECT_GT(qGray(shown.pixel(295, 7)), 230);  // the band, beyond the text
        EXPECT_LT(qGray(shown.pixel(295, 50)), 80);  // the picture below it
        int dark = 0;
        // More than ten dark pixels in the band's top-left corner are taken as the number and name
        // written there.
        for (int y = 1; y < 14; ++y)
            for (int x = 1; x < 60; ++x) dark += qGray(shown.pixel(x, y)) < 100;
        EXPECT_GT(dark, 10) << "no text in the band";
    }
    // Captions make even a .JPG be re-encoded, so its stream no longer matches the file.
    EXPECT_NE(Stream(written, contents.index.entries[0]), ReadAll(QDir(folder).filePath("first.JPG")));
}

// The earlier file must survive a cancel, and the build must leave no half-written file beside it.
TEST_F(FlyerTest, CancelAtTheThirdPictureKeepsTheEarlierFileAndARetryWritesEveryPicture) {
    for (int i = 0; i < 4; ++i)
        flyer.AddFile(SavePicture(folder, QStringLiteral("p%1.JPG").arg(i), Gradient(64, 48), "JPEG"));
    flyer.SetOutputFile(QDir(folder).filePath("show.exe"));
    WriteFile(flyer.GetOutputFile(), "earlier flyer");
    int started = 0;
    // wParam 0 of WM_STEPIT marks a picture starting; the third start sets Cancelled while Build
    // is still running, so the build stops part way.
    progress.onMessage = [&](const ReceivedMessage& m) {
        if (m.msg == WM_STEPIT && m.wParam == 0 && ++started == 3) flyer.Cancelled = true;
    };

    EXPECT_EQ(Build(), E_ABORT);
    EXPECT_EQ(ReadAll(flyer.GetOutputFile()), QByteArray("earlier flyer"));
    // Five entries: the four pictures and the earlier show.exe.
    EXPECT_EQ(FolderEntries().size(), 5);  // four pictures and the earlier flyer, no leftovers
    EXPECT_EQ(progress.received.back().msg, WM_FINISH);
    // wParam carries the HRESULT's bits; going through uint32_t gets back the negative E_ABORT.
    EXPECT_EQ(HRESULT(uint32_t(progress.received.back().wParam)), E_ABORT);
    EXPECT_TRUE(messages.shown.empty());

    progress.onMessage = nullptr;
    flyer.Cancelled = false;
    ASSERT_EQ(Build(), S_OK);
    // The retry writes all four pictures: eight index numbers, a count of 4 in the trailer, and
    // the index 12 + 32 bytes before the end.
    EXPECT_EQ(flyer.GetIndexCount(), 8);
    const FlyerContents contents = ReadContents(flyer.GetOutputFile());
    EXPECT_EQ(contents.trailer.count, 4);
    EXPECT_EQ(contents.indexOffset, QFileInfo(flyer.GetOutputFile()).size() - 12 - 4 * 8);
}

TEST_F(FlyerTest, MessagesFollowTheBuild) {
    const QString a = SavePicture(folder, "a.JPG", Gradient(64, 48), "JPEG");
    const QString b = SavePicture(folder, "b.png", Gradient(64, 48), "PNG");
    flyer.AddFile(a);
    flyer.AddFile(b);
    flyer.SetOutputFile(QDir(folder).filePath("m"));
    // Build is called directly here, not through the fixture's helper, so the test can see the
    // record before and after the event loop turns.
    const HRESULT result = flyer.Build(kv::HandleOf(&progress));
    EXPECT_EQ(result, S_OK);
    // WM_FINISH is posted, so it arrives only once the caller's loop runs again.
    ASSERT_EQ(progress.received.size(), 5u);
    QCoreApplication::processEvents();
    ASSERT_EQ(progress.received.size(), 6u);

    struct Expected {
        UINT msg;
        WPARAM wParam;
        QString currentFile;
        int indexCount;
        bool busy;
    };
    // Posted messages arrive at the next poll; WM_STEPIT 1 is sent at once, while its picture
    // is still the current one.
    const std::vector<Expected> expected = {
        {WM_FILECOUNT, 2, a, 0, true}, {WM_STEPIT, 0, a, 0, true}, {WM_STEPIT, 1, a, 2, true},
        {WM_STEPIT, 0, b, 2, true},     {WM_STEPIT, 1, b, 4, true}, {WM_FINISH, 0, b, 4, false}};
    // The index count grows by two with each WM_STEPIT 1, and Busy is already false when WM_FINISH
    // is delivered.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(progress.received[i].msg, expected[i].msg);
        EXPECT_EQ(progress.received[i].wParam, expected[i].wParam);
        EXPECT_EQ(progress.received[i].currentFile, expected[i].currentFile);
        EXPECT_EQ(progress.received[i].indexCount, expected[i].indexCount);
        EXPECT_EQ(progress.received[i].busy, expected[i].busy);
    }
}

// With no pictures the only progress message is WM_FINISH carrying 1, the same value Build
// answers, and no output file is made.
TEST_F(FlyerTest, EmptyListAnswersOneAndWritesNothing) {
    flyer.SetOutputFile(QDir(folder).filePath("empty"));
    EXPECT_EQ(Build(), kNoFiles);
    EXPECT_TRUE(FolderEntries().isEmpty());
    EXPECT_EQ(dialog.captions.last(), QStringLiteral("No files are in the Rivuz"));
    ASSERT_EQ(progress.received.size(), 1u);
    EXPECT_EQ(progress.received[0].msg, WM_FINISH);
    EXPECT_EQ(progress.received[0].wParam, 1u);
}

TEST_F(FlyerTest, UnreadablePictureAbortsWithItsMessage) {
    const QString good = SavePicture(folder, "good.JPG", Gradient(64, 48), "JPEG");
    // Not pictures, and not even files: a FIFO would block the build, /dev/zero never end it.
    const auto notAPicture = [](const QString& path) { WriteFile(path, "this is not a picture"); };
    // The FIFO has no writer, so a blocking open for reading would wait for ever.
    const auto fifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const auto zeros = [](const QString& path) { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0); };
    const std::vector<std::pair<QString, std::function<void(const QString&)>>> inputs = {
        {"broken.JPG", notAPicture}, {"broken.png", notAPicture}, {"pipe.JPG", fifo}, {"zeros.gif", zeros}};
    for (const auto& [name, make] : inputs) {
        SCOPED_TRACE(name.toStdString());
        const QString broken = QDir(folder).filePath(name);
        make(broken);
        flyer.Reset();
        flyer.AddFile(good);
        flyer.AddFile(broken);
        flyer.SetOutputFile(QDir(folder).filePath("show"));
        messages.shown.clear();

        // The good picture comes first, so the failure happens part way through the build, and no
        // output may remain afterwards.
        EXPECT_EQ(Build(), E_ABORT);
        EXPECT_FALSE(QFile::exists(flyer.GetOutputFile()));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Error);
        // Each kind of bad input gives the same single error, naming the path as it was added.
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Invalid graphic file format %1").arg(broken));
    }
}

TEST_F(FlyerTest, AStreamItsPlayerWouldRefuseIsNamedAndNothingIsWritten) {
    // Kept as it is (no bound, no quality), a JPEG stream goes to the player unread: 20 KB of
    // 2,000 empty scans, which the player's decode guard refuses, stops the build at its name.
    const QString good = SavePicture(folder, "good.JPG", Gradient(64, 48), "JPEG");
    const QString bomb = QDir(folder).filePath("scans.JPG");
    // The stream is built to fail the player's decode guard; the ASSERT checks that the guard in
    // this build does refuse it, so the test shows what it claims.
    const QByteArray scans = kv::test::RepeatedDcScans(6000, 6000, 2000);
    const kv::JpegStreamGuard::Verdict verdict = kv::JpegStreamGuard::Check(scans);
    ASSERT_TRUE(verdict.refused);
    WriteFile(bomb, scans);
    flyer.Reset();
    flyer.AddFile(good);
    flyer.AddFile(bomb);
    flyer.SetOutputFile(QDir(folder).filePath("refused"));

    EXPECT_EQ(Build(), E_ABORT);
    EXPECT_FALSE(QFile::exists(flyer.GetOutputFile()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Error);
    const QString text = messages.shown[0].text;
    // The message names the file first, then, after a line break, carries the guard's own reason,
    // which the picture check passes on.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Invalid graphic file format %1\r").arg(bomb))) << text.toStdString();
    EXPECT_TRUE(text.contains(verdict.reason)) << text.toStdString();
}

TEST_F(FlyerTest, FailuresBeforeThePicturesGiveEFailAndKeepTheEarlierFile) {
    const QString picture = SavePicture(folder, "p.JPG", Gradient(64, 48), "JPEG");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString output;
        QString messageStart;
    };
    const QString output = QDir(folder).filePath("show.exe");
    // Every case fails before any picture is written, answers E_FAIL and leaves the earlier
    // show.exe unchanged.
    const std::vector<Case> cases = {
        {"player missing", [] { QFile::remove(StubPath()); }, output, "Error : Cannot open the player"},
        {"player is a FIFO",
         [] {
             QFile::remove(StubPath());
             ASSERT_EQ(::mkfifo(QFile::encodeName(StubPath()).constData(), 0600), 0);
         },
         output, "Error : Cannot open the player"},
        {"folder missing", [] {}, QDir(folder).filePath("nowhere/show.exe"), "Error : Cannot create"},
        {"too many pictures",
         [&] {
             // Together with the picture added before arrange runs, this gives kMaxPictures + 1 =
             // 2049 pictures.
             for (int i = 0; i < kMaxPictures; ++i) flyer.AddFile(picture);
         },
         output, "A flyer can hold at most 2048 pictures; 2049 were chosen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stub is installed again for each case, because the player cases remove it or replace
        // it with a FIFO.
        InstallDummyStub(200);
        WriteFile(output, "earlier flyer");
        flyer.Reset();
        flyer.AddFile(picture);
        c.arrange();
        flyer.SetOutputFile(c.output);
        messages.shown.clear();
        progress.received.clear();

        EXPECT_EQ(Build(), E_FAIL);
        EXPECT_EQ(ReadAll(output), QByteArray("earlier flyer"));
        // Even when the output goes to a missing subfolder, the folder still holds only the
        // picture and the earlier flyer.
        EXPECT_EQ(FolderEntries(), (QStringList{"p.JPG", "show.exe"}));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(c.messageStart)) << messages.shown[0].text.toStdString();
        // The only progress message in these cases is WM_FINISH, carrying E_FAIL.
        ASSERT_EQ(progress.received.size(), 1u);
        EXPECT_EQ(HRESULT(uint32_t(progress.received[0].wParam)), E_FAIL);
    }
}

TEST_F(FlyerTest, SendByMailStartsTheMailProgramWithTheFlyer) {
    flyer.AddFile(SavePicture(folder, "p.JPG", Gradient(64, 48), "JPEG"));
    flyer.SetOutputFile(QDir(folder).filePath("mail"));
    flyer.SetSendByMail(true);
    // Start results follow the ShellExecute rule, where 32 and below mean failure; the flyer is
    // built either way, and only a failure shows the email error.
    for (const int startResult : {int(kv::kShellExecuteOk), int(kv::SE_ERR_FNF)}) {
        SCOPED_TRACE(startResult);
        kv::RecordingProgramStartService starter;
        starter.result = startResult;
        kv::ScopedProgramStartService scopedStarter(starter);
        messages.shown.clear();
        ASSERT_EQ(Build(), S_OK);
        ASSERT_EQ(starter.started.size(), 1u);
        // The mail program Kvmapi is started from the executable folder, with the written flyer as
        // its only argument.
        EXPECT_EQ(starter.started[0].file, QDir(kv::ExecutableFolder()).filePath("Kvmapi"));
        EXPECT_EQ(starter.started[0].arguments, QStringList{flyer.GetOutputFile()});
        EXPECT_EQ(kv::test::ShownTexts(messages).contains("Error opening default email client\rCannot continue"),
                  startResult <= 32);
    }
}

struct StubRun {
    int exitCode;
    QString out;
    QString err;
};

// A process that did not exit normally gets -1, so a crash is never taken for exit code 0.
StubRun RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Builds one flyer with the real player. a.JPG fits within 800x600 and stays 320x200; b.png is
// 1200x1600, and its height is bound by 800, so it becomes 600x800; c.jpeg stays 90x60.
class PlayerTest : public FlyerTest {
protected:
    void SetUp() override {
        FlyerTest::SetUp();
        InstallBuiltStub();
        flyer.AddFile(SavePicture(folder, "a.JPG", Gradient(320, 200), "JPEG"));
        flyer.AddFile(SavePicture(folder, "b.png", Gradient(1200, 1600), "PNG"));
        flyer.AddFile(SavePicture(folder, "c.jpeg", Gradient(90, 60), "JPEG"));
        flyer.SetMaxSize(800, 600);
        flyer.SetBackColor(0x00336699);
        flyer.SetOutputFile(QDir(folder).filePath("Show"));
        ASSERT_EQ(Build(), S_OK);
    }
};

TEST_F(PlayerTest, WrittenFlyerRunsAndFindsItsPictures) {
    const FlyerContents contents = ReadContents(flyer.GetOutputFile());
    // The player's --list output gives the count and the background, then one line per picture
    // with its position, offset, size and decoded dimensions.
    const StubRun run = RunProgram(flyer.GetOutputFile(), {"--list"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QSize> sizes = {{320, 200}, {600, 800}, {90, 60}};
    // backColor 0x00336699 is stored as 0x00BBGGRR, so red is 0x99, green 0x66 and blue 0x33,
    // which the player prints as #996633.
    QStringList expected = {"count 3", "background #996633"};
    for (int i = 0; i < 3; ++i) {
        const FlyerIndexEntry& entry = contents.index.entries[size_t(i)];
        expected << QStringLiteral("%1 %2 %3 %4x%5")
                        .arg(i).arg(entry.offset).arg(entry.size).arg(sizes[size_t(i)].width())
                        .arg(sizes[size_t(i)].height());
    }
    EXPECT_EQ(run.out.trimmed().split('\n'), expected);
}

// What the dynamic section of a program names: its needed libraries and its search paths.
QString DynamicSection(const QString& program) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    EXPECT_TRUE(readelf.waitForFinished(60000));
    EXPECT_EQ(readelf.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(readelf.readAllStandardOutput());
}

// A recipient's machine: the flyer copied into a folder whose name is not UTF-8, started from
// another working folder, with the maker's build folder out of reach (a private mount hides it
// where the sandbox allows one; otherwise only the absence of any search path keeps it away).
TEST_F(PlayerTest, FlyerPlaysOnAMachineThatNeverBuiltIt) {
    const QString bin = qEnvironmentVariable("KV_BUILD_BIN");
    const QString buildFolder = QFileInfo(bin).absolutePath();
    // Both the bare player and the written flyer must need no project library, carry no RPATH or
    // RUNPATH, and hold neither the build folder's path nor the source folder's path.
    for (const QString& program : {QDir(bin).filePath("Rivuz.dat"), flyer.GetOutputFile()}) {
        SCOPED_TRACE(program.toStdString());
        const QString dynamic = DynamicSection(program);
        EXPECT_FALSE(dynamic.contains("libkv_")) << dynamic.toStdString();
        EXPECT_FALSE(dynamic.contains("RUNPATH") || dynamic.contains("RPATH")) << dynamic.toStdString();
        const QByteArray bytes = ReadAll(program);
        for (const QString& folder : {buildFolder, QStringLiteral(KV_SOURCE_DIR)})
            EXPECT_FALSE(bytes.contains(QFile::encodeName(folder))) << "carries " << folder.toStdString();
    }

    const QString recipient = kv::test::Sandbox::instance().makeFolder(QStringLiteral("recipient"));
    const QString grab =
        QDir(kv::test::Sandbox::instance().makeFolder(QStringLiteral("grab"))).filePath(QStringLiteral("first.png"));
    // The script gets its arguments as $1 build folder (empty without a private mount), $2 flyer,
    // $3 grab path and $4 recipient folder. It makes a folder whose name, built from octal
    // escapes, is not UTF-8, copies the flyer in, hides the build folder under an empty tmpfs and
    // checks that its bin is gone, then starts the flyer from /.
    const QString script = QStringLiteral(
        "set -e\n"
        "folder=\"$4/$(printf 'caf\\351 \\342\\230\\203')\"\n"
        "mkdir \"$folder\"\n"
        "cp \"$2\" \"$folder/Show\"\n"
        "if [ -n \"$1\" ]; then mount -t tmpfs hidden \"$1\"; [ ! -e \"$1/bin\" ]; fi\n"
        "cd /\n"
        "exec \"$folder/Show\"\n");
    QProcess probe;
    // Checks whether unshare can make a user and mount namespace here; only then can the build
    // folder be hidden.
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    const bool privateMount = probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
                              probe.exitCode() == 0;
    QStringList arguments = {QStringLiteral("-c"), script, QStringLiteral("sh"),
                             privateMount ? buildFolder : QString(), flyer.GetOutputFile(), grab, recipient};
    // With a private mount, unshare -rm runs sh with the same arguments; without one, sh runs them
    // directly.
    if (privateMount) arguments = QStringList{QStringLiteral("-rm"), QStringLiteral("sh")} + arguments;
    if (!privateMount) RecordProperty("build_folder", "reachable: no private mount here");

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No library path is passed on from the build, the player runs offscreen, and it saves its
    // first shown frame to grab, which the test then reads.
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("RIVUZ_PLAYER_GRAB"), grab);
    run.setProcessEnvironment(environment);
    run.start(privateMount ? QStringLiteral("unshare") : QStringLiteral("sh"), arguments);
    ASSERT_TRUE(run.waitForFinished(120000));
    // Qt cannot name the folder whose name is not UTF-8 to remove it with the sandbox.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), recipient});
    const QString output = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString();

    // The first picture (a 320x200 gradient) centred on the flyer's background colour.
    const QImage shown(grab);
    ASSERT_FALSE(shown.isNull()) << output.toStdString();
    ASSERT_GT(shown.width(), 320);
    ASSERT_GT(shown.height(), 200);
    // The corner shows the flyer's background colour 0x00336699, read as red 0x99, green 0x66 and
    // blue 0x33.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0x99, 0x66, 0x33));
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // The middle of the 320x200 gradient is about red 127, green 127 and blue 90.
    EXPECT_NEAR(centre.red(), 128, 16);
    EXPECT_NEAR(centre.green(), 128, 16);
    EXPECT_NEAR(centre.blue(), 90, 16);
}

TEST_F(PlayerTest, DamagedFlyerIsRefusedWithAMessage) {
    const QByteArray good = ReadAll(flyer.GetOutputFile());
    const FlyerContents contents = ReadContents(flyer.GetOutputFile());
    const qsizetype trailerAt = good.size() - 12;
    const qsizetype indexAt = contents.indexOffset;
    auto withInt = [&](qsizetype at, int32_t value) {
        QByteArray bytes = good;
        qToLittleEndian<int32_t>(value, bytes.data() + at);
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    // Damage cases: the trailer's marker is at +8 and its count at +4. In the index, entry n
    // starts at 8 * n, with its size 4 bytes further on, so indexAt + 20 is the third size and
    // indexAt + 8 the second offset. Five bytes cut off move the trailer away from the end. A lone
    // trailer's count of 3 needs 24 more bytes than the file has.
    const std::vector<Case> cases = {
        {"marker", withInt(trailerAt + 8, 112), "no flyer trailer"},
        {"no pictures", withInt(trailerAt + 4, 0), "picture count 0"},
        {"count beyond the limit", withInt(trailerAt + 4, 100000), "picture count 100000"},
        {"count beyond the file", withInt(trailerAt + 4, 2048), "lies outside"},
        {"negative offset", withInt(indexAt, -5), "picture 1 (offset -5"},
        {"stream over the index", withInt(indexAt + 20, contents.index.entries[2].size + 40), "picture 3"},
        {"offset past the end", withInt(indexAt + 8, int32_t(good.size())), "picture 2"},
        {"truncated", good.left(good.size() - 5), "no flyer trailer"},
        {"only a trailer", good.right(12), "does not fit"},
    };
    const QString player = QDir(qEnvironmentVariable("KV_BUILD_BIN")).filePath("Rivuz.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString damaged = QDir(folder).filePath(QStringLiteral("damaged.exe"));
        QFile::remove(damaged);
        WriteFile(damaged, c.bytes);
        const StubRun run = RunProgram(player, {"--list", "--flyer", damaged});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(damaged + " is not a complete flyer")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        // Started itself, the damaged flyer says the same of its own file, never that it is the
        // bare player.
        if (c.bytes.size() <= QFileInfo(player).size()) continue;
        // The damaged copy is made executable for the owner so it can be started as a program.
        QFile(damaged).setPermissions(QFile(damaged).permissions() | QFileDevice::ExeOwner);
        const StubRun own = RunProgram(damaged, {"--list"});
        EXPECT_EQ(own.exitCode, 2);
        EXPECT_TRUE(own.out.isEmpty());
        EXPECT_TRUE(own.err.contains(QFileInfo(damaged).canonicalFilePath() + " is not a complete flyer"))
            << own.err.toStdString();
        EXPECT_TRUE(own.err.contains(c.reason)) << own.err.toStdString();
        EXPECT_TRUE(own.err.contains("Ask its maker for a new copy.")) << own.err.toStdString();
    }
    // A stream that is not a picture is listed as unreadable rather than shown.
    QByteArray junk = good;
    // Overwriting the first four bytes of the second stream leaves the flyer complete, so the
    // player lists that picture as unreadable and exits with 1 rather than 2.
    junk.replace(contents.index.entries[1].offset, 4, "JUNK");
    const QString damaged = QDir(folder).filePath(QStringLiteral("junk.exe"));
    WriteFile(damaged, junk);
    const StubRun run = RunProgram(player, {"--list", "--flyer", damaged});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("1 " + QString::number(contents.index.entries[1].offset))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("unreadable")) << run.out.toStdString();
}

}  // namespace
