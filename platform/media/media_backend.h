#pragma once
// Which of Qt Multimedia's backends plays sound and video here. Qt reads its choice from
// QT_MEDIA_BACKEND once, when it first builds its media integration, so the choice is made before
// any multimedia object exists. This Qt's GStreamer backend needs GStreamer's "playbin" (without
// it, creating a player crashes); its FFmpeg backend needs only the libraries Qt Multimedia
// itself depends on.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv::media {

struct MediaBackendChoice {
    bool usable = false;        // a player may be created
    QByteArray setBackendTo;    // the value QT_MEDIA_BACKEND is given; empty: left as it is
    QString reason;             // why nothing can play, when not usable
};

// The decision alone. `userSetting` is QT_MEDIA_BACKEND as the user left it (empty when unset);
// `installedBackends` are the keys of Qt's multimedia plugins found. A user's choice is kept when
// it can work; one naming no installed backend (Qt would abort the program) or GStreamer without
// playbin (it would crash) is refused, so that files only fail to play.
MediaBackendChoice ChooseMediaBackend(const QByteArray& userSetting, bool playbinInstalled,
                                      const QStringList& installedBackends);

// The keys of the multimedia backends Qt can load here ("ffmpeg", "gstreamer").
QStringList InstalledMediaBackends();

// Looks at this machine once per process (GStreamer's playbin, Qt's backends), applies the choice
// to QT_MEDIA_BACKEND and returns it. Call it before the first multimedia object is made.
const MediaBackendChoice& PrepareMediaBackend();

}  // namespace kv::media
