#include "explorer/listview/item_data_list.h"

#include <QFileInfo>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_new.h"

namespace kv::explorer {

using namespace kv::shell;

namespace {

int Sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Candidate sort keys of a file-system child's name, compared bytewise: the folder's own order is
// then confirmed pair by pair, so a key that does not match it costs time, never a wrong order.
// Each key puts folders first and ends with the name's own bytes, which order names the rule
// ranks alike.
QByteArrayView NameOf(const shell::ItemIdList& child) {
    const QByteArrayView payload = child.firstIdPayload();
    return payload.isEmpty() ? payload : payload.sliced(1);
}

// Keys are written to one buffer that holds all of a sort's: each is written in place through a
// pointer (a name's key, tie-break included, is at most four times its length plus two bytes), not
// a byte at a time.
char* ReserveKey(QByteArray& keys, qsizetype nameSize) {
    const qsizetype at = keys.size();
    keys.resize(at + 4 * nameSize + 4);
    return keys.data() + at;
}

char* AppendTieBreak(char* out, QByteArrayView name) {
    *out++ = '\0';
    std::memcpy(out, name.data(), size_t(name.size()));
    return out + name.size();
}

char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// The name with ASCII letters folded.
void AppendFoldedNameKey(QByteArray& keys, const shell::ItemIdList& child) {
    const QByteArrayView name = NameOf(child);
    char* out = ReserveKey(keys, name.size());
    *out++ = child.kind() == shell::kKindFile ? '\x02' : '\x01';
    for (const char c : name) *out++ = FoldedAscii(c);
    out = AppendTieBreak(out, name);
    keys.resize(out - keys.constData());
}

// What each byte becomes in a natural key: punctuation and symbols by their place in the list
// (before digits and letters), ASCII letters folded, anything else itself.
struct NaturalKeyBytes {
    char byte[256];
    constexpr NaturalKeyBytes() : byte() {
        constexpr char kPunctuation[] = " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
        for (int c = 0; c < 256; ++c) byte[c] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        for (int i = 0; kPunctuation[i]; ++i) byte[uchar(kPunctuation[i])] = char(0x03 + i);
    }
};
constexpr NaturalKeyBytes kNaturalKeyBytes;

// As the desktop's file managers order names: punctuation and symbols before digits, runs of
// digits by their value (no leading zeros, length first), letters without case.
void AppendNaturalNameKey(QByteArray& keys, const shell::ItemIdList& child) {
    const QByteArrayView name = NameOf(child);
    char* out = ReserveKey(keys, name.size());
    *out++ = child.kind() == shell::kKindFile ? '\x02' : '\x01';
    for (qsizetype i = 0; i < name.size();) {
        const char c = name[i];
        if (c >= '0' && c <= '9') {
            qsizetype end = i;
            while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
            qsizetype first = i;
            while (first + 1 < end && name[first] == '0') ++first;
            *out++ = '0';
            *out++ = char(std::min<qsizetype>(end - first, 0x7F));
            std::memcpy(out, name.data() + first, size_t(end - first));
            out += end - first;
            i = end;
            continue;
        }
        *out++ = kNaturalKeyBytes.byte[uchar(c)];
        ++i;
    }
    out = AppendTieBreak(out, name);
    keys.resize(out - keys.constData());
}

// The locale-aware, case-sensitive comparison of the platform.
int LocaleCompare(const QString& a, const QString& b) { return Sign(QString::localeAwareCompare(a, b)); }

QString ExtractFileExt(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

}  // namespace

TGXItemDataList::TGXItemDataList(ItemListOwner* owner, QObject* parent)
    : QObject(parent), m_owner(owner), m_source(std::make_shared<ShellIconThumbnailSource>()),
      m_queue(std::make_shared<ThumbQueue>()) {
    m_queue->Receiver = this;
}

TGXItemDataList::~TGXItemDataList() { Clear(); }

TGXItemData* TGXItemDataList::Items(int index) const {
    return index >= 0 && index < Count() ? m_entries[size_t(index)].get() : nullptr;
}

int TGXItemDataList::IndexOf(const TGXItemData* entry) const {
    if (!entry) return -1;
    // Each entry knows its row; rows from the first deleted one on are renumbered on demand, so
    // deleting many rows in a row costs one renumbering, not one per lookup.
    if (entry->m_row < 0 || entry->m_row >= m_rowsNumbered) NumberRows();
    const int row = entry->m_row;
    return row >= 0 && row < Count() && m_entries[size_t(row)].get() == entry ? row : -1;
}

void TGXItemDataList::NumberRows() const {
    for (int row = m_rowsNumbered; row < Count(); ++row) m_entries[size_t(row)]->m_row = row;
    m_rowsNumbered = Count();
}

TGXItemData* TGXItemDataList::Add() {
    auto entry = std::make_unique<TGXItemData>();
    entry->Serial = m_nextSerial++;
    entry->m_row = Count();
    if (m_rowsNumbered == Count()) ++m_rowsNumbered;
    TGXItemData* raw = entry.get();
    m_entries.push_back(std::move(entry));
    return raw;
}

TGXItemData* TGXItemDataList::FindBySerial(quint64 serial) const { return m_queuedBySerial.value(serial, nullptr); }

void TGXItemDataList::Unqueue(TGXItemData* entry) {
    // A render in flight finds no row for its serial and is dropped.
    if (!m_queuedBySerial.remove(entry->Serial)) return;
    QMutexLocker lock(&m_queue->Lock);
    auto& pending = m_queue->Pending;
    const auto it = std::find_if(pending.begin(), pending.end(),
                                 [&](const ThumbRequest& r) { return r.Serial == entry->Serial; });
    if (it != pending.end()) pending.erase(it);
    m_queue->Visible.remove(entry->Serial);
}

void TGXItemDataList::Delete(int index) {
    TGXItemData* entry = Items(index);
    if (!entry) return;
    if (m_dropTarget == entry) m_dropTarget = nullptr;
    Unqueue(entry);
    m_entries.erase(m_entries.begin() + index);
    m_rowsNumbered = std::min(m_rowsNumbered, index);
}

void TGXItemDataList::LetGoOfWorkers() {
    {
        QMutexLocker lock(&m_queue->Lock);
        m_queue->Receiver = nullptr;
        m_queue->Delivered.clear();
        m_queue->Stop.request_stop();
        m_queue->Changed.wakeAll();
    }
    m_queue = std::make_shared<ThumbQueue>();
    m_queue->Receiver = this;
}

void TGXItemDataList::Clear() {
    // The worker holds values, not entries: it can finish in the background.
    LetGoOfWorkers();
    m_queuedBySerial.clear();
    m_dropTarget = nullptr;
    m_entries.clear();
    m_rowsNumbered = 0;
}

TGXItemData* TGXItemDataList::FindByAbsolutePIDL(const ItemIdList& absolutePidl) const {
    for (const auto& entry : m_entries)
        if (entry->AbsolutePIDL == absolutePidl) return entry.get();
    return nullptr;
}

void TGXItemDataList::FetchName(TGXItemData& entry) {
    if (!(entry.Pending & TGXItemData::kPendingName)) return;
    GetDisplayName(entry.ParentFolder, entry.RelativePIDL, entry.DisplayName);
    entry.Compressed = HasAttributes(SFGAO_COMPRESSED, entry.ParentFolder, entry.RelativePIDL) && !entry.EntryPath().isEmpty();
    entry.Pending &= ~TGXItemData::kPendingName;
}

void TGXItemDataList::FetchItem(TGXItemData& entry) {
    if (entry.Pending == 0) return;
    FetchName(entry);
    if (entry.Pending & TGXItemData::kPendingDetails) {
        entry.Pending &= ~TGXItemData::kPendingDetails;
        m_owner->FetchDetails(entry);
    }
    FetchIcon(entry);
}

void TGXItemDataList::FetchIcon(TGXItemData& entry) {
    const bool thumb = m_owner->ViewStyleEx() == gvsThumb;
    const bool dragging = m_owner->ScrollDragging();
    if ((entry.Pending & TGXItemData::kPendingThumbnail) && thumb && !dragging) QueueThumbnail(IndexOf(&entry));
    const bool showImages = m_owner->ShowImages();
    if ((entry.Pending & TGXItemData::kPendingIcon) && showImages) {
        if (!dragging || entry.Kind == 0) {
            entry.IconIndex = ShellIconIndex(entry.ParentFolder, entry.RelativePIDL, false);
            if (entry.IconIndex == -1) entry.IconIndex = SysIconIndexOfPIDL(entry.AbsolutePIDL, false);
            ULONG attrs = SFGAO_DISPLAYATTRMASK;
            if (entry.ParentFolder && !entry.RelativePIDL.isNull() &&
                SUCCEEDED(entry.ParentFolder->GetAttributesOf(std::span<const ItemIdList>(&entry.RelativePIDL, 1), attrs))) {
                if (attrs & SFGAO_LINK) entry.OverlayIndex = 1;
                if (attrs & SFGAO_SHARE) entry.OverlayIndex = 0;
                entry.Cut = attrs & SFGAO_GHOSTED;
            }
            entry.Pending &= ~TGXItemData::kPendingIcon;
            if (thumb) QueueThumbnail(IndexOf(&entry));
        } else {
            if (m_documentIcon < 0) m_documentIcon = GenericIconIndex(QStringLiteral("ABC.TTT"), FILE_ATTRIBUTE_NORMAL);
            if (m_executableIcon < 0) m_executableIcon = GenericIconIndex(QStringLiteral("ABC.EXE"), FILE_ATTRIBUTE_NORMAL);
            entry.IconIndex = ExtractFileExt(entry.EntryPath()).toUpper() == QLatin1String(".EXE") ? m_executableIcon : m_documentIcon;
        }
    } else if (!(entry.Pending & TGXItemData::kPendingIcon) && !showImages) {
        entry.Pending |= TGXItemData::kPendingIcon;
    }
}

void TGXItemDataList::QueueThumbnail(int index) {
    TGXItemData* entry = Items(index);
    if (!entry || m_owner->ViewStyleEx() != gvsThumb) return;
    if (m_queuedBySerial.contains(entry->Serial)) return;
    m_queuedBySerial.insert(entry->Serial, entry);
    // The ID list is copied now: the worker never reads the row, which a rename may rewrite.
    QMutexLocker lock(&m_queue->Lock);
    m_queue->Pending.push_back(ThumbRequest{entry->Serial, entry->AbsolutePIDL});
}

int TGXItemDataList::QueueCount() const {
    QMutexLocker lock(&m_queue->Lock);
    return int(m_queue->Pending.size());
}

TGXItemData* TGXItemDataList::QueuedItem(int position) const {
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_queue->Lock);
        if (position < 0 || position >= int(m_queue->Pending.size())) return nullptr;
        serial = m_queue->Pending[size_t(position)].Serial;
    }
    return FindBySerial(serial);
}

