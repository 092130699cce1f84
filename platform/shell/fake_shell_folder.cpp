/*
 * Keeps test items in a list with two hashes, one by name and one by single-level ID bytes, that
 * map to list positions. Each shell call finds its child through the first level of the ID only.
 * add and remove keep both hashes in step with the list, and a rename removes the item and adds it
 * again at the end. Deeper ID lists reach other instances through subFolder, and public flags and
 * counters let a test force failures and see which calls ran.
 */
#include "platform/shell/fake_shell_folder.h"

#include "platform/shell/item_list_enum.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/system_image_list.h"

namespace kv::shell {

FakeShellFolder::FakeShellFolder(ItemIdList absolutePidl) : m_absolutePidl(std::move(absolutePidl)) {}

ItemIdList FakeShellFolder::idFor(const Item& item) const {
    // The ID holds only a kind and the name, and a virtual item gets kKindVirtualItem even when it
    // is a folder.
    const BYTE kind = item.fileSystem ? (item.folder ? kKindFolder : kKindFile) : kKindVirtualItem;
    return ItemIdList::fromItem(kind, item.name);
}

ItemIdList FakeShellFolder::add(const Item& item) {
    // Removing first makes add replace an item of the same name, so neither hash ever holds two
    // positions for one name.
    remove(item.name);
    m_items.append(item);
    m_byName.insert(item.name, m_items.size() - 1);
    m_byId.insert(idFor(item).bytes(), m_items.size() - 1);
    return idFor(item);
}

bool FakeShellFolder::remove(const QString& name) {
    const qsizetype index = m_byName.value(name, -1);
    if (index < 0) return false;
    m_items.removeAt(index);
    // Positions after the removed item moved; the indexes are rebuilt.
    m_byName.clear();
    m_byId.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_byName.insert(m_items[i].name, i);
        m_byId.insert(idFor(m_items[i]).bytes(), i);
    }
    return true;
}

ItemIdList FakeShellFolder::idOf(const QString& name) const {
    const qsizetype index = m_byName.value(name, -1);
    return index < 0 ? ItemIdList() : idFor(m_items[index]);
}

const FakeShellFolder::Item* FakeShellFolder::find(const ItemIdList& child) const {
    // Only the first level is looked up, so a deeper list resolves to its first item.
    if (child.isNull() || child.isEmpty()) return nullptr;
    const qsizetype index = m_byId.value(child.first().bytes(), -1);
    return index < 0 ? nullptr : &m_items[index];
}

HRESULT FakeShellFolder::ParseDisplayName(HWND, const QString& displayName, ULONG* eaten, ItemIdList& pidl,
                                          ULONG* attributes) {
    // The whole display name must match one item name, so a path with separators finds nothing.
    pidl = idOf(displayName);
    if (pidl.isNull()) return E_FILE_NOT_FOUND;
    if (eaten) *eaten = ULONG(displayName.size());
    // The attribute query counts as an attribute call, and its result is ignored.
    if (attributes) GetAttributesOf(std::span<const ItemIdList>(&pidl, 1), *attributes);
    return S_OK;
}

