#pragma once
// The lower half of the Info tab: the selected file's name, size, type and date, the thumbnail
// size, the picture's comments or the MP3 tag, and the Play and Stop links for sound and video.
#include <QFrame>
#include <QString>

#include <functional>
#include <memory>

#include "platform/media/media_player.h"
#include "viewer/preview/media_control.h"

class QLabel;
class QPlainTextEdit;

namespace kv::viewer {

class FileDetailsPanel : public QFrame {
    Q_OBJECT
public:
    // selectedPath: the list's selected path at the time of a Play or Stop click.
    FileDetailsPanel(std::unique_ptr<media::MediaPlayer> player, std::function<QString()> selectedPath,
                     QWidget* parent = nullptr);
    ~FileDetailsPanel() override;

    void ShowFileDetails(const QString& fileName, int thumbWidth, int thumbHeight);
    void lbPlayClick(QLabel* sender);
    // Keeps the video surface the width of its panel.
    void LayoutVideo();

    QLabel *lbFilename, *lbSize, *lbType, *lbDate, *lbHeight, *lbWidth;
    QLabel *lbPlay, *lbStop, *lbMediaErrorMsg;
    QFrame *pnImage, *pnMP3, *pnVideo;
    QPlainTextEdit* ImageComment;
    QLabel *lbTitle, *lbArtist, *lbAlbum, *lbYear, *lbGenre;

    media::MediaPlayer& Player() { return *m_player; }
    const MediaControl& Control() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void oVidNotify();
    void showControlState();
    void moveErrorOnto(QFrame* panel);

    std::unique_ptr<media::MediaPlayer> m_player;
    MediaControl m_control;
    std::function<QString()> m_selectedPath;
};

}  // namespace kv::viewer
