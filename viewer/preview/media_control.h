#pragma once
// The Play and Stop links of the Info tab over a media player. The Stop link's tag doubles as the
// resume state: 2 = stopped or never started (Play starts from the beginning), 3 = stopped by the
// user in the middle (Play resumes there).
#include <QString>

#include "platform/media/media_player.h"

namespace kv::viewer {

class MediaControl {
public:
    static constexpr int kStopped = 2;
    static constexpr int kStoppedByUser = 3;
    static inline const QString kPlay = QStringLiteral("Play");
    static inline const QString kPlaying = QStringLiteral("Playing...");
    static inline const QString kResume = QStringLiteral("Resume");

    explicit MediaControl(media::MediaPlayer& player) : m_player(player) {}

    // A sound or video file became the selection: nothing plays from it yet.
    void Select();
    // The Play link, for the list's selected path. A file that cannot be opened shows the error
    // and nothing is played.
    void Play(const QString& selectedPath);
    // The Stop link: pauses when the file playing is the one selected, else stops for good.
    void Stop(const QString& selectedPath);
    // The player reported a change of mode.
    void Notify();

    int StopTag() const { return m_stopTag; }
    const QString& PlayText() const { return m_playText; }
    bool PlayGreen() const { return m_playGreen; }
    bool ErrorShown() const { return m_errorShown; }
    const QString& Error() const { return m_error; }
    void HideError() { m_errorShown = false; }

private:
    media::MediaPlayer& m_player;
    int m_stopTag = kStopped;
    QString m_playText = kPlay;
    bool m_playGreen = false;
    bool m_errorShown = false;
    QString m_error;
};

}  // namespace kv::viewer
