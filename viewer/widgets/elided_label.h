#pragma once
// A one-line label that never asks for more width than its layout gives it: a text that does not
// fit is shortened with "..." in the middle, and its tooltip then shows the whole text. A long
// file name so cannot widen the window that shows it.
#include <QLabel>

namespace kv::viewer {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as it is painted at the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace kv::viewer