void TGXItemDataList::Dequeue(int position) {
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_queue->Lock);
        if (position < 0 || position >= int(m_queue->Pending.size())) return;
        serial = m_queue->Pending[size_t(position)].Serial;
        m_queue->Pending.erase(m_queue->Pending.begin() + position);
        m_queue->Visible.remove(serial);
    }
    m_queuedBySerial.remove(serial);
}

void TGXItemDataList::SetVisibleThumbnailRows(int first, int last) {
    QSet<quint64> visible;
    for (int row = std::max(first, 0); row <= last && row < Count(); ++row) {
        const quint64 serial = m_entries[size_t(row)]->Serial;
        if (m_queuedBySerial.contains(serial)) visible.insert(serial);
    }
    QMutexLocker lock(&m_queue->Lock);
    m_queue->Visible = std::move(visible);
}

void TGXItemDataList::SetThumbnailSource(std::shared_ptr<ThumbnailSource> source) {
    m_source = source ? std::move(source) : std::make_shared<ShellIconThumbnailSource>();
}

bool TGXItemDataList::ThumbnailWorkerRunning() const {
    QMutexLocker lock(&m_queue->Lock);
    return m_queue->WorkerRunning;
}

void TGXItemDataList::StartThumbnailThread() {
    {
        QMutexLocker lock(&m_queue->Lock);
        if (m_queue->Pending.empty() || m_queue->WorkerRunning) return;
        m_queue->WorkerRunning = true;
        ++m_queue->Busy;
    }
    TGXThumbThread::Start(m_queue, m_source, m_owner->ThumbCellSize());
}

