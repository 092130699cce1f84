/*
 * The buddy edit's text is the only stored value. position parses and clamps it on every read,
 * each click steps it by the increment, and setPosition writes the clamped number back as text.
 */
#include "orvanta/searchdlg/kv_up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::orvanta {

KvUpDown::KvUpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_minimum(minimum), m_maximum(maximum) {
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up, down}) {
        // Holding a button keeps stepping.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The buttons take no focus, so the focus stays in the edit.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(up, &QToolButton::clicked, this, [this] { step(m_increment); });
    connect(down, &QToolButton::clicked, this, [this] { step(-m_increment); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
}

int KvUpDown::position() const {
    bool ok = false;
    const int value = m_buddy->text().toInt(&ok);
    // Text that is not a number reads as the minimum. With range 0..100, "250" reads as 100 and
    // "abc" reads as 0, so an up click writes 1.
    return ok ? qBound(m_minimum, value, m_maximum) : m_minimum;
}

void KvUpDown::setPosition(int position) { m_buddy->setText(QString::number(qBound(m_minimum, position, m_maximum))); }

void KvUpDown::step(int delta) { setPosition(position() + delta); }

}  // namespace kv::orvanta
