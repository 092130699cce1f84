#include "viewer/widgets/wrapped_label.h"

#include <algorithm>

namespace kv::viewer {

WrappedLabel::WrappedLabel(const QString& text, int minimumWidth, int characters, QWidget* parent)
    : QLabel(text, parent), m_minimumWidth(minimumWidth), m_characters(characters) {
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QSize WrappedLabel::sizeHint() const {
    const int width = std::max(m_minimumWidth, m_characters * fontMetrics().averageCharWidth());
    return QSize(width, heightForWidth(width));
}

QSize WrappedLabel::minimumSizeHint() const { return sizeHint(); }

}  // namespace kv::viewer
