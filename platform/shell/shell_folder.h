#pragma once
// The namespace interface: a folder of the shell namespace, an enumerator of its children and
// the optional icon interface. Children are named by single-level item ID lists relative to the
// folder; the desktop folder also parses paths into absolute lists and binds absolute lists.
#include <memory>
#include <span>

#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_types.h"

namespace kv::shell {

class IShellFolder;
using ShellFolderPtr = std::shared_ptr<IShellFolder>;

class IEnumIDList {
public:
    virtual ~IEnumIDList() = default;
    // S_OK with the next child in item, S_FALSE at the end. When findData is given, it receives
    // what the enumeration learnt of the child (dwFileAttributes INVALID_FILE_ATTRIBUTES when
    // nothing), so a listing needs no second look at the disk.
    virtual HRESULT Next(ItemIdList& item, FindData* findData = nullptr) = 0;
};

class IShellIcon {
public:
    virtual ~IShellIcon() = default;
    // The system image list index of the child's icon (GIL_OPENICON for the open form).
    virtual HRESULT GetIconOf(const ItemIdList& child, UINT flags, int& iconIndex) = 0;
};

class IShellFolder {
public:
    virtual ~IShellFolder() = default;

    // A display name (a path below this folder, or for the desktop an absolute path) to an item
    // ID list relative to this folder. attributes (optional) is an in-out mask as in GetAttributesOf.
    virtual HRESULT ParseDisplayName(HWND owner, const QString& displayName, ULONG* eaten, ItemIdList& pidl,
                                     ULONG* attributes) = 0;
    // SHCONTF_FOLDERS, SHCONTF_NONFOLDERS, SHCONTF_INCLUDEHIDDEN.
    virtual HRESULT EnumObjects(HWND owner, DWORD flags, std::unique_ptr<IEnumIDList>& enumerator) = 0;
    // The folder named by a relative item ID list (one or more levels below this folder).
    virtual HRESULT BindToObject(const ItemIdList& pidl, ShellFolderPtr& folder) = 0;
    // lParam is the column (0 names). The order is in the low 16 bits of a success code
    // (CompareOrder reads it): folders before other items, then names as the file managers sort
    // them (without regard to case, numbers by value).
    virtual HRESULT CompareIDs(LPARAM lParam, const ItemIdList& a, const ItemIdList& b) = 0;
    // inOut holds the asked SFGAO bits and keeps those that every child has.
    virtual HRESULT GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) = 0;
    virtual HRESULT GetDisplayNameOf(const ItemIdList& child, DWORD flags, STRRET& name) = 0;
    virtual HRESULT SetNameOf(HWND owner, const ItemIdList& child, const QString& newName, DWORD flags,
                              ItemIdList* newChild) = 0;
    // The child's find data (SHGetDataFromIDList with SHGDFIL_FINDDATA); fails for items without
    // a file-system path.
    virtual HRESULT GetFindData(const ItemIdList& child, FindData& data) = 0;
    // The folder's icon interface, nullptr when it has none.
    virtual IShellIcon* shellIcon() { return nullptr; }
};

}  // namespace kv::shell