void TGXItemDataList::DeliverThumbnail(quint64 serial, const QImage& cell) {
    TGXItemData* entry = m_queuedBySerial.take(serial);
    if (!entry) return;  // the row went away meanwhile
    // A row rendered again keeps its image slot, so re-renders do not grow the image list.
    entry->ThumbIndex = m_owner->SetThumbnail(entry->ThumbIndex, cell);
    entry->Pending &= ~TGXItemData::kPendingThumbnail;
    const int row = IndexOf(entry);
    m_owner->RedrawRows(row, row);
    emit thumbnailDelivered(row);
}

void TGXItemDataList::TakeDeliveredThumbnails(const std::shared_ptr<ThumbQueue>& queue) {
    std::vector<std::pair<quint64, QImage>> cells;
    {
        QMutexLocker lock(&queue->Lock);
        if (queue->Receiver != this) return;  // let go of: its rows are gone
        cells.swap(queue->Delivered);
    }
    const QPointer<TGXItemDataList> self(this);
    for (const auto& [serial, cell] : cells) {
        // A slot of a delivery may close the view or change its folder (or run an event loop in
        // which that happens); the rest of the batch then belongs to rows that are gone.
        if (!self || queue != m_queue) return;
        DeliverThumbnail(serial, cell);
    }
}

