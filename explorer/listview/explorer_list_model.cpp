/*
 * Serves the explorer list's rows to Qt from a TGXItemDataList that it owns. m_itemCount is the
 * number of rows the views know of, and it may lag behind the list's own count. Rows reach the
 * views in one of three ways: SetItemCount resets the model, AppendItems fills entries from
 * ListedItem values and inserts them, and ShowAddedEntries turns entries already in the list into
 * rows. Pictures come from an icon cache keyed by index, ratio and size, and from a vector of
 * thumbnail cells whose slot 0 is the blank frame. Reorders move persistent indexes with their
 * entries.
 */
#include "explorer/listview/explorer_list_model.h"

#include <QFileInfo>

#include "platform/shell/system_image_list.h"

namespace kv::explorer {

ExplorerListModel::ExplorerListModel(ItemListOwner* owner, QObject* parent)
    : QAbstractTableModel(parent), m_list(std::make_unique<TGXItemDataList>(owner)) {
    // Registering ListedItems lets AppendItems take batches through a queued connection, which has
    // to copy the argument across threads.
    qRegisterMetaType<kv::explorer::ListedItems>();
}

ExplorerListModel::~ExplorerListModel() = default;

// Copies the listed values into an entry. Without find data, Listed becomes false and the other
// listed fields keep whatever the entry held before.
void ExplorerListModel::FillEntry(const ListedItem& item, TGXItemData& entry) {
    entry.ParentFolder = item.parentFolder;
    entry.SubFolder = item.subFolder;
    entry.RelativePIDL = item.relativePidl;
    entry.AbsolutePIDL = item.absolutePidl;
    entry.Kind = item.kind;
    entry.SizeKB = item.sizeKB;
    entry.Listed = item.findData.has_value();
    if (item.findData) {
        entry.ListedAttributes = item.findData->dwFileAttributes;
        entry.ListedBytes = item.findData->nFileSize;
        entry.ListedModified = item.findData->ftLastWriteTime;
    }
}

int ExplorerListModel::columnCount(const QModelIndex& parent) const {
    // At least one column is always reported. An empty column list therefore still shows names in
    // column 0, and index(row, columnCount() - 1) stays a valid cell.
    return parent.isValid() ? 0 : std::max<int>(1, int(m_columns.size()));
}

QPixmap ExplorerListModel::IconPixmap(int index, int size, qreal ratio) const {
    // The key packs the image index above bit 32, the ratio in hundredths above bit 16 and the
    // size below it. For example, index 5 at ratio 1.5 and size 16 gives (5 << 32) | (150 << 16) |
    // 16.
    const qint64 key = (qint64(index) << 32) | (qint64(qRound(ratio * 100)) << 16) | size;
    auto it = m_iconCache.constFind(key);
    if (it != m_iconCache.constEnd()) return *it;
    const QPixmap pixmap = QPixmap::fromImage(shell::SystemImageList::instance().image(index, size, ratio));
    // Entries are only ever added here, so each distinct request stays cached for the life of the
    // model.
    m_iconCache.insert(key, pixmap);
    return pixmap;
}

QVariant ExplorerListModel::data(const QModelIndex& index, int role) const {
    // Entries past m_itemCount are not yet rows, so they answer nothing even when the list holds
    // them.
    if (!index.isValid() || index.row() >= m_itemCount) return {};
    const TGXItemData* entry = m_list->Items(index.row());
    if (!entry) return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0) {
            // With the extension option on, column 0 shows the file name taken from the entry's
            // path. An entry without a path falls back to its display name.
            if (m_look.alwaysShowExtension) {
                const QString path = entry->EntryPath();
                if (!path.isEmpty()) return QFileInfo(path).fileName();
            }
            return entry->DisplayName;
        }
        // Column n shows detail n - 1. Details that have not been fetched yet give an empty
        // string; data() never starts a fetch.
        return column - 1 < entry->Details.size() ? entry->Details[column - 1] : QString();
    case Qt::DecorationRole:
        if (column != 0 || !m_look.showImages) return {};
        // A ThumbIndex outside the stored cells falls back to the blank cell in slot 0.
        if (m_look.style == gvsThumb) return ThumbImage(entry->ThumbIndex);
        return IconPixmap(entry->IconIndex,
                          m_look.style == gvsIcon ? shell::SystemImageList::kLarge : shell::SystemImageList::kSmall);
    case Qt::TextAlignmentRole:
        // Column 0, the name, keeps the default alignment whatever its column entry says.
        if (column > 0 && column < m_columns.size() && m_columns[column].rightAligned)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case CutRole: return entry->Cut;
    case DropHighlightRole: return entry->DropHighlighted;
    case CompressedRole: return entry->Compressed;
    case OverlayRole: return entry->OverlayIndex;
    case IconIndexRole: return entry->IconIndex;
    default: return {};
    }
}

QVariant ExplorerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0) return {};
    if (role == Qt::DisplayRole) return section < m_columns.size() ? m_columns[section].caption : QString();
    if (role == Qt::TextAlignmentRole && section < m_columns.size() && m_columns[section].rightAligned)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ExplorerListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is selectable and draggable; only the name column can be edited in place.
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    return index.column() == 0 ? flags | Qt::ItemIsEditable : flags;
}

