#pragma once
// The process-wide memory of report layouts, per folder, most recently stored first. It lives in
// memory only: nothing is written anywhere, and the layouts end with the program.
#include <memory>
#include <vector>

#include "explorer/columns/column_sizes.h"

namespace kv::explorer {

class TGXColumnSizeManager {
public:
    TGXColumnSizeManager() = default;
    ~TGXColumnSizeManager() = default;
    TGXColumnSizeManager(const TGXColumnSizeManager&) = delete;
    TGXColumnSizeManager& operator=(const TGXColumnSizeManager&) = delete;

    void Clear();
    // Stores the layout for the folder and puts its entry first; the least recently stored
    // entry beyond MaxFolders is dropped.
    void AddColumns(const shell::ItemIdList& folderPidl, const ColumnLayout& layout);
    TGXColumnSizes* Find(const shell::ItemIdList& folderPidl) const;
    int IndexOfFolder(const shell::ItemIdList& folderPidl) const;  // -1 when absent
    int Count() const { return int(m_entries.size()); }
    void Delete(int index);
    TGXColumnSizes* Get(int index) const;

    int MaxFolders = 100;

private:
    std::vector<std::unique_ptr<TGXColumnSizes>> m_entries;
};

// The one instance of the process, shared by every explorer list view.
TGXColumnSizeManager& ColumnSizeManager();

}  // namespace kv::explorer
