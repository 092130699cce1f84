#pragma once
// Hands the few events of a window that matter to a non-child (unblocked by a closing modal
// dialog, enabled again, activated) to a callback, without subclassing the window.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>

namespace kv::explorer {

class WindowEventRelay : public QObject {
    Q_OBJECT
public:
    WindowEventRelay(QObject* parent, std::function<void(QEvent::Type)> onEvent)
        : QObject(parent), m_onEvent(std::move(onEvent)) {}
    // Follows `window` from now on (and only it).
    void Watch(QObject* window) {
        if (m_window == window) return;
        if (m_window) m_window->removeEventFilter(this);
        m_window = window;
        if (window) window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window) {
            const QEvent::Type type = event->type();
            if (type == QEvent::WindowUnblocked || type == QEvent::EnabledChange || type == QEvent::WindowActivate)
                m_onEvent(type);
        }
        return false;
    }

private:
    QPointer<QObject> m_window;
    std::function<void(QEvent::Type)> m_onEvent;
};

}  // namespace kv::explorer
