#pragma once
// A scroll area that scrolls only up and down. It is never narrower than its content's least
// width (the content wraps or shrinks to the width it gets, so nothing scrolls sideways) and asks
// for the content's whole height, so a window with room shows all of it and one on a low screen
// scrolls. The content fills the view as long as its controls fit at their least sizes: it
// scrolls only when the view is lower than that, and only then gives up room for the scroll bar
// and takes the height it prefers. It takes no Tab stop of its own.
#include <QScrollArea>

class QVBoxLayout;

namespace kv {

class VerticalScrollArea : public QScrollArea {
public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The least height the content shows every control whole in at `width`.
    int WholeHeight(int width) const;
    // The width that shows the content's wrapping captions on their own lines, unwrapped.
    int UnwrappedWidth() const;
    // Its size, or for a page not shown in a stack the size of the one shown.
    QSize ShownSize() const;
    // How much higher it must be, at that size, to show the content whole.
    int HiddenHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int chromeWidth() const;
    void FitContent();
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

// Makes `window`, laid out as it is shown, wider and higher (as `growing` allows) as far as the
// screen's room lets it, until each scrolling page in it shows its content whole: as wide as its
// wrapping captions run unwrapped and as high as its controls need at that width. Where the
// screen has room, nothing scrolls; on a smaller screen the pages scroll.
void ShowScrollingContentWhole(QWidget* window, Qt::Orientations growing = Qt::Horizontal | Qt::Vertical);

}  // namespace kv
