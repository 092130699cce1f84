#pragma once
// The up-down control tied to a size edit: two arrow buttons that step the edit's number
// within a range and write it back as text.
#include <QWidget>

class QLineEdit;

namespace kv::orvanta {

class KvUpDown : public QWidget {
    Q_OBJECT
public:
    KvUpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent = nullptr);

    int position() const;
    // Clamped into the range; the edit shows the number.
    void setPosition(int position);
    // How far one click steps; 1 unless set.
    void setIncrement(int increment) { m_increment = increment; }

private:
    void step(int delta);

    QLineEdit* m_buddy;
    int m_minimum;
    int m_maximum;
    int m_increment = 1;
};

}  // namespace kv::orvanta
