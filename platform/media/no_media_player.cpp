// The player of a build without Qt Multimedia: nothing can be opened, so the Info tab says it
// cannot play the file.
#include "platform/media/media_player.h"

namespace kv::media {

namespace {
class NoMediaPlayer : public MediaPlayer {
public:
    bool Open(const QString& path, QString* error) override {
        if (error) *error = QStringLiteral("%1 cannot be played: this build has no media player").arg(path);
        return false;
    }
    QString FileName() const override { return {}; }
    TMPModes Mode() const override { return TMPModes::mpNotReady; }
    void Play() override {}
    void Stop() override {}
    void Rewind() override {}
    void SetDisplay(QWidget*, const QRect&) override {}
};
}  // namespace

std::unique_ptr<MediaPlayer> CreateMediaPlayer() { return std::make_unique<NoMediaPlayer>(); }

}  // namespace kv::media
