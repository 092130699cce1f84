#pragma once
// The media player over Qt Multimedia.
#include <QPointer>

#include <memory>

#include "platform/media/media_player.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace kv::media {

class QtMediaPlayer : public MediaPlayer {
public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    bool Open(const QString& path, QString* error) override;
    QString FileName() const override { return m_fileName; }
    TMPModes Mode() const override;
    void Play() override;
    void Stop() override;
    void Rewind() override;
    void SetDisplay(QWidget* display, const QRect& rect) override;

private:
    // The Qt player is made on the first open, and only when it can be.
    bool ensurePlayer();

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    QPointer<QVideoWidget> m_video;  // owned by the display it is placed on
    QString m_fileName;
    bool m_failed = false;
};

}  // namespace kv::media
