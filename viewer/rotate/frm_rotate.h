#pragma once
// "Rotate": the selected picture four times, at 0, 90, 180 and 270 degrees; the one clicked is
// written back over the file.
#include <QDialog>
#include <QImage>

#include <array>

#include "viewer/rotate/rotate_picture.h"

class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kv::viewer {

class TfrmRotate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRotate(QWidget* parent = nullptr);

    // False (after a message naming the file) when the picture cannot be read.
    bool LoadImage(const QString& path);
    int SelectedAngle() const { return AngleOf(Choice); }
    // Chooses the preview with that tag (10, 20, 30, 40) or none (-1).
    void ChangePanelColor(int tag);
    void btnSaveClick();

    QString ImagePath;
    int Choice = kNoChoice;

    QGroupBox* grbImgRotate = nullptr;
    std::array<QFrame*, 4> panels{};  // pan0, pan90, pan180, pan270
    std::array<QLabel*, 4> images{};  // img0, img90, img180, img270
    QLabel* lbSaving = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool writeChoice(int jfifBits);
    int SaveAs();

    RotatePicture m_picture;
    QSize m_previewSize;  // smaller on a low screen
};

// The main window's Rotate command for the selected file: nothing for a file that is missing or
// not a picture or sound; otherwise the dialog. Answers the angle written (hundredths of a
// degree), or -1 when nothing was; `writtenPath` gets the file written (a name chosen in the save
// dialog when the picture had gone meanwhile).
int RunRotateCommand(QWidget* owner, const QString& path, QString* writtenPath = nullptr);

}  // namespace kv::viewer
