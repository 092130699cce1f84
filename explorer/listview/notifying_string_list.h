/*
 * Keeps a list of strings and calls one callback after each change. BeginUpdate and EndUpdate nest
 * by a counter, and a change made inside them only marks the list dirty. The outermost EndUpdate
 * then calls back once, and does not call back at all when nothing changed in between.
 */
#pragma once
// A string list that reports each change (outside BeginUpdate/EndUpdate) to its owner.
#include <QStringList>
#include <functional>

namespace kv::explorer {

class NotifyingStringList {
public:
    explicit NotifyingStringList(std::function<void()> changed = {}) : m_changed(std::move(changed)) {}

    int Count() const { return int(m_lines.size()); }
    const QString& operator[](int index) const { return m_lines[index]; }
    const QStringList& lines() const { return m_lines; }

    void Add(const QString& line) {
        m_lines.append(line);
        Changed();
    }
    void Delete(int index) {
        // Out-of-range indexes are ignored and report no change.
        if (index < 0 || index >= m_lines.size()) return;
        m_lines.removeAt(index);
        Changed();
    }
    void Clear() {
        if (m_lines.isEmpty()) return;  // clearing an empty list changes nothing
        m_lines.clear();
        Changed();
    }
    // One change for the whole assignment.
    void Assign(const QStringList& lines) {
        BeginUpdate();
        m_lines = lines;
        // The flag is set directly because the plain assignment goes through no Changed call. As a
        // result Assign reports even when the new lines equal the old ones.
        m_dirty = true;
        EndUpdate();
    }
    void BeginUpdate() { ++m_updates; }
    void EndUpdate() {
        // An EndUpdate without a matching BeginUpdate does nothing, so the counter never drops
        // below zero. With two nested pairs around one Add, only the outer EndUpdate calls back,
        // and it does so once.
        if (m_updates > 0 && --m_updates == 0 && m_dirty) {
            m_dirty = false;
            if (m_changed) m_changed();
        }
    }

private:
    void Changed() {
        if (m_updates > 0) {
            m_dirty = true;
            return;
        }
        if (m_changed) m_changed();
    }
    QStringList m_lines;
    std::function<void()> m_changed;
    int m_updates = 0;
    bool m_dirty = false;
};

}  // namespace kv::explorer
