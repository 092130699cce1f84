#include "viewer/widgets/status_panel.h"

#include <algorithm>

namespace kv::viewer {

StatusPanel::StatusPanel(QWidget* parent) : QFrame(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StatusPanel::setFitWidth(int width) {
    m_fitWidth = width;
    setMinimumWidth(std::min(width, m_keepWhole));
    setMaximumWidth(width);
    updateGeometry();
}

void StatusPanel::setKeepWhole(int upTo) {
    m_keepWhole = upTo;
    if (m_fitWidth >= 0) setFitWidth(m_fitWidth);
}

QSize StatusPanel::sizeHint() const {
    const QSize natural = QFrame::sizeHint();
    return {m_fitWidth >= 0 ? m_fitWidth : natural.width(), natural.height()};
}

}  // namespace kv::viewer
