/*
 * Builds the shell namespace over a Unix-style file system. The desktop root has two virtual
 * children: My Computer, with one volume item per listed mount point, and the Recycle Bin, backed
 * by the trash files directory. After them come the entries of the user's desktop directory.
 * Deeper levels are folder and file items, handed to FileSystemShellFolder objects that are built
 * for each call. The desktop-directory overrides, the mount-point overrides and a timed cache of
 * the desktop directory are shared under one mutex, and mount points are read from the
 * VolumeTable.
 */
#include "platform/shell/shell_namespace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QStorageInfo>

#include "platform/shell/file_system_folder.h"
#include "platform/shell/item_list_enum.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/system_image_list.h"
#include "platform/shell/volume_table.h"

namespace kv::shell {

namespace {

// Guards both overrides and g_desktopCache; DesktopDirectory, MountPoints and MountPointOf read
// them under it.
QMutex g_overrideMutex;
// When non-empty, replaces the worked-out desktop directory entirely; it is stored already
// cleaned.
QString g_desktopOverride;
// When non-empty, replaces the listing built from the volume table and also turns off
// MountPointOf's device lookup.
QStringList g_mountOverride;

// The desktop folder as last worked out, and for which environment.
struct DesktopCache {
    QString home, configHome, desktop;
    // Expires kDesktopRecheckMs (5 s) after the answer was stored; until then, a matching home and
    // XDG_CONFIG_HOME reuse it.
    QDeadlineTimer fresh;
};
DesktopCache g_desktopCache;
constexpr int kDesktopRecheckMs = 5000;

ItemIdList MyComputerId() { return ItemIdList::fromItemUtf8(kKindVirtualFolder, kMyComputerId); }
ItemIdList RecycleBinId() { return ItemIdList::fromItemUtf8(kKindVirtualFolder, kRecycleBinId); }

// Tests only the first item ID, so a My Computer list with volumes below it also matches
// kMyComputerId.
bool IsVirtual(const ItemIdList& id, const char* name) {
    return id.kindAt(0) == kKindVirtualFolder && id.nameUtf8At(0) == name;
}

// Everything after the first `skip` item IDs of an absolute list.
ItemIdList Rest(const ItemIdList& pidl, int skip) {
    ItemIdList rest;
    const int n = pidl.count();
    // Appends one item at a time; when skip is at or beyond the count, nothing is appended.
    for (int i = skip; i < n; ++i) rest = rest + pidl.at(i);
    // An empty remainder becomes desktop() rather than the default state, so Rest of a one-item
    // list, e.g. Rest([volume], 1), is the empty list.
    return rest.isNull() ? ItemIdList::desktop() : rest;
}

// `top` itself for a list of one item ID, else the folder that the rest of the list names below it.
HRESULT BindItselfOrBelow(const ShellFolderPtr& top, const ItemIdList& pidl, ShellFolderPtr& folder) {
    // A single item names top's own folder: [volume] binds the volume folder itself, while
    // [volume, a, b] asks that folder for a/b.
    if (pidl.count() == 1) {
        folder = top;
        return S_OK;
    }
    return top->BindToObject(Rest(pidl, 1), folder);
}

// The text is copied into the shell allocator, so the caller owns name.pOleStr and gives it back
// to SHGetMalloc(); a failed copy reports E_OUTOFMEMORY.
HRESULT ReturnName(STRRET& name, const QString& text) {
    name.uType = STRRET_WSTR;
    name.pOleStr = ShellStrDup(text);
    return name.pOleStr ? S_OK : E_OUTOFMEMORY;
}

// The trash lists its files folder; a trash never used yet is an empty folder, not a failure.
class RecycleBinFolder : public FileSystemShellFolder {
public:
    // The folder is paired with the Recycle Bin's own ID, as volume folders are paired with My
    // Computer's ID plus their volume item.
    RecycleBinFolder() : FileSystemShellFolder(TrashFilesDirectory(), RecycleBinId()) {}

protected:
    HRESULT missingDirectoryResult() const override { return S_OK; }
};

QString VolumeDisplayName(const QString& mount) {
    // A network volume is never asked for its label: a hung server must not freeze My Computer.
    QString label = IsNetworkMount(mount) ? QString() : QStorageInfo(mount).name();
    // With no label, the root is called "File System" and any other mount takes its last path
    // component; e.g. an unlabelled /media/usb shows as "usb (/media/usb)".
    if (label.isEmpty()) label = mount == QLatin1String("/") ? QStringLiteral("File System") : QFileInfo(mount).fileName();
    return QStringLiteral("%1 (%2)").arg(label, mount);
}

// Children are volume items that carry a mount point; a longer list is a volume followed by items
// below it, and such requests are handed to a FileSystemShellFolder built for that volume.
class MyComputerFolder : public IShellFolder, public IShellIcon {
public:
    HRESULT ParseDisplayName(HWND owner, const QString& displayName, ULONG* eaten, ItemIdList& pidl,
                             ULONG* attributes) override {
        // pidl is cleared first, so every failure leaves it empty.
        pidl = {};
        if (!displayName.startsWith(QLatin1Char('/'))) return E_INVALIDARG;
        const QString clean = QDir::cleanPath(displayName);
        const QString mount = MountPointOf(clean);
        ItemIdList result = ItemIdList::fromItem(kKindVolume, mount);
        // E.g. "/media/usb/docs/a.txt", with /media/usb listed, gives the item [volume /media/usb]
        // and the remainder "/docs/a.txt", which the volume's folder parses.
        const QString below = clean.mid(mount.size());
        // A path that is the mount itself (nothing below, or just "/") yields only the volume
        // item, and that mount must exist.
        if (!below.isEmpty() && below != QLatin1String("/")) {
            FileSystemShellFolder volume(mount, MyComputerId() + result);
            ItemIdList rest;
            const HRESULT hr = volume.ParseDisplayName(owner, below, nullptr, rest, nullptr);
            if (FAILED(hr)) return hr;
            result = result + rest;
        } else if (!QFileInfo::exists(mount)) {
            return E_FILE_NOT_FOUND;
        }
        pidl = result;
        // eaten counts the whole input as given, not the cleaned path.
        if (eaten) *eaten = ULONG(displayName.size());
        // A failing attribute query does not fail the parse; *attributes then stays as passed in,
        // because GetAttributesOf writes it only on success.
        if (attributes) GetAttributesOf(std::span<const ItemIdList>(&pidl, 1), *attributes);
        return S_OK;
    }
    HRESULT EnumObjects(HWND, DWORD flags, std::unique_ptr<IEnumIDList>& enumerator) override {
        std::vector<ItemIdList> items;
        // Only folders are ever listed; without SHCONTF_FOLDERS the enumeration is empty but still
        // succeeds.
        if (flags & SHCONTF_FOLDERS)
            for (const QString& mount : MountPoints()) items.push_back(ItemIdList::fromItem(kKindVolume, mount));
        enumerator = std::make_unique<ItemListEnum>(items);
        return S_OK;
    }
    HRESULT BindToObject(const ItemIdList& pidl, ShellFolderPtr& folder) override {
        folder.reset();
        if (pidl.isNull() || pidl.isEmpty() || pidl.kindAt(0) != kKindVolume) return E_INVALIDARG;
        const QString mount = pidl.pathNameAt(0);
        // Rejects relative or uncleaned mount names such as "/mnt/../etc", so the item always
        // names a normalized absolute path.
        if (!mount.startsWith(QLatin1Char('/')) || QDir::cleanPath(mount) != mount) return E_INVALIDARG;
        // A mount point that is no longer a directory reports E_NOT_READY rather than not-found.
        if (!QFileInfo(mount).isDir()) return E_NOT_READY;
        return BindItselfOrBelow(std::make_shared<FileSystemShellFolder>(mount, MyComputerId() + pidl.first()), pidl,
                                 folder);
    }
    HRESULT CompareIDs(LPARAM, const ItemIdList& a, const ItemIdList& b) override {
        if (a.isNull() || b.isNull()) return E_INVALIDARG;
        // When either list reaches below a volume, different volumes order by name, and within one
        // volume the remainders compare; a bare volume's remainder is the empty list.
        if (a.count() > 1 || b.count() > 1) {
            // QString::compare with its default compares by code unit, with case; lParam is
            // ignored throughout.
            if (a.first() != b.first()) return CompareResult(QString::compare(a.nameAt(0), b.nameAt(0)));
            return CompareResult(FileSystemShellFolder::CompareChildren(Rest(a, 1), Rest(b, 1)));
        }
        return CompareResult(QString::compare(a.nameAt(0), b.nameAt(0)));
    }
    HRESULT GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) override {
        // Starts with every bit set and keeps only the bits each child has; with no children,
        // inOut loses only SFGAO_VALIDATE.
        ULONG common = ~0u;
        for (const ItemIdList& child : children) {
            if (child.kindAt(0) != kKindVolume) return E_INVALIDARG;
            const QString mount = child.pathNameAt(0);
            if (child.count() > 1) {
                FileSystemShellFolder volume(mount, MyComputerId() + child.first());
                // Each deeper item is asked about through the volume's own folder, with a copy of
                // the caller's mask.
                ULONG mask = inOut;
                const HRESULT hr = volume.GetAttributesOf(std::span<const ItemIdList>(std::vector<ItemIdList>{Rest(child, 1)}), mask);
                if (FAILED(hr)) return hr;
                common &= mask;
                continue;
            }
            // Checked on every call, so one unmounted or vanished volume fails the whole query.
            if (!QFileInfo(mount).isDir()) return E_NOT_READY;
            common &= SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_BROWSABLE |
                      SFGAO_DROPTARGET | SFGAO_CANLINK | SFGAO_HASPROPSHEET | SFGAO_CANCOPY;
        }
        inOut &= common & ~SFGAO_VALIDATE;
        return S_OK;
    }
    HRESULT GetDisplayNameOf(const ItemIdList& child, DWORD flags, STRRET& name) override {
        if (child.kindAt(0) != kKindVolume) return E_INVALIDARG;
        if (child.count() > 1) {
            FileSystemShellFolder volume(child.pathNameAt(0), MyComputerId() + child.first());
            return volume.GetDisplayNameOf(Rest(child, 1), flags, name);
        }
        // SHGDN_FORPARSING gives the mount path itself; any other flags give the labelled form
        // from VolumeDisplayName.
        return ReturnName(name, (flags & SHGDN_FORPARSING) ? child.pathNameAt(0) : VolumeDisplayName(child.nameAt(0)));
    }
    HRESULT SetNameOf(HWND, const ItemIdList&, const QString&, DWORD, ItemIdList* newChild) override {
        if (newChild) *newChild = {};
        // Volumes cannot be renamed; newChild is cleared so the caller never reads a stale ID.
        return E_NOTIMPL;
    }
    HRESULT GetFindData(const ItemIdList& child, FindData& data) override {
        QString path;
        // Goes through the absolute path: My Computer's ID is put in front so that
        // SHGetPathFromIDList resolves the volume and the items below it.
        if (!SHGetPathFromIDList(MyComputerId() + child, path)) return E_INVALIDARG;
        return FileSystemShellFolder::FindDataOfPath(path, data) ? S_OK : E_FILE_NOT_FOUND;
    }
    IShellIcon* shellIcon() override { return this; }
    HRESULT GetIconOf(const ItemIdList& child, UINT flags, int& iconIndex) override {
        // A bare volume always gets the drive icon without touching the disk; deeper items are
        // asked of the volume's folder.
        if (child.count() == 1) {
            iconIndex = SystemImageList::kDrive;
            return S_OK;
        }
        FileSystemShellFolder volume(child.pathNameAt(0), MyComputerId() + child.first());
        return volume.GetIconOf(Rest(child, 1), flags, iconIndex);
    }
};

// Children of the desktop: My Computer and the Recycle Bin, then the desktop folder's entries.
class DesktopFolder : public IShellFolder, public IShellIcon {
public:
    HRESULT ParseDisplayName(HWND owner, const QString& displayName, ULONG* eaten, ItemIdList& pidl,
                             ULONG* attributes) override {
        pidl = {};
        // The empty name is the desktop itself (an empty list); eaten and attributes are left
        // untouched in that case.
        if (displayName.isEmpty()) {
            pidl = ItemIdList::desktop();
            return S_OK;
        }
        // Paths always parse through My Computer, also those inside the desktop folder.
        MyComputerFolder computer;
        ItemIdList below;
        const HRESULT hr = computer.ParseDisplayName(owner, displayName, eaten, below, nullptr);
        if (FAILED(hr)) return hr;
        // The result is always My Computer's ID, then a volume item, then any items below the
        // volume, never a direct desktop child.
        pidl = MyComputerId() + below;
        if (attributes) GetAttributesOf(std::span<const ItemIdList>(&pidl, 1), *attributes);
        return S_OK;
    }
    HRESULT EnumObjects(HWND owner, DWORD flags, std::unique_ptr<IEnumIDList>& enumerator) override {
        std::vector<ItemIdList> items;
        // The two virtual folders come first, and only when folders are asked for.
        if (flags & SHCONTF_FOLDERS) {
            items.push_back(MyComputerId());
            items.push_back(RecycleBinId());
        }
        std::unique_ptr<IEnumIDList> files;
        FileSystemShellFolder desktopDir(DesktopDirectory(), ItemIdList::desktop());
        // A desktop directory that cannot be listed leaves just the virtual folders, and the
        // enumeration still succeeds.
        if (FAILED(desktopDir.EnumObjects(owner, flags, files))) files.reset();
        enumerator = std::make_unique<ItemListEnum>(items, std::move(files));
        return S_OK;
    }
    HRESULT BindToObject(const ItemIdList& pidl, ShellFolderPtr& folder) override {
        folder.reset();
        if (pidl.isNull() || pidl.isEmpty()) return E_INVALIDARG;
        // Lists that start with My Computer or the Recycle Bin bind that folder or something below
        // it; anything else is taken relative to the desktop directory.
        if (IsVirtual(pidl, kMyComputerId)) return BindItselfOrBelow(std::make_shared<MyComputerFolder>(), pidl, folder);
        if (IsVirtual(pidl, kRecycleBinId)) return BindItselfOrBelow(std::make_shared<RecycleBinFolder>(), pidl, folder);
        // Built from the current DesktopDirectory() on each call, so a moved desktop is seen once
        // the cache expires.
        FileSystemShellFolder desktopDir(DesktopDirectory(), ItemIdList::desktop());
        return desktopDir.BindToObject(pidl, folder);
    }
    HRESULT CompareIDs(LPARAM lParam, const ItemIdList& a, const ItemIdList& b) override {
        if (a.isNull() || b.isNull()) return E_INVALIDARG;
        const bool va = a.kindAt(0) == kKindVirtualFolder, vb = b.kindAt(0) == kKindVirtualFolder;
        // Virtual folders sort before desktop-directory entries.
        if (va != vb) return CompareResult(va ? -1 : 1);
        if (va) {
            // Two different virtual folders: My Computer sorts first.
            if (a.first() != b.first()) return CompareResult(IsVirtual(a, kMyComputerId) ? -1 : 1);
            // Below My Computer, the remainders go to its CompareIDs; below the Recycle Bin,
            // entries compare as plain file-system children.
            if (IsVirtual(a, kMyComputerId)) return MyComputerFolder().CompareIDs(lParam, Rest(a, 1), Rest(b, 1));
            return CompareResult(FileSystemShellFolder::CompareChildren(Rest(a, 1), Rest(b, 1)));
        }
        return CompareResult(FileSystemShellFolder::CompareChildren(a, b));
    }
    HRESULT GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) override {
        ULONG common = ~0u;
        for (const ItemIdList& child : children) {
            ULONG mask = inOut;
            HRESULT hr = S_OK;
            // The empty list stands for the desktop itself.
            if (child.isEmpty()) {
                mask &= SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_BROWSABLE | SFGAO_FILESYSANCESTOR;
            } else if (child.kindAt(0) == kKindVirtualFolder && child.count() == 1) {
                const bool computer = IsVirtual(child, kMyComputerId);
                if (!computer && !IsVirtual(child, kRecycleBinId)) return E_INVALIDARG;
                mask &= SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_BROWSABLE | SFGAO_HASPROPSHEET |
                        (computer ? SFGAO_FILESYSANCESTOR : SFGAO_DROPTARGET);
            } else {
                ShellFolderPtr parent;
                hr = BindToObject(child.parent(), parent);
                // A single desktop-directory entry goes straight to that directory. A deeper list
                // asks the folder holding its last item, e.g. [My Computer, /mnt/data] binds My
                // Computer and asks it about [/mnt/data].
                if (child.count() == 1) {
                    FileSystemShellFolder desktopDir(DesktopDirectory(), ItemIdList::desktop());
                    hr = desktopDir.GetAttributesOf(std::span<const ItemIdList>(&child, 1), mask);
                } else if (SUCCEEDED(hr)) {
                    const ItemIdList last = child.last();
                    hr = parent->GetAttributesOf(std::span<const ItemIdList>(&last, 1), mask);
                }
            }
            if (FAILED(hr)) return hr;
            common &= mask;
        }
        inOut &= common & ~SFGAO_VALIDATE;
        return S_OK;
    }
    HRESULT GetDisplayNameOf(const ItemIdList& child, DWORD flags, STRRET& name) override {
        // For parsing, the desktop's name is its directory path; otherwise it is the fixed name
        // "Desktop".
        if (child.isEmpty()) return ReturnName(name, (flags & SHGDN_FORPARSING) ? DesktopDirectory() : QStringLiteral("Desktop"));
        if (child.count() == 1 && child.kindAt(0) == kKindVirtualFolder) {
            if (IsVirtual(child, kMyComputerId)) return ReturnName(name, QStringLiteral("My Computer"));
            if (IsVirtual(child, kRecycleBinId)) return ReturnName(name, QStringLiteral("Recycle Bin"));
            return E_INVALIDARG;
        }
        if (child.count() > 1) {
            ShellFolderPtr parent;
            const HRESULT hr = BindToObject(child.parent(), parent);
            if (FAILED(hr)) {
                // A vanished parent still has a name: it is written in the list itself.
                QString path;
                // Even with the parent gone, a full parsing name is rebuilt from the list;
                // otherwise the last item's own stored name is used.
                if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER) && SHGetPathFromIDList(child, path))
                    return ReturnName(name, path);
                return ReturnName(name, child.nameAt(child.count() - 1));
            }
            // A full parsing name comes from the path rebuilt from the list; if the list yields no
            // path, the holding folder names the last item with the same flags.
            if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)) {
                QString path;
                if (SHGetPathFromIDList(child, path)) return ReturnName(name, path);
            }
            return parent->GetDisplayNameOf(child.last(), flags, name);
        }
        // A single desktop-directory entry is named by that directory.
        FileSystemShellFolder desktopDir(DesktopDirectory(), ItemIdList::desktop());
        return desktopDir.GetDisplayNameOf(child, flags, name);
    }
    HRESULT SetNameOf(HWND owner, const ItemIdList& child, const QString& newName, DWORD flags,
                      ItemIdList* newChild) override {
        // Only direct desktop-directory entries can be renamed; virtual folders and deeper items
        // are refused with newChild cleared.
        if (child.count() != 1 || child.kindAt(0) == kKindVirtualFolder) {
            if (newChild) *newChild = {};
            return E_INVALIDARG;
        }
        FileSystemShellFolder desktopDir(DesktopDirectory(), ItemIdList::desktop());
        return desktopDir.SetNameOf(owner, child, newName, flags, newChild);
    }
    HRESULT GetFindData(const ItemIdList& child, FindData& data) override {
        QString path;
        // child is read as an absolute list, which for the desktop's children it is; items without
        // a path give E_INVALIDARG.
        if (!SHGetPathFromIDList(child, path)) return E_INVALIDARG;
        return FileSystemShellFolder::FindDataOfPath(path, data) ? S_OK : E_FILE_NOT_FOUND;
    }
    IShellIcon* shellIcon() override { return this; }
    HRESULT GetIconOf(const ItemIdList& child, UINT flags, int& iconIndex) override {
        if (child.isEmpty()) {
            iconIndex = SystemImageList::kDesktop;
            return S_OK;
        }
        if (child.count() == 1 && child.kindAt(0) == kKindVirtualFolder) {
            iconIndex = IsVirtual(child, kMyComputerId) ? SystemImageList::kComputer : SystemImageList::kTrash;
            return S_OK;
        }
        // [My Computer, volume] gets the drive icon, as MyComputerFolder::GetIconOf gives it.
        if (child.count() == 2 && IsVirtual(child, kMyComputerId)) {
            iconIndex = SystemImageList::kDrive;
            return S_OK;
        }
        // Anything deeper is judged by its last item alone, without touching the disk: folders
        // share one icon, and files are looked up by name.
        const ItemIdList last = child.last();
        if (last.kind() != kKindFolder && last.kind() != kKindFile) return E_INVALIDARG;
        iconIndex = last.kind() == kKindFolder ? SystemImageList::instance().folderIndex(flags & GIL_OPENICON)
                                               : SystemImageList::instance().indexForFileName(last.name());
        return S_OK;
    }
};

