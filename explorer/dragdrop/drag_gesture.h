#pragma once
// What a view needs of the mouse to start drags with either button. It notes the button that
// went down last over the view's viewport, and it holds back the context menu while the right
// button is down: platforms that open the menu as the button goes down would otherwise never
// let a right-button drag begin. The menu opens when the button comes up without a drag.
#include <QContextMenuEvent>
#include <QObject>
#include <QPoint>
#include <optional>

class QWidget;

namespace kv::explorer {

class DragGesture : public QObject {
public:
    // Watches the viewport and lives as long as it does.
    explicit DragGesture(QWidget* viewport);

    Qt::MouseButton PressedButton() const { return m_pressed; }
    QPoint PressPos() const { return m_pressPos; }  // in viewport coordinates
    bool RightButtonDrag() const { return m_pressed == Qt::RightButton; }
    // A drag began: the held-back menu is dropped.
    void DragStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldMenu {
        QPoint pos, globalPos;
        Qt::KeyboardModifiers modifiers;
    };
    QWidget* m_viewport;
    Qt::MouseButton m_pressed = Qt::NoButton;
    QPoint m_pressPos;
    bool m_rightDown = false;
    std::optional<HeldMenu> m_heldMenu;
};

}  // namespace kv::explorer
