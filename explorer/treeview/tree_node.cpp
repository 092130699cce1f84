/*
 * Walks the node's parent links: the next sibling is its parent's child at the following row, and
 * the level counts its ancestors.
 */
#include "explorer/treeview/tree_node.h"

namespace kv::explorer {

TGXTreeNode* TGXTreeNode::GetNextSibling() const {
    if (!m_parent || m_row + 1 >= m_parent->Count()) return nullptr;
    return m_parent->Item(m_row + 1);
}

int TGXTreeNode::Level() const {
    int level = 0;
    for (const TGXTreeNode* node = m_parent; node; node = node->m_parent) ++level;
    return level;
}

}  // namespace kv::explorer
