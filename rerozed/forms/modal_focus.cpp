#include "rerozed/forms/modal_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace kv::rerozed {

ModalFocus::ModalFocus(QDialog* dialog, QWidget* start) : QObject(dialog), m_dialog(dialog), m_start(start) {
    dialog->installEventFilter(this);
    if (QWidget* parent = dialog->parentWidget()) {
        m_owner = parent->window();
        m_owner->installEventFilter(this);
    }
}

bool ModalFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_dialog && event->type() == QEvent::Show) {
        if (m_start) m_start->setFocus(Qt::OtherFocusReason);
        // Once the dialog is on screen: activating a window that is not mapped yet does nothing.
        QTimer::singleShot(0, this, &ModalFocus::takeBack);
    } else if (watched == m_owner && event->type() == QEvent::WindowActivate && m_dialog->isVisible()) {
        QTimer::singleShot(0, this, &ModalFocus::takeBack);
    }
    return false;
}

void ModalFocus::takeBack() {
    if (!m_dialog->isVisible()) return;
    QWidget* top = QApplication::activeModalWidget();
    if (!top || !top->isVisible()) top = m_dialog;
    if (top->isActiveWindow()) return;
    top->raise();
    top->activateWindow();
}

}  // namespace kv::rerozed