HRESULT FakeShellFolder::EnumObjects(HWND, DWORD flags, std::unique_ptr<IEnumIDList>& enumerator) {
    ++enumCalls;
    // Resetting before the failure check means a failing call never leaves an older enumerator
    // with the caller.
    enumerator.reset();
    if (failEnumObjects) return E_ACCESSDENIED;
    std::vector<ItemListEnum::Child> items;
    for (const Item& item : m_items) {
        // A name with a leading dot is hidden even when its hidden flag is clear.
        if ((item.hidden || item.name.startsWith(QLatin1Char('.'))) && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
        if (item.folder ? !(flags & SHCONTF_FOLDERS) : !(flags & SHCONTF_NONFOLDERS)) continue;
        FindData data{INVALID_FILE_ATTRIBUTES, 0, 0};
        if (item.fileSystem)
            data = FindData{item.fileAttributes | (item.folder ? FILE_ATTRIBUTE_DIRECTORY : 0), item.size, item.lastWrite};
        items.push_back({idFor(item), data});
    }
    enumerator = std::make_unique<ItemListEnum>(std::move(items));
    return S_OK;
}

HRESULT FakeShellFolder::BindToObject(const ItemIdList& pidl, ShellFolderPtr& folder) {
    folder.reset();
    const Item* item = find(pidl);
    if (!item) return E_INVALIDARG;
    // Readiness is checked before the folder check, so a not-ready item answers E_NOT_READY even
    // when it is no folder.
    if (item->notReady) return E_NOT_READY;
    if (!item->folder || !item->subFolder) return E_INVALIDARG;
    if (pidl.count() == 1) {
        folder = item->subFolder;
        return S_OK;
    }
    ItemIdList rest;
    // For [A, B, C], A's subfolder is asked to bind [B, C], and so on down the levels.
    for (int i = 1; i < pidl.count(); ++i) rest = rest + pidl.at(i);
    return item->subFolder->BindToObject(rest, folder);
}

HRESULT FakeShellFolder::CompareIDs(LPARAM, const ItemIdList& a, const ItemIdList& b) {
    const Item* ia = find(a);
    const Item* ib = find(b);
    if (!ia || !ib) return E_INVALIDARG;
    // Folders sort before non-folders, and within each group names compare without regard to case.
    if (ia->folder != ib->folder) return CompareResult(ia->folder ? -1 : 1);
    return CompareResult(QString::compare(ia->name, ib->name, Qt::CaseInsensitive));
}

HRESULT FakeShellFolder::GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) {
    ++attributeCalls;
    if (failAttributes) return E_FAIL;
    // Because this starts from all bits, an empty span leaves inOut with only SFGAO_VALIDATE
    // cleared.
    ULONG common = ~0u;
    for (const ItemIdList& child : children) {
        const Item* item = find(child);
        if (!item) return E_INVALIDARG;
        if (item->notReady && (inOut & SFGAO_VALIDATE)) return E_NOT_READY;
        ULONG attrs = item->attributes | SFGAO_CANCOPY;
        if (item->folder) attrs |= SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
        if (item->fileSystem) attrs |= SFGAO_FILESYSTEM | SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE;
        // Only bits every child has survive: a file-system folder and a virtual file share just
        // SFGAO_CANCOPY and common attribute bits.
        common &= attrs;
    }
    inOut &= common & ~SFGAO_VALIDATE;
    return S_OK;
}

HRESULT FakeShellFolder::GetDisplayNameOf(const ItemIdList& child, DWORD flags, STRRET& name) {
    ++displayNameCalls;
    if (failDisplayNames) return E_FAIL;
    const Item* item = find(child);
    if (!item) return E_INVALIDARG;
    name.uType = STRRET_WSTR;
    name.pOleStr = ShellStrDup((flags & SHGDN_FORPARSING) || item->displayName.isEmpty() ? item->name : item->displayName);
    return S_OK;
}

HRESULT FakeShellFolder::SetNameOf(HWND, const ItemIdList& child, const QString& newName, DWORD, ItemIdList* newChild) {
    if (newChild) *newChild = {};
    const Item* item = find(child);
    // Renaming to the item's own name fails too, because idOf then finds the item itself.
    if (!item || newName.isEmpty() || !idOf(newName).isNull()) return E_INVALIDARG;
    // The copy comes first because remove shifts m_items, so item no longer points at this entry
    // afterwards.
    Item renamed = *item;
    remove(item->name);
    renamed.name = newName;
    const ItemIdList id = add(renamed);
    if (newChild) *newChild = id;
    return S_OK;
}

HRESULT FakeShellFolder::GetFindData(const ItemIdList& child, FindData& data) {
    ++findDataCalls;
    const Item* item = find(child);
    // Virtual items have no find data, and the call is counted even when it fails.
    if (!item || !item->fileSystem) return E_INVALIDARG;
    data = FindData{item->fileAttributes | (item->folder ? FILE_ATTRIBUTE_DIRECTORY : 0), item->size, item->lastWrite};
    return S_OK;
}

HRESULT FakeShellFolder::GetIconOf(const ItemIdList& child, UINT flags, int& iconIndex) {
    const Item* item = find(child);
    if (!item) return E_INVALIDARG;
    // Folders take the folder icon, or the open one with GIL_OPENICON, whether or not they are
    // file-system items.
    iconIndex = item->folder ? SystemImageList::instance().folderIndex(flags & GIL_OPENICON)
                             : SystemImageList::instance().indexForFileName(item->name);
    return S_OK;
}

}  // namespace kv::shell
