/*
 * Copies, combines and frees ID lists as plain values. Track receives each new list and its label
 * but does nothing with them. The allocator is the shell malloc, fetched once at construction.
 */
#include "platform/shell/pidl_manager.h"

namespace kv::shell {

TGXPidlManager::TGXPidlManager() : m_malloc(&SHGetMalloc()) {}

void TGXPidlManager::Track(const ItemIdList&, const QString&) const {}

// Freeing is assigning a null list, so a null input simply stays null.
void TGXPidlManager::FreePIDL(ItemIdList& pidl) const { pidl = ItemIdList(); }

ItemIdList TGXPidlManager::CopyPIDL(const ItemIdList& pidl, const QString& label) const {
    if (pidl.isNull()) return {};
    // The copy is rebuilt from the source's bytes.
    ItemIdList copy = ItemIdList::fromBytes(pidl.bytes());
    Track(copy, label);
    return copy;
}

ItemIdList TGXPidlManager::CopyFirstID(const ItemIdList& pidl, const QString& label) const {
    if (pidl.isNull()) return {};
    // A non-null empty list is the desktop, and its "first ID" is the desktop list itself.
    ItemIdList first = pidl.isEmpty() ? ItemIdList::desktop() : pidl.first();
    Track(first, label);
    return first;
}

ItemIdList TGXPidlManager::CombinePIDLs(const ItemIdList& a, const ItemIdList& b, const QString& label) const {
    ItemIdList combined = a + b;
    Track(combined, label);
    return combined;
}

TGXPidlManager& PidlManager() {
    static TGXPidlManager manager;
    return manager;
}

}  // namespace kv::shell
