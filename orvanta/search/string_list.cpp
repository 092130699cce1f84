/*
 * Implements IStringList on top of an OwnListStorage of QStrings, and adds text joining and exact
 * or substring lookups to the storage's slot rules. NewStringList is the only way to get one, and
 * it hands the list out as a ComPtr.
 */
#include "orvanta/search/string_list.h"

#include "orvanta/search/own_list_storage.h"
#include "orvanta/search/ref_counted.h"

namespace kv::orvanta {

namespace {

class StringList final : public RefCounted<IStringList, IID_IStringList> {
public:
    void Add(const QString& text) override { m_items.add(text); }
    void AddStrings(IStringList* list) override {
        // The count is read once, so adding a list to itself copies each item once instead of
        // looping forever.
        const int32_t count = list->Count();
        for (int32_t i = 0; i < count; ++i)
            Add(list->Get(i));
    }
    void Clear() override { m_items.clear(); }
    int32_t Count() override { return m_items.count(); }
    // Get reads through slot, not item, so any index below the capacity answers what that slot
    // last held, even past the count.
    QString Get(int32_t index) override { return m_items.slot(index); }
    void Put(const QString& text, int32_t index) override { m_items.put(text, index); }
    void Insert(const QString& text, int32_t index) override { m_items.insert(text, index); }
    void Delete(int32_t index) override { m_items.remove(index); }
    void SetCapacity(int32_t capacity) override { m_items.setCapacity(capacity); }
    int32_t Capacity() override { return m_items.capacity(); }
    QString GetText() override {
        QString text;
        for (int32_t i = 0; i < m_items.count(); ++i) {
            if (i > 0)
                text += QStringLiteral("\r\n");
            text += m_items.item(i);
        }
        return text;
    }
    int32_t IndexOf(const QString& text) override {
        for (int32_t i = 0; i < m_items.count(); ++i)
            if (m_items.item(i) == text)
                return i;
        return -1;
    }
    int32_t IndexOfPart(const QString& text) override { return IndexOfPartExcept(text, -1); }
    int32_t IndexOfPartExcept(const QString& text, int32_t skip) override {
        // Every item contains an empty text, so an empty text answers -1 at once. A skip of -1
        // excludes nothing.
        if (text.isEmpty())
            return -1;
        for (int32_t i = 0; i < m_items.count(); ++i)
            if (i != skip && m_items.item(i).contains(text, Qt::CaseSensitive))
                return i;
        return -1;
    }

private:
    OwnListStorage<QString> m_items;
};

}  // namespace

ComPtr<IStringList> NewStringList() { return ComPtr<IStringList>::attach(new StringList); }

}  // namespace kv::orvanta
