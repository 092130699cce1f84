#pragma once
// The small "Add" dialog of the Options dialog's type lists: one edit for the type to add.
#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kv::viewer {

class TfrmAddFileType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddFileType(QWidget* parent = nullptr);

    QLineEdit* edFileType;
    QPushButton* btnAdd;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

// The one Add dialog of the running program, reused for every Add (null outside the program:
// the Options dialog then makes its own).
extern TfrmAddFileType* frmAddFileType;

// Shows the Add dialog (the program's, or one of `owner`'s own) and hands back what was typed;
// nothing when it was cancelled.
std::optional<QString> AskNewFileType(QWidget* owner);

}  // namespace kv::viewer
