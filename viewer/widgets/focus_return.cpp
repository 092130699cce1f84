#include "viewer/widgets/focus_return.h"

#include <QApplication>

namespace kv::viewer {

FocusReturn::FocusReturn() : m_focus(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
    // A control that went away, or can no longer take the keys, leaves the focus where it is.
    if (!m_focus || !m_focus->isVisible() || !m_focus->isEnabled()) return;
    QWidget* window = m_focus->window();
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != window) return;
    window->activateWindow();
    m_focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace kv::viewer
