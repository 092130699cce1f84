/*
 * Hands out the drop target of one shell item through the replaceable provider. The recycle bin
 * gets the trash target, a file-system folder gets a folder target, and a regular file with an
 * execute bit gets a program target; anything else gets E_FAIL. The helpers take an item by its
 * absolute ID list, bind its parent from the desktop folder and ask the current provider. The
 * empty list stands for the desktop's own file-system folder.
 */
#include "platform/shelldrop/drop_target_provider.h"

#include <QDir>
#include <sys/stat.h>

#include "platform/shell/native_path.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shelldrop/folder_drop_target.h"
#include "platform/shelldrop/program_drop_target.h"
#include "platform/shelldrop/trash_drop_target.h"
#include "platform/winwidgets/widget_handles.h"

namespace kv::shelldrop {
namespace {
// Null unless a ScopedDropTargetProvider has installed a replacement; null selects the shell
// provider.
DropTargetProvider* g_current = nullptr;

bool IsRecycleBinItem(const shell::ItemIdList& child) {
    return child.isSingle() && child.kind() == shell::kKindVirtualFolder &&
           child.nameUtf8At(0) == QByteArray(shell::kRecycleBinId);
}

bool IsProgramFile(const QString& path) {
    struct stat st{};
    // Any execute bit counts, whether for the owner, the group or others.
    return shell::StatPath(path, st) && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}
}  // namespace

HRESULT ShellDropTargetProvider::GetUIObjectOf(const shell::ShellFolderPtr& folder, HWND owner,
                                               std::span<const shell::ItemIdList> children, DropTargetPtr& target) {
    target.reset();
    // One item has one target; the shell gives none for several at once.
    if (!folder || children.size() != 1 || children.front().isNull()) return E_INVALIDARG;
    const shell::ItemIdList& child = children.front();
    QWidget* ownerWidget = WidgetFromHandle(owner);
    // Checked first, because the recycle bin is virtual and has no absolute parsing name to test.
    if (IsRecycleBinItem(child)) {
        target = std::make_shared<TrashDropTarget>(ownerWidget);
        return S_OK;
    }
    shell::STRRET name;
    if (FAILED(folder->GetDisplayNameOf(child, shell::SHGDN_FORPARSING, name))) return E_FAIL;
    QString path;
    shell::StrRetToString(child, name, true, path);
    if (!QDir::isAbsolutePath(path)) return E_FAIL;  // a virtual item takes nothing
    if (shell::IsDirectoryPath(path)) {
        target = std::make_shared<FolderDropTarget>(path, ownerWidget);
        return S_OK;
    }
    if (IsProgramFile(path)) {
        target = std::make_shared<ProgramDropTarget>(path, ownerWidget);
        return S_OK;
    }
    return E_FAIL;
}

DropTargetProvider& DropTargetProviders() {
    static ShellDropTargetProvider shellTargets;
    // The shell provider is a function-local static, made at first use and kept for the life of
    // the process.
    return g_current ? *g_current : shellTargets;
}

HRESULT GetDropTargetOf(const shell::ShellFolderPtr& folder, HWND owner, const shell::ItemIdList& child,
                        DropTargetPtr& target) {
    return DropTargetProviders().GetUIObjectOf(folder, owner, std::span<const shell::ItemIdList>(&child, 1), target);
}

HRESULT BindFolderOfPIDL(const shell::ItemIdList& absolute, shell::ShellFolderPtr& folder) {
    folder.reset();
    shell::ShellFolderPtr desktop;
    if (HRESULT hr = shell::SHGetDesktopFolder(desktop); FAILED(hr)) return hr;
    // Both a null list and an empty list mean the desktop itself, which needs no binding.
    if (absolute.isNull() || absolute.isEmpty()) {
        folder = desktop;
        return S_OK;
    }
    return desktop->BindToObject(absolute, folder);
}

HRESULT UIObjectOfPIDL(const shell::ItemIdList& absolute, HWND owner, DropTargetPtr& target) {
    target.reset();
    // The desktop has no parent to ask, so its target is the folder target of the desktop
    // directory.
    if (absolute.isNull() || absolute.isEmpty()) return DesktopDropTarget(owner, target);
    shell::ShellFolderPtr parent;
    // An item directly on the desktop has an empty parent list, which binds to the desktop folder.
    if (HRESULT hr = BindFolderOfPIDL(absolute.parent(), parent); FAILED(hr)) return hr;
    return GetDropTargetOf(parent, owner, absolute.last(), target);
}

HRESULT DesktopDropTarget(HWND owner, DropTargetPtr& target) {
    target.reset();
    const QString desktop = shell::DesktopDirectory();
    if (desktop.isEmpty() || !shell::IsDirectoryPath(desktop)) return E_FAIL;
    target = std::make_shared<FolderDropTarget>(desktop, WidgetFromHandle(owner));
    return S_OK;
}

ScopedDropTargetProvider::ScopedDropTargetProvider(DropTargetProvider& provider)
    : ScopedOverride(g_current, provider) {}

}  // namespace kv::shelldrop
