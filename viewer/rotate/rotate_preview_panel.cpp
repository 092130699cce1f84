#include "viewer/rotate/rotate_preview_panel.h"

#include <QKeyEvent>
#include <QPainter>

namespace kv::viewer {

namespace {
constexpr int kFocusFrame = 3;  // wide enough to be seen beside the chosen preview's darker grey
}

RotatePreviewPanel::RotatePreviewPanel(QWidget* parent) : QFrame(parent) {
    // The frame is drawn in the margin of the panel's layout, wider than it.
    setFocusPolicy(Qt::StrongFocus);
}

void RotatePreviewPanel::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit chosen();
        return;
    case Qt::Key_Left:
        emit stepped(-1, 0);
        return;
    case Qt::Key_Right:
        emit stepped(1, 0);
        return;
    case Qt::Key_Up:
        emit stepped(0, -1);
        return;
    case Qt::Key_Down:
        emit stepped(0, 1);
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void RotatePreviewPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), kFocusFrame);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kFocusFrame / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void RotatePreviewPanel::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    update();
}

void RotatePreviewPanel::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
}

}  // namespace kv::viewer
