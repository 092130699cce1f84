#pragma once
// The item model behind the explorer tree: it shows TGXTreeNode objects and changes their
// structure for the tree, which decides what is listed. Nothing here touches the namespace.
#include <QAbstractItemModel>
#include <QColor>
#include <functional>
#include <memory>
#include <vector>

#include "explorer/treeview/tree_node.h"

namespace kv::explorer {

class TGXShellTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TGXShellTreeModel(QObject* parent = nullptr);
    ~TGXShellTreeModel() override;

    TGXTreeNode* Root() const { return m_root.get(); }
    void SetRoot(std::unique_ptr<TGXTreeNode> root);  // null clears the tree
    TGXTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TGXTreeNode* node) const;

    // Structural changes, reported to the views.
    void AppendChildren(TGXTreeNode* parent, std::vector<std::unique_ptr<TGXTreeNode>> children);
    void RemoveChild(TGXTreeNode* parent, int row);
    void DeleteChildren(TGXTreeNode* parent);
    // Reorders the children with a strict weak order ("a before b"); nodes keep their identity.
    void SortChildren(TGXTreeNode* parent, const std::function<bool(const TGXTreeNode*, const TGXTreeNode*)>& before);
    void NodeChanged(TGXTreeNode* node);
    void AllChanged();

    // What the tree adds to a node's look: icons, tips and whether a caption may be applied.
    std::function<QVariant(TGXTreeNode*, int role)> ExtraData;
    std::function<bool(TGXTreeNode*, const QString&)> Rename;  // true: the caption takes the text
    QColor CompressedColor;
    bool Checkmarks = false;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static void Renumber(TGXTreeNode* parent, int from);
    std::unique_ptr<TGXTreeNode> m_root;
};

}  // namespace kv::explorer
