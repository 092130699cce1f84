#include "explorer/treeview/shell_tree_model.h"

#include <algorithm>

namespace kv::explorer {

TGXShellTreeModel::TGXShellTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TGXShellTreeModel::~TGXShellTreeModel() = default;

void TGXShellTreeModel::SetRoot(std::unique_ptr<TGXTreeNode> root) {
    beginResetModel();
    m_root = std::move(root);
    if (m_root) m_root->m_row = 0;
    endResetModel();
}

TGXTreeNode* TGXShellTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() && index.model() == this ? static_cast<TGXTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TGXShellTreeModel::IndexOf(const TGXTreeNode* node) const {
    if (!node) return {};
    return createIndex(node->m_row, 0, const_cast<TGXTreeNode*>(node));
}

void TGXShellTreeModel::Renumber(TGXTreeNode* parent, int from) {
    for (size_t i = size_t(std::max(from, 0)); i < parent->m_children.size(); ++i) parent->m_children[i]->m_row = int(i);
}

void TGXShellTreeModel::AppendChildren(TGXTreeNode* parent, std::vector<std::unique_ptr<TGXTreeNode>> children) {
    if (!parent || children.empty()) return;
    const int first = parent->Count();
    beginInsertRows(IndexOf(parent), first, first + int(children.size()) - 1);
    for (auto& child : children) {
        child->m_parent = parent;
        parent->m_children.push_back(std::move(child));
    }
    Renumber(parent, first);
    endInsertRows();
}

void TGXShellTreeModel::RemoveChild(TGXTreeNode* parent, int row) {
    if (!parent || row < 0 || row >= parent->Count()) return;
    beginRemoveRows(IndexOf(parent), row, row);
    std::unique_ptr<TGXTreeNode> gone = std::move(parent->m_children[size_t(row)]);
    parent->m_children.erase(parent->m_children.begin() + row);
    Renumber(parent, row);
    endRemoveRows();
}

void TGXShellTreeModel::DeleteChildren(TGXTreeNode* parent) {
    if (!parent || parent->m_children.empty()) return;
    beginRemoveRows(IndexOf(parent), 0, parent->Count() - 1);
    std::vector<std::unique_ptr<TGXTreeNode>> gone;
    gone.swap(parent->m_children);
    endRemoveRows();
}

void TGXShellTreeModel::SortChildren(TGXTreeNode* parent,
                                     const std::function<bool(const TGXTreeNode*, const TGXTreeNode*)>& before) {
    if (!parent || parent->Count() < 2) return;
    const QModelIndex parentIndex = IndexOf(parent);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(parent->m_children.begin(), parent->m_children.end(),
                     [&](const std::unique_ptr<TGXTreeNode>& a, const std::unique_ptr<TGXTreeNode>& b) {
                         return before(a.get(), b.get());
                     });
    // Persistent indexes follow their nodes to the new rows.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList from, to;
    for (const QModelIndex& index : persistent) {
        if (index.parent() != parentIndex) continue;
        auto* node = static_cast<TGXTreeNode*>(index.internalPointer());
        from << index;
        to << createIndex(int(std::find_if(parent->m_children.begin(), parent->m_children.end(),
                                           [node](const auto& c) { return c.get() == node; }) -
                              parent->m_children.begin()),
                          index.column(), node);
    }
    Renumber(parent, 0);
    changePersistentIndexList(from, to);
    emit layoutChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
}

void TGXShellTreeModel::NodeChanged(TGXTreeNode* node) {
    if (!node) return;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
}

void TGXShellTreeModel::AllChanged() {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QModelIndex TGXShellTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row == 0 && m_root ? createIndex(0, 0, m_root.get()) : QModelIndex();
    TGXTreeNode* node = NodeOf(parent);
    if (!node || row >= node->Count()) return {};
    return createIndex(row, 0, node->Item(row));
}

QModelIndex TGXShellTreeModel::parent(const QModelIndex& child) const {
    TGXTreeNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TGXShellTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return m_root ? 1 : 0;
    if (parent.column() != 0) return 0;
    TGXTreeNode* node = NodeOf(parent);
    return node ? node->Count() : 0;
}

int TGXShellTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TGXShellTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return bool(m_root);
    TGXTreeNode* node = NodeOf(parent);
    return node && (node->Count() > 0 || node->HasChildren);
}

QVariant TGXShellTreeModel::data(const QModelIndex& index, int role) const {
    TGXTreeNode* node = NodeOf(index);
    if (!node) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return node->Text;
    case Qt::ForegroundRole:
        // A selected row is drawn in the highlight colours whatever this says.
        if (node->Compressed && CompressedColor.isValid()) return CompressedColor;
        return {};
    case Qt::CheckStateRole:
        if (!Checkmarks) return {};
        return node->Checked ? Qt::Checked : Qt::Unchecked;
    default: return ExtraData ? ExtraData(node, role) : QVariant();
    }
}

bool TGXShellTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TGXTreeNode* node = NodeOf(index);
    if (!node) return false;
    if (role == Qt::CheckStateRole && Checkmarks) {
        node->Checked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role != Qt::EditRole) return false;
    const QString text = value.toString();
    if (!Rename || !Rename(node, text)) return false;
    node->Text = text;
    // The rename may have moved the node among its siblings.
    const QModelIndex moved = IndexOf(node);
    emit dataChanged(moved, moved);
    return true;
}

Qt::ItemFlags TGXShellTreeModel::flags(const QModelIndex& index) const {
    if (!NodeOf(index)) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    if (Checkmarks) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

}  // namespace kv::explorer
