#pragma once
// Where the views get the shell's drop target of an item (the stand-in for GetUIObjectOf with
// IDropTarget): a folder, a mount root and the desktop folder take files, the trash takes a move,
// an executable file takes the paths as its arguments; other items have none (E_FAIL). The
// provider is replaceable, so tests can hand out targets of their own.
#include <span>

#include "platform/shell/shell_folder.h"
#include "platform/shelldrop/drop_target.h"
#include "platform/win/scoped_override.h"

namespace kv::shelldrop {

class DropTargetProvider {
public:
    virtual ~DropTargetProvider() = default;
    // One child of folder; owner is the window that parents the target's questions.
    virtual HRESULT GetUIObjectOf(const shell::ShellFolderPtr& folder, HWND owner,
                                  std::span<const shell::ItemIdList> children, DropTargetPtr& target) = 0;
};

class ShellDropTargetProvider : public DropTargetProvider {
public:
    HRESULT GetUIObjectOf(const shell::ShellFolderPtr& folder, HWND owner,
                          std::span<const shell::ItemIdList> children, DropTargetPtr& target) override;
};

DropTargetProvider& DropTargetProviders();
HRESULT GetDropTargetOf(const shell::ShellFolderPtr& folder, HWND owner, const shell::ItemIdList& child,
                        DropTargetPtr& target);
// The desktop folder for nil or the empty list, else the desktop's binding of the list.
HRESULT BindFolderOfPIDL(const shell::ItemIdList& absolute, shell::ShellFolderPtr& folder);
// The target of an item named by its absolute list, asked of its parent folder.
HRESULT UIObjectOfPIDL(const shell::ItemIdList& absolute, HWND owner, DropTargetPtr& target);
// The target of the desktop's file-system folder.
HRESULT DesktopDropTarget(HWND owner, DropTargetPtr& target);

// Installs a replacement for the current scope; restores the previous one when destroyed.
class ScopedDropTargetProvider : public kv::ScopedOverride<DropTargetProvider> {
public:
    explicit ScopedDropTargetProvider(DropTargetProvider& provider);
};

}  // namespace kv::shelldrop
