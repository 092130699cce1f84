#pragma once
// The column handler of a virtual folder: its column captions and its items' texts, each in a
// STRRET record, as the shell's detail handlers answer them.
#include <QString>

#include <memory>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_malloc.h"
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

// One column of a handler: its caption, its alignment and its width in characters.
struct ShellDetailsColumn {
    const char* caption;
    int fmt;
    int cxChar;
};

// Answers a text of the handler's own, as a wide string the caller frees.
inline HRESULT ReturnDetailText(SHELLDETAILS& details, const QString& text) {
    details.str.uType = shell::STRRET_WSTR;
    details.str.pOleStr = shell::ShellStrDup(text);
    return details.str.pOleStr ? S_OK : shell::E_OUTOFMEMORY;
}

}  // namespace kv::explorer
