#pragma once
// The picture area of the quick viewer: black, fitted into its area or at actual size with
// scroll bars, and playing the frames of an animated picture.
#include <QImage>
#include <QList>
#include <QScrollArea>
#include <QTimer>

namespace kv::rerozed {

class PictureCanvas;

class PictureView : public QScrollArea {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(const QImage& image);
    void setFrames(const QList<QImage>& frames, const QList<int>& delaysMs);
    void clear();
    const QImage& picture() const;

    // Fit: scaled into the area, never enlarged. Otherwise actual size, scrolling.
    void setFitMode(bool fit);
    bool fitMode() const { return m_fit; }

private:
    void showFrame(int index);

    PictureCanvas* m_canvas = nullptr;
    QList<QImage> m_frames;
    QList<int> m_delays;
    int m_frame = 0;
    QTimer m_frameTimer;
    bool m_fit = true;
};

}  // namespace kv::rerozed
