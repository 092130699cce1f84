/*
 * Keeps one folder's remembered layout: StoreColumns overwrites widths, order and sort from a
 * ColumnLayout, and the destructor frees the owned folder PIDL through the PIDL manager.
 */
#include "explorer/columns/column_sizes.h"

#include <algorithm>

#include "platform/shell/pidl_manager.h"

namespace kv::explorer {

TGXColumnSizes::TGXColumnSizes(TGXColumnSizeManager* sizeManager) : SizeManager(sizeManager) {}

TGXColumnSizes::~TGXColumnSizes() { shell::PidlManager().FreePIDL(FolderPIDL); }

void TGXColumnSizes::StoreColumns(const ColumnLayout& layout) {
    Widths = layout.widths;
    Order = layout.order;
    SortColumn = layout.sortColumn;
    SortDirection = layout.sortDirection;
}

// An order whose entries are all zero counts as no order.
bool TGXColumnSizes::HasOrder() const {
    return std::any_of(Order.cbegin(), Order.cend(), [](int entry) { return entry != 0; });
}

}  // namespace kv::explorer
