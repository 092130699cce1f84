/*
 * Decides which children of a folder enter a multi-folder listing and turns each admitted child
 * into a ListedItem. BindFolderForListing resolves a path to a BoundFolder through the desktop,
 * and ListFolderChildren then enumerates it, finding each child's path with ChildPathIn and
 * testing it with MatchesMaskLines and the scan criteria, whose facts come from WizardFactsOf.
 * File sizes pass through ListedSizeKB, and admitted items reach the caller through deliver in
 * batches.
 */
#include "explorer/listview/folder_listing.h"

#include <QDateTime>

#include "explorer/listview/file_mask.h"
#include "explorer/listview/wizard_filter.h"
#include "platform/shell/file_system_folder.h"
#include "platform/shell/pidl_manager.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"

namespace kv::explorer {

using namespace kv::shell;

bool MatchesMaskLines(const QStringList& lines, TGXFilterOptions options, const QString& path, bool isDirectory) {
    // Only a folder with a path skips the masks; with an empty path the masks are tested against
    // an empty name.
    if (isDirectory && !path.isEmpty() && !(options & foFilterFolders)) return true;
    const QString name = path.isEmpty() ? QString() : path.section(QLatin1Char('/'), -1);
    bool hasInclude = false, included = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('-'))) {
            if (MatchesFileMask(line.mid(1), name)) return false;  // an exclude mask wins wherever it stands
        } else {
            hasInclude = true;
            // After the first matching include the other includes are not tested, but every
            // exclude still is: with "*.JPG" and "-IMG*", "IMG1.JPG" is refused.
            if (!included) included = MatchesFileMask(line, name);
        }
    }
    return hasInclude ? included : true;
}

qint64 ListedSizeKB(qint64 bytes) {
    qint64 kb = bytes / 1024;
    const qint64 rest = bytes % 1024;
    // Rounds halves to the even neighbour: 1536 bytes give 2 KB, 2560 bytes also give 2 KB, and
    // any count up to 512 bytes, 0 included, gives 1 KB.
    if (rest > 512 || (rest == 512 && (kb & 1))) ++kb;
    return kb == 0 ? 1 : kb;
}

// ftIncludeSystem adds no flag here; ListFolderChildren applies it when choosing which children to
// keep.
DWORD EnumerationFlagsOf(TGXFolderTypes types) {
    DWORD flags = 0;
    if (types & ftFolders) flags |= SHCONTF_FOLDERS;
    if (types & ftNonFolders) flags |= SHCONTF_NONFOLDERS;
    if (types & ftIncludeHidden) flags |= SHCONTF_INCLUDEHIDDEN;
    return flags;
}

bool BindFolderForListing(HWND owner, const QString& path, BoundFolder& bound) {
    if (path.isEmpty() || !IsDirectory(path)) return false;
    ShellFolderPtr desktop, folder;
    if (FAILED(SHGetDesktopFolder(desktop)) || !desktop) return false;
    ItemIdList pidl;
    if (!GetItemIDFromPath(owner, desktop, path, pidl)) return false;
    // An empty ID list names the desktop itself, used as the folder without binding;
    // fileSystemFolder then stays false, as there is no parent to ask.
    if (pidl.isEmpty()) folder = desktop;
    else if (FAILED(desktop->BindToObject(pidl, folder)) || !folder) return false;
    BoundFolder result;
    result.folder = folder;
    result.pidl = pidl;
    if (!SHGetPathFromIDList(pidl, result.path)) result.path.clear();
    if (!pidl.isEmpty()) {
        ShellFolderPtr parent;
        const ItemIdList parentPidl = pidl.parent();
        if (parentPidl.isEmpty()) parent = desktop;
        else if (FAILED(desktop->BindToObject(parentPidl, parent))) parent.reset();
        result.fileSystemFolder = parent && HasAttributes(SFGAO_FILESYSTEM, parent, pidl.last());
    }
    bound = std::move(result);
    return true;
}

WizardFileFacts WizardFactsOf(const QString& path, const FindData* findData) {
    WizardFileFacts facts;
    facts.fileName = path.isEmpty() ? QString() : path.section(QLatin1Char('/'), -1);
    FindData own;
    if (!findData && !path.isEmpty() && FileSystemShellFolder::FindDataOfPath(path, own)) findData = &own;
    if (findData) {
        facts.sizeBytes = findData->nFileSize;
        facts.lastWriteMs = findData->ftLastWriteTime;
    } else {
        // Unreadable: no size, and dated today at 00:00.
        facts.lastWriteMs = QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch();
    }
    return facts;
}

