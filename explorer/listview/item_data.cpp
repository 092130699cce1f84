/*
 * Derives a row's file-system path from its absolute ID list.
 */
#include "explorer/listview/item_data.h"

#include "platform/shell/shell_common.h"

namespace kv::explorer {

QString TGXItemData::EntryPath() const { return shell::PathFromPIDL(AbsolutePIDL); }

}  // namespace kv::explorer
