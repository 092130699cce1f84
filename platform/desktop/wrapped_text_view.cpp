#include "platform/desktop/wrapped_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kv {
namespace {

// The least width: enough for a few characters on each line.
constexpr int kLeastCharacters = 8;

}  // namespace

WrappedTextView::WrappedTextView(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::NoFocus);  // a caption, not a stop of the Tab chain
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    // The window's colours, as a label has.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPlainText(text);
}

QSize WrappedTextView::sizeHint() const {
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    copy->setTextWidth(-1);  // no wrapping: each line whole
    const int width = int(std::ceil(copy->idealWidth())) + 1 + 2 * frameWidth();
    return {width, heightForWidth(width)};
}

QSize WrappedTextView::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * kLeastCharacters + 2 * frameWidth(), metrics.height() + 2 * frameWidth()};
}

int WrappedTextView::heightForWidth(int width) const {
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    copy->setDocumentMargin(0);
    copy->setTextWidth(std::max(1, width - 2 * frameWidth()));
    return int(std::ceil(copy->size().height())) + 2 * frameWidth();
}

void WrappedTextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // Another width takes another number of lines: the layout is asked again.
    const int asked = heightForWidth(width());
    if (asked != m_heightAsked) {
        m_heightAsked = asked;
        updateGeometry();
    }
}

void WrappedTextView::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
}

}  // namespace kv
