#pragma once
// The listing of one folder of a multi-folder listing, done off the GUI thread from a copy of the
// list's rules taken when the listing started: the worker never reads the list view, so a rule
// changed meanwhile cannot reach a listing half done.
#include <QString>
#include <QStringList>
#include <functional>

#include "explorer/listview/gx_types.h"
#include "explorer/listview/listed_item.h"
#include "explorer/listview/wizard_filter.h"
#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"
#include "platform/shell/shell_types.h"
#include "platform/win/wintypes.h"

namespace kv::explorer {

// What decides which children of a folder enter the list.
struct ListingRules {
    QStringList maskLines;  // "*.JPG", "-*.TMP": applied in file-system folders (or with scan criteria)
    TGXFilterOptions filterOptions;
    TGXFolderTypes folderTypes;
    QList<TWizardFilterLine> wizardLines;  // scan criteria; none: no condition
};

// A folder bound through the desktop for listing.
struct BoundFolder {
    shell::ShellFolderPtr folder;
    shell::ItemIdList pidl;  // absolute
    QString path;            // its file-system path
    bool fileSystemFolder = false;
};

// Include and exclude masks ("-" first) against the entry's name: an exclude wins, and with
// include masks one must match. A folder passes unless folders are filtered too.
bool MatchesMaskLines(const QStringList& lines, TGXFilterOptions options, const QString& path, bool isDirectory);
// The size shown for a file: bytes to KB, halves to the even neighbour, at least 1 KB.
qint64 ListedSizeKB(qint64 bytes);
// What the scan criteria read of an entry: its name, size and date (no size and today at 00:00
// when it cannot be read); findData is used when given.
WizardFileFacts WizardFactsOf(const QString& path, const shell::FindData* findData);
// The file-system path of a child of the folder at folderPidl (folderPath when it has one): for a
// plain entry name its bytes joined to the folder's path without asking the shell; empty when the
// child has none.
QString ChildPathIn(const QString& folderPath, const shell::ItemIdList& folderPidl, const shell::ItemIdList& child);
// The enumeration flags for the folder types.
DWORD EnumerationFlagsOf(TGXFolderTypes types);

// Binds an existing folder through the desktop; false (bound untouched) when the path is no
// existing folder or cannot be parsed or bound.
bool BindFolderForListing(HWND owner, const QString& path, BoundFolder& bound);

// Enumerates the bound folder and hands the children that the rules admit to deliver, in
// enumeration order, in batches of at most batchSize. A criterion whose value does not convert
// ends this folder's listing (what was delivered stays) and is answered as false; so is a folder
// that cannot be enumerated. stop is asked between children.
bool ListFolderChildren(HWND owner, const BoundFolder& bound, const ListingRules& rules, int batchSize,
                        const std::function<void(ListedItems&&)>& deliver, const std::function<bool()>& stop = {});

}  // namespace kv::explorer
