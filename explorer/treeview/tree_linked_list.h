#pragma once
// What the explorer tree asks of a list view it drives.
#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

class TGXExplorerTreeView;

class TreeLinkedList {
public:
    virtual ~TreeLinkedList() = default;
    virtual void SetFolderandPIDL(const shell::ShellFolderPtr& folder, const shell::ItemIdList& absolutePidl) = 0;
    virtual void ReleaseFolder(bool clear) = 0;
    virtual void RefreshView() = 0;
    // The tree this list follows (null unlinks).
    virtual void SetLinkedTreeView(TGXExplorerTreeView* tree) = 0;
};

}  // namespace kv::explorer
