#include "platform/routines/folder_dialog.h"

#include <QFileDialog>

#include "platform/desktop/screen_fit.h"
#include "platform/routines/file_dialog_columns.h"

namespace kv {

std::unique_ptr<QFileDialog> NewFolderDialog(QWidget* owner, const QString& title, const QString& start) {
    auto dialog = std::make_unique<QFileDialog>(owner, title, start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    // Qt's own dialog opens at a size made for a large screen; on a small one it is made smaller.
    ShowFileColumnsWhole(dialog.get());
    KeepOnScreen(dialog.get());
    return dialog;
}

}  // namespace kv
