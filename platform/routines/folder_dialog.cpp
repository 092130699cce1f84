#include "platform/routines/folder_dialog.h"

#include <QFileDialog>

#include "platform/desktop/screen_fit.h"

namespace kv {

std::unique_ptr<QFileDialog> NewFolderDialog(QWidget* owner, const QString& title, const QString& start) {
    auto dialog = std::make_unique<QFileDialog>(owner, title, start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    // Qt's own dialog opens at a size made for a large screen; on a small one it is made smaller.
    KeepOnScreen(dialog.get());
    return dialog;
}

}  // namespace kv
