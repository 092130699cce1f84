#pragma once
// A label drawn as a link that runs a command: a click on it, or Return or Space while it has the
// focus, which Tab gives it like a button. A dotted ring round its text shows the focus.
#include <QLabel>

namespace kv::viewer {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::viewer