bool TGXItemDataList::WaitForThumbnails(int timeoutMs) {
    // Only the main thread starts workers, and a worker runs until it finds the queue empty:
    // waiting for the current one is waiting for the queue to drain.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_queue->Lock);
    while (m_queue->WorkerRunning || m_queue->Busy > 0)
        if (!m_queue->Changed.wait(&m_queue->Lock, deadline)) return false;
    return true;
}

void TGXItemDataList::SetDropTarget(TGXItemData* entry) {
    if (entry == m_dropTarget) return;
    if (m_dropTarget) {
        m_dropTarget->DropHighlighted = false;
        const int row = IndexOf(m_dropTarget);
        m_owner->RedrawRows(row, row);
    }
    m_dropTarget = entry;
    if (entry) {
        entry->DropHighlighted = true;
        const int row = IndexOf(entry);
        m_owner->RedrawRows(row, row);
    }
}

void TGXItemDataList::SetSortColumn(int column) {
    if (column == m_sortColumn) return;
    m_sortColumn = column;
    Sort();
}

void TGXItemDataList::SetSortDirection(TGXSortDirection direction) {
    if (direction == m_sortDirection) return;
    m_sortDirection = direction;
    Sort();
}

void TGXItemDataList::SaveSelection() {
    for (const auto& entry : m_entries) {
        entry->SavedSelected = false;
        entry->SavedMark = false;
    }
    for (int row : m_owner->SelectedRows())
        if (TGXItemData* entry = Items(row)) entry->SavedSelected = true;
    if (TGXItemData* mark = Items(m_owner->SelectionMark())) mark->SavedMark = true;
}

