#pragma once
// The process-wide services that tests replace (message dialogs, program starts, menus...) each
// keep a pointer to their current replacement, null for their built-in implementation.
#include <utility>

namespace kv {

// Installs `replacement` in `slot` for the current scope and puts the previous one back when
// destroyed, so replacements nest. The slot stays private to the service's own source file; the
// service's named scope class passes it in.
template <class Service>
class ScopedOverride {
public:
    ScopedOverride(Service*& slot, Service& replacement)
        : m_slot(slot), m_previous(std::exchange(slot, &replacement)) {}
    ~ScopedOverride() { m_slot = m_previous; }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    Service*& m_slot;
    Service* m_previous;
};

}  // namespace kv
