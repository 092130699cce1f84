#include "explorer/listview/explorer_list_model.h"

#include <QFileInfo>

#include "explorer/listview/explorer_list_view.h"
#include "platform/shell/system_image_list.h"

namespace kv::explorer {

ExplorerListModel::ExplorerListModel(TGXExplorerListView* view) : QAbstractTableModel(view), m_view(view) {}

int ExplorerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max<int>(1, int(m_view->Columns().size()));
}

QPixmap ExplorerListModel::IconPixmap(int index, int size) const {
    const qint64 key = (qint64(index) << 16) | size;
    auto it = m_iconCache.constFind(key);
    if (it != m_iconCache.constEnd()) return *it;
    const QPixmap pixmap = QPixmap::fromImage(shell::SystemImageList::instance().image(index, size));
    m_iconCache.insert(key, pixmap);
    return pixmap;
}

QVariant ExplorerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_itemCount) return {};
    const TGXItemData* entry = m_view->ItemList().Items(index.row());
    if (!entry) return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0) {
            if (m_view->AlwaysShowExtension()) {
                const QString path = entry->EntryPath();
                if (!path.isEmpty()) return QFileInfo(path).fileName();
            }
            return entry->DisplayName;
        }
        return column - 1 < entry->Details.size() ? entry->Details[column - 1] : QString();
    case Qt::DecorationRole:
        if (column != 0 || !m_view->ShowImages()) return {};
        if (m_view->ViewStyleEx() == gvsThumb) return m_view->ThumbImage(entry->ThumbIndex);
        return IconPixmap(entry->IconIndex, m_view->ViewStyleEx() == gvsIcon ? shell::SystemImageList::kLarge
                                                                             : shell::SystemImageList::kSmall);
    case Qt::TextAlignmentRole:
        if (column > 0 && column < m_view->Columns().size() && m_view->Columns()[column].rightAligned)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case CutRole: return entry->Cut;
    case DropHighlightRole: return entry->DropHighlighted;
    case CompressedRole: return entry->Compressed;
    case OverlayRole: return entry->OverlayIndex;
    default: return {};
    }
}

QVariant ExplorerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return m_view->ColumnCaption(section);
    if (role == Qt::TextAlignmentRole && section < m_view->Columns().size() && m_view->Columns()[section].rightAligned)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ExplorerListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return index.column() == 0 ? flags | Qt::ItemIsEditable : flags;
}

bool ExplorerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole || index.row() >= m_itemCount) return false;
    m_view->Edit(index.row(), value.toString());
    return true;
}

void ExplorerListModel::SetItemCount(int count) {
    beginResetModel();
    m_itemCount = std::max(0, count);
    endResetModel();
}

void ExplorerListModel::RemoveRow(int row) {
    if (row < 0 || row >= m_itemCount) return;
    beginRemoveRows({}, row, row);
    --m_itemCount;
    endRemoveRows();
}

void ExplorerListModel::AppendRows(int count) {
    if (count <= 0) return;
    beginInsertRows({}, m_itemCount, m_itemCount + count - 1);
    m_itemCount += count;
    endInsertRows();
}

void ExplorerListModel::ColumnsChanged() {
    beginResetModel();
    endResetModel();
}

void ExplorerListModel::RowsChanged(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, m_itemCount - 1);
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void ExplorerListModel::Reordered() {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

}  // namespace kv::explorer
