#pragma once
// The Qt model over the list view's item model. It holds only a row count, as an owner-data
// control does, and answers each row from what its entry holds so far: data() fetches nothing
// and never touches the disk.
#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>

namespace kv::explorer {

class TGXExplorerListView;

class ExplorerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { CutRole = Qt::UserRole + 1, DropHighlightRole, CompressedRole, OverlayRole };

    explicit ExplorerListModel(TGXExplorerListView* view);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_itemCount; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The end of an in-place edit of a row's name.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    int ItemCount() const { return m_itemCount; }
    void SetItemCount(int count);   // a new list: the views start over
    void RemoveRow(int row);        // one row less; later rows move up
    void AppendRows(int count);     // rows added at the end
    void ColumnsChanged();
    void RowsChanged(int first, int last);
    void Reordered();

private:
    QPixmap IconPixmap(int index, int size) const;
    TGXExplorerListView* m_view;
    int m_itemCount = 0;
    mutable QHash<qint64, QPixmap> m_iconCache;
};

}  // namespace kv::explorer
