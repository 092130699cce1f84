/*
 * Helpers over the shell namespace. They resolve paths to ID lists and back through the desktop
 * folder, and read attributes, icons and display names. They also turn ID lists into '#'-separated
 * byte text and back. Most start from the desktop folder, fetched afresh on each call, and bind
 * down to an item's parent when needed; icon lookups ask the item's folder first and fall back on
 * generic folder or document icons.
 */
#include "platform/shell/shell_common.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/shell/mime_type_names.h"
#include "platform/shell/pidl_manager.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/system_image_list.h"

namespace kv::shell {

namespace {

ShellFolderPtr Desktop() {
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    return desktop;
}

// The folder holding an absolute list's last item (the desktop for a single-level list).
ShellFolderPtr ParentFolderOf(const ItemIdList& absolutePidl) {
    const ShellFolderPtr desktop = Desktop();
    // Lists of zero or one item live in the desktop itself; a failed bind yields null, which
    // callers check.
    if (absolutePidl.count() <= 1) return desktop;
    ShellFolderPtr parent;
    if (FAILED(desktop->BindToObject(absolutePidl.parent(), parent))) return nullptr;
    return parent;
}

}  // namespace

int RootFolderCSIDL(TGXRootFolder root) {
    static const int table[] = {
        CSIDL_DESKTOP, CSIDL_PROGRAMS, CSIDL_CONTROLS, CSIDL_PRINTERS, CSIDL_PERSONAL, CSIDL_FAVORITES,
        CSIDL_STARTUP, CSIDL_RECENT, CSIDL_SENDTO, CSIDL_BITBUCKET, CSIDL_STARTMENU, CSIDL_DESKTOPDIRECTORY,
        CSIDL_DRIVES, CSIDL_NETWORK, CSIDL_NETHOOD, CSIDL_FONTS, CSIDL_TEMPLATES, CSIDL_COMMON_STARTMENU,
        CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_APPDATA,
        CSIDL_PRINTHOOD, CSIDL_HISTORY, -1,
    };
    // Only the low seven bits choose the entry; any ordinal past the table, like the table's last
    // entry, gives -1.
    const int ordinal = int(root) & 0x7F;
    return ordinal < int(std::size(table)) ? table[ordinal] : -1;
}

QString PathFromPIDL(const ItemIdList& absolutePidl) {
    QString path;
    SHGetPathFromIDList(absolutePidl, path);
    return path;
}

bool GetItemIDFromPath(HWND owner, const ShellFolderPtr& folder, const QString& path, ItemIdList& pidl) {
    // The output is cleared first, so every false return leaves a null list; success also needs a
    // non-null result.
    pidl = {};
    if (!folder) return false;
    return SUCCEEDED(folder->ParseDisplayName(owner, path, nullptr, pidl, nullptr)) && !pidl.isNull();
}

bool GetPIDLFromPath(HWND owner, const QString& path, ItemIdList& pidl) {
    return GetItemIDFromPath(owner, Desktop(), path, pidl);
}

bool IsDirectory(const QString& path) {
    const DWORD attrs = GetFileAttributes(path);
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasAttributes(ULONG mask, IShellFolder* folder, std::span<const ItemIdList> children) {
    if (!folder || children.empty() || children.front().isNull()) return false;
    // value goes in as the mask and comes back as the attributes; any masked bit that is set makes
    // the answer true.
    ULONG value = mask;
    // A query that fails tells nothing, so nothing is claimed.
    if (FAILED(folder->GetAttributesOf(children, value))) return false;
    return (value & mask) != 0;
}

bool IsEmptyPIDL(const ItemIdList& pidl) { return pidl.isEmpty(); }

void PIDLToBytes(const ItemIdList& pidl, QByteArray& bytes) { bytes = pidl.bytes(); }

void PIDLToString(const ItemIdList& pidl, QString& text) {
    text.clear();
    if (pidl.isNull() || pidl.isEmpty()) return;
    QByteArray bytes;
    PIDLToBytes(pidl, bytes);
    // Each byte takes at most four characters, as in "#255".
    text.reserve(bytes.size() * 4);
    for (const char byte : bytes) {
        text += QLatin1Char('#');
        // Bytes 4, 0 become "#4#0"; null and empty lists give "".
        text += QString::number(uint8_t(byte));
    }
}

QString PIDLToString(const ItemIdList& pidl) {
    QString text;
    PIDLToString(pidl, text);
    return text;
}

ItemIdList StringToPIDL(const QString& text) {
    // An empty text stands for the desktop, matching the "" that PIDLToString gives for an empty
    // list.
    if (text.isEmpty()) {
        ItemIdList desktop;
        SHGetSpecialFolderLocation(0, CSIDL_DESKTOP, desktop);
        return desktop;
    }
    const int first = text.indexOf(QLatin1Char('#'));
    if (first < 0) return {};
    // Segments after each "#"; characters before the first "#" are ignored.
    const QStringList segments = text.mid(first + 1).split(QLatin1Char('#'));
    QByteArray buffer;
    buffer.reserve(segments.size());
    for (const QString& segment : segments) {
        bool ok = false;
        // An empty segment, as in "#4##0", fails toInt and throws like any non-number.
        const int value = segment.toInt(&ok, 10);
        if (!ok) throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(segment));
        // Values are cut to one byte, so "#260" stores 4.
        buffer.append(char(value & 0xFF));
    }
    // Only a well-formed list leaves here: a stored text may be damaged.
    return ItemIdList::fromBytes(buffer);
}

void GetSpecialFolderPath(HWND owner, int csidl, QString& path) {
    ItemIdList pidl;
    // On failure, path keeps whatever the caller put in it.
    if (FAILED(SHGetSpecialFolderLocation(owner, csidl, pidl)) || pidl.isNull()) return;
    path = PathFromPIDL(pidl);
}

bool isRecycleBin(const ItemIdList& pidl) {
    ItemIdList bin;
    if (FAILED(SHGetSpecialFolderLocation(0, CSIDL_BITBUCKET, bin))) return false;
    return pidl == bin;
}

bool isValidPIDL(const ItemIdList& absolutePidl) {
    if (absolutePidl.isNull()) return false;
    if (absolutePidl.isEmpty()) return true;  // the desktop always exists
    const ShellFolderPtr parent = ParentFolderOf(absolutePidl);
    if (!parent) return false;
    ULONG attrs = SFGAO_VALIDATE;
    const ItemIdList last = absolutePidl.last();
    // Only the call's success counts; attrs is not read afterwards.
    return SUCCEEDED(parent->GetAttributesOf(std::span<const ItemIdList>(&last, 1), attrs));
}

void FlushCache() {
    ItemIdList drives;
    if (FAILED(SHGetSpecialFolderLocation(0, CSIDL_DRIVES, drives))) return;
    ShellFolderPtr computer;
    if (FAILED(Desktop()->BindToObject(drives, computer))) return;
    ULONG attrs = SFGAO_VALIDATE;
    // The result is ignored, and every earlier failure returns silently.
    computer->GetAttributesOf({}, attrs);
}

void RelativePath(const QString& base, const QString& path, QString& relative) {
    QString prefix = base;
    AddTrailingBackslash(prefix);
    // path must begin with base plus its trailing separator; base itself, or a sibling that merely
    // shares its start, throws.
    if (!path.startsWith(prefix)) throw ShellError(QStringLiteral("Paths are invalid"));
    relative = path.mid(prefix.size());
}

ItemIdList GetFilePIDLOnDesktop(const QString& fileName) {
    ItemIdList desktopPidl;
    SHGetSpecialFolderLocation(0, CSIDL_DESKTOP, desktopPidl);
    const QString base = PathFromPIDL(desktopPidl);
    QString prefix = base;
    AddTrailingBackslash(prefix);
    const ShellFolderPtr desktop = Desktop();
    std::unique_ptr<IEnumIDList> children;
    // Hidden children are listed too, so a hidden file on the desktop can still be found.
    if (FAILED(desktop->EnumObjects(0, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, children)) || !children)
        return {};
    ItemIdList child;
    while (children->Next(child) == S_OK) {
        const ItemIdList combined = PidlManager().CombinePIDLs(desktopPidl, child, QStringLiteral("GetFilePIDLOnDesktop"));
        const QString path = PathFromPIDL(combined);
        // Children outside the desktop folder (virtual ones, other folders) are not candidates.
        if (path.isEmpty() || !path.startsWith(prefix)) continue;
        QString relative;
        // Cannot throw here, since the startsWith test above already matched the same prefix.
        RelativePath(base, path, relative);
        // Names compare case-insensitively, and the first match wins.
        if (QString::compare(relative, fileName, Qt::CaseInsensitive) == 0)
            return PidlManager().CopyPIDL(combined, QStringLiteral("GetFilePIDLOnDesktop"));
    }
    return {};
}

bool GetTrueDesktopFolderandPIDL(ShellFolderPtr& folder, ItemIdList& pidl) {
    // Outputs are reset first so that every false return leaves both empty.
    folder.reset();
    pidl = {};
    QString path;
    GetSpecialFolderPath(0, CSIDL_DESKTOP, path);
    ItemIdList absolute;
    if (path.isEmpty() || !GetPIDLFromPath(0, path, absolute)) return false;
    // The folder is the desktop directory's parent, and pidl becomes the one-item list relative to
    // it.
    if (FAILED(Desktop()->BindToObject(absolute.parent(), folder))) return false;
    pidl = absolute.last();
    return true;
}

bool IsDriveRoot(const ItemIdList& absolutePidl) {
    const QString path = PathFromPIDL(absolutePidl);
    if (path.isEmpty()) return false;
    // Network mounts are excluded even though they are mount points.
    return MountPoints().contains(path) && !IsNetworkMount(path);
}

bool DriveReady(QChar letter) {
    const QChar upper = letter.toUpper();
    // Any letter A to Z, in either case, gives true; any other character throws ConvertError.
    if (upper < QLatin1Char('A') || upper > QLatin1Char('Z')) throw ConvertError(QStringLiteral("Not a valid drive ID"));
    return true;
}

int SysIconIndexOfPIDL(const ItemIdList& absolutePidl, bool open) {
    if (absolutePidl.isNull()) return -1;
    const ShellFolderPtr parent = ParentFolderOf(absolutePidl);
    // Empty and one-item lists go whole to their parent, the desktop; longer lists pass only their
    // last item.
    const ItemIdList child = absolutePidl.isEmpty() ? absolutePidl : (absolutePidl.count() == 1 ? absolutePidl : absolutePidl.last());
    const int index = ShellIconIndex(parent, child, open);
    if (index >= 0) return index;
    // The fallback goes by the last item's kind: folders and virtual folders get the folder icon,
    // open or closed, and everything else gets the document icon.
    return absolutePidl.kindAt(absolutePidl.count() - 1) == kKindFolder || absolutePidl.kindAt(absolutePidl.count() - 1) == kKindVirtualFolder
               ? SystemImageList::instance().folderIndex(open)
               : SystemImageList::kDocument;
}

int SysIconIndexOfPath(const QString& path, bool open) {
    ItemIdList pidl;
    if (GetPIDLFromPath(0, path, pidl)) return SysIconIndexOfPIDL(pidl, open);
    return -1;
}

int ShellIconIndex(const ShellFolderPtr& folder, const ItemIdList& relative, bool open) {
    if (!folder || relative.isNull()) return -1;
    IShellIcon* icons = folder->shellIcon();
    // A folder need not offer IShellIcon; without it the answer is -1.
    if (!icons) return -1;
    int index = -1;
    if (FAILED(icons->GetIconOf(relative, open ? GIL_OPENICON : GIL_FORSHELL, index))) return -1;
    return index;
}

int GenericIconIndex(const QString& fileName, DWORD fileAttributes) {
    // Unknown attributes count as not a folder, so such items are given an icon by file name.
    if (fileAttributes != INVALID_FILE_ATTRIBUTES && (fileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return SystemImageList::kFolder;
    return SystemImageList::instance().indexForFileName(fileName);
}

void DisplayNameOfPIDL(const ItemIdList& absolutePidl, QString& name) {
    // Cleared first, so a null list or a failed lookup leaves name empty.
    name.clear();
    if (absolutePidl.isNull()) return;
    STRRET str;
    if (FAILED(Desktop()->GetDisplayNameOf(absolutePidl, SHGDN_NORMAL, str))) return;
    StrRetToString(absolutePidl, str, true, name);
}

void InsertThousandSeparators(const QString& digits, QString& out) {
    InsertThousandSeparators(digits, out, QLocale().groupSeparator());
}

void InsertThousandSeparators(const QString& digits, QString& out, const QString& separator) {
    out = digits;
    // Works from the right in steps of three: "1234567" gets separators at 4 and then 1, giving
    // "1,234,567" with a comma.
    for (qsizetype pos = out.size() - 3; pos > 0; pos -= 3) out.insert(pos, separator);
}

void InitShellIcons() {
    // Both calls just create the function-local singletons now rather than at their first later
    // use.
    PidlManager();
    SystemImageList::instance();
}

}  // namespace kv::shell
