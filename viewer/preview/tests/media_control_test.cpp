#include <gtest/gtest.h>

#include "viewer/preview/media_control.h"

namespace kv::viewer {
namespace {

using media::TMPModes;

class FakePlayer : public media::MediaPlayer {
public:
    bool Open(const QString& path, QString* error) override {
        ++opens;
        if (path.endsWith(QLatin1String(".mid"))) {
            file.clear();
            if (error) *error = QStringLiteral("no player");
            return false;
        }
        file = path;
        position = 0;
        mode = TMPModes::mpStopped;
        return true;
    }
    QString FileName() const override { return file; }
    TMPModes Mode() const override { return mode; }
    void Play() override {
        if (file.isEmpty()) {
            ++failedPlays;
            return;
        }
        mode = TMPModes::mpPlaying;
    }
    void Stop() override {
        mode = TMPModes::mpStopped;
        position = 7;  // somewhere in the middle
    }
    void Rewind() override { position = 0; }
    void SetDisplay(QWidget*, const QRect&) override {}

    QString file;
    TMPModes mode = TMPModes::mpNotReady;
    int position = 0;
    int opens = 0;
    int failedPlays = 0;
};

const QString kA = QStringLiteral("/music/a.wav");
const QString kB = QStringLiteral("/music/b.wav");

TEST(MediaControl, StopThenPlayResumesTheSelectedFile) {
    FakePlayer player;
    MediaControl control(player);
    control.Select();
    control.Play(kA);
    EXPECT_EQ(control.PlayText(), MediaControl::kPlaying);
    EXPECT_TRUE(control.PlayGreen());
    control.Stop(kA);
    EXPECT_EQ(control.StopTag(), MediaControl::kStoppedByUser);
    control.Notify();
    EXPECT_EQ(control.PlayText(), MediaControl::kResume);
    EXPECT_FALSE(control.PlayGreen());
    control.Play(kA);
    EXPECT_EQ(player.opens, 1);  // resumed, not reopened
    EXPECT_EQ(player.position, 7);
    EXPECT_EQ(player.mode, TMPModes::mpPlaying);
    EXPECT_EQ(control.StopTag(), MediaControl::kStopped);
}

TEST(MediaControl, StopWithAnotherFileSelectedStopsForGoodAndPlayStartsOver) {
    FakePlayer player;
    MediaControl control(player);
    control.Play(kA);
    control.Stop(kB);  // the selection moved on while a.wav plays
    EXPECT_EQ(player.mode, TMPModes::mpStopped);
    EXPECT_EQ(control.StopTag(), MediaControl::kStopped);
    control.Notify();
    EXPECT_EQ(control.PlayText(), MediaControl::kPlay);
    control.Play(kB);
    EXPECT_EQ(player.opens, 2);
    EXPECT_EQ(player.file, kB);
    EXPECT_EQ(player.position, 0);
}

TEST(MediaControl, AFileThatCannotBeOpenedShowsTheErrorAndPlaysNothing) {
    FakePlayer player;
    MediaControl control(player);
    control.Play(kA);
    control.Stop(kA);
    control.Select();  // the next file is selected: its Play starts from its beginning
    control.Play(QStringLiteral("/music/tune.mid"));
    EXPECT_TRUE(control.ErrorShown());
    EXPECT_EQ(control.Error(), QStringLiteral("no player"));
    EXPECT_EQ(player.failedPlays, 0);
    EXPECT_NE(player.mode, TMPModes::mpPlaying);
    EXPECT_EQ(control.PlayText(), MediaControl::kPlay);
    // Stop compares the file actually open (none now), not the name last selected.
    control.Stop(QStringLiteral("/music/tune.mid"));
    EXPECT_EQ(control.StopTag(), MediaControl::kStopped);
}

}  // namespace
}  // namespace kv::viewer
