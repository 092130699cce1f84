#pragma once
// A radio button or check box whose caption wraps onto more lines when its layout gives it less
// width than the caption takes on one, so a long caption never makes its window wider than a
// narrow screen holds (its least width is its longest word's). It asks for the height its lines
// take at the width it gets, and the whole
// of it (lines and indicator) takes the clicks as the box itself does.
#include <QCheckBox>
#include <QRadioButton>

namespace kv {

template <typename Button>
class WrappingButton : public Button {
public:
    explicit WrappingButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRect textRect(int width) const;  // where the caption goes at `width`, its top left
    QRect indicatorRect() const;
};

using WrappingRadioButton = WrappingButton<QRadioButton>;
using WrappingCheckBox = WrappingButton<QCheckBox>;

}  // namespace kv
