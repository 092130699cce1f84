#include "viewer/preview/media_control.h"

namespace kv::viewer {

using media::TMPModes;

void MediaControl::Select() {
    m_errorShown = false;
    m_stopTag = kStopped;
    m_playText = kPlay;
    m_playGreen = false;
}

void MediaControl::Play(const QString& selectedPath) {
    if (m_stopTag == kStoppedByUser) {
        m_stopTag = kStopped;
    } else {
        m_stopTag = kStopped;
        if (!m_player.Open(selectedPath, &m_error)) {
            m_errorShown = true;
            return;
        }
        m_errorShown = false;
        m_player.Rewind();
    }
    m_player.Play();
    m_playText = kPlaying;
    m_playGreen = true;
}

void MediaControl::Stop(const QString& selectedPath) {
    const bool playing = m_player.Mode() == TMPModes::mpPlaying;
    // The file actually open decides, not the one whose name was last handed over.
    if (playing && m_player.FileName() == selectedPath) {
        m_stopTag = kStoppedByUser;
        m_player.Stop();
        return;
    }
    m_stopTag = kStopped;
    if (playing) m_player.Stop();
}

void MediaControl::Notify() {
    const TMPModes mode = m_player.Mode();
    if (mode == TMPModes::mpStopped || mode == TMPModes::mpNotReady) {
        m_playText = m_stopTag == kStoppedByUser ? kResume : kPlay;
        m_playGreen = false;
    }
}

}  // namespace kv::viewer
