#include "platform/desktop/wrapping_button.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <type_traits>

namespace kv {
namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;

template <typename Button>
constexpr bool kRadio = std::is_base_of_v<QRadioButton, Button>;

template <typename Button>
QStyleOptionButton OptionFor(const Button* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isDown()) option.state |= QStyle::State_Sunken;
    if constexpr (kRadio<Button>) {
        option.state |= button->isChecked() ? QStyle::State_On : QStyle::State_Off;
    } else {
        switch (button->checkState()) {
        case Qt::Checked: option.state |= QStyle::State_On; break;
        case Qt::PartiallyChecked: option.state |= QStyle::State_NoChange; break;
        case Qt::Unchecked: option.state |= QStyle::State_Off; break;
        }
    }
    return option;
}

template <typename Button>
int IndicatorWidth(const Button* button) {
    QStyle* style = button->style();
    const auto width = kRadio<Button> ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth;
    const auto spacing = kRadio<Button> ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing;
    return style->pixelMetric(width, nullptr, button) + style->pixelMetric(spacing, nullptr, button);
}

template <typename Button>
int IndicatorHeight(const Button* button) {
    const auto height = kRadio<Button> ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight;
    return button->style()->pixelMetric(height, nullptr, button);
}

// The caption's size laid out in `width` pixels (or on one line when `width` is unbounded).
QSize CaptionSize(const QFontMetrics& metrics, const QString& text, int width) {
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), kTextFlags, text).size();
}

}  // namespace

template <typename Button>
WrappingButton<Button>::WrappingButton(const QString& text, QWidget* parent) : Button(text, parent) {
    // Not of a fixed height: a layout would hold it to one line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    this->setSizePolicy(policy);
}

template <typename Button>
QSize WrappingButton<Button>::sizeHint() const {
    const QSize line = this->fontMetrics().size(Qt::TextShowMnemonic, this->text());
    const int width = IndicatorWidth(this) + line.width() + 2;
    return {width, heightForWidth(width)};
}

template <typename Button>
QSize WrappingButton<Button>::minimumSizeHint() const {
    // Its longest word on a line of its own.
    int word = 0;
    for (const QString& part : this->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, this->fontMetrics().size(Qt::TextShowMnemonic, part).width());
    // As low as one line: a layout gives it the height of its lines at the width it gets, and a
    // window's least height counting every caption at its narrowest would be far too high.
    return {IndicatorWidth(this) + word + 2, sizeHint().height()};
}

template <typename Button>
int WrappingButton<Button>::heightForWidth(int width) const {
    const int text = CaptionSize(this->fontMetrics(), this->text(), width - IndicatorWidth(this)).height();
    return std::max(text, IndicatorHeight(this)) + 2;
}

template <typename Button>
QRect WrappingButton<Button>::textRect(int width) const {
    const int left = IndicatorWidth(this);
    return {left, 1, std::max(width - left, 1), std::max(this->height() - 2, 1)};
}

template <typename Button>
QRect WrappingButton<Button>::indicatorRect() const {
    // Beside the first line.
    const int size = IndicatorHeight(this);
    const int top = 1 + std::max(0, (this->fontMetrics().height() - size) / 2);
    const int width = IndicatorWidth(this) - this->style()->pixelMetric(
        kRadio<Button> ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    return {0, top, width, size};
}

template <typename Button>
void WrappingButton<Button>::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option = OptionFor(this);
    option.rect = indicatorRect();
    painter.drawPrimitive(kRadio<Button> ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, option);
    const QRect text = textRect(this->width());
    painter.drawItemText(text, kTextFlags, this->palette(), this->isEnabled(), this->text(), QPalette::WindowText);
    if (this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = CaptionSize(this->fontMetrics(), this->text(), text.width()).isEmpty()
                         ? text
                         : QRect(text.topLeft(), CaptionSize(this->fontMetrics(), this->text(), text.width()));
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

template <typename Button>
bool WrappingButton<Button>::hitButton(const QPoint& pos) const {
    return this->rect().contains(pos);
}

template class WrappingButton<QRadioButton>;
template class WrappingButton<QCheckBox>;

}  // namespace kv
