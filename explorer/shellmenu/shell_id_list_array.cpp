/*
 * Turns a set of absolute item ID lists into the two forms that shell verbs take: an encoded
 * IDList array, and a bound folder with its child lists. Both functions use shareParent to choose
 * between two layouts. In one, the items are named below their common parent by their last IDs. In
 * the other, they are named below the desktop by their full lists. FolderAndChildrenOf clears both
 * outputs first, so on any failure the caller holds a null folder and no children.
 */
#include "explorer/shellmenu/shell_id_list_array.h"

#include "platform/shell/shell_namespace.h"
#include "platform/shellverbs/id_list_array.h"

namespace kv::shellmenu {
using kv::shell::ItemIdList;

namespace {
// True when every list is a non-empty list below the same parent.
bool shareParent(const QList<ItemIdList>& absolutes) {
    // Each item is compared with the first item's parent, so a single non-null, non-empty item
    // always counts as sharing.
    for (const ItemIdList& item : absolutes)
        if (item.isNull() || item.isEmpty() || item.parent() != absolutes.first().parent()) return false;
    return true;
}
}  // namespace

QByteArray BuildShellIdListArray(const QList<ItemIdList>& absolutes) {
    // No items, or any null list, gives an empty array; callers can test the result with isEmpty.
    if (absolutes.isEmpty()) return {};
    for (const ItemIdList& item : absolutes)
        if (item.isNull()) return {};
    kv::shellverbs::IdListArray array;
    if (shareParent(absolutes)) {
        // Example: pics/a.jpg and pics/b.jpg give pics's absolute list as the parent, and the
        // single IDs for a.jpg and b.jpg as the children.
        array.parent = absolutes.first().parent().bytes();
        for (const ItemIdList& item : absolutes) array.children.append(item.last().bytes());
    } else {
        // Example: other/x.jpg and pics/a.jpg give the empty desktop list as the parent and each
        // full list as a child, so two x.jpg in different folders stay distinct.
        array.parent = ItemIdList::desktop().bytes();
        for (const ItemIdList& item : absolutes) array.children.append(item.bytes());
    }
    return kv::shellverbs::EncodeIdListArray(array);
}

HRESULT FolderAndChildrenOf(const QList<ItemIdList>& absolutes, kv::shell::ShellFolderPtr& folder,
                            QList<ItemIdList>& children) {
    folder.reset();
    children.clear();
    if (absolutes.isEmpty()) return E_INVALIDARG;
    kv::shell::ShellFolderPtr desktop;
    if (const HRESULT hr = kv::shell::SHGetDesktopFolder(desktop); FAILED(hr)) return hr;
    // When the common parent is the desktop itself, binding is skipped: the desktop folder is
    // already at hand and the absolute lists are already relative to it.
    if (shareParent(absolutes) && !absolutes.first().parent().isEmpty()) {
        if (const HRESULT hr = desktop->BindToObject(absolutes.first().parent(), folder); FAILED(hr)) return hr;
        for (const ItemIdList& item : absolutes) children.append(item.last());
        return S_OK;
    }
    // Null lists are checked only here, because shareParent already sent any null list down this
    // path.
    for (const ItemIdList& item : absolutes)
        if (item.isNull()) return E_INVALIDARG;
    folder = desktop;
    children = absolutes;
    return S_OK;
}

}  // namespace kv::shellmenu
