#pragma once
// The conversion wizard: one batch of downscaling, turning and type changes over the pictures
// chosen in the main window, run by ConversionRun while the window stays responsive.
#include <QDialog>
#include <QStringList>

#include <memory>

#include "viewer/convert/conversion_options.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kv::viewer {

class ConversionRun;

class TfmConversionWizard : public QDialog {
public:
    explicit TfmConversionWizard(QWidget* parent = nullptr);
    ~TfmConversionWizard() override;

    void AddFile(const QString& path) { Files.append(path); }

    QString DestinationFolder;  // set when the user asks to open the destination afterwards
    bool Cancelled = false;
    QStringList Files;
    QStringList Messages;

    // The choices of the four groups as they stand.
    ConversionOptions Options() const;
    bool IsRunning() const;

    void tbImgSizeChange();
    void rbDownscaleClick();
    void pnScaleClick(int tag);      // 1200, 1024 or 800
    void pnRotateClick(int tag);     // 0, 90, 180 or 270
    void imgTypeClick(int tag);      // 1 to 5
    void btBrowseClick();
    void btGoClick();
    void btCancelClick();

    QLabel *lbFileCount, *lbProcess;
    QGroupBox *grbDownscale, *grbRotate, *grbType, *grbDestination;
    QRadioButton *rbDownscale, *rbDontChangeSize;
    QSlider* tbImgSize;
    QLineEdit *edCustomWidth, *edCustomHeight, *edLocation;
    QRadioButton *rbDontRotate, *rbRotate90, *rbRotate180, *rbRotate270;
    QRadioButton *rbDontChangeType, *rbJPG, *rbGIF, *rbTIF, *rbBMP, *rbPNG;
    QRadioButton *rbChangeFolder, *rbDontChangeDestFolder;
    QPushButton *btBrowse, *btGo, *btCancel;
    QCheckBox* cbPromptOverwrite;
    QProgressBar *ProgressCurrentBar, *ProgressTotalBar;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setRunning(bool running);
    void runFinished(bool succeeded);

    QList<QLabel*> m_sizeLabels;
    std::unique_ptr<ConversionRun> m_run;
};

}  // namespace kv::viewer
