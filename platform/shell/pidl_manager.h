#pragma once
// The process-wide ID-list manager: allocating, copying, combining and freeing item ID lists.
// Lists are values here (ItemIdList); freeing makes one nil. The label names the caller, as the
// tracking step asks; nothing reads the tracking, so it records nothing.
#include <QString>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_malloc.h"

namespace kv::shell {

class TGXPidlManager {
public:
    TGXPidlManager();

    void FreePIDL(ItemIdList& pidl) const;  // nil is ignored
    ItemIdList CopyPIDL(const ItemIdList& pidl, const QString& label = {}) const;      // nil for nil
    ItemIdList CopyFirstID(const ItemIdList& pidl, const QString& label = {}) const;   // nil for nil
    ItemIdList CombinePIDLs(const ItemIdList& a, const ItemIdList& b, const QString& label = {}) const;

    IMalloc& allocator() const { return *m_malloc; }

private:
    void Track(const ItemIdList& pidl, const QString& label) const;
    IMalloc* m_malloc;
};

// The one instance of the process (created on first use, before any list view).
TGXPidlManager& PidlManager();

}  // namespace kv::shell
