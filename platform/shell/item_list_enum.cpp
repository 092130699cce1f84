/*
 * Hands out a fixed list of children, each with the find data gathered for it, then passes every
 * further Next call to an optional second enumeration.
 */
#include "platform/shell/item_list_enum.h"

namespace kv::shell {

ItemListEnum::ItemListEnum(std::vector<Child> children, std::unique_ptr<IEnumIDList> then)
    : m_children(std::move(children)), m_then(std::move(then)) {}

ItemListEnum::ItemListEnum(const std::vector<ItemIdList>& ids, std::unique_ptr<IEnumIDList> then)
    : m_then(std::move(then)) {
    m_children.reserve(ids.size());
    // Each child gets INVALID_FILE_ATTRIBUTES and zeroed fields, which marks that no attributes
    // were learnt for it.
    for (const ItemIdList& id : ids) m_children.push_back({id, FindData{INVALID_FILE_ATTRIBUTES, 0, 0}});
}

HRESULT ItemListEnum::Next(ItemIdList& item, FindData* findData) {
    // m_next only grows, so once the list is spent every call goes straight to m_then.
    if (m_next < m_children.size()) {
        const Child& child = m_children[m_next++];
        item = child.id;
        if (findData) *findData = child.data;
        return S_OK;
    }
    // Without a follow-on enumeration the end is S_FALSE, and findData is left untouched.
    return m_then ? m_then->Next(item, findData) : S_FALSE;
}

}  // namespace kv::shell
