#pragma once
// The picture area of the quick viewer: black, fitted into its area or at actual size with
// scroll bars, and playing the frames of an animated picture.
#include <QImage>
#include <QList>
#include <QScrollArea>
#include <QTimer>

#include <memory>

namespace kv {
class GifAnimation;
}

namespace kv::rerozed {

class PictureCanvas;

class PictureView : public QScrollArea {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(const QImage& image);
    // Plays the animation, or shows `still` when there is none.
    void setAnimation(std::shared_ptr<GifAnimation> animation, const QImage& still);
    void clear();
    const QImage& picture() const;

    // Fit: scaled into the area, never enlarged. Otherwise actual size, scrolling.
    void setFitMode(bool fit);
    bool fitMode() const { return m_fit; }

private:
    void showFrame();

    PictureCanvas* m_canvas = nullptr;
    std::shared_ptr<GifAnimation> m_animation;
    QTimer m_frameTimer;
    bool m_fit = true;
};

}  // namespace kv::rerozed
