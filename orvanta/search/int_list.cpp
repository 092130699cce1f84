/*
 * Implements the integer list on top of OwnListStorage, with RefCounted supplying QueryInterface
 * and the reference count; NewIntList is how a list is made. Get and IndexOf see only the first
 * Count items, while Put writes any slot below the capacity without changing the count.
 */
#include "orvanta/search/int_list.h"

#include "orvanta/search/own_list_storage.h"
#include "orvanta/search/ref_counted.h"

namespace kv::orvanta {

namespace {

class IntList final : public RefCounted<IIntList, IID_IIntList> {
public:
    void Add(int32_t value) override { m_items.add(value); }
    // The count is read once, so passing the list itself appends one copy of its items.
    void AddList(IIntList* list) override {
        const int32_t count = list->Count();
        for (int32_t i = 0; i < count; ++i)
            Add(list->Get(i));
    }
    void Clear() override { m_items.clear(); }
    void ResetCount() override { m_items.resetCount(); }
    int32_t Count() override { return m_items.count(); }
    int32_t Get(int32_t index) override { return m_items.item(index); }
    void Put(int32_t value, int32_t index) override { m_items.put(value, index); }
    void Insert(int32_t value, int32_t index) override { m_items.insert(value, index); }
    void Delete(int32_t index) override { m_items.remove(index); }
    void SetCapacity(int32_t capacity) override { m_items.setCapacity(capacity); }
    int32_t Capacity() override { return m_items.capacity(); }
    // An empty list gives an empty string.
    QString GetText() override {
        QString text;
        for (int32_t i = 0; i < m_items.count(); ++i)
            text += QLatin1Char(' ') + QString::number(m_items.item(i));
        return text;
    }
    // A miss sets index to -1.
    bool IndexOf(int32_t value, int32_t& index) override {
        for (int32_t i = 0; i < m_items.count(); ++i)
            if (m_items.item(i) == value) {
                index = i;
                return true;
            }
        index = -1;
        return false;
    }

private:
    OwnListStorage<int32_t> m_items;
};

}  // namespace

// The object starts with one reference from RefCounted, and the returned pointer takes over that
// reference.
ComPtr<IIntList> NewIntList() { return ComPtr<IIntList>::attach(new IntList); }

}  // namespace kv::orvanta
