#pragma once
// The columns of the Recycle Bin: each trashed item's name, the folder it was deleted from, when,
// its size and its type.
#include "explorer/columns/shell_details.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

class RecycleBinDetails : public IShellDetails {
public:
    explicit RecycleBinDetails(shell::ShellFolderPtr recycleBin);
    HRESULT GetDetailsOf(const shell::ItemIdList* pidl, UINT column, SHELLDETAILS& details) override;

private:
    shell::ShellFolderPtr m_folder;
};

}  // namespace kv::explorer
