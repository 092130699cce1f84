#pragma once
// The process's open registry keys: a handle value names a key path and the rights it was
// opened with.
#include <QMutex>
#include <QString>
#include <cstdint>
#include <unordered_map>

#include "platform/registry/registry_store.h"

namespace kv {

struct OpenRegistryKey {
    RegistryKeyPath path;  // with the key's identity
    uint32_t sam = 0;
    QString database;  // the store file the key was opened in
};

class KeyHandleTable {
public:
    // Handles are multiples of 4 from `first` to `last`; both stay below the predefined keys
    // (0x80000000 and up), and a value is handed out again only once it is free.
    static constexpr uintptr_t kFirstHandle = 0x1000;
    static constexpr uintptr_t kLastHandle = 0x7FFFFFFC;

    explicit KeyHandleTable(uintptr_t first = kFirstHandle, uintptr_t last = kLastHandle);

    static KeyHandleTable& instance();

    // 0 when every handle is in use.
    uintptr_t add(const OpenRegistryKey& key);
    bool find(uintptr_t handle, OpenRegistryKey* found) const;
    bool remove(uintptr_t handle);

private:
    mutable QMutex m_mutex;
    std::unordered_map<uintptr_t, OpenRegistryKey> m_keys;
    uintptr_t m_first;
    uintptr_t m_last;
    uintptr_t m_next;
};

}  // namespace kv
