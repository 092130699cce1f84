#pragma once
// One row of the explorer list: what the row shows, fetched lazily, and the IDs that name its item.
#include <QString>
#include <QStringList>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

class TGXItemData {
public:
    // Work not yet done for the row.
    enum PendingFlag : quint8 { kPendingName = 1, kPendingIcon = 2, kPendingDetails = 4, kPendingThumbnail = 8, kPendingAll = 15 };

    QString DisplayName;
    int IconIndex = 0;
    int OverlayIndex = -1;  // -1 none, 0 shared, 1 shortcut
    int Kind = 1;           // 0 folder, 1 anything else
    bool Compressed = false;
    QStringList Details;    // detail column texts, column 1 onward
    qint64 DetailDate = 0;  // the modified time behind the date detail (ms since the epoch)
    bool DropHighlighted = false;
    quint8 Pending = kPendingAll;
    bool Cut = false;
    qint64 SizeKB = 0;
    int ThumbIndex = 0;     // 0 is the blank frame
    bool SavedSelected = false;
    bool SavedMark = false;
    shell::ShellFolderPtr SubFolder;     // the child bound as a folder, or null
    shell::ItemIdList RelativePIDL;      // relative to ParentFolder
    shell::ItemIdList AbsolutePIDL;      // from the desktop
    // The folder the row was listed in; every lazy fetch of the row asks it, so rows of a
    // multi-folder listing reach their own items.
    shell::ShellFolderPtr ParentFolder;
    quint64 Serial = 0;     // unique per model, never reused: identifies the row to the thumbnail worker
    // What the listing read of the item (its find data), kept so that sorting and the detail
    // texts do not read every file again.
    bool Listed = false;
    DWORD ListedAttributes = 0;
    qint64 ListedBytes = 0;
    qint64 ListedModified = 0;  // ms since the epoch

    QString EntryPath() const;

private:
    friend class TGXItemDataList;
    int m_row = -1;  // the row as of the item list's last count; see TGXItemDataList::IndexOf
    int m_sortRank = 0;  // during a sort by text: the rank of the entry's text among all texts
    int m_nameRank = 0;  // during a sort: the rank of the entry's name in ascending name order
};

}  // namespace kv::explorer
