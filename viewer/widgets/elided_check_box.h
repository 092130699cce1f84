#pragma once
// A check box whose caption never asks for more width than its layout gives it: a caption that
// does not fit is shortened with "..." in the middle (a folder path keeps its start and its last
// folder), and its tooltip shows the whole caption. A long path so cannot widen the window.
#include <QCheckBox>

namespace kv::viewer {

class ElidedCheckBox : public QCheckBox {
public:
    explicit ElidedCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The caption as it is painted at the box's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::viewer
