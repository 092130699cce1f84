#pragma once
// One child of a folder as a listing found it, handed to the list model by value: a scan thread
// or a folder watcher builds these off the main thread and the model turns them into rows.
#include <QList>
#include <QMetaType>
#include <optional>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

struct ListedItem {
    shell::ShellFolderPtr parentFolder;  // the folder it was listed in; its lazy fetches ask it
    shell::ShellFolderPtr subFolder;     // the child bound as a folder, or null
    shell::ItemIdList relativePidl;
    shell::ItemIdList absolutePidl;
    int kind = 1;                        // 0 folder, 1 anything else
    qint64 sizeKB = 0;
    std::optional<shell::FindData> findData;  // what the enumeration read, when it read anything
};

using ListedItems = QList<ListedItem>;

}  // namespace kv::explorer

Q_DECLARE_METATYPE(kv::explorer::ListedItems)
