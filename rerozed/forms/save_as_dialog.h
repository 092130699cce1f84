#pragma once
// Rerozed's Save As: a file dialog that saves in one of the picture types it writes, proposing the
// type of the picture's own extension and adding the chosen type's extension to a bare name.
#include <QFileDialog>

namespace kv::rerozed {

class SaveAsDialog : public QFileDialog {
    Q_OBJECT
public:
    SaveAsDialog(QWidget* owner, const QString& folder, const QString& fileName);

    // The imaging format of the type chosen in the dialog.
    int SelectedFormat() const;
};

}  // namespace kv::rerozed
