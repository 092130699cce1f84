#include "flyer/player/player_window.h"

#include <QKeyEvent>
#include <QPainter>

namespace kv::flyer {

PlayerWindow::PlayerWindow(FlyerFile& flyer, QWidget* parent) : QWidget(parent), m_flyer(flyer) {
    setObjectName(QStringLiteral("PlayerWindow"));
    setWindowTitle(QStringLiteral("Rivuz"));
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_timer.setInterval(kStepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { Step(1); });
    ShowPicture(0);
    m_timer.start();
}

void PlayerWindow::ShowPicture(int index) {
    const int count = m_flyer.Count();
    if (count == 0) return;
    m_current = ((index % count) + count) % count;
    m_pictureError.clear();
    m_picture = m_flyer.Picture(m_current, &m_pictureError);
    update();
}

void PlayerWindow::Step(int delta) {
    ShowPicture(m_current + delta);
    m_timer.start();  // a key press gives the new picture its full time
}

void PlayerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The show covers the screen: the keys a person presses, Esc above all, must reach it and not
    // the window it was started from, now hidden behind it, which a window manager may leave
    // with the keyboard.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void PlayerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_flyer.BackColor());
    if (m_picture.isNull()) {
        painter.setPen(m_flyer.BackColor().lightness() > 128 ? Qt::black : Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_pictureError);
        return;
    }
    // Larger pictures shrink to fit the screen; smaller ones keep their size.
    QSize size = m_picture.size();
    if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void PlayerWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_PageDown: Step(1); break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Backspace:
    case Qt::Key_PageUp: Step(-1); break;
    default: QWidget::keyPressEvent(event);
    }
}

void PlayerWindow::mousePressEvent(QMouseEvent*) { Step(1); }

}  // namespace kv::flyer
