#pragma once
// The context-menu handler of file-system items (the stand-in for the shell's GetUIObjectOf with
// IContextMenu): its menu and verbs come from kv::shellverbs. Handlers are obtained through a
// replaceable provider, so tests can hand out handlers that fail or know other verbs.
#include <QByteArray>
#include <QStringList>
#include <span>

#include "explorer/shellmenu/context_menu.h"
#include "platform/shell/shell_folder.h"
#include "platform/shellverbs/shell_menu.h"
#include "platform/win/scoped_override.h"

namespace kv::shellmenu {

// The file-system paths of a folder's children (relative lists, one level or more); false when
// any child has none.
bool PathsOfItems(const kv::shell::ShellFolderPtr& folder, std::span<const kv::shell::ItemIdList> children,
                  QStringList& paths);

class FileContextMenu : public IContextMenu2 {
public:
    // idListArray: the "Shell IDList Array" bytes that cut and copy put beside the paths.
    FileContextMenu(QStringList paths, QByteArray idListArray);

    HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) override;
    HRESULT InvokeCommand(const CMINVOKECOMMANDINFO& info) override;
    HRESULT GetCommandString(uintptr_t idCmd, UINT type, UINT* reserved, char* buffer, UINT cchMax) override;
    HRESULT HandleMenuMsg(UINT msg, WPARAM wParam, LPARAM lParam) override;

    const QStringList& paths() const { return m_paths; }

private:
    const kv::shellverbs::MenuItem* itemAt(uintptr_t offset) const;
    // The items for a message: the first path quoted, and how many more.
    QString itemsText() const;
    QStringList m_paths;
    QByteArray m_idListArray;
    kv::shellverbs::ShellMenu m_menu;  // the commands as added to the caller's menu
    UINT m_first = 0;
};

class ContextMenuProvider {
public:
    virtual ~ContextMenuProvider() = default;
    virtual HRESULT GetUIObjectOf(const kv::shell::ShellFolderPtr& folder, HWND owner,
                                  std::span<const kv::shell::ItemIdList> children, ContextMenuPtr& menu) = 0;
};

// File-system items only; E_FAIL when an item has no path (virtual items have no verbs here).
class FileContextMenuProvider : public ContextMenuProvider {
public:
    HRESULT GetUIObjectOf(const kv::shell::ShellFolderPtr& folder, HWND owner,
                          std::span<const kv::shell::ItemIdList> children, ContextMenuPtr& menu) override;
};

ContextMenuProvider& ContextMenuProviders();
HRESULT GetContextMenuOf(const kv::shell::ShellFolderPtr& folder, HWND owner,
                         std::span<const kv::shell::ItemIdList> children, ContextMenuPtr& menu);

// Installs a replacement for the current scope; restores the previous one when destroyed.
class ScopedContextMenuProvider : public kv::ScopedOverride<ContextMenuProvider> {
public:
    explicit ScopedContextMenuProvider(ContextMenuProvider& provider);
};

}  // namespace kv::shellmenu
