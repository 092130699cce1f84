#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "flyer/player/flyer_file.h"

namespace kv::flyer {

// Shows a flyer's pictures one at a time over its background colour, full screen. A timer
// steps forward; Right, Down, Space and Page Down step forward, Left, Up, Backspace and
// Page Up back; Esc quits. The show loops. Shown, it takes the keyboard.
class PlayerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMilliseconds = 5000;

    explicit PlayerWindow(FlyerFile& flyer, QWidget* parent = nullptr);
    int CurrentIndex() const { return m_current; }
    void ShowPicture(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Step(int delta);

    FlyerFile& m_flyer;
    QTimer m_timer;
    int m_current = -1;
    QImage m_picture;
    QString m_pictureError;
};

}  // namespace kv::flyer
