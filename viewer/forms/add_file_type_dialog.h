#pragma once
// The small "Add" dialog of the Options dialog's type lists: one edit for the type to add.
#include <QDialog>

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

}  // namespace kv::viewer