void TGXItemDataList::RestoreSelection() {
    QList<int> selected;
    int mark = -1;
    for (int row = 0; row < Count(); ++row) {
        if (m_entries[size_t(row)]->SavedSelected) selected << row;
        if (m_entries[size_t(row)]->SavedMark) mark = row;
    }
    m_owner->ClearFocus();
    m_owner->SetSelectedRows(selected);
    m_owner->SetSelectionMark(mark);
}

void TGXItemDataList::Sort() {
    if (m_entries.empty() || m_owner->IterationRunning()) return;
    SaveSelection();
    Comparer compare = &TGXItemDataList::CompareDetails;
    if (m_owner->ShellColumns()) {
        compare = m_sortColumn == 0 ? &TGXItemDataList::CompareNames : &TGXItemDataList::CompareDetails;
    } else {
        const QString caption = m_owner->ColumnCaption(m_sortColumn);
        auto is = [&](const char* name) { return caption.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("Name")) compare = &TGXItemDataList::CompareNames;
        else if (is("Size")) compare = &TGXItemDataList::CompareSizes;
        else if (is("Modified")) compare = &TGXItemDataList::CompareDates;
        else if (is("Type") && m_owner->SortByExtension()) compare = &TGXItemDataList::CompareTypes;
    }
    // Renumber first: after the sort each entry's old row still stands in it, which gives the
    // permutation for the views' persistent indexes (an open editor, the current row).
    NumberRows();
    m_owner->EntriesAboutToBeReordered();
    auto reordered = qScopeGuard([this] {
        std::vector<int> newRowOfOld(m_entries.size());
        for (int row = 0; row < Count(); ++row) {
            newRowOfOld[size_t(m_entries[size_t(row)]->m_row)] = row;
            m_entries[size_t(row)]->m_row = row;
        }
        m_rowsNumbered = Count();
        m_owner->EntriesReordered(newRowOfOld);
        RestoreSelection();  // also when a comparer threw; the exception reaches the caller
    });
    FetchSortDetails(compare);
    auto unranked = qScopeGuard([this] { m_ranked = m_namesRanked = false; });
    RankNames();
    RankSortTexts(compare);
    if (compare == &TGXItemDataList::CompareNames && m_namesRanked) {
        // The names' order is known: the entries take their places by rank (reversed for
        // descending), names ranked alike in their present order.
        PlaceByNameRank();
        return;
    }
    if ((compare == &TGXItemDataList::CompareDetails || compare == &TGXItemDataList::CompareTypes) && m_ranked &&
        m_namesRanked && PlaceByRanks())
        return;
    QuickSort(compare, 0, Count() - 1);
}

bool TGXItemDataList::PlaceByRanks() {
    // Folders first, then the text's rank, then the name's: with all three known as numbers the
    // order is that of one key per entry (reversed as a whole for descending, as the comparers
    // reverse kind and text and the name comparison reverses itself). Sorting the keys beside
    // the entries' places spares the comparisons' trips to every entry.
    const size_t n = m_entries.size();
    std::vector<std::pair<quint64, quint32>> keyed(n);
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(m_entries[i + kAhead].get());
        const TGXItemData& entry = *m_entries[i];
        if (entry.Kind < 0 || entry.Kind > 0xFF || entry.m_sortRank < 0 || entry.m_sortRank >= (1 << 28) ||
            entry.m_nameRank < 0 || entry.m_nameRank >= (1 << 28))
            return false;  // beyond what the key holds: compared one pair at a time
        keyed[i] = {(quint64(entry.Kind) << 56) | (quint64(entry.m_sortRank) << 28) | quint64(entry.m_nameRank),
                    quint32(i)};
    }
    if (m_sortDirection == sdDesc)
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    else
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<TGXItemData>> placed(n);
    for (size_t i = 0; i < n; ++i) placed[i] = std::move(m_entries[keyed[i].second]);
    m_entries = std::move(placed);
    return true;
}

