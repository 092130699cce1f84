#pragma once
// The column handler of a virtual folder: its column captions and its items' texts, each in a
// STRRET record, as the shell's detail handlers answer them.
#include <memory>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_types.h"

namespace kv::explorer {

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

struct SHELLDETAILS {
    int fmt = LVCFMT_LEFT;
    int cxChar = 0;  // width in characters
    shell::STRRET str;
};

class IShellDetails {
public:
    virtual ~IShellDetails() = default;
    // pidl null: the caption of the column; otherwise the text of that child in the column.
    // Fails for a column the handler does not have.
    virtual HRESULT GetDetailsOf(const shell::ItemIdList* pidl, UINT column, SHELLDETAILS& details) = 0;
};

using ShellDetailsPtr = std::shared_ptr<IShellDetails>;

}  // namespace kv::explorer
