#pragma once
// What a drag out of the explorer views carries: the items as a "Shell IDList Array" (the parent
// folder's absolute list, then each item's list relative to it), as text/uri-list and as plain
// text (one path per line, CR LF ended). The payload owns copies of every list it was given.
#include <QList>
#include <QMimeData>
#include <memory>

#include "platform/shell/item_id_list.h"

namespace kv::explorer {

// The data object a drag out of the explorer views hands over.
using TGXDataObject = QMimeData;

// The file-system paths of the items, in order; items without one are left out.
QStringList DragPaths(const QList<shell::ItemIdList>& absolutes);
// Null for no items.
std::unique_ptr<TGXDataObject> BuildDragData(const QList<shell::ItemIdList>& absolutes);

}  // namespace kv::explorer
