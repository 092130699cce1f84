#include "explorer/dragdrop/drop_source_filter.h"

#include "platform/shelldrop/drop_menu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kv::explorer {

using shelldrop::KeyStateOf;

DropSourceFilter::DropSourceFilter(const TGXDropSource& source, std::function<void()> cancel)
    : m_source(source), m_cancel(std::move(cancel)) {}

bool DropSourceFilter::eventFilter(QObject* watched, QEvent* event) {
    // A right-button drop shows its menu inside Qt's drop: Escape or a click outside must reach
    // the menu, which then closes without a choice and so ends the drag as a cancel. Cancelling
    // Qt's drag from inside its own drop left it running (the next click dropped again).
    if (shelldrop::DropMenuOpen()) return QObject::eventFilter(watched, event);
    HRESULT answer = S_OK;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const bool escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        answer = m_source.QueryContinueDrag(escape, KeyStateOf(QGuiApplication::mouseButtons(), Qt::NoModifier));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        answer = m_source.QueryContinueDrag(false, KeyStateOf(static_cast<QMouseEvent*>(event)->buttons(), Qt::NoModifier));
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (answer != DRAGDROP_S_CANCEL) return false;
    if (!m_cancelled) {
        m_cancelled = true;
        if (m_cancel) m_cancel();
    }
    return true;
}

}  // namespace kv::explorer