QString XdgUserDir(const char* key, const QString& fallback) {
    // user-dirs.dirs lines look like XDG_TEMPLATES_DIR="$HOME/Templates".
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The first line starting with KEY= wins; e.g. XDG_DESKTOP_DIR="$HOME/Desk" with home
        // /home/u gives /home/u/Desk.
        const QByteArray prefix = QByteArray(key) + "=";
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.startsWith(prefix)) continue;
            QString value = QString::fromUtf8(line.mid(prefix.size()));
            // Surrounding quotes are stripped only when both ends have one.
            if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
                value = value.mid(1, value.size() - 2);
            // Only $HOME is expanded; any other variable stays in the value as written.
            value.replace(QStringLiteral("$HOME"), QDir::homePath());
            return value;
        }
    }
    // A missing file or key gives the fallback; a found value is returned unchecked, and callers
    // pass it through ExistingDir.
    return fallback;
}

// Empty unless path names an existing directory; e.g. "/home/u/Docs/" becomes "/home/u/Docs".
QString ExistingDir(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString(); }

}  // namespace

HRESULT SHGetDesktopFolder(ShellFolderPtr& desktop) {
    // Created on first call; every later call hands out the same shared object, and the call
    // always returns S_OK.
    static const ShellFolderPtr root = std::make_shared<DesktopFolder>();
    desktop = root;
    return S_OK;
}

