#include "explorer/dragdrop/drop_source_filter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kv::explorer {

using shelldrop::KeyStateOf;

DropSourceFilter::DropSourceFilter(const TGXDropSource& source, std::function<void()> cancel)
    : m_source(source), m_cancel(std::move(cancel)) {}

bool DropSourceFilter::eventFilter(QObject* watched, QEvent* event) {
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
