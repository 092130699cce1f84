// The Qt Multimedia player on files made in code: sound and video reach playback, video frames
// reach the display, broken files are refused, and players come and go without crashing. Runs
// offscreen with whatever audio device the machine has (often none).
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "platform/media/media_backend.h"
#include "platform/media/qt_media_player.h"
#include "platform/media/video_surface.h"
#include "tests/support/media_files.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

using kv::media::QtMediaPlayer;
using kv::media::TMPModes;
using kv::test::WaitUntil;

namespace {

// Left half red, right half blue: a frame that shows whether colour and orientation survive.
QImage TwoColourFrame() {
    QImage picture(64, 48, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 32, 48, Qt::red);
    painter.fillRect(32, 0, 32, 48, Qt::blue);
    return picture;
}

class QtMediaPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("media"));
        kv::test::WriteFile(s_folder + "/tone.wav", kv::test::WaveSound(1000));
        kv::test::WriteFile(s_folder + "/silence.mp3", kv::test::SilentMp3(40));
        kv::test::WriteFile(s_folder + "/clip.avi", kv::test::MotionJpegAvi(TwoColourFrame(), 10, 10));
        QByteArray noise(5000, '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) % 251);
        kv::test::WriteFile(s_folder + "/noise.mp3", noise);
        kv::test::WriteFile(s_folder + "/cut.avi", kv::test::MotionJpegAvi(TwoColourFrame(), 10, 10).left(12));
    }
    void SetUp() override {
        const auto& backend = kv::media::PrepareMediaBackend();
        if (!backend.usable) GTEST_SKIP() << "this machine cannot play media: " << backend.reason.toStdString();
    }
    static QString Path(const char* name) { return s_folder + "/" + name; }
    static inline QString s_folder;
};

TEST_F(QtMediaPlayerTest, SoundsAndVideosStartPlaying) {
    for (const char* name : {"tone.wav", "silence.mp3", "clip.avi"}) {
        SCOPED_TRACE(name);
        QtMediaPlayer player;
        bool sawPlaying = false;
        player.OnNotify = [&] { sawPlaying = sawPlaying || player.Mode() == TMPModes::mpPlaying; };
        QString error;
        ASSERT_TRUE(player.Open(Path(name), &error)) << error.toStdString();
        EXPECT_EQ(player.FileName(), Path(name));
        EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
        player.Play();
        // Without an audio device a sound may stay "playing" without moving on, with one it may
        // already have ended: either way it went through the playing mode.
        EXPECT_TRUE(WaitUntil([&] { return sawPlaying; })) << "never reached the playing mode";
        // Kept playing until the backend has decoded something, so that its output has started.
        EXPECT_TRUE(WaitUntil([&] { return player.Position() > 0 || player.Mode() == TMPModes::mpStopped; }))
            << "playback never got under way";
    }
}

TEST_F(QtMediaPlayerTest, AVideosFramesShowOnTheDisplayAndItStopsAtTheEnd) {
    QWidget display;
    display.resize(200, 160);
    display.show();
    QtMediaPlayer player;
    int notifications = 0;
    player.OnNotify = [&] { ++notifications; };
    // The display is given before the first open, as the Info tab does.
    player.SetDisplay(&display, QRect(0, 20, 200, 140));
    QString error;
    ASSERT_TRUE(player.Open(Path("clip.avi"), &error)) << error.toStdString();
    player.Play();
    ASSERT_NE(player.Display(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return player.Display()->HasFrame(); })) << "no frame reached the display";

    const QImage shown = display.grab().toImage();
    // The 64 x 48 frame fills the 200 x 140 surface's height, centred: red left, blue right.
    const QColor left = shown.pixelColor(70, 90), right = shown.pixelColor(130, 90);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);

    // One second of video without sound runs on the clock alone, so it ends even with no device.
    EXPECT_TRUE(WaitUntil([&] { return player.Mode() == TMPModes::mpStopped; }));
    EXPECT_GE(notifications, 2);  // playing, then stopped
}

TEST_F(QtMediaPlayerTest, BrokenOrMissingFilesAreRefusedAndTheNextFileStillPlays) {
    QtMediaPlayer player;
    // The same failure twice running must still be seen.
    for (const char* name : {"noise.mp3", "noise.mp3", "cut.avi", "absent.wav", "tune.mid"}) {
        SCOPED_TRACE(name);
        if (QByteArray(name) == "tune.mid") kv::test::WriteFile(Path(name), "MThd");
        QString error;
        EXPECT_FALSE(player.Open(Path(name), &error));
        EXPECT_TRUE(error.contains(Path(name))) << error.toStdString();
        EXPECT_TRUE(player.FileName().isEmpty());
        EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
        player.Play();  // as after a failed open: nothing starts
        EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
    }
    QString error;
    ASSERT_TRUE(player.Open(Path("silence.mp3"), &error)) << error.toStdString();
    player.Play();
    EXPECT_TRUE(WaitUntil([&] { return player.Mode() == TMPModes::mpPlaying || player.Mode() == TMPModes::mpStopped; }));
}

TEST_F(QtMediaPlayerTest, PlayersComeAndGoInAnyState) {
    QWidget display;
    display.resize(120, 100);
    for (int round = 0; round < 3; ++round) {
        {
            QtMediaPlayer neverOpened;
        }
        {
            QtMediaPlayer broken;
            EXPECT_FALSE(broken.Open(Path("noise.mp3"), nullptr));
        }
        {
            QtMediaPlayer playing;
            playing.SetDisplay(&display, QRect(0, 0, 120, 84));
            ASSERT_TRUE(playing.Open(Path("clip.avi"), nullptr));
            playing.Play();
            WaitUntil([&] { return playing.Mode() == TMPModes::mpPlaying; });
            ASSERT_TRUE(playing.Open(Path("tone.wav"), nullptr));  // another file replaces it
            playing.Play();
        }  // destroyed while playing
    }
    // The display outlives its players; a player outliving its display is the form's case.
    auto owner = std::make_unique<QWidget>();
    QtMediaPlayer survivor;
    survivor.SetDisplay(owner.get(), QRect(0, 0, 50, 40));
    owner.reset();
    ASSERT_TRUE(survivor.Open(Path("clip.avi"), nullptr));
    survivor.Play();
    EXPECT_TRUE(WaitUntil([&] { return survivor.Mode() == TMPModes::mpPlaying || survivor.Mode() == TMPModes::mpStopped; }));
}

}  // namespace
