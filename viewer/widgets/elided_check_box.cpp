#include "viewer/widgets/elided_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace kv::viewer {

ElidedCheckBox::ElidedCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedCheckBox::minimumSizeHint() const {
    // The box and an ellipsis.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = QString(QChar(0x2026));
    const QSize box = style()->sizeFromContents(QStyle::CT_CheckBox, &option,
                                                QSize(fontMetrics().horizontalAdvance(option.text), fontMetrics().height()), this);
    return {box.width(), QCheckBox::minimumSizeHint().height()};
}

QString ElidedCheckBox::shownText() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textArea = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(0, textArea.width()));
}

void ElidedCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace kv::viewer
