#pragma once
// The columns of My Computer: each mount point's name, type, total size and free space.
#include <QString>

#include "explorer/columns/shell_details.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

class MyComputerDetails : public IShellDetails {
public:
    explicit MyComputerDetails(shell::ShellFolderPtr myComputer);
    HRESULT GetDetailsOf(const shell::ItemIdList* pidl, UINT column, SHELLDETAILS& details) override;

private:
    shell::ShellFolderPtr m_folder;
};

// A byte count in three significant digits: "512 bytes", "1.50 KB", "74.5 GB".
QString FormatByteSize(qint64 bytes);

}  // namespace kv::explorer
