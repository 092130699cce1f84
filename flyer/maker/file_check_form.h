#pragma once
// The small dialog that checks the files handed to Rivuz and lists those it cannot use.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kv::flyer {

class TFileCheckForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFileLabelWidth = 276;

    explicit TFileCheckForm(QWidget* parent = nullptr);

    void ShowFile(const QString& path);
    void AddMissing(const QString& path);
    void ShowMissingList();
    bool Cancelled() const { return CancelRequested; }

    int AverageCharWidth = 7;
    bool CancelRequested = false;

    QLabel* m_labFile = nullptr;
    QProgressBar* m_pgrCheckProgress = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_labExpl = nullptr;
    QPlainTextEdit* m_redInvFileLinks = nullptr;
    QPushButton* m_btnContinue = nullptr;

private:
    void m_btnCancelClick();

    QStringList m_missing;
};

}  // namespace kv::flyer
