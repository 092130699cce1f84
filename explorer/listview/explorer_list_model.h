#pragma once
// The Qt model of the explorer list. It owns the rows (the item list) and answers each row from
// what its entry holds so far and from the look the view hands it: data() fetches nothing, never
// touches the disk and never asks the view. Rows arrive as batches of value items (AppendItems),
// which a scan thread or a watcher may deliver by queued signal.
#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <memory>
#include <vector>

#include "explorer/listview/gx_types.h"
#include "explorer/listview/item_data_list.h"
#include "explorer/listview/listed_item.h"
#include "explorer/listview/report_column.h"

namespace kv::explorer {

class ExplorerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { CutRole = Qt::UserRole + 1, DropHighlightRole, CompressedRole, OverlayRole, IconIndexRole };

    // What the rows look like; set by the view whenever one of these changes.
    struct Look {
        TGXViewStyle style = gvsIcon;
        bool showImages = true;
        bool alwaysShowExtension = false;
    };

    ExplorerListModel(ItemListOwner* owner, QObject* parent);
    ~ExplorerListModel() override;

    TGXItemDataList& ItemList() const { return *m_list; }
    static void FillEntry(const ListedItem& item, TGXItemData& entry);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_itemCount; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The end of an in-place edit of a row's name: reported by nameEdited for the row the edited
    // entry holds now.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void SetLook(const Look& look);
    const Look& CurrentLook() const { return m_look; }
    void SetColumns(const QList<ReportColumn>& columns);
    const QList<ReportColumn>& Columns() const { return m_columns; }

    // The system image list's picture `index` in `size` pixels for a screen of `ratio` device
    // pixels per pixel (kept once made).
    QPixmap IconPixmap(int index, int size, qreal ratio = 1.0) const;

    // Thumbnail cells: image 0 is the blank frame.
    const QImage& ThumbImage(int index) const;
    int ThumbImageCount() const { return int(m_thumbImages.size()); }
    int AddThumbnail(const QImage& cell);
    // Puts a row's rendered cell in its slot (a new one when it has none); answers the slot.
    int SetThumbnail(int index, const QImage& cell);
    void ResetThumbnails(const QImage& blank);
    void SetBlankThumbnail(const QImage& blank);

    int ItemCount() const { return m_itemCount; }
    void SetItemCount(int count);   // a new list: the views start over
    // Drops the rows first..last and their entries (the views hear of it before they go).
    void RemoveItems(int first, int last);
    void RowsChanged(int first, int last);
    // A sort moves the entries: persistent indexes (an open editor, the current row, the
    // selection) follow their entries.
    void AboutToReorder();
    void Reordered(const std::vector<int>& newRowOfOld);

    // Entries added to the item list without rows (a listing that shows them in bulk later) become
    // rows at the end.
    void ShowAddedEntries();

public slots:
    // Appends the items as rows at the end, in their order.
    void AppendItems(const kv::explorer::ListedItems& items);

signals:
    void nameEdited(int row, const QString& text);

private:
    std::unique_ptr<TGXItemDataList> m_list;
    int m_itemCount = 0;
    Look m_look;
    QList<ReportColumn> m_columns;
    std::vector<QImage> m_thumbImages;
    mutable QHash<qint64, QPixmap> m_iconCache;
};

}  // namespace kv::explorer
