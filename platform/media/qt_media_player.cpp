#include "platform/media/qt_media_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include "platform/media/media_backend.h"
#include "platform/media/video_surface.h"

namespace kv::media {

namespace {
// Kinds no backend here plays: MIDI sequences and RealMedia.
bool HasNoPlayer(const QString& path) {
    static const QStringList kUnplayable = {QStringLiteral("mid"), QStringLiteral("rmi"), QStringLiteral("rm")};
    return kUnplayable.contains(QFileInfo(path).suffix().toLower());
}
}  // namespace

// The machine is looked at (GStreamer's start-up included) when the first file opens, not when a
// program that may never play anything starts.
QtMediaPlayer::QtMediaPlayer() = default;

bool QtMediaPlayer::ensurePlayer(QString* reason) {
    if (m_player) return true;
    const MediaBackendChoice& backend = PrepareMediaBackend();
    if (!backend.usable) {
        *reason = backend.reason;
        return false;
    }
    m_sink = std::make_unique<QVideoSink>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setVideoSink(m_sink.get());
    QObject::connect(m_player.get(), &QMediaPlayer::playbackStateChanged, m_player.get(), [this] {
        if (OnNotify) OnNotify();
    });
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                     [this](QMediaPlayer::Error, const QString& message) {
        m_failed = true;
        m_errorText = message;
        if (OnNotify) OnNotify();
    });
    if (m_surface) m_surface->Follow(m_sink.get());
    return true;
}

void QtMediaPlayer::routeSound() {
    // The FFmpeg backend of this Qt writes to a sink that failed to open when there is no output
    // device, and crashes; without an output the file still opens, and its video still shows.
    const bool device = !QMediaDevices::audioOutputs().isEmpty();
    if (device && !m_audio) {
        m_audio = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_audio.get());
    } else if (!device && m_audio) {
        m_player->setAudioOutput(nullptr);
        m_audio.reset();
    }
}

QtMediaPlayer::~QtMediaPlayer() {
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
        // The player goes first: it still refers to its sink and audio output.
        m_player.reset();
    }
    if (m_surface) m_surface->Follow(nullptr);
}

bool QtMediaPlayer::Open(const QString& path, QString* error) {
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    if (m_surface) m_surface->Clear();
    m_fileName.clear();
    m_failed = false;
    auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("%1 cannot be played: %2").arg(path, reason);
        return false;
    };
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("the file does not exist"));
    if (HasNoPlayer(path)) return fail(QStringLiteral("no player for this kind of file is installed"));
    QString reason;
    if (!ensurePlayer(&reason)) return fail(reason);
    routeSound();
    // The backend opens the file inside setSource and reports a failure through the signal there;
    // error() itself keeps an earlier file's error after a later file opened fine.
    m_player->setSource(QUrl::fromLocalFile(path));
    if (m_failed) {
        const QString message = m_errorText;
        m_player->setSource(QUrl());
        m_failed = false;
        return fail(message);
    }
    m_fileName = path;
    return true;
}

TMPModes QtMediaPlayer::Mode() const {
    if (!m_player || m_fileName.isEmpty() || m_failed) return TMPModes::mpNotReady;
    switch (m_player->playbackState()) {
        case QMediaPlayer::PlayingState: return TMPModes::mpPlaying;
        case QMediaPlayer::PausedState:
        case QMediaPlayer::StoppedState: return TMPModes::mpStopped;
    }
    return TMPModes::mpOpen;
}

qint64 QtMediaPlayer::Position() const { return m_player && !m_fileName.isEmpty() ? m_player->position() : 0; }

void QtMediaPlayer::Play() {
    if (m_player && !m_fileName.isEmpty() && !m_failed) m_player->play();
}

void QtMediaPlayer::Stop() {
    if (m_player) m_player->pause();
}

void QtMediaPlayer::Rewind() {
    if (m_player) m_player->setPosition(0);
}

void QtMediaPlayer::SetDisplay(QWidget* display, const QRect& rect) {
    if (!display) return;
    // Kept even before the first open, so that the first video opened already has its place.
    if (!m_surface || m_surface->parentWidget() != display) {
        if (m_surface) m_surface->deleteLater();
        m_surface = new VideoSurface(display);  // owned by the display
        m_surface->Follow(m_sink.get());
    }
    m_surface->setGeometry(rect);
    m_surface->show();
}

std::unique_ptr<MediaPlayer> CreateMediaPlayer() { return std::make_unique<QtMediaPlayer>(); }

}  // namespace kv::media
