#pragma once
// The dialog that asks for the slideshow's delay and loop before a slideshow plays.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::rerozed {

class TfmSlideshow : public QDialog {
    Q_OBJECT
public:
    explicit TfmSlideshow(QWidget* parent = nullptr);

    int Delay = 0;
    bool Loop = false;

    QLabel* lbLocation = nullptr;
    QLabel* lbFiles = nullptr;
    QLineEdit* edDelay = nullptr;
    QCheckBox* cbLoop = nullptr;
    QPushButton* btPlay = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btPlayClick();
};

}  // namespace kv::rerozed
