/*
 * Records the last press on the watched viewport and, while the right button is down, swallows
 * mouse-raised context-menu events, keeping their positions and modifiers. On the right button's
 * release the kept menu is posted back to the viewport as a fresh event. DragStarted discards the
 * kept menu, so a right-button drag opens no menu afterwards.
 */
#include "explorer/dragdrop/drag_gesture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace kv::explorer {

DragGesture::DragGesture(QWidget* viewport) : QObject(viewport), m_viewport(viewport) {
    viewport->installEventFilter(this);
}

void DragGesture::DragStarted() {
    m_heldMenu.reset();
    m_rightDown = false;
}

bool DragGesture::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_viewport) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_pressed = static_cast<QMouseEvent*>(event)->button();
        m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_rightDown = m_pressed == Qt::RightButton;
        m_heldMenu.reset();
        break;
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // Keyboard-raised menus, and mouse ones arriving while the right button is up, pass
        // through untouched.
        if (!m_rightDown || menu->reason() != QContextMenuEvent::Mouse) break;
        m_heldMenu = HeldMenu{menu->pos(), menu->globalPos(), menu->modifiers()};
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) break;
        m_rightDown = false;
        if (!m_heldMenu) break;
        // Taking the menu clears it, so a second release posts nothing.
        const HeldMenu held = *std::exchange(m_heldMenu, std::nullopt);
        // Once the view has had the release, as on platforms that open the menu then.
        QMetaObject::invokeMethod(
            this,
            [this, held] {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, held.pos, held.globalPos, held.modifiers);
                QCoreApplication::sendEvent(m_viewport, &menu);
            },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace kv::explorer