bool ExplorerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The model renames nothing itself. The text goes out through nameEdited, and true only means
    // the edit was handed on.
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole || index.row() >= m_itemCount) return false;
    emit nameEdited(index.row(), value.toString());
    return true;
}

void ExplorerListModel::SetLook(const Look& look) {
    m_look = look;
    // Only the shown rows are marked changed, across all columns, so the views repaint in the new
    // look without a reset.
    if (m_itemCount > 0) emit dataChanged(index(0, 0), index(m_itemCount - 1, columnCount() - 1));
}

void ExplorerListModel::SetColumns(const QList<ReportColumn>& columns) {
    // This is a full reset rather than a header signal, because the number of columns can change.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// The result is returned by reference, so a static empty image stands in when no cell is stored at
// all.
const QImage& ExplorerListModel::ThumbImage(int index) const {
    static const QImage none;
    if (index >= 0 && index < int(m_thumbImages.size())) return m_thumbImages[size_t(index)];
    return m_thumbImages.empty() ? none : m_thumbImages.front();
}

int ExplorerListModel::AddThumbnail(const QImage& cell) {
    m_thumbImages.push_back(cell);
    return int(m_thumbImages.size()) - 1;
}

int ExplorerListModel::SetThumbnail(int index, const QImage& cell) {
    // A null render is not stored. Answering 0 points the row at the blank frame.
    if (cell.isNull()) return 0;
    // A row rendered again keeps its slot; slot 0 is the shared blank cell.
    if (index > 0 && index < int(m_thumbImages.size())) {
        m_thumbImages[size_t(index)] = cell;
        return index;
    }
    return AddThumbnail(cell);
}

void ExplorerListModel::ResetThumbnails(const QImage& blank) {
    // After this, slot 0 holds the new blank. Slot numbers still held by entries now fall past the
    // end, and ThumbImage maps them to the blank until the rows render again.
    m_thumbImages.clear();
    m_thumbImages.push_back(blank);
}

void ExplorerListModel::SetBlankThumbnail(const QImage& blank) {
    if (m_thumbImages.empty()) m_thumbImages.push_back(blank);
    else m_thumbImages.front() = blank;
}

void ExplorerListModel::SetItemCount(int count) {
    beginResetModel();
    // The count is clamped to the list's size: a request above it shows only the entries there
    // are, and a negative count shows none.
    m_itemCount = std::clamp(count, 0, m_list->Count());
    endResetModel();
}

void ExplorerListModel::RemoveItems(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, m_list->Count() - 1);
    if (first > last) return;
    // Only the part of the range the views know of is announced; entries past m_itemCount are
    // deleted without a signal. For example, with 10 shown rows and a range of 8..12, rows 8..9
    // are announced, entries 12 down to 8 are deleted, and 8 rows remain.
    const int shown = std::min(last, m_itemCount - 1);
    if (first <= shown) beginRemoveRows({}, first, shown);
    // Deleting from the end keeps each remaining index naming the same entry.
    for (int row = last; row >= first; --row) m_list->Delete(row);
    if (first <= shown) {
        m_itemCount -= shown - first + 1;
        endRemoveRows();
    }
}

void ExplorerListModel::AppendItems(const ListedItems& items) {
    if (items.isEmpty()) return;
    // Entries that a listing added without rows yet (the owner-data count lags) come first.
    if (m_itemCount != m_list->Count()) SetItemCount(m_list->Count());
    // New rows start after any catch-up, so the announced range is exactly the positions Add()
    // fills next.
    beginInsertRows({}, m_itemCount, m_itemCount + int(items.size()) - 1);
    for (const ListedItem& item : items) FillEntry(item, *m_list->Add());
    // Taking the list's count, rather than adding items.size(), leaves the two counts equal.
    m_itemCount = m_list->Count();
    endInsertRows();
}

void ExplorerListModel::ShowAddedEntries() {
    if (m_list->Count() <= m_itemCount) return;
    beginInsertRows({}, m_itemCount, m_list->Count() - 1);
    m_itemCount = m_list->Count();
    endInsertRows();
}

void ExplorerListModel::RowsChanged(int first, int last) {
    first = std::max(first, 0);
    // The range is clamped to the shown rows; a range that ends up empty emits nothing.
    last = std::min(last, m_itemCount - 1);
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

// The vertical sort hint tells the views that only rows move and the columns stay.
void ExplorerListModel::AboutToReorder() { emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint); }

void ExplorerListModel::Reordered(const std::vector<int>& newRowOfOld) {
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        // newRowOfOld maps each old row to its new one: with {2, 0, 1}, an index on old row 0
        // moves to row 2. Rows outside the map, or mapped below zero, lose their persistent index.
        const int row = index.row() >= 0 && size_t(index.row()) < newRowOfOld.size() ? newRowOfOld[size_t(index.row())] : -1;
        to.append(row >= 0 ? this->index(row, index.column()) : QModelIndex());
    }
    // Persistent indexes are moved before layoutChanged, so the views find the selection and
    // current row already in their new places.
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace kv::explorer
