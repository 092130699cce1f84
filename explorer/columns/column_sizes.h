#pragma once
// The remembered report layout of one folder: column widths, column order and the sort.
#include <QList>

#include "explorer/listview/gx_types.h"
#include "platform/shell/item_id_list.h"

namespace kv::explorer {

class TGXColumnSizeManager;

// What a report view shows of its columns at one moment.
struct ColumnLayout {
    QList<int> widths;  // per column index, in pixels
    QList<int> order;   // display position -> column index
    int sortColumn = 0;
    TGXSortDirection sortDirection = sdAsc;
};

class TGXColumnSizes {
public:
    explicit TGXColumnSizes(TGXColumnSizeManager* sizeManager);
    ~TGXColumnSizes();
    TGXColumnSizes(const TGXColumnSizes&) = delete;
    TGXColumnSizes& operator=(const TGXColumnSizes&) = delete;

    // Widths, order and sort of the layout; the arrays take the layout's column count, however
    // many columns the folder has.
    void StoreColumns(const ColumnLayout& layout);
    // Any order entry non-zero.
    bool HasOrder() const;

    TGXColumnSizeManager* SizeManager;
    shell::ItemIdList FolderPIDL;  // owned
    QList<int> Widths;             // 0 means not remembered
    QList<int> Order;
    int SortColumn = 0;
    TGXSortDirection SortDirection = sdAsc;
};

}  // namespace kv::explorer
