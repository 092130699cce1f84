#pragma once
// The progress dialog that stays up while a flyer is written: "Image n of m", the file in work
// and a bar, driven by the writer's window messages.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kv::flyer {

class TfrmMaker;

class TfrmCreationProgress : public QDialog {
    Q_OBJECT
public:
    // The file label's width in pixels that long paths are shortened to.
    static constexpr int kFileLabelWidth = 416;

    explicit TfrmCreationProgress(QWidget* parent = nullptr);

    void SetFileName(const QString& path);

    int AverageCharWidth = 7;
    TfrmMaker* Maker = nullptr;

    QLabel* m_labFileProgress = nullptr;
    QLabel* m_labFile = nullptr;
    QProgressBar* m_pgrProgress = nullptr;
    QPushButton* m_btnCancel = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void m_btnCancelClick();
};

}  // namespace kv::flyer
