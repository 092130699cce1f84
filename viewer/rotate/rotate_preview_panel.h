#pragma once
// One preview of the rotate dialog as a control of its own: it takes focus by Tab or a click,
// shows it with a frame in the highlight colour, reports the arrow keys for the dialog to move
// between the previews, and Space or Return choose it.
#include <QFrame>

namespace kv::viewer {

class RotatePreviewPanel : public QFrame {
    Q_OBJECT
public:
    explicit RotatePreviewPanel(QWidget* parent = nullptr);

signals:
    void chosen();
    // One step of an arrow key: -1, 0 or 1 across and down.
    void stepped(int across, int down);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace kv::viewer
