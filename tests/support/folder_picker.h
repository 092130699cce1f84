#pragma once
// Probing a folder picker (a Qt file dialog that chooses a folder) for what it lets a user change.
#include <QString>

class QAbstractItemView;
class QFileDialog;
class QLineEdit;

namespace kv::test {

struct PickerEdits {
    bool renameStarts = false;    // an editor opened on the entry (rename key, or the view's edit)
    bool renameOffered = false;   // the dialog's Rename command is enabled
    bool deleteOffered = false;   // its Delete command is enabled
};

// The in-place editor open on one of the view's items; null when none is.
QLineEdit* OpenEditor(const QAbstractItemView& view);

// Shows the folder of `entry` in the dialog, selects `entry` and tries every way the dialog's
// views start a rename; any editor opened is closed again without a change.
PickerEdits ProbePickerEdits(QFileDialog& dialog, const QString& entry);

}  // namespace kv::test