QString DesktopDirectory() {
    // Asked for every path of the namespace: the answer is kept for the environment it came from
    // and looked at again only after a while, in case the user moved their desktop folder.
    DesktopCache& cached = g_desktopCache;
    const QString home = QDir::homePath();
    // Unset and empty give the same key here; the key only has to notice a change between calls.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    {
        QMutexLocker lock(&g_overrideMutex);
        // An override wins without any check that the directory exists.
        if (!g_desktopOverride.isEmpty()) return g_desktopOverride;
        if (!cached.desktop.isEmpty() && cached.home == home && cached.configHome == configHome &&
            !cached.fresh.hasExpired())
            return cached.desktop;
    }
    // Worked out outside the lock, so concurrent callers may each read the file; the last one to
    // store wins.
    QString desktop = ExistingDir(XdgUserDir("XDG_DESKTOP_DIR", home + QStringLiteral("/Desktop")));
    // A missing desktop directory, or one that is home itself, falls back to home, e.g.
    // XDG_DESKTOP_DIR="$HOME/".
    if (desktop.isEmpty() || desktop == home) desktop = QDir::cleanPath(home);
    QMutexLocker lock(&g_overrideMutex);
    // Storing restarts the 5-second window for this home and config location.
    cached = {home, configHome, desktop, QDeadlineTimer(kDesktopRecheckMs)};
    return desktop;
}

