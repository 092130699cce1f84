#pragma once
// The media player the Info tab plays sound and video through. An interface, so that tests use a
// fake and a build without Qt Multimedia still links (every file then fails to open).
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kv::media {

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Opens the file for playback at its start. False with a reason when no player here can play
    // it; the previously opened file is then closed.
    virtual bool Open(const QString& path, QString* error) = 0;
    // The file actually open; empty when none is.
    virtual QString FileName() const = 0;
    virtual TMPModes Mode() const = 0;
    virtual void Play() = 0;
    // Halts where it is; a later Play goes on from there.
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
    // Where a video shows (ignored for sound).
    virtual void SetDisplay(QWidget* display, const QRect& rect) = 0;

    // Called on the GUI thread when the mode changes.
    std::function<void()> OnNotify;
};

// The player of this build: over Qt Multimedia when it was found, else one that opens nothing.
std::unique_ptr<MediaPlayer> CreateMediaPlayer();

}  // namespace kv::media
