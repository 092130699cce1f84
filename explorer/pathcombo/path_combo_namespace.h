#pragma once
// What the path combo box asks of the shell namespace, as one small interface, so its levels can be
// built and tested over a namespace made in memory.
#include <QString>
#include <vector>

#include "platform/shell/item_id_list.h"

namespace kv::explorer {

using kv::shell::ItemIdList;

struct PathComboItemInfo {
    QString displayName;
    QString path;          // empty: the item has no file-system path
    bool fileSystem = false;  // the SFGAO_FILESYSTEM attribute
    int iconIndex = -1;
    int openIconIndex = -1;
};

class PathComboNamespace {
public:
    virtual ~PathComboNamespace() = default;
    // Nil when the place cannot be reached.
    virtual ItemIdList DesktopPIDL() = 0;
    virtual ItemIdList DrivesPIDL() = 0;
    virtual ItemIdList SpecialFolderPIDL(int csidl) = 0;
    // False when the folder cannot be bound; otherwise the absolute ID lists of its folders.
    virtual bool BindFolder(const ItemIdList& absolute) = 0;
    virtual bool EnumFolders(const ItemIdList& absolute, std::vector<ItemIdList>& children) = 0;
    virtual bool ItemInfo(const ItemIdList& absolute, PathComboItemInfo& info) = 0;
    // Shell equality of two absolute ID lists.
    virtual bool SamePIDL(const ItemIdList& a, const ItemIdList& b) = 0;
    virtual bool IsDirectory(const QString& path) = 0;
    // Nil when the path does not parse.
    virtual ItemIdList ParsePath(const QString& path) = 0;
    // The ID list of a mounted volume below My Computer (also after it went away).
    virtual ItemIdList VolumePIDL(const QString& mountPoint) = 0;
    virtual bool IsCdDrive(const QString& path) = 0;
    virtual void FlushCache() = 0;
};

}  // namespace kv::explorer
