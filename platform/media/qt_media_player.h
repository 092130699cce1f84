#pragma once
// The media player over Qt Multimedia.
#include <QPointer>
#include <QRect>

#include <memory>

#include "platform/media/media_player.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace kv::media {

class VideoSurface;

class QtMediaPlayer : public MediaPlayer {
public:
    // Which Qt backend plays is settled at the first Open, before any multimedia object exists.
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    bool Open(const QString& path, QString* error) override;
    QString FileName() const override { return m_fileName; }
    TMPModes Mode() const override;
    void Play() override;
    void Stop() override;
    void Rewind() override;
    void SetDisplay(QWidget* display, const QRect& rect) override;

    // Milliseconds into the open file (0 when none is open).
    qint64 Position() const;
    // The surface a video shows on; none before the first SetDisplay.
    VideoSurface* Display() const { return m_surface.data(); }

private:
    // The Qt player is made on the first open, and only when a backend here can play.
    bool ensurePlayer(QString* reason);
    // Sound goes to the machine's output device; with none, nothing is routed to it.
    void routeSound();

    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QMediaPlayer> m_player;
    QPointer<VideoSurface> m_surface;  // owned by the display it is placed on
    QString m_fileName;
    bool m_failed = false;  // the open file cannot be played after all
    QString m_errorText;
};

}  // namespace kv::media
