#pragma once
// A scroll area that scrolls only up and down. It is never narrower than its content's least
// width (the content wraps or shrinks to the width it gets, so nothing scrolls sideways) and asks
// for the content's whole height, so a window with room shows all of it and one on a low screen
// scrolls. Room for the scroll bar is kept, so the bar's coming never squeezes the content.
#include <QScrollArea>

class QVBoxLayout;

namespace kv {

class VerticalScrollArea : public QScrollArea {
public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int chromeWidth() const;
};

// A window whose body scrolls up and down while the rows added to `outer` below it stay in sight.
// `layout` lays out `content`; hand `content` to `scroll` (setWidget) once it is filled.
struct ScrollingBody {
    QVBoxLayout* outer;
    VerticalScrollArea* scroll;
    QWidget* content;
    QVBoxLayout* layout;
};
ScrollingBody MakeScrollingBody(QWidget* window);

}  // namespace kv
