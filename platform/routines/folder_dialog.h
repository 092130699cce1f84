#pragma once
// The folder chooser BrowseForFolder shows, made here so that it can be looked at unshown.
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace kv {

// A dialog that chooses one file-system folder, opening at `start`; its folders cannot be renamed
// or deleted from it.
std::unique_ptr<QFileDialog> NewFolderDialog(QWidget* owner, const QString& title, const QString& start);

}  // namespace kv
