/*
 * Keeps column layouts per folder, with the most recently stored first, in a list capped at
 * MaxFolders. AddColumns moves a known folder's entry to the front, or puts a new entry there that
 * holds a copy of the folder's ID list, and then trims from the back. Find and Get return
 * non-owning pointers, which a later AddColumns, Delete or Clear can leave dangling.
 * ColumnSizeManager hands out one instance shared by all callers.
 */
#include "explorer/columns/column_size_manager.h"

#include "platform/shell/pidl_manager.h"

namespace kv::explorer {

void TGXColumnSizeManager::Clear() { m_entries.clear(); }

void TGXColumnSizeManager::AddColumns(const shell::ItemIdList& folderPidl, const ColumnLayout& layout) {
    // A null folder ID list is ignored, so no entry is ever keyed by it and IndexOfFolder can
    // return -1 for null at once.
    if (folderPidl.isNull()) return;
    std::unique_ptr<TGXColumnSizes> entry;
    const int index = IndexOfFolder(folderPidl);
    if (index < 0) {
        entry = std::make_unique<TGXColumnSizes>(this);
        entry->FolderPIDL = shell::PidlManager().CopyPIDL(folderPidl, QStringLiteral("AddColumns"));
    } else {
        // A known folder's entry is taken out of its place so that the insert below moves it to
        // the front, keeping the list ordered by last store.
        entry = std::move(m_entries[size_t(index)]);
        m_entries.erase(m_entries.begin() + index);
    }
    entry->StoreColumns(layout);
    m_entries.insert(m_entries.begin(), std::move(entry));
    while (int(m_entries.size()) > std::max(MaxFolders, 0)) m_entries.pop_back();
}

int TGXColumnSizeManager::IndexOfFolder(const shell::ItemIdList& folderPidl) const {
    if (folderPidl.isNull()) return -1;
    // A linear search from the front, so recently stored folders are found first.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->FolderPIDL == folderPidl) return int(i);
    return -1;
}

TGXColumnSizes* TGXColumnSizeManager::Find(const shell::ItemIdList& folderPidl) const {
    const int index = IndexOfFolder(folderPidl);
    return index < 0 ? nullptr : m_entries[size_t(index)].get();
}

void TGXColumnSizeManager::Delete(int index) {
    if (index >= 0 && index < Count()) m_entries.erase(m_entries.begin() + index);
}

TGXColumnSizes* TGXColumnSizeManager::Get(int index) const {
    return index >= 0 && index < Count() ? m_entries[size_t(index)].get() : nullptr;
}

TGXColumnSizeManager& ColumnSizeManager() {
    static TGXColumnSizeManager manager;
    return manager;
}

}  // namespace kv::explorer
