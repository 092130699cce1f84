#pragma once
// The slideshow wizard: puts the files chosen in the main window into a new or an existing
// slideshow, copied as they are or downscaled, through SlideshowWizardRun.
#include <QDialog>
#include <QStringList>

#include "viewer/slideshowwizard/slideshow_wizard_run.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kv::viewer {

class TfmSlideshowWizard : public QDialog {
public:
    // How the wizard closed: a run with failures is told apart from a clean one, so the main
    // window does not report success after it.
    enum Result { ResultCancel = QDialog::Rejected, ResultOK = QDialog::Accepted, ResultFailed = 2 };

    explicit TfmSlideshowWizard(QWidget* parent = nullptr);
    ~TfmSlideshowWizard() override;

    QString SlideshowRoot;  // during and after a run: the slideshow being filled
    QStringList Files;
    QStringList Messages;
    bool IsRunning() const { return m_run != nullptr; }

    SlideshowWizardChoices Choices() const;
    void HighlightStep(int step);

    void edNameChange();
    void cbExistingSlideshowClick();
    void btSelectSlideshowClick();
    void rbDownscaleClick();
    void tbImgSizeChange();
    void btGoClick();
    void btCancelClick();

    QLabel *lbStep1, *lbStep2, *lbStep3, *lbSlideshowName, *lbProcess;
    QGroupBox *gbStep1, *gbStep2, *gbStep3;
    QRadioButton *cbNewSlideshow, *cbExistingSlideshow, *rbDownscale, *rbNormal;
    QLineEdit *edName, *edCustomWidth, *edCustomHeight;
    QPushButton *btSelectSlideshow, *btGo, *btCancel;
    QSlider *tbResolution, *tbImgSize;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void updateGo();

    QList<QLabel*> m_settingLabels;
    QString m_existingPath;
    SlideshowWizardRun* m_run = nullptr;  // the run on the stack of btGoClick, while it lasts
};

}  // namespace kv::viewer
