/*
 * Answers the Recycle Bin's detail columns one cell at a time: a null PIDL gets the caption, and
 * any other item is resolved to its path inside the trash. That path is what the original
 * location, deletion date, size and type are read from.
 */
#include "explorer/columns/recycle_bin_details.h"

#include <QFileInfo>

#include "explorer/columns/detail_texts.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shellverbs/trash.h"

namespace kv::explorer {

namespace {

constexpr ShellDetailsColumn kColumns[] = {
    {"Name", LVCFMT_LEFT, 25},
    {"Original Location", LVCFMT_LEFT, 30},
    {"Date Deleted", LVCFMT_LEFT, 22},
    {"Size", LVCFMT_RIGHT, 10},
    {"Type", LVCFMT_LEFT, 20},
};
constexpr UINT kColumnCount = UINT(std::size(kColumns));

}  // namespace

RecycleBinDetails::RecycleBinDetails(shell::ShellFolderPtr recycleBin) : m_folder(std::move(recycleBin)) {}

HRESULT RecycleBinDetails::GetDetailsOf(const shell::ItemIdList* pidl, UINT column, SHELLDETAILS& details) {
    if (column >= kColumnCount) return shell::E_INVALIDARG;
    details.fmt = kColumns[column].fmt;
    details.cxChar = kColumns[column].cxChar;
    if (!pidl) return ReturnDetailText(details, QLatin1String(kColumns[column].caption));
    if (pidl->isNull() || pidl->isEmpty()) return shell::E_INVALIDARG;

    shell::ItemIdList bin;
    if (FAILED(shell::SHGetSpecialFolderLocation(0, shell::CSIDL_BITBUCKET, bin))) return shell::E_FAIL;
    const shell::ItemIdList absolute = bin + *pidl;
    QString trashed;
    // An item without a file-system path inside the trash is rejected, whichever column is asked.
    if (!shell::SHGetPathFromIDList(absolute, trashed)) return shell::E_INVALIDARG;
    QString text;
    switch (column) {
    case 0: shell::GetDisplayName(m_folder, *pidl, text); break;
    case 1: {
        // A record that cannot be read leaves the place blank; the item is still listed.
        const QString original = shellverbs::Trash::originalPathOf(trashed);
        // Only the folder of the original path is shown, e.g. "/data/a.txt" gives "/data".
        if (!original.isEmpty()) text = QFileInfo(original).absolutePath();
        break;
    }
    case 2: text = DateTimeText(shellverbs::Trash::deletionDateOf(trashed)); break;
    case 3: {
        const QFileInfo info(trashed);
        // Only regular files show a size, always in KB, e.g. 1536 bytes give "2KB"; folders stay
        // blank.
        if (info.isFile()) text = SizeText(AbbreviatedSizeKB(info.size()), ssAbbreviated);
        break;
    }
    // The type comes from the absolute list and falls back to the trashed name's extension.
    default: text = TypeText(ItemTypeName(absolute), trashed); break;
    }
    return ReturnDetailText(details, text);
}

}  // namespace kv::explorer
