#include "platform/desktop/vertical_scroll_area.h"

#include "platform/desktop/screen_fit.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent) {
    // The content is sized here (FitContent): Qt's own sizing holds it at its preferred height.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Tab goes to the controls on the page; the page itself shows no focus and scrolls to the one focused.
    setFocusPolicy(Qt::NoFocus);
}

int VerticalScrollArea::chromeWidth() const {
    return 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

namespace {

// The least height `widget` shows its controls whole in at `width`. A stack of pages (a wizard's
// steps) needs its highest page's: Qt's own answer for a stack is its pages' preferred height.
int LeastHeight(const QWidget* widget, int width) {
    int least = 0;
    if (const auto* stack = qobject_cast<const QStackedWidget*>(widget)) {
        const int inner = width - stack->contentsMargins().left() - stack->contentsMargins().right();
        for (int page = 0; page < stack->count(); ++page) least = std::max(least, LeastHeight(stack->widget(page), inner));
        least += stack->contentsMargins().top() + stack->contentsMargins().bottom();
    } else if (const QLayout* layout = widget->layout()) {
        least = layout->hasHeightForWidth() ? layout->totalMinimumHeightForWidth(width) : layout->totalMinimumSize().height();
    } else {
        least = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->minimumSizeHint().height();
    }
    return std::max(least, widget->minimumHeight());
}

void Forget(QLayoutItem* item) {
    item->invalidate();
    if (QLayout* layout = item->layout())
        for (int i = 0; i < layout->count(); ++i) Forget(layout->itemAt(i));
}

}  // namespace

int VerticalScrollArea::WholeHeight(int width) const {
    const QWidget* content = widget();
    if (!content) return 0;
    // A page on screen keeps its layouts up to date itself. One never shown yet takes its style's
    // fonts and margins first, and its layouts forget the sizes they hold: a control never shown
    // tells no layout when what it needs changes, and a rearranged group tells its page only once
    // events are handled.
    if (content->isVisible()) return LeastHeight(content, width);
    content->ensurePolished();
    if (QLayout* layout = content->layout()) Forget(layout);
    for (QWidget* child : content->findChildren<QWidget*>()) {
        child->updateGeometry();
        if (QLayout* layout = child->layout()) Forget(layout);
    }
    return LeastHeight(content, width);
}

int VerticalScrollArea::UnwrappedWidth() const {
    const QWidget* content = widget();
    if (!content) return 0;
    int width = content->minimumSizeHint().width();
    const QMargins margins = content->layout() ? content->layout()->contentsMargins() : QMargins();
    for (const QLabel* label : content->findChildren<QLabel*>())
        if (label->wordWrap() && !label->isHidden())
            width = std::max(width, label->fontMetrics().size(0, label->text()).width() + 2 * label->margin() +
                                        label->contentsMargins().left() + label->contentsMargins().right() +
                                        margins.left() + margins.right());
    return width + chromeWidth();
}

QSize VerticalScrollArea::ShownSize() const {
    // A page not shown in a stack (a tab, a wizard's step) would have the size of the one shown.
    return isVisible() || !qobject_cast<const QStackedWidget*>(parentWidget()) ? size() : parentWidget()->contentsRect().size();
}

int VerticalScrollArea::HiddenHeight() const {
    const QWidget* content = widget();
    if (!content) return 0;
    const QSize view = ShownSize().shrunkBy({frameWidth(), frameWidth(), frameWidth(), frameWidth()});
    return std::max(0, WholeHeight(std::max(view.width(), content->minimumSizeHint().width())) - view.height());
}

void VerticalScrollArea::FitContent() {
    QWidget* content = widget();
    if (!content) return;
    // As wide as the view, and as high as its controls need at that width (higher only to fill the
    // view). The width leaves room for the scroll bar only when the content scrolls, so the bar's
    // coming and going never changes it back and forth.
    const QSize view = maximumViewportSize();
    const int least = content->minimumSizeHint().width();
    int width = std::max(view.width(), least);
    int height = WholeHeight(width);
    if (height > view.height()) {
        // It scrolls anyway: its controls get the room they prefer.
        width = std::max(view.width() - verticalScrollBar()->sizeHint().width(), least);
        height = std::max(WholeHeight(width), content->hasHeightForWidth() ? content->heightForWidth(width)
                                                                            : content->sizeHint().height());
    }
    const QSize size(width, std::max(height, view.height()));
    if (content->size() != size) content->resize(size);
}

void VerticalScrollArea::resizeEvent(QResizeEvent* event) {
    FitContent();
    QScrollArea::resizeEvent(event);
}

bool VerticalScrollArea::viewportEvent(QEvent* event) {
    // The content's controls changed what they need (a list filled, a caption rewritten).
    if (event->type() == QEvent::LayoutRequest) FitContent();
    return QScrollArea::viewportEvent(event);
}

QSize VerticalScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    const int width = content->sizeHint().expandedTo(content->minimumSizeHint()).width();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return {width + chromeWidth(), std::max(height, content->minimumSizeHint().height()) + 2 * frameWidth()};
}

QSize VerticalScrollArea::minimumSizeHint() const {
    const QWidget* content = widget();
    if (!content) return QScrollArea::minimumSizeHint();
    // A few lines stay in sight however low the screen.
    const int lines = 6 * fontMetrics().height();
    return {content->minimumSizeHint().width() + chromeWidth(), std::min(lines, sizeHint().height())};
}

ScrollingBody MakeScrollingBody(QWidget* window) {
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new VerticalScrollArea(window);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    return {outer, scroll, content, new QVBoxLayout(content)};
}

void ShowScrollingContentWhole(QWidget* window, Qt::Orientations growing) {
    const QSize room = RoomForWindow(window);
    // A window of a fixed size (a wizard) is given another fixed size.
    const auto take = [window](QSize size) {
        if (window->minimumSize() == window->maximumSize()) window->setFixedSize(size);
        else window->resize(size);
        if (QLayout* layout = window->layout()) layout->activate();
    };
    if (QLayout* layout = window->layout()) layout->activate();
    // The class has no meta-object of its own: findChildren would take every QScrollArea for one.
    QList<const VerticalScrollArea*> areas;
    for (const QScrollArea* area : window->findChildren<QScrollArea*>())
        if (const auto* vertical = dynamic_cast<const VerticalScrollArea*>(area)) areas << vertical;
    int wider = 0;
    for (const VerticalScrollArea* area : areas) wider = std::max(wider, area->UnwrappedWidth() - area->ShownSize().width());
    if ((growing & Qt::Horizontal) && wider > 0 && window->width() < room.width())
        take({std::min(window->width() + wider, room.width()), window->height()});
    int higher = 0;
    for (const VerticalScrollArea* area : areas) higher = std::max(higher, area->HiddenHeight());
    if ((growing & Qt::Vertical) && higher > 0 && window->height() < room.height())
        take({window->width(), std::min(window->height() + higher, room.height())});
}

}  // namespace kv
