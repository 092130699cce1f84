/*
 * Implements the path combo box's namespace interface over platform/shell. Folder queries bind
 * through the desktop folder taken at construction, so a missing desktop makes BindFolder,
 * EnumFolders and the file-system attribute report failure. ID lists handed back are absolute. A
 * nil list means failure, while an empty list is the desktop itself.
 */
#include "explorer/pathcombo/shell_path_combo_namespace.h"

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/volume_table.h"

namespace kv::explorer {

using namespace kv::shell;

// If m_desktop stays null here, Bind returns an empty pointer for every list afterwards.
ShellPathComboNamespace::ShellPathComboNamespace() { SHGetDesktopFolder(m_desktop); }

ItemIdList ShellPathComboNamespace::DesktopPIDL() { return SpecialFolderPIDL(CSIDL_DESKTOP); }
ItemIdList ShellPathComboNamespace::DrivesPIDL() { return SpecialFolderPIDL(CSIDL_DRIVES); }

ItemIdList ShellPathComboNamespace::SpecialFolderPIDL(int csidl) {
    ItemIdList pidl;
    // A failed lookup gives a nil list rather than a partly filled one, which is how the model
    // learns that a place cannot be reached.
    if (FAILED(SHGetSpecialFolderLocation(0, csidl, pidl))) return {};
    return pidl;
}

// A nil list never binds. The empty list is the desktop root and is returned as it is, so
// BindToObject is only asked for lists below the desktop.
ShellFolderPtr ShellPathComboNamespace::Bind(const ItemIdList& absolute) {
    if (!m_desktop || absolute.isNull()) return {};
    if (absolute.isEmpty()) return m_desktop;
    ShellFolderPtr folder;
    if (FAILED(m_desktop->BindToObject(absolute, folder))) return {};
    return folder;
}

bool ShellPathComboNamespace::BindFolder(const ItemIdList& absolute) { return Bind(absolute) != nullptr; }

bool ShellPathComboNamespace::EnumFolders(const ItemIdList& absolute, std::vector<ItemIdList>& children) {
    children.clear();
    const ShellFolderPtr folder = Bind(absolute);
    if (!folder) return false;
    std::unique_ptr<IEnumIDList> enumerator;
    // Only folders are enumerated, and a failed call or an absent enumerator counts as failure to
    // the caller.
    if (FAILED(folder->EnumObjects(0, SHCONTF_FOLDERS, enumerator)) || !enumerator) return false;
    ItemIdList child;
    while (enumerator->Next(child) == S_OK) children.push_back(absolute + child);
    return true;
}

bool ShellPathComboNamespace::ItemInfo(const ItemIdList& absolute, PathComboItemInfo& info) {
    info = {};
    if (absolute.isNull()) return false;
    DisplayNameOfPIDL(absolute, info.displayName);
    info.path = PathFromPIDL(absolute);
    info.iconIndex = SysIconIndexOfPIDL(absolute, false);
    info.openIconIndex = SysIconIndexOfPIDL(absolute, true);
    // The attribute is asked of the parent folder for the last item. The desktop itself, an empty
    // list, has no parent and stays non-file-system.
    if (!absolute.isEmpty()) info.fileSystem = HasAttributes(SFGAO_FILESYSTEM, Bind(absolute.parent()), absolute.last());
    // Success is judged only by the display name. An empty path is allowed and marks an item with
    // no file-system place.
    return !info.displayName.isEmpty();
}

bool ShellPathComboNamespace::SamePIDL(const ItemIdList& a, const ItemIdList& b) {
    // Nil lists compare unequal, even to each other.
    return !a.isNull() && !b.isNull() && a == b;
}

bool ShellPathComboNamespace::IsDirectory(const QString& path) { return kv::shell::IsDirectory(path); }

ItemIdList ShellPathComboNamespace::ParsePath(const QString& path) {
    ItemIdList pidl;
    if (!GetPIDLFromPath(0, path, pidl)) return {};
    return pidl;
}

ItemIdList ShellPathComboNamespace::VolumePIDL(const QString& mountPoint) {
    const ItemIdList drives = DrivesPIDL();
    if (drives.isNull()) return {};
    // The volume's list is composed from the mount point rather than looked up, so it can still be
    // formed after the volume is gone.
    return drives + ItemIdList::fromItem(kKindVolume, mountPoint);
}

bool ShellPathComboNamespace::IsCdDrive(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray type = VolumeTable::instance().volumeOf(path).fileSystemType;
    // A drive counts as a CD drive when its file-system type is ISO 9660 or UDF.
    return type == "iso9660" || type == "udf";
}

void ShellPathComboNamespace::FlushCache() { kv::shell::FlushCache(); }

}  // namespace kv::explorer
