#pragma once
// Finding the tree view's nodes by caption in tests.
#include <QStringList>

#include "explorer/treeview/explorer_tree_view.h"

namespace kv::explorer::test {

// The captions of the node's children, in order.
inline QStringList Captions(const TGXTreeNode* node) {
    QStringList captions;
    for (int i = 0; i < node->Count(); ++i) captions << node->Item(i)->Text;
    return captions;
}

// The node's child with the caption; null when it has none.
inline TGXTreeNode* Child(const TGXTreeNode* node, const QString& caption) {
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->Text == caption) return node->Item(i);
    return nullptr;
}

}  // namespace kv::explorer::test