void TGXItemDataList::PlaceByNameRank() {
    // Ranks run from 0 without gaps, so counting them gives each rank's first place.
    std::vector<size_t> first;
    for (const auto& entry : m_entries) {
        const size_t rank = size_t(entry->m_nameRank);
        if (rank >= first.size()) first.resize(rank + 1, 0);
        ++first[rank];
    }
    const bool descending = m_sortDirection == sdDesc;
    size_t place = 0;
    auto setFirst = [&](size_t rank) {
        const size_t count = first[rank];
        first[rank] = place;
        place += count;
    };
    if (descending)
        for (size_t rank = first.size(); rank-- > 0;) setFirst(rank);
    else
        for (size_t rank = 0; rank < first.size(); ++rank) setFirst(rank);
    std::vector<std::unique_ptr<TGXItemData>> placed(m_entries.size());
    for (auto& entry : m_entries) {
        const size_t rank = size_t(entry->m_nameRank);
        placed[first[rank]++] = std::move(entry);
    }
    m_entries = std::move(placed);
}

int TGXItemDataList::CompareNamesAscending(const TGXItemData& a, const TGXItemData& b) const {
    const int r = CompareNames(a, b);
    return m_sortDirection == sdDesc ? -r : r;
}

void TGXItemDataList::RankNames() {
    const size_t n = m_entries.size();
    std::vector<TGXItemData*> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = m_entries[i].get();
    // Ranks along an order that is ascending by CompareNames; false as soon as a pair is not.
    auto rankAlong = [this, &order] {
        int rank = 0;
        // The order visits the entries all over memory: each entry, then its name, is fetched
        // ahead of its comparison instead of stalling it.
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + 2 * kAhead < order.size()) __builtin_prefetch(order[i + 2 * kAhead]);
            if (i + kAhead < order.size()) __builtin_prefetch(order[i + kAhead]->RelativePIDL.bytes().constData());
            if (i > 0) {
                const int r = CompareNamesAscending(*order[i - 1], *order[i]);
                if (r > 0) return false;
                if (r < 0) ++rank;
            }
            order[i]->m_nameRank = rank;
        }
        return true;
    };
    const bool fileSystemNames = std::all_of(order.begin(), order.end(), [](const TGXItemData* entry) {
        const BYTE kind = entry->RelativePIDL.isSingle() ? entry->RelativePIDL.kind() : 0;
        return kind == shell::kKindFile || kind == shell::kKindFolder;
    });
    if (fileSystemNames) {
        struct Keyed {
            quint64 head;  // the key's eight bytes after the prefix all keys share, big-endian
            qsizetype offset;
            qsizetype size;
            TGXItemData* entry;
        };
        QByteArray keys;
        std::vector<Keyed> keyed(n);
        for (auto appendKey : {&AppendNaturalNameKey, &AppendFoldedNameKey}) {
            keys.clear();
            for (size_t i = 0; i < n; ++i) {
                const qsizetype offset = keys.size();
                appendKey(keys, order[i]->RelativePIDL);
                keyed[i] = {0, offset, keys.size() - offset, order[i]};
            }
            const char* base = keys.constData();
            // Names in one folder often share a long start ("IMG_0"): past it, eight bytes read
            // as one number decide most comparisons without comparing the keys' bytes.
            qsizetype shared = n > 0 ? keyed[0].size : 0;
            for (size_t i = 1; i < n && shared > 0; ++i) {
                const qsizetype limit = std::min(shared, keyed[i].size);
                qsizetype k = 0;
                while (k < limit && base[keyed[0].offset + k] == base[keyed[i].offset + k]) ++k;
                shared = k;
            }
            for (Keyed& key : keyed) {
                quint64 head = 0;
                for (qsizetype k = shared; k < shared + 8; ++k)
                    head = (head << 8) | (k < key.size ? uchar(base[key.offset + k]) : 0);  // a shorter key pads with 0: it comes first
                key.head = head;
            }
            std::sort(keyed.begin(), keyed.end(), [base](const Keyed& a, const Keyed& b) {
                if (a.head != b.head) return a.head < b.head;
                const int r = std::memcmp(base + a.offset, base + b.offset, size_t(std::min(a.size, b.size)));
                return r != 0 ? r < 0 : a.size < b.size;
            });
            for (size_t i = 0; i < n; ++i) order[i] = keyed[i].entry;
            if (rankAlong()) {
                m_namesRanked = true;
                return;
            }
        }
    }
    std::sort(order.begin(), order.end(),
              [this](const TGXItemData* a, const TGXItemData* b) { return CompareNamesAscending(*a, *b) < 0; });
    m_namesRanked = rankAlong();
}

