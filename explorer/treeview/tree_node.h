#pragma once
// One node of the explorer tree: an item of the shell namespace with the folder that holds it,
// its ID lists and what the tree shows of it. Nodes own their children.
#include <QString>
#include <memory>
#include <vector>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

class TGXTreeNode {
public:
    explicit TGXTreeNode(TGXTreeNode* parent = nullptr) : m_parent(parent) {}
    TGXTreeNode(const TGXTreeNode&) = delete;
    TGXTreeNode& operator=(const TGXTreeNode&) = delete;

    bool Compressed = false;
    shell::ShellFolderPtr ParentFolder;  // the folder that holds the item
    shell::ShellFolderPtr Folder;        // the item as a folder, bound when first needed
    shell::ItemIdList RelativePIDL;      // one item ID, relative to ParentFolder
    shell::ItemIdList AbsolutePIDL;      // from the desktop

    QString Text;            // the caption
    int ImageIndex = -1;     // asked for when first drawn
    int SelectedIndex = -1;
    int OverlayIndex = -1;   // -1 none, 0 shared, 1 shortcut
    bool HasChildren = false;  // shows an expand button
    bool Checked = false;

    TGXTreeNode* Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    TGXTreeNode* Item(int index) const { return m_children[size_t(index)].get(); }
    TGXTreeNode* GetFirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    TGXTreeNode* GetNextSibling() const;
    int Index() const { return m_row; }  // position among its parent's children
    int Level() const;

private:
    friend class TGXShellTreeModel;
    TGXTreeNode* m_parent;
    int m_row = 0;
    std::vector<std::unique_ptr<TGXTreeNode>> m_children;
};

}  // namespace kv::explorer