QString ChildPathIn(const QString& folderPath, const ItemIdList& folderPidl, const ItemIdList& child) {
    // Without a folder path the shell is asked for the combined ID list's path, and a null folder
    // ID list gives no path.
    if (folderPath.isEmpty()) return folderPidl.isNull() ? QString() : PathFromPIDL(folderPidl + child);
    if (!child.isSingle()) return {};
    const BYTE kind = child.kind();
    if (kind != kKindFolder && kind != kKindFile) return {};
    const QByteArray name = child.nameUtf8At(0);
    // A name that fails the plain-entry test gives an empty path; an accepted one is joined with
    // exactly one slash, so "/data/pics/" or "/data/pics" with "a.jpg" both give
    // "/data/pics/a.jpg".
    if (!IsPlainEntryName(name)) return {};
    // The name's bytes decoded losslessly, so a name that is not UTF-8 still reaches its file.
    return folderPath.endsWith(QLatin1Char('/')) ? folderPath + PathFromBytes(name)
                                                 : folderPath + QLatin1Char('/') + PathFromBytes(name);
}

bool ListFolderChildren(HWND owner, const BoundFolder& bound, const ListingRules& rules, int batchSize,
                        const std::function<void(ListedItems&&)>& deliver, const std::function<bool()>& stop) {
    std::unique_ptr<IEnumIDList> children;
    if (!bound.folder || FAILED(bound.folder->EnumObjects(owner, EnumerationFlagsOf(rules.folderTypes), children)) ||
        !children)
        return false;
    // Masks alone filter only in a file-system folder; when scan criteria are present, the masks
    // are tested in any folder as well.
    const bool filterActive = bound.fileSystemFolder && !rules.maskLines.isEmpty();
    ListedItems batch;
    bool complete = true;
    try {
        ItemIdList child;
        FindData found;
        while (children->Next(child, &found) == S_OK) {
            // Asked after Next has already fetched a child, which is then dropped; a stopped
            // listing still returns true.
            if (stop && stop()) break;
            // INVALID_FILE_ATTRIBUTES means the enumerator gave no find data for this child, so
            // the later steps ask the shell or the file system instead.
            const FindData* data = found.dwFileAttributes != INVALID_FILE_ATTRIBUTES ? &found : nullptr;
            const QString path = ChildPathIn(bound.path, bound.pidl, child);
            bool keep;
            if (!rules.wizardLines.isEmpty() || filterActive) {
                const bool isDirectory = data ? (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                              : HasFileAttribute(path, FILE_ATTRIBUTE_DIRECTORY);
                keep = MatchesMaskLines(rules.maskLines, rules.filterOptions, path, isDirectory);
                if (keep && !rules.wizardLines.isEmpty()) keep = MatchesWizardLines(rules.wizardLines, WizardFactsOf(path, data));
            } else if (rules.folderTypes & ftIncludeSystem) {
                keep = true;
            } else {
                keep = !path.isEmpty();  // virtual items are dropped
            }
            if (!keep) continue;
            ListedItem item;
            // Children without find data are bound as folders on trial; a failed bind leaves
            // subFolder null.
            if (!data || (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                if (FAILED(bound.folder->BindToObject(child, item.subFolder))) item.subFolder.reset();
            item.relativePidl = child;
            item.absolutePidl = PidlManager().CombinePIDLs(bound.pidl, child, QStringLiteral("GetItemData"));
            item.parentFolder = bound.folder;
            if (data) item.kind = (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
            else item.kind = HasAttributes(SFGAO_FOLDER, bound.folder, child) ? 0 : 1;
            if (data && !path.isEmpty()) item.findData = *data;
            // Sizes go only to files with a path; a file whose data cannot be read counts as 0
            // bytes and so shows 1 KB.
            if (item.kind == 1 && !path.isEmpty() && (data || HasAttributes(SFGAO_FILESYSTEM, bound.folder, child))) {
                FindData own;
                qint64 bytes = 0;
                if (data) bytes = data->nFileSize;
                else if (FileSystemShellFolder::FindDataOfPath(path, own)) bytes = own.nFileSize;
                item.sizeKB = ListedSizeKB(bytes);
            }
            batch.append(std::move(item));
            // A batchSize of 1 or less delivers every item on its own, since the check follows the
            // append.
            if (batch.size() >= batchSize) deliver(std::exchange(batch, {}));
        }
    } catch (const ShellError&) {
        complete = false;  // a criterion that does not convert ends this folder
    }
    // The remainder is delivered after a ShellError too, so items kept before the error are not
    // lost.
    if (!batch.isEmpty()) deliver(std::move(batch));
    return complete;
}

}  // namespace kv::explorer
