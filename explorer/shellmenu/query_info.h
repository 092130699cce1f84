#pragma once
// The shell's info-tip object (IQueryInfo) of file-system items: type, date modified and size.
#include <QString>
#include <memory>

#include "platform/shell/shell_folder.h"

namespace kv::shellmenu {

class IQueryInfo {
public:
    virtual ~IQueryInfo() = default;
    // The tip in the shell allocator (free it with kv::shell::SHGetMalloc().Free); S_OK only with text.
    virtual HRESULT GetInfoTip(DWORD flags, char16_t** tip) = 0;
};

using QueryInfoPtr = std::shared_ptr<IQueryInfo>;

// GetUIObjectOf for IQueryInfo of one child: E_FAIL when it has no file-system path.
HRESULT GetQueryInfoOf(const kv::shell::ShellFolderPtr& folder, HWND owner, const kv::shell::ItemIdList& child,
                       QueryInfoPtr& info);

// The tip text of a path: "Type: ...", "Date Modified: ...", and for files "Size: ...", one per line.
QString InfoTipOfPath(const QString& path);

}  // namespace kv::shellmenu
