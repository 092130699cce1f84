#pragma once
// A message box that keeps within its screen's available area. Qt's box is at most half the
// screen wide while its text wraps, so a long text at a large font makes it far higher than a low
// screen, and a word longer than that (a path) makes it as wide as the whole screen, its frame
// past the edges. Where Qt's size does not fit, the box is made as wide as it needs for its lines
// to fit the screen's height, and no wider than the screen. Where it fits, Qt's size stands.
#include <QMessageBox>

namespace kv {

class FittingMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit FittingMessageBox(QWidget* parent = nullptr) : QMessageBox(parent) {}

protected:
    bool event(QEvent* event) override;

private:
    void fitScreen();
};

}  // namespace kv
