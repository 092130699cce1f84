#pragma once
// The splash picture shown while the program starts, and the about box: a borderless window
// showing the program's picture. The start-up splash cannot be closed by the user; the about box
// closes on the first click or key, and by other means only once its timer has fired.
#include <QDialog>
#include <QImage>
#include <QTimer>

namespace kv::viewer {

class TSplash : public QDialog {
    Q_OBJECT
public:
    explicit TSplash(QWidget* parent = nullptr);

    static constexpr int kIntervalMs = 3000;

    QTimer Timer;
    bool AboutMode = false;
    QImage Image;

    void SetImage(const QImage& picture);
    // The close query: closing is allowed once the timer has fired (or was stopped).
    bool CanClose() const { return !Timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormClick();
};

// The program's splash picture (decoded from the program's resources); a null image, with the
// reason in *error, when it cannot be decoded.
QImage SplashPicture(QString* error = nullptr);

// Loads the picture, sizes the form to it and shows it: modally in about mode (returns once the
// box has closed), else modeless and in front.
void ShowSplash(TSplash& splash, bool aboutMode);

}  // namespace kv::viewer
