/*
 * Keeps a tree of nodes keyed by each ID list's bytes, where a child's list is its parent's list
 * plus one item named after the child. Tests build a hierarchy with Add and Remove, then read and
 * edit the public fields directly. Failures are injected through flags and sets: failDesktop and
 * failDrives return nil places, while unbindable and unenumerable make binding or enumeration fail
 * for chosen lists. FakeShell seeds drives, folders and special folders.
 */
#pragma once
// A namespace made in memory for the path combo box: items named by their ID lists, with the
// display names, paths and children the tests give them.
#include <QHash>
#include <QSet>
#include <QStringList>

#include "explorer/pathcombo/path_combo_namespace.h"
#include "platform/shell/shell_namespace.h"

namespace kv::explorer::testing {

class FakePathComboNamespace : public PathComboNamespace {
public:
    // children keeps the order of the Add calls, so the model has to do its own sorting.
    struct Node {
        QString displayName;
        QString path;
        int icon = 0;
        std::vector<ItemIdList> children;  // folders in the shell's order
    };

    FakePathComboNamespace() {
        desktop = ItemIdList::desktop();
        // The desktop has a path and icon 1. My Computer, added next, has no path, so it is a
        // virtual item.
        nodes[desktop.bytes()] = {"Desktop", "/home/me/Desktop", 1, {}};
        drives = Add(desktop, "My Computer", "");
    }

    // A child folder; with a path it is a file-system item, and typing the path reaches it.
    ItemIdList Add(const ItemIdList& parent, const QString& name, const QString& path) {
        // The child's list depends only on parent and name, so two children of one parent with the
        // same name would share one node.
        const ItemIdList pidl = parent + ItemIdList::fromItem(kv::shell::kKindVirtualItem, name);
        // The icon is the node count before insertion plus one. With no removals, the n-th node
        // gets icon n, continuing from the desktop's 1.
        nodes[pidl.bytes()] = {name, path, int(nodes.size()) + 1, {}};
        // Indexing creates a blank parent node if the parent is unknown.
        nodes[parent.bytes()].children.push_back(pidl);
        // Only items with a path answer true to IsDirectory.
        if (!path.isEmpty()) directories.insert(path);
        return pidl;
    }
    // Detaches the item from its parent and forgets its path. Its own child nodes remain, so they
    // can still be found by list or by path.
    void Remove(const ItemIdList& pidl) {
        auto& siblings = nodes[pidl.parent().bytes()].children;
        std::erase(siblings, pidl);
        directories.remove(nodes[pidl.bytes()].path);
        nodes.remove(pidl.bytes());
    }

    ItemIdList DesktopPIDL() override { return failDesktop ? ItemIdList() : desktop; }
    ItemIdList DrivesPIDL() override { return failDrives ? ItemIdList() : drives; }
    ItemIdList SpecialFolderPIDL(int csidl) override { return special.value(csidl); }
    // Any known node that is not marked unbindable binds, whether or not it is a folder.
    bool BindFolder(const ItemIdList& absolute) override {
        return !unbindable.contains(absolute.bytes()) && nodes.contains(absolute.bytes());
    }
    bool EnumFolders(const ItemIdList& absolute, std::vector<ItemIdList>& children) override {
        if (unenumerable.contains(absolute.bytes()) || !nodes.contains(absolute.bytes())) return false;
        children = nodes[absolute.bytes()].children;
        return true;
    }
    bool ItemInfo(const ItemIdList& absolute, PathComboItemInfo& info) override {
        info = {};
        if (!nodes.contains(absolute.bytes())) return false;
        const Node& node = nodes[absolute.bytes()];
        info.displayName = node.displayName;
        info.path = node.path;
        // Having a path alone makes an item file-system.
        info.fileSystem = !node.path.isEmpty();
        info.iconIndex = node.icon;
        // Open icons are offset by 1000 so tests can tell them from closed ones.
        info.openIconIndex = node.icon + 1000;
        return true;
    }
    bool SamePIDL(const ItemIdList& a, const ItemIdList& b) override { return a == b; }
    bool IsDirectory(const QString& path) override { return directories.contains(path); }
    ItemIdList ParsePath(const QString& path) override {
        // This is a linear search. If two nodes share a path, the hash order decides which one is
        // returned.
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
            if (it.value().path == path) return ItemIdList::fromBytes(it.key());
        return {};
    }
    ItemIdList VolumePIDL(const QString& mountPoint) override {
        // A listed drive with that mount point is returned. Otherwise a fresh list under My
        // Computer is made, so a volume that has gone still has a list.
        for (const ItemIdList& drive : nodes[drives.bytes()].children)
            if (nodes[drive.bytes()].path == mountPoint) return drive;
        return drives + ItemIdList::fromItem(kv::shell::kKindVirtualItem, mountPoint);
    }
    bool IsCdDrive(const QString& path) override { return cdDrives.contains(path); }
    // Counts flushes so tests can check how often the model dropped the cache.
    void FlushCache() override { ++flushes; }

    ItemIdList desktop;
    ItemIdList drives;
    QHash<QByteArray, Node> nodes;
    QSet<QString> directories;
    QHash<int, ItemIdList> special;
    QSet<QByteArray> unbindable;
    QSet<QByteArray> unenumerable;
    QSet<QString> cdDrives;
    bool failDesktop = false;
    bool failDrives = false;
    int flushes = 0;
};

// Drives C and D with a few folders, a virtual drive, and the desktop's folders: two with a
// path and a virtual recycle bin, given in an order the box must sort.
struct FakeShell : FakePathComboNamespace {
    ItemIdList driveC, driveD, windows, system, data, docs, bin, project;
    // Control Panel, then D before C, and the desktop folders in an unsorted order: the entry
    // order therefore shows the model's sorting.
    FakeShell() {
        Add(drives, "Control Panel", "");
        driveD = Add(drives, "Data (D:)", "/mnt/d");
        driveC = Add(drives, "System (C:)", "/mnt/c");
        windows = Add(driveC, "Windows", "/mnt/c/Windows");
        system = Add(windows, "System", "/mnt/c/Windows/System");
        data = Add(driveD, "Data", "/mnt/d/Data");
        project = Add(desktop, "Project", "/home/me/Desktop/Project");
        docs = Add(desktop, "My Documents", "/home/me/Documents");
        bin = Add(desktop, "Recycle Bin", "");
        // Special folders let typed names such as "Recycle Bin" or "My Documents" resolve to their
        // items.
        special[kv::shell::CSIDL_DESKTOP] = desktop;
        special[kv::shell::CSIDL_DRIVES] = drives;
        special[kv::shell::CSIDL_PERSONAL] = docs;
        special[kv::shell::CSIDL_BITBUCKET] = bin;
    }
};

}  // namespace kv::explorer::testing
