/*
 * Declares the adapter that answers PathComboNamespace from platform/shell. It holds the desktop
 * folder bound at construction, which is the root that every absolute ID list is bound from.
 */
#pragma once
// The path combo box's view of the real shell namespace (platform/shell).
#include "explorer/pathcombo/path_combo_namespace.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

class ShellPathComboNamespace : public PathComboNamespace {
public:
    ShellPathComboNamespace();

    ItemIdList DesktopPIDL() override;
    ItemIdList DrivesPIDL() override;
    ItemIdList SpecialFolderPIDL(int csidl) override;
    bool BindFolder(const ItemIdList& absolute) override;
    bool EnumFolders(const ItemIdList& absolute, std::vector<ItemIdList>& children) override;
    bool ItemInfo(const ItemIdList& absolute, PathComboItemInfo& info) override;
    bool SamePIDL(const ItemIdList& a, const ItemIdList& b) override;
    bool IsDirectory(const QString& path) override;
    ItemIdList ParsePath(const QString& path) override;
    ItemIdList VolumePIDL(const QString& mountPoint) override;
    bool IsCdDrive(const QString& path) override;
    void FlushCache() override;

private:
    // Turns an absolute list into a folder: the empty list gives the desktop, and a nil or
    // unbindable list gives an empty pointer.
    kv::shell::ShellFolderPtr Bind(const ItemIdList& absolute);
    kv::shell::ShellFolderPtr m_desktop;
};

}  // namespace kv::explorer
