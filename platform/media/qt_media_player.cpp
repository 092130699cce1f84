#include "platform/media/qt_media_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

#include <dlfcn.h>

namespace kv::media {

namespace {
// Kinds no backend here plays: MIDI sequences and RealMedia.
bool HasNoPlayer(const QString& path) {
    static const QStringList kUnplayable = {QStringLiteral("mid"), QStringLiteral("rmi"), QStringLiteral("rm")};
    return kUnplayable.contains(QFileInfo(path).suffix().toLower());
}
// Qt's GStreamer backend of this Qt version crashes while it creates a player when GStreamer's
// "playbin" element is not installed, so its presence is checked first, once.
bool PlaybinInstalled() {
    static const bool installed = [] {
        // Kept loaded: the backend uses the same library.
        void* gst = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!gst) return false;
        using InitCheck = int (*)(int*, char***, void**);
        using Find = void* (*)(const char*);
        using Unref = void (*)(void*);
        auto init = reinterpret_cast<InitCheck>(dlsym(gst, "gst_init_check"));
        auto find = reinterpret_cast<Find>(dlsym(gst, "gst_element_factory_find"));
        auto unref = reinterpret_cast<Unref>(dlsym(gst, "gst_object_unref"));
        if (!init || !find || !unref || !init(nullptr, nullptr, nullptr)) return false;
        void* factory = find("playbin");
        if (!factory) return false;
        unref(factory);
        return true;
    }();
    return installed;
}

}  // namespace

QtMediaPlayer::QtMediaPlayer() = default;

bool QtMediaPlayer::ensurePlayer() {
    if (m_player) return true;
    if (!PlaybinInstalled()) return false;
    m_player = std::make_unique<QMediaPlayer>();
    m_audio = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_audio.get());
    QObject::connect(m_player.get(), &QMediaPlayer::playbackStateChanged, m_player.get(), [this] {
        if (OnNotify) OnNotify();
    });
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(), [this] {
        m_failed = true;
        if (OnNotify) OnNotify();
    });
    return true;
}

QtMediaPlayer::~QtMediaPlayer() {
    if (m_player) m_player->stop();
    if (m_video) m_video->deleteLater();
}

bool QtMediaPlayer::Open(const QString& path, QString* error) {
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    m_fileName.clear();
    m_failed = false;
    auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("%1 cannot be played: %2").arg(path, reason);
        return false;
    };
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("the file does not exist"));
    if (HasNoPlayer(path)) return fail(QStringLiteral("no player for this kind of file is installed"));
    if (!ensurePlayer()) return fail(QStringLiteral("GStreamer's playbin is not installed"));
    m_player->setSource(QUrl::fromLocalFile(path));
    if (m_player->error() != QMediaPlayer::NoError) return fail(m_player->errorString());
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

void QtMediaPlayer::Play() {
    if (m_player && !m_fileName.isEmpty()) m_player->play();
}

void QtMediaPlayer::Stop() {
    if (m_player) m_player->pause();
}

void QtMediaPlayer::Rewind() {
    if (m_player) m_player->setPosition(0);
}

void QtMediaPlayer::SetDisplay(QWidget* display, const QRect& rect) {
    if (!display || !m_player) return;
    if (!m_video || m_video->parentWidget() != display) {
        if (m_video) m_video->deleteLater();
        m_video = new QVideoWidget(display);  // owned by the display
        m_player->setVideoOutput(m_video.data());
    }
    m_video->setGeometry(rect);
    m_video->show();
}

std::unique_ptr<MediaPlayer> CreateMediaPlayer() { return std::make_unique<QtMediaPlayer>(); }

}  // namespace kv::media
