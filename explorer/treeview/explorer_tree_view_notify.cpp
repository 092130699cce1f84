// The tree view's half of change notification: nodes follow the shell's events, a burst of
// events in one folder arriving merged as one update of that folder.
#include "explorer/treeview/explorer_tree_view.h"

namespace kv::explorer {

using namespace kv::shell;

void TGXExplorerTreeView::SetupChangeNotification() {
    m_shellNotifier = new TGXFileNotifier(this);
    m_shellNotifier->SetConcatenateEvents(true);
    m_shellNotifier->OnFileChange = [this](TGXFileEvents events, const ItemIdList& p1, const ItemIdList& p2) {
        FileChange(events, p1, p2);
    };
}

void TGXExplorerTreeView::SetAutoRefresh(bool on) {
    m_autoRefresh = on;
    m_shellNotifier->SetActive(on);
}

void TGXExplorerTreeView::DeleteNodeOfEvent(TGXTreeNode* node) {
    TGXTreeNode* parent = node->Parent();
    if (!parent) return;  // the root stays
    const bool wasSelected = Selected() == node;
    if (wasSelected) {
        // The node above takes the selection first, so a linked list moves with it.
        TGXTreeNode* above = NextVisible(node, true);
        SetSelected(above && above != node ? above : parent);
    }
    m_model->RemoveChild(parent, node->Index());
    if (wasSelected && Selected()) Change(Selected());
}

void TGXExplorerTreeView::FileChange(TGXFileEvents events, const ItemIdList& p1, const ItemIdList& p2) {
    const bool nonFolders = m_folderTypes & ftNonFolders;
    if (events.contains(feRenameFolder) || (events.contains(feRenameItem) && nonFolders)) {
        const ItemIdList from = p1.parent(), to = p2.parent();
        if (from == to) {
            if (TGXTreeNode* node = FindNodeByPIDL(from)) ExpandObjectNode(node);
        } else {
            if (TGXTreeNode* node = FindNodeByPIDL(p1)) DeleteNodeOfEvent(node);
            if (TGXTreeNode* node = FindNodeByPIDL(to)) ExpandObjectNode(node);
        }
    }
    if (events.contains(feDriveRemoved) || events.contains(feRmDir) || (events.contains(feDelete) && nonFolders)) {
        if (TGXTreeNode* node = FindNodeByPIDL(p1)) DeleteNodeOfEvent(node);
    }
    if (events.contains(feMkDir) || events.contains(feDriveAddGUI) || (events.contains(feCreate) && nonFolders)) {
        if (!FindNodeByPIDL(p1)) {
            if (TGXTreeNode* parent = FindNodeByPIDL(p1.parent())) {
                if (IsExpanded(parent)) {
                    AddNewNode(parent, p1);
                } else if (!parent->HasChildren) {
                    parent->HasChildren = true;
                    m_model->NodeChanged(parent);
                }
            }
        }
    }
    for (TGXFileEvent media : {feMediaRemoved, feMediaInserted}) {
        if (!events.contains(media)) continue;
        TGXTreeNode* node = FindNodeByPIDL(p1);
        if (!node || !IsDriveRoot(node->AbsolutePIDL)) continue;
        node->ImageIndex = SysIconIndexOfPIDL(node->AbsolutePIDL, false);
        node->SelectedIndex = SysIconIndexOfPIDL(node->AbsolutePIDL, true);
        DisplayNameOfPIDL(node->AbsolutePIDL, node->Text);
        m_model->NodeChanged(node);
    }
    for (TGXFileEvent update : {feFreeSpace, feUpdateDir}) {
        if (!events.contains(update)) continue;
        TGXTreeNode* node = FindNodeByPIDL(p1);
        if (node && isValidPIDL(node->AbsolutePIDL)) ExpandObjectNode(node);
    }
}

}  // namespace kv::explorer
