/*
 * Keeps items in a vector whose size is the capacity, with m_count marking how many leading slots
 * are live. item, insert and remove check against the count, while slot and put check against the
 * capacity. Only add and insert grow the vector, by 50 slots and only when it is full.
 */
#pragma once
// The storage both own lists share: `capacity` slots, items in the first `count`, growth by 50.
#include "orvanta/search/index_out_of_bounds.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv::orvanta {

template <class T>
class OwnListStorage {
public:
    static constexpr int32_t kStep = 50;

    OwnListStorage() : m_slots(kStep) {}

    int32_t count() const { return m_count; }
    int32_t capacity() const { return int32_t(m_slots.size()); }

    void add(const T& value) {
        growIfFull();
        m_slots[size_t(m_count++)] = value;
    }
    void clear() {
        // Unlike resetCount, this also shrinks the storage back to 50 default slots.
        m_slots.assign(kStep, T{});
        m_count = 0;
    }
    void resetCount() { m_count = 0; }
    const T& slot(int32_t index) const {
        checkSlot(index);
        return m_slots[size_t(index)];
    }
    const T& item(int32_t index) const {
        if (index < 0 || index >= m_count)
            throw EIndexOutOfBounds();
        return m_slots[size_t(index)];
    }
    void put(const T& value, int32_t index) {
        checkSlot(index);
        m_slots[size_t(index)] = value;
    }
    void insert(const T& value, int32_t index) {
        if (index < 0 || index > m_count)
            throw EIndexOutOfBounds();
        growIfFull();
        // With a count of 3 and an insert at 1, growIfFull first makes sure slot 3 exists, and
        // then items 1 and 2 move to slots 2 and 3.
        std::move_backward(m_slots.begin() + index, m_slots.begin() + m_count, m_slots.begin() + m_count + 1);
        m_slots[size_t(index)] = value;
        ++m_count;
    }
    void remove(int32_t index) {
        if (index < 0 || index >= m_count)
            throw EIndexOutOfBounds();
        // The old last slot keeps its value; only the count drops.
        std::move(m_slots.begin() + index + 1, m_slots.begin() + m_count, m_slots.begin() + index);
        --m_count;
    }
    void setCapacity(int32_t capacity) {
        // Shrinking down to exactly the count is allowed, so the next add has to grow the vector
        // again.
        if (capacity < m_count)
            throw EIndexOutOfBounds();
        m_slots.resize(size_t(capacity));
    }

private:
    void checkSlot(int32_t index) const {
        if (index < 0 || index >= capacity())
            throw EIndexOutOfBounds();
    }
    void growIfFull() {
        // Equality is enough because setCapacity never leaves the capacity below the count.
        if (m_count == capacity())
            m_slots.resize(m_slots.size() + kStep);
    }

    std::vector<T> m_slots;
    int32_t m_count = 0;
};

}  // namespace kv::orvanta
