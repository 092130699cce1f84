#pragma once
// A scroll area that scrolls only up and down. It is never narrower than its content's least
// width (the content wraps or shrinks to the width it gets, so nothing scrolls sideways) and asks
// for the content's whole height, so a window with room shows all of it and one on a low screen
// scrolls. Room for the scroll bar is kept, so the bar's coming never squeezes the content.
#include <QScrollArea>

namespace kv {

class VerticalScrollArea : public QScrollArea {
public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int chromeWidth() const;
};

}  // namespace kv
