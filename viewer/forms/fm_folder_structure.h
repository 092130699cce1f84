#pragma once
// The scanning window: a borderless box on top of everything that shows what a folder walk or a
// multi-folder listing is doing (caption, current folder, folder and file counts, a progress bar,
// a small animation) and offers Cancel, which only raises a flag the running work reads.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kv::viewer {

// The find-folder animation: a magnifier sweeping over a folder while active.
class FolderSearchAnimation : public QWidget {
    Q_OBJECT
public:
    explicit FolderSearchAnimation(QWidget* parent);
    void SetActive(bool active);
    bool Active() const;
    QSize sizeHint() const override { return {80, 50}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    int m_frame = 29;  // the stop frame
};

class TfmFolderStructure : public QWidget {
    Q_OBJECT
public:
    explicit TfmFolderStructure(QWidget* owner);

    QLabel *lbCaption, *lMsg, *lbFound, *lbFoundFoldersNo, *lbFiles, *lbFoundFilesNo, *lbNote;
    FolderSearchAnimation* Animate;
    QPushButton* btCancel;
    QProgressBar* ProgressBar;

    bool Prepared() const { return m_prepared; }
    bool Cancelled() const { return m_cancelled; }
    int FolderCount() const { return m_folderCount; }

    // The folder at hand: shown, counted, and a step of the bar when the bar shows.
    void SetMsg(const QString& msg);
    // The bar's maximum; the bar shows only for a maximum above 0.
    void setMax(int value);
    void setFiles(int number);
    void ShowBuildingStructure();
    void ShowScanningFolders();
    void btCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int MessageWidth() const;

    bool m_prepared = false;
    bool m_cancelled = false;
    int m_folderCount = 0;
};

}  // namespace kv::viewer
