#pragma once
// One entry of the path combo box: a place of the namespace at an indentation level.
#include <QString>

#include "platform/shell/item_id_list.h"

namespace kv::explorer {

struct PathComboEntry {
    QString DisplayName;
    QString SortKey;  // "1" or "9" followed by the path or the display name
    int Level = 0;    // 0 desktop, 1 My Computer and the desktop's folders, 2 drives, deeper unfolded
    bool Fixed = true;  // False for the unfolded path entries
    bool Virtual = false;  // no file-system path: the display name is shown
    int IconIndex = -1;
    int OpenIconIndex = -1;
    kv::shell::ItemIdList AbsolutePIDL;
    QString Text;  // the entry's string in the box
};

}  // namespace kv::explorer
