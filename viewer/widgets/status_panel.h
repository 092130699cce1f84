#pragma once
// A status bar panel that is as wide as its text asks for while the window has room, and gives
// way (its label elides) when it has not: it never raises the window's minimum width.
#include <QFrame>

namespace kv::viewer {

class StatusPanel : public QFrame {
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    // The width the panel takes when there is room for it, and never exceeds.
    void setFitWidth(int width);
    int fitWidth() const { return m_fitWidth; }
    // A short text (a count, a size) stays whole up to this width: longer panels give way first.
    void setKeepWhole(int upTo);

    QSize sizeHint() const override;

private:
    int m_fitWidth = -1;
    int m_keepWhole = 0;
};

}  // namespace kv::viewer
