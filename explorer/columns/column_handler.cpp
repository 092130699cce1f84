/*
 * Finds a column handler for a shell folder and reads column captions, widths and per-item detail
 * texts from it. GetColumnHandler returns the folder's own details interface, or a handler for My
 * Computer or the Recycle Bin; the other functions then query that handler by column index. A null
 * item in a query asks for the column header rather than an item's text. Each query frees the
 * returned string record whether the request succeeded or not, and every column walk stops at 100.
 */
#include "explorer/columns/column_handler.h"

#include "explorer/columns/my_computer_details.h"
#include "explorer/columns/recycle_bin_details.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"

namespace kv::explorer {

namespace {

// Caps every column walk, so a handler that never fails or never repeats a caption cannot keep the
// loops running.
constexpr int kMaxShellColumns = 100;

// The record's text; a kind this system cannot read leaves `text` as it was.
void TakeText(const shell::ItemIdList* child, shell::STRRET& str, QString& text) {
    // The record's kind decides how its text is read. Kinds not handled below leave the caller's
    // text unchanged, which DescribeShellColumns relies on to detect the end.
    switch (str.uType) {
    case shell::STRRET_WSTR:
    case shell::STRRET_CSTR: shell::StrRetToString(child ? *child : shell::ItemIdList(), str, true, text); break;
    case shell::STRRET_OFFSET:
        // An offset points into an item's ID list; a column caption has no item.
        if (child) shell::StrRetToString(*child, str, true, text);
        else text.clear();
        break;
    default: break;
    }
}

}  // namespace

ShellDetailsPtr GetColumnHandler(const shell::ShellFolderPtr& folder, const shell::ItemIdList& folderPidl) {
    if (!folder) return {};
    // This shares ownership with the folder while pointing at its details interface, so the
    // handler keeps the folder alive.
    if (auto* own = dynamic_cast<IShellDetails*>(folder.get())) return ShellDetailsPtr(folder, own);
    // My Computer is recognised by comparing the whole folder ID list with the virtual folder item
    // built from its id.
    if (folderPidl == shell::ItemIdList::fromItemUtf8(shell::kKindVirtualFolder, shell::kMyComputerId))
        return std::make_shared<MyComputerDetails>(folder);
    if (shell::isRecycleBin(folderPidl)) return std::make_shared<RecycleBinDetails>(folder);
    return {};
}

int DescribedColumnCount(IShellDetails& handler) {
    int count = 0;
    while (count < kMaxShellColumns) {
        SHELLDETAILS details;
        const HRESULT hr = handler.GetDetailsOf(nullptr, UINT(count), details);
        // The string is freed before the result is checked, so a failed request's record is
        // released too.
        shell::FreeShellString(details.str.pOleStr);
        if (FAILED(hr)) break;
        ++count;
    }
    return count;
}

QList<ShellColumn> DescribeShellColumns(IShellDetails& handler, int charWidth) {
    QList<ShellColumn> columns;
    QString previous;
    for (int i = 0; i < kMaxShellColumns; ++i) {
        SHELLDETAILS details;
        // The caption starts out as the previous one, so a failed request or an unreadable kind
        // leaves it equal and ends the list. For example, Name and Size followed by a failure at
        // column 2 give "Size" twice and a stop at two columns. An empty first caption stops at
        // zero columns.
        QString caption = previous;
        if (SUCCEEDED(handler.GetDetailsOf(nullptr, UINT(i), details))) TakeText(nullptr, details.str, caption);
        shell::FreeShellString(details.str.pOleStr);
        if (caption == previous) break;
        // For example, a charWidth of 7 and a cxChar of 20 give a width of 140.
        columns.append({caption, charWidth * details.cxChar});
        previous = caption;
    }
    return columns;
}

QStringList ShellDetailTexts(IShellDetails& handler, const shell::ItemIdList& child, int columnCount) {
    QStringList texts;
    // Column 0 is skipped, so the result has columnCount - 1 entries. A failed column adds an
    // empty text, which keeps each text at its column's position.
    for (int i = 1; i < columnCount; ++i) {
        SHELLDETAILS details;
        QString text;
        if (SUCCEEDED(handler.GetDetailsOf(&child, UINT(i), details))) TakeText(&child, details.str, text);
        shell::FreeShellString(details.str.pOleStr);
        texts << text;
    }
    return texts;
}

}  // namespace kv::explorer
