/*
 * Connects the column model to a QHeaderView and to the per-folder memory. BuildFolderColumns
 * picks either the handler's columns or the own five. SaveHeaderLayout and ApplyHeaderLayout move
 * a header's widths, order and sort to and from ColumnSizeManager. FetchEntryDetails reads one
 * row's texts either from the folder's column handler or, for the own columns, through
 * ReadFileDetails.
 */
#include "explorer/columns/report_columns_logic.h"

#include <QDateTime>
#include <QHeaderView>
#include <algorithm>

#include "explorer/columns/column_handler.h"
#include "explorer/columns/column_size_manager.h"
#include "explorer/columns/detail_texts.h"
#include "explorer/columns/own_columns.h"
#include "platform/shell/shell_common.h"

namespace kv::explorer {

QList<ColumnSpec> OwnColumnSpecs(const TextWidth& textWidth, const QLocale& locale) {
    QList<ColumnSpec> columns;
    for (const OwnColumn& own : kOwnColumns)
        columns.append({QString::fromLatin1(own.caption), own.width, bool(own.alignment & Qt::AlignRight)});
    // Without a measure, the fixed widths of kOwnColumns are returned unchanged.
    if (!textWidth) return columns;
    // Room around the text as the fitted widths keep it (AutoSizeColumns).
    constexpr int kPadding = 20;
    int size = 0;
    for (const TGXSizeStyle style : {ssAbbreviated, ssFull})
        size = std::max(size, textWidth(SizeText(style == ssFull ? 9999999999LL : 99999999LL, style, locale)));
    int date = 0;
    for (int month = 1; month <= 12; ++month)
        date = std::max(date, textWidth(DateTimeText(QDateTime(QDate(2028, month, 28), QTime(20, 58, 58)), locale)));
    // Measured widths only widen these columns; the defaults are the minimum.
    columns[1].width = std::max(columns[1].width, size + kPadding);
    columns[3].width = std::max(columns[3].width, date + kPadding);
    return columns;
}

bool BuildFolderColumns(const shell::ShellFolderPtr& folder, const shell::ItemIdList& folderPidl, bool fileSystemFolder,
                        int charWidth, QList<ColumnSpec>& columns, bool& shellColumns, const TextWidth& textWidth) {
    const ShellDetailsPtr handler = GetColumnHandler(folder, folderPidl);
    // A file-system folder uses the own columns even when it has a handler.
    if (handler && !fileSystemFolder && DescribedColumnCount(*handler) > 0) {
        const QList<ShellColumn> described = DescribeShellColumns(*handler, charWidth);
        if (!described.isEmpty()) {
            columns.clear();
            for (const ShellColumn& column : described) columns.append({column.caption, column.width, false});
            shellColumns = true;
            return true;
        }
    }
    // Own columns already shown are kept and reported as unchanged; a list that showed handler
    // columns, or no columns, gets the own five.
    if (!shellColumns && !columns.isEmpty()) return false;
    shellColumns = false;
    // The sizes and dates are measured here in the default locale.
    columns = OwnColumnSpecs(textWidth);
    return true;
}

ColumnLayout HeaderLayout(const QHeaderView& header, int sortColumn, TGXSortDirection sortDirection) {
    ColumnLayout layout;
    for (int i = 0; i < header.count(); ++i) {
        layout.widths << header.sectionSize(i);
        // order holds the logical column at each visual position, so column 2 moved to the front
        // gives order[0] == 2.
        layout.order << header.logicalIndex(i);
    }
    layout.sortColumn = sortColumn;
    layout.sortDirection = sortDirection;
    return layout;
}

void SaveHeaderLayout(const QHeaderView& header, const shell::ItemIdList& folderPidl, int sortColumn,
                      TGXSortDirection sortDirection) {
    // A null folder PIDL has nowhere to be stored.
    if (folderPidl.isNull()) return;
    ColumnSizeManager().AddColumns(folderPidl, HeaderLayout(header, sortColumn, sortDirection));
}

bool ApplyHeaderLayout(QHeaderView& header, const shell::ItemIdList& folderPidl, int& sortColumn,
                       TGXSortDirection& sortDirection) {
    const TGXColumnSizes* sizes = ColumnSizeManager().Find(folderPidl);
    if (!sizes) return false;
    const int count = header.count();
    // Only columns present both in the header and in the memory are resized; a stored 0 leaves the
    // section's width as it is.
    for (int i = 0; i < std::min(count, int(sizes->Widths.size())); ++i)
        if (sizes->Widths[i] != 0) header.resizeSection(i, sizes->Widths[i]);
    // An order is applied only when it is one of exactly these columns.
    if (sizes->HasOrder() && sizes->Order.size() == count) {
        QList<int> sorted = sizes->Order;
        std::sort(sorted.begin(), sorted.end());
        bool permutation = true;
        // Sorting the order and comparing it with 0..count-1 proves each column appears exactly
        // once, e.g. {2,0,1} passes and {0,0,1} does not.
        for (int i = 0; i < count; ++i) permutation = permutation && sorted[i] == i;
        if (permutation)
            for (int position = 0; position < count; ++position)
                header.moveSection(header.visualIndex(sizes->Order[position]), position);
    }
    // The sort is handed back even when the widths or order could not be applied.
    sortColumn = sizes->SortColumn;
    sortDirection = sizes->SortDirection;
    return true;
}

void SetHeaderWidths(QHeaderView& header, const QList<int>& widths) {
    // Zero or negative fitted widths leave the section as it is.
    for (int i = 0; i < std::min(header.count(), int(widths.size())); ++i)
        if (widths[i] > 0) header.resizeSection(i, widths[i]);
}

EntryDetails FetchEntryDetails(const DetailRequest& request, const QLocale& locale) {
    EntryDetails details;
    // File-system folders skip the handler and always read their files.
    const ShellDetailsPtr handler =
        request.fileSystemFolder ? ShellDetailsPtr() : GetColumnHandler(request.listFolder, request.listFolderPidl);
    if (handler) {
        // Handler texts come back alone; modified, size and cut keep their defaults and sizeRead
        // stays false.
        details.texts = ShellDetailTexts(*handler, request.relativePidl, request.columnCount);
        return details;
    }
    // The folder the row was listed in answers for it, falling back to the bound folder.
    const shell::ShellFolderPtr& folder = request.parentFolder ? request.parentFolder : request.listFolder;
    FileDetailRequest file;
    file.path = shell::PathFromPIDL(request.absolutePidl);
    // Find data comes with file-system items only.
    file.showSize = request.kind == 1 &&
                    (request.listed || shell::HasAttributes(shell::SFGAO_FILESYSTEM, folder, request.relativePidl));
    file.sizeStyle = request.sizeStyle;
    file.typeName = ItemTypeName(request.absolutePidl);
    file.compressed = request.compressed;
    file.folder = folder;
    file.relativePidl = request.relativePidl;
    file.listed = request.listed;
    file.dateText = request.dateText;
    const FileDetails read = ReadFileDetails(file, locale);
    details.texts = read.texts;
    details.modified = read.modified;
    // sizeRead marks size and cut as valid whether or not the file was found.
    details.sizeRead = true;
    details.size = read.size;
    details.cut = read.hidden;
    return details;
}

}  // namespace kv::explorer
