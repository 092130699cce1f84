/*
 * Answers My Computer's detail columns one cell at a time: a null PIDL gets the column's caption,
 * a volume PIDL gets its name, type or sizes, and every answer carries the column's alignment and
 * width.
 */
#include "explorer/columns/my_computer_details.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <sys/statvfs.h>

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/native_path.h"

namespace kv::explorer {

namespace {

constexpr ShellDetailsColumn kColumns[] = {
    {"Name", LVCFMT_LEFT, 25},
    {"Type", LVCFMT_LEFT, 20},
    {"Total Size", LVCFMT_RIGHT, 15},
    {"Free Space", LVCFMT_RIGHT, 15},
};
constexpr UINT kColumnCount = UINT(std::size(kColumns));

}  // namespace

QString FormatByteSize(qint64 bytes) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Dividing stops at EB, so the index never runs past the units table.
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    // Decimals keep three significant digits: 1536 bytes is 1.5 KB and gives "1.50 KB";
    // 76235669504 bytes is 71 GB and gives "71.0 GB".
    const int decimals = value >= 100.0 ? 0 : (value >= 10.0 ? 1 : 2);
    const double scale = std::pow(10.0, decimals);
    value = std::floor(value * scale) / scale;  // truncated, never rounded up to the next unit
    return locale.toString(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

MyComputerDetails::MyComputerDetails(shell::ShellFolderPtr myComputer) : m_folder(std::move(myComputer)) {}

HRESULT MyComputerDetails::GetDetailsOf(const shell::ItemIdList* pidl, UINT column, SHELLDETAILS& details) {
    if (column >= kColumnCount) return shell::E_INVALIDARG;
    details.fmt = kColumns[column].fmt;
    details.cxChar = kColumns[column].cxChar;
    if (!pidl) return ReturnDetailText(details, QLatin1String(kColumns[column].caption));
    // Only a list whose first entry is a volume is answered; any other item gets E_INVALIDARG.
    if (pidl->isNull() || pidl->isEmpty() || pidl->kindAt(0) != shell::kKindVolume) return shell::E_INVALIDARG;

    // FileTypeName needs an absolute list, so My Computer's own item is put in front of the
    // relative one.
    const shell::ItemIdList absolute = shell::ItemIdList::fromItemUtf8(shell::kKindVirtualFolder, shell::kMyComputerId) + *pidl;
    QString text;
    switch (column) {
    case 0: shell::GetDisplayName(m_folder, *pidl, text); break;
    case 1: shell::FileTypeName(absolute, text); break;
    default: {
        struct statvfs fs {};
        // A volume that cannot be asked (no medium) shows no sizes.
        if (statvfs(kv::shell::PathToBytes(pidl->nameAt(0)).constData(), &fs) == 0) {
            // Column 2 counts all blocks and column 3 only those free to unprivileged users; both
            // are multiplied by the fragment size.
            const qint64 blocks = qint64(column == 2 ? fs.f_blocks : fs.f_bavail);
            text = FormatByteSize(blocks * qint64(fs.f_frsize));
        }
        break;
    }
    }
    return ReturnDetailText(details, text);
}

}  // namespace kv::explorer
