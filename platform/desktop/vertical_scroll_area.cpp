#include "platform/desktop/vertical_scroll_area.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

int VerticalScrollArea::chromeWidth() const {
    return 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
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

}  // namespace kv
