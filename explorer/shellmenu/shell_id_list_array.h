#pragma once
// Items given by absolute ID lists: their "Shell IDList Array", and the folder and child lists
// through which a verb reaches exactly them, also when they lie in different folders.
#include <QByteArray>
#include <QList>

#include "platform/shell/shell_folder.h"

namespace kv::shellmenu {

// The common parent's absolute list and each item's last ID; when the items lie in different
// folders, the desktop (the empty list) and the absolute lists. Empty for no items or a nil list.
QByteArray BuildShellIdListArray(const QList<kv::shell::ItemIdList>& absolutes);

// The items' common parent folder (bound through the desktop) and their last IDs; when they lie
// in different folders, the desktop folder and the absolute lists themselves, so each item is
// reached through its own folder and never through a same-named item elsewhere.
HRESULT FolderAndChildrenOf(const QList<kv::shell::ItemIdList>& absolutes, kv::shell::ShellFolderPtr& folder,
                            QList<kv::shell::ItemIdList>& children);

}  // namespace kv::shellmenu