void SetDesktopDirectoryOverride(const QString& path) {
    QMutexLocker lock(&g_overrideMutex);
    // Clearing the cache means that removing the override takes effect on the next call, not after
    // the recheck interval.
    g_desktopCache = {};
    g_desktopOverride = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString TrashFilesDirectory() {
    // Not checked for existence; RecycleBinFolder treats a missing directory as empty.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    return QDir::cleanPath(dataHome + QStringLiteral("/Trash/files"));
}

QStringList MountPoints() {
    {
        QMutexLocker lock(&g_overrideMutex);
        // An override list is returned as given, even without "/".
        if (!g_mountOverride.isEmpty()) return g_mountOverride;
    }
    // "/" is always listed first, even when the table lacks it.
    QStringList mounts{QStringLiteral("/")};
    static const QStringList systemPrefixes = {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                                               QStringLiteral("/run"), QStringLiteral("/boot"), QStringLiteral("/snap")};
    static const QList<QByteArray> hiddenTypes = {"tmpfs", "overlay", "proc", "sysfs", "devtmpfs", "devpts",
                                                  "cgroup", "cgroup2", "autofs", "mqueue", "debugfs", "tracefs",
                                                  "securityfs", "pstore", "bpf", "fusectl", "configfs", "hugetlbfs",
                                                  "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "squashfs"};
    // From the cached mount table: listing My Computer never asks a volume anything.
    for (const Volume& volume : VolumeTable::instance().volumes()) {
        const QString& root = volume.mountPoint;
        // A mount point already listed, e.g. one mounted twice, keeps only its first entry; file
        // system types in hiddenTypes never appear.
        if (mounts.contains(root) || hiddenTypes.contains(volume.fileSystemType)) continue;
        bool system = false;
        for (const QString& prefix : systemPrefixes)
            if (root == prefix || root.startsWith(prefix + QLatin1Char('/'))) system = true;
        if (!system) mounts << root;
    }
    return mounts;
}

void SetMountPointsOverride(const QStringList& mounts) {
    QMutexLocker lock(&g_overrideMutex);
    g_mountOverride = mounts;
}

QString MountPointOf(const QString& absolutePath) {
    const QStringList mounts = MountPoints();
    // With an override, the device lookup is skipped, because the table may not contain the
    // overriding mounts.
    bool overridden = false;
    {
        QMutexLocker lock(&g_overrideMutex);
        overridden = !g_mountOverride.isEmpty();
    }
    // The path's own volume, found by its device, when My Computer lists it.
    if (!overridden) {
        const QString own = VolumeTable::instance().volumeOf(absolutePath).mountPoint;
        if (mounts.contains(own)) return own;
    }
    // Otherwise the longest listed mount that is a whole-component prefix wins, with "/" as
    // fallback: for mounts /, /mnt and /mnt/data, /mnt/data/x gives /mnt/data and /mnt/database/x
    // gives /mnt.
    QString best = QStringLiteral("/");
    for (const QString& mount : mounts) {
        if (mount == QLatin1String("/")) continue;
        if ((absolutePath == mount || absolutePath.startsWith(mount + QLatin1Char('/'))) && mount.size() > best.size())
            best = mount;
    }
    return best;
}

bool IsNetworkMount(const QString& mountPoint) {
    static const QList<QByteArray> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs",
                                              "9p", "afs", "ceph", "glusterfs", "fuse.rclone", "davfs"};
    // Decided from the cached table by exact mount-point match, the first matching entry deciding;
    // a path that is not itself a listed mount point counts as local.
    for (const Volume& volume : VolumeTable::instance().volumes())
        if (volume.mountPoint == mountPoint) return network.contains(volume.fileSystemType);
    return false;
}

QString SpecialFolderPath(int csidl) {
    const QString home = QDir::homePath();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    // Each XDG-based answer is empty unless the directory exists; CSIDLs not handled here give an
    // empty string.
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return DesktopDirectory();
    case CSIDL_PERSONAL: return ExistingDir(XdgUserDir("XDG_DOCUMENTS_DIR", home + QStringLiteral("/Documents")));
    case CSIDL_TEMPLATES: return ExistingDir(XdgUserDir("XDG_TEMPLATES_DIR", home + QStringLiteral("/Templates")));
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU: return ExistingDir(dataHome + QStringLiteral("/applications"));
    case CSIDL_STARTUP: return ExistingDir(configHome + QStringLiteral("/autostart"));
    case CSIDL_FONTS: return ExistingDir(dataHome + QStringLiteral("/fonts"));
    case CSIDL_APPDATA: return ExistingDir(dataHome);
    case CSIDL_COMMON_STARTMENU:
    case CSIDL_COMMON_PROGRAMS: return ExistingDir(QStringLiteral("/usr/share/applications"));
    case CSIDL_COMMON_STARTUP: return ExistingDir(QStringLiteral("/etc/xdg/autostart"));
    default: return {};
    }
}

HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, ItemIdList& pidl) {
    pidl = {};
    switch (csidl) {
    // The desktop, My Computer and the Recycle Bin have fixed IDs; any other folder is found by
    // its path and parsed, so it comes back under My Computer.
    case CSIDL_DESKTOP: pidl = ItemIdList::desktop(); return S_OK;
    case CSIDL_DRIVES: pidl = MyComputerId(); return S_OK;
    case CSIDL_BITBUCKET: pidl = RecycleBinId(); return S_OK;
    default: break;
    }
    const QString path = SpecialFolderPath(csidl);
    // E_FAIL when the folder has no path here or does not exist.
    if (path.isEmpty()) return E_FAIL;
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    return desktop->ParseDisplayName(owner, path, nullptr, pidl, nullptr);
}

bool SHGetPathFromIDList(const ItemIdList& pidl, QString& path) {
    path.clear();
    if (pidl.isNull()) return false;
    // The desktop (an empty list) maps to its directory.
    if (pidl.isEmpty()) {
        path = DesktopDirectory();
        return true;
    }
    const int n = pidl.count();
    QString result;
    int next = 0;
    if (IsVirtual(pidl, kMyComputerId)) {
        // [My Computer, volume, …] starts from the volume's mount, which must be an absolute,
        // cleaned path; My Computer alone has no path.
        if (n < 2 || pidl.kindAt(1) != kKindVolume) return false;
        result = pidl.pathNameAt(1);
        if (!result.startsWith(QLatin1Char('/')) || QDir::cleanPath(result) != result) return false;
        next = 2;
    } else if (IsVirtual(pidl, kRecycleBinId)) {
        // The bare Recycle Bin has no path; its entries start at the trash files directory.
        if (n < 2) return false;
        result = TrashFilesDirectory();
        next = 1;
    } else {
        // Any other list is read as entries of the desktop directory.
        result = DesktopDirectory();
    }
    for (int i = next; i < n; ++i) {
        const BYTE kind = pidl.kindAt(i);
        const QByteArray name = pidl.nameUtf8At(i);
        // Every remaining item must be a folder or file entry that IsPlainEntryName accepts; any
        // other item fails the whole conversion and leaves path empty.
        if ((kind != kKindFolder && kind != kKindFile) || !IsPlainEntryName(name)) return false;
        // Avoids a doubled slash after the root: [My Computer, /, etc] gives /etc, and [My
        // Computer, /mnt/data, docs] gives /mnt/data/docs.
        if (!result.endsWith(QLatin1Char('/'))) result += QLatin1Char('/');
        result += PathFromBytes(name);
    }
    path = result;
    return true;
}

HRESULT SHGetDataFromIDList(const ShellFolderPtr& folder, const ItemIdList& child, FindData& data) {
    // data is reset before any check, so a failure never leaves earlier values in it; a null
    // folder gives E_INVALIDARG.
    data = FindData{};
    if (!folder) return E_INVALIDARG;
    return folder->GetFindData(child, data);
}

}  // namespace kv::shell