void TGXItemDataList::RankSortTexts(Comparer compare) {
    std::vector<QString> texts(m_entries.size());
    if (compare == &TGXItemDataList::CompareDetails) {
        // The entries lie all over memory: each entry, then its name, is fetched ahead of its turn
        // instead of stalling it (a folder's worth of waits otherwise).
        constexpr size_t kAhead = 8;
        const size_t count = m_entries.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + 2 * kAhead < count) __builtin_prefetch(m_entries[i + 2 * kAhead].get());
            if (i + kAhead < count) __builtin_prefetch(m_entries[i + kAhead]->RelativePIDL.bytes().constData());
            texts[i] = m_owner->SortText(*m_entries[i], m_sortColumn);
        }
    } else if (compare == &TGXItemDataList::CompareTypes) {
        for (size_t i = 0; i < m_entries.size(); ++i) texts[i] = ExtractFileExt(m_entries[i]->EntryPath());
    } else {
        return;
    }
    // A folder holds few distinct types or attribute sets, and rows of one share their text: the
    // distinct texts are found by identity first, then by content, and put in order once.
    const size_t n = m_entries.size();
    std::unordered_map<const QChar*, int> byIdentity;
    QStringList distinct;
    std::vector<int> distinctOf(n);
    for (size_t i = 0; i < n; ++i) {
        const auto [it, fresh] = byIdentity.try_emplace(texts[i].constData(), int(distinct.size()));
        if (fresh) distinct << texts[i];
        distinctOf[i] = it->second;
    }
    QHash<QString, int> rankOf;
    for (const QString& text : distinct) rankOf.insert(text, 0);
    QStringList sorted = rankOf.keys();
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return LocaleCompare(a, b) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i > 0 && LocaleCompare(sorted[i - 1], sorted[i]) != 0) ++rank;
        rankOf[sorted[i]] = rank;
    }
    std::vector<int> rankOfDistinct(size_t(distinct.size()));
    for (qsizetype i = 0; i < distinct.size(); ++i) rankOfDistinct[size_t(i)] = rankOf.value(distinct[i]);
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(m_entries[i + kAhead].get(), 1);
        m_entries[i]->m_sortRank = rankOfDistinct[size_t(distinctOf[i])];
    }
    m_ranked = true;
}

void TGXItemDataList::FetchSortDetails(Comparer compare) {
    if (m_sortColumn <= 0) return;
    // Sizes and dates the listing read serve their comparers as they are; only what is missing
    // is fetched.
    for (const auto& entry : m_entries) {
        if (!(entry->Pending & TGXItemData::kPendingDetails)) continue;
        if (compare == &TGXItemDataList::CompareSizes) continue;
        if (compare == &TGXItemDataList::CompareTypes) continue;
        if (compare == &TGXItemDataList::CompareDetails) continue;  // SortText fetches what it needs
        if (compare == &TGXItemDataList::CompareDates && entry->Listed) continue;
        entry->Pending &= ~TGXItemData::kPendingDetails;
        m_owner->FetchDetails(*entry);
    }
}

