#pragma once
// A ring in the palette's highlight colour around the inside of a control that takes the focus
// but draws no sign of it (a scroll area showing a picture), shown while it has the focus.
#include <QWidget>

namespace kv::viewer {

class FocusRing : public QWidget {
    Q_OBJECT
public:
    explicit FocusRing(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_control;
};

}  // namespace kv::viewer
