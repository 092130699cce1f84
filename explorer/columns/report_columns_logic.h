#pragma once
// What a report view does with its columns for the bound folder: which columns it shows (the own
// five, or those of the folder's column handler), the detail texts of a row, and the layout that
// the column memory keeps per folder, read from and applied to the view's header.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "explorer/columns/column_sizes.h"
#include "explorer/listview/gx_types.h"
#include "platform/shell/shell_folder.h"

class QHeaderView;

namespace kv::explorer {

struct ColumnSpec {
    QString caption;
    int width = 0;
    bool rightAligned = false;
};

// The pixel width of a text in the list's font.
using TextWidth = std::function<int(const QString&)>;

// The five own columns; with textWidth, Size and Modified start wide enough for the widest sizes
// and dates the locale writes, so their texts are not clipped.
QList<ColumnSpec> OwnColumnSpecs(const TextWidth& textWidth = {}, const QLocale& locale = QLocale());

// Chooses the columns of the bound folder: the handler's columns for a folder that is not a
// file-system folder and has a handler describing at least one column, the own five otherwise
// (kept as they are when the list shows them already). charWidth is the width of "e" in the
// list's font. Answers whether `columns` was replaced.
bool BuildFolderColumns(const shell::ShellFolderPtr& folder, const shell::ItemIdList& folderPidl, bool fileSystemFolder,
                        int charWidth, QList<ColumnSpec>& columns, bool& shellColumns, const TextWidth& textWidth = {});

// The header's widths (by column) and order (display position -> column) with the sort.
ColumnLayout HeaderLayout(const QHeaderView& header, int sortColumn, TGXSortDirection sortDirection);
// Stores the header's layout for the folder in the process-wide column memory.
void SaveHeaderLayout(const QHeaderView& header, const shell::ItemIdList& folderPidl, int sortColumn,
                      TGXSortDirection sortDirection);
// Applies the folder's remembered widths and order to the header; answers false when nothing is
// remembered. The remembered sort is handed back for the caller to apply (its setters re-sort).
// Applying does not move the folder in the most-recently-stored order.
bool ApplyHeaderLayout(QHeaderView& header, const shell::ItemIdList& folderPidl, int& sortColumn,
                       TGXSortDirection& sortDirection);
// Fitted widths; a column no row has a text for keeps its width.
void SetHeaderWidths(QHeaderView& header, const QList<int>& widths);

// One row whose details are read.
struct DetailRequest {
    shell::ShellFolderPtr listFolder;    // the list's bound folder
    shell::ItemIdList listFolderPidl;
    bool fileSystemFolder = false;       // the bound folder is a file-system folder
    shell::ShellFolderPtr parentFolder;  // the folder the row was listed in
    shell::ItemIdList relativePidl;
    shell::ItemIdList absolutePidl;
    int kind = 1;                        // 0 folder, 1 anything else
    bool compressed = false;
    int columnCount = 5;
    TGXSizeStyle sizeStyle = ssAbbreviated;
    // What the listing read of a file-system item; when set, the file is not read again.
    std::optional<shell::FindData> listed;
    bool dateText = true;  // false: the own columns' date text stays empty
};

struct EntryDetails {
    QStringList texts;      // columns 1 onward
    qint64 modified = 0;    // ms since the epoch behind the date text (own columns)
    bool sizeRead = false;  // the own columns read the file: size and cut state below apply
    qint64 size = 0;        // KB or bytes, per the size style
    bool cut = false;       // a hidden item is drawn ghosted
};

EntryDetails FetchEntryDetails(const DetailRequest& request, const QLocale& locale = QLocale());

}  // namespace kv::explorer