void TGXItemDataList::QuickSort(Comparer compare, int left, int right) {
    // Hoare partition around the middle entry; recursion into the left part, a loop for the right.
    while (left < right) {
        int i = left, j = right;
        TGXItemData* pivot = m_entries[size_t((left + right) >> 1)].get();
        do {
            while ((this->*compare)(*m_entries[size_t(i)], *pivot) < 0) ++i;
            while ((this->*compare)(*m_entries[size_t(j)], *pivot) > 0) --j;
            if (i <= j) {
                std::swap(m_entries[size_t(i)], m_entries[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j) QuickSort(compare, left, j);
        left = i;
    }
}

int TGXItemDataList::CompareFoldersFirst(const TGXItemData& a, const TGXItemData& b) const { return a.Kind - b.Kind; }

int TGXItemDataList::Ordered(KeyCompare key, const TGXItemData& a, const TGXItemData& b) const {
    int r = CompareFoldersFirst(a, b);
    if (r == 0) r = key(a, b);
    if (m_sortDirection == sdDesc) r = -r;  // so folders come last in descending order
    if (r == 0) r = CompareNames(a, b);
    return r;
}

int TGXItemDataList::CompareNames(const TGXItemData& a, const TGXItemData& b) const {
    if (m_namesRanked) {
        const int r = Sign(a.m_nameRank - b.m_nameRank);
        return m_sortDirection == sdDesc ? -r : r;
    }
    int r = 0;
    IShellFolder* folder = a.ParentFolder ? a.ParentFolder.get() : b.ParentFolder.get();
    if (folder) {
        const HRESULT hr = folder->CompareIDs(0, a.RelativePIDL, b.RelativePIDL);
        if (SUCCEEDED(hr)) r = CompareOrder(hr);
    }
    if (r == 0) r = LocaleCompare(a.DisplayName, b.DisplayName);
    return m_sortDirection == sdDesc ? -r : r;
}

int TGXItemDataList::CompareSizes(const TGXItemData& a, const TGXItemData& b) const {
    return Ordered([](const TGXItemData& x, const TGXItemData& y) {
        // The listing's byte counts order files within one KB too (and serve the full size style).
        if (x.Listed && y.Listed && x.Kind == 1 && y.Kind == 1) return Sign(x.ListedBytes - y.ListedBytes);
        return Sign(x.SizeKB - y.SizeKB);
    }, a, b);
}

int TGXItemDataList::CompareDates(const TGXItemData& a, const TGXItemData& b) const {
    // Ascending puts the newest first.
    return Ordered([](const TGXItemData& x, const TGXItemData& y) {
        return Sign((y.Listed ? y.ListedModified : y.DetailDate) - (x.Listed ? x.ListedModified : x.DetailDate));
    }, a, b);
}

int TGXItemDataList::CompareDetails(const TGXItemData& a, const TGXItemData& b) const {
    int r = CompareFoldersFirst(a, b);
    if (r == 0) {
        if (m_ranked) {
            r = Sign(a.m_sortRank - b.m_sortRank);
        } else {
            const int index = m_sortColumn - 1;
            // A missing detail reads as empty text.
            const QString da = index >= 0 && index < a.Details.size() ? a.Details[index] : QString();
            const QString db = index >= 0 && index < b.Details.size() ? b.Details[index] : QString();
            r = LocaleCompare(da, db);
        }
    }
    if (m_sortDirection == sdDesc) r = -r;
    if (r == 0) r = CompareNames(a, b);
    return r;
}

int TGXItemDataList::CompareTypes(const TGXItemData& a, const TGXItemData& b) const {
    if (m_ranked) return Ordered([](const TGXItemData& x, const TGXItemData& y) { return Sign(x.m_sortRank - y.m_sortRank); }, a, b);
    return Ordered([](const TGXItemData& x, const TGXItemData& y) {
        return LocaleCompare(ExtractFileExt(x.EntryPath()), ExtractFileExt(y.EntryPath()));
    }, a, b);
}

}  // namespace kv::explorer
