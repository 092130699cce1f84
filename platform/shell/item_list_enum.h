#pragma once
// An enumeration of children listed beforehand, each with what the listing learnt of it; it can
// go on with a second enumeration once its own children are done.
#include <memory>
#include <vector>

#include "platform/shell/shell_folder.h"

namespace kv::shell {

class ItemListEnum : public IEnumIDList {
public:
    struct Child {
        ItemIdList id;
        FindData data;
    };
    explicit ItemListEnum(std::vector<Child> children, std::unique_ptr<IEnumIDList> then = {});
    // Children of which nothing was learnt (dwFileAttributes INVALID_FILE_ATTRIBUTES).
    explicit ItemListEnum(const std::vector<ItemIdList>& ids, std::unique_ptr<IEnumIDList> then = {});

    HRESULT Next(ItemIdList& item, FindData* findData) override;

private:
    std::vector<Child> m_children;
    size_t m_next = 0;
    std::unique_ptr<IEnumIDList> m_then;
};

}  // namespace kv::shell
