#pragma once
// Finding a folder's column handler and reading columns and texts from it.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "explorer/columns/shell_details.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

// The folder itself when it offers the details interface, else the handler this system has for
// that folder (My Computer); null when there is none.
ShellDetailsPtr GetColumnHandler(const shell::ShellFolderPtr& folder, const shell::ItemIdList& folderPidl);

// The number of columns 0, 1, 2, ... the handler describes, up to the first failure, at most 100.
int DescribedColumnCount(IShellDetails& handler);

struct ShellColumn {
    QString caption;
    int width = 0;
};
// The handler's columns as a report shows them: each caption, and a width of charWidth times
// the handler's character count. The listing stops at a caption equal to the previous one
// (a failing request repeats the previous caption).
QList<ShellColumn> DescribeShellColumns(IShellDetails& handler, int charWidth);

// The texts of columns 1 to columnCount - 1 for one child (column 0 is its name).
QStringList ShellDetailTexts(IShellDetails& handler, const shell::ItemIdList& child, int columnCount);

}  // namespace kv::explorer
