#pragma once
// The owner-data item model behind the explorer list view: one entry per row, in row order,
// with lazy fetches, the thumbnail queue and its worker, the drop target and the sort.
#include <QHash>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "explorer/listview/gx_types.h"
#include "explorer/listview/item_data.h"
#include "explorer/listview/item_list_owner.h"
#include "explorer/listview/thumb_thread.h"
#include "explorer/listview/thumbnail_source.h"

namespace kv::explorer {

class TGXItemDataList : public QObject {
    Q_OBJECT
public:
    explicit TGXItemDataList(ItemListOwner* owner, QObject* parent = nullptr);
    ~TGXItemDataList() override;

    int Count() const { return int(m_entries.size()); }
    TGXItemData* Items(int index) const;
    int IndexOf(const TGXItemData* entry) const;  // -1 for an entry not in the list
    TGXItemData* Add();
    void Delete(int index);
    void Clear();
    TGXItemData* FindByAbsolutePIDL(const shell::ItemIdList& absolutePidl) const;
    // An entry waiting for its thumbnail, by serial; null when it is gone.
    TGXItemData* FindBySerial(quint64 serial) const;

    void FetchName(TGXItemData& entry);
    void FetchItem(TGXItemData& entry);
    virtual void FetchIcon(TGXItemData& entry);

    // The thumbnail queue holds values taken at queue time; deleting or re-sorting rows never
    // redirects it, and a cell finds its row by serial.
    void QueueThumbnail(int index);
    int QueueCount() const;
    TGXItemData* QueuedItem(int position) const;
    void Dequeue(int position);
    // The rows on screen: their queued thumbnails are rendered before the rest.
    void SetVisibleThumbnailRows(int first, int last);
    void StartThumbnailThread();
    bool ThumbnailWorkerRunning() const;
    // Waits until no worker serves the queue and no render is in flight, at most timeoutMs;
    // false on timeout (tests and shutdown). Delivered cells arrive with the next event loop.
    bool WaitForThumbnails(int timeoutMs = 60000);
    void SetThumbnailSource(std::shared_ptr<ThumbnailSource> source);

    TGXItemData* DropTarget() const { return m_dropTarget; }
    void SetDropTarget(TGXItemData* entry);

    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column);
    TGXSortDirection SortDirection() const { return m_sortDirection; }
    void SetSortDirection(TGXSortDirection direction);
    void Sort();
    void SaveSelection();
    void RestoreSelection();

    // The comparers (result < 0 puts a first).
    virtual int CompareDates(const TGXItemData& a, const TGXItemData& b) const;
    virtual int CompareNames(const TGXItemData& a, const TGXItemData& b) const;
    virtual int CompareSizes(const TGXItemData& a, const TGXItemData& b) const;
    virtual int CompareDetails(const TGXItemData& a, const TGXItemData& b) const;
    virtual int CompareTypes(const TGXItemData& a, const TGXItemData& b) const;
    virtual int CompareFoldersFirst(const TGXItemData& a, const TGXItemData& b) const;

signals:
    // A thumbnail arrived for the row (after the entry took it).
    void thumbnailDelivered(int row);

private:
    friend class TGXThumbThread;
    using Comparer = int (TGXItemDataList::*)(const TGXItemData&, const TGXItemData&) const;
    using KeyCompare = int (*)(const TGXItemData&, const TGXItemData&);
    int Ordered(KeyCompare key, const TGXItemData& a, const TGXItemData& b) const;
    void QuickSort(Comparer compare, int left, int right);
    // Stops the workers without waiting for them and starts over with an empty queue of our own.
    void LetGoOfWorkers();
    void FetchSortDetails(Comparer compare);
    // Ranks every entry's text for the comparer once, so the sort compares numbers.
    void RankSortTexts(Comparer compare);
    // Ranks every entry's name in ascending CompareNames order: from a sort by keys made once per
    // entry when the folder's comparison confirms that order, else by sorting with it.
    void RankNames();
    // Puts the entries in the order of their name ranks (after RankNames succeeded).
    void PlaceByNameRank();
    // Puts the entries in the order of kind, text rank and name rank (after both were ranked);
    // false, with the order untouched, when a rank does not fit the key.
    bool PlaceByRanks();
    int CompareNamesAscending(const TGXItemData& a, const TGXItemData& b) const;
    void NumberRows() const;
    void DeliverThumbnail(quint64 serial, const QImage& cell);
    // Delivers every cell the queue's workers have finished, unless the model let go of it.
    void TakeDeliveredThumbnails(const std::shared_ptr<ThumbQueue>& queue);
    void Unqueue(TGXItemData* entry);

    ItemListOwner* m_owner;
    std::vector<std::unique_ptr<TGXItemData>> m_entries;
    mutable int m_rowsNumbered = 0;  // the leading entries whose own row number is right
    bool m_ranked = false;           // the entries' sort ranks stand for their texts (during a sort)
    bool m_namesRanked = false;      // the entries' name ranks stand for CompareNames (during a sort)
    quint64 m_nextSerial = 1;
    int m_sortColumn = 0;
    TGXSortDirection m_sortDirection = sdAsc;
    TGXItemData* m_dropTarget = nullptr;
    int m_documentIcon = -1;
    int m_executableIcon = -1;

    // Rows whose thumbnail is queued or being rendered, by serial (main thread only).
    QHash<quint64, TGXItemData*> m_queuedBySerial;
    std::shared_ptr<ThumbnailSource> m_source;
    // Shared with the worker serving it; replaced when the rows go.
    std::shared_ptr<ThumbQueue> m_queue;
};

}  // namespace kv::explorer
