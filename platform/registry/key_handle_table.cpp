#include "platform/registry/key_handle_table.h"

namespace kv {

KeyHandleTable::KeyHandleTable(uintptr_t first, uintptr_t last)
    : m_first(first & ~uintptr_t(3)), m_last(last & ~uintptr_t(3)), m_next(m_first) {}

KeyHandleTable& KeyHandleTable::instance() {
    static KeyHandleTable table;
    return table;
}

uintptr_t KeyHandleTable::add(const OpenRegistryKey& key) {
    QMutexLocker lock(&m_mutex);
    const uintptr_t capacity = (m_last - m_first) / 4 + 1;
    if (m_keys.size() >= capacity)
        return 0;
    // Wraps at the end of the range and skips values still in use.
    while (m_keys.count(m_next) > 0)
        m_next = m_next >= m_last ? m_first : m_next + 4;
    const uintptr_t handle = m_next;
    m_next = m_next >= m_last ? m_first : m_next + 4;
    m_keys.emplace(handle, key);
    return handle;
}

bool KeyHandleTable::find(uintptr_t handle, OpenRegistryKey* found) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_keys.find(handle);
    if (it == m_keys.end())
        return false;
    *found = it->second;
    return true;
}

bool KeyHandleTable::remove(uintptr_t handle) {
    QMutexLocker lock(&m_mutex);
    return m_keys.erase(handle) > 0;
}

}  // namespace kv
