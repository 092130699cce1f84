/*
 * Small shell helpers over paths, ID lists and display-name records. Attributes come from the
 * file-system folder's find data, and type names from the kind of an ID list's last item. Display
 * names go through a folder's GetDisplayNameOf and then StrRetToString, which can free the wide
 * string through the shell allocator.
 */
#include "platform/shell/shell_new.h"
#include "platform/shell/native_path.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/file_system_folder.h"
#include "platform/shell/mime_type_names.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_namespace.h"

namespace kv::shell {

DWORD GetFileAttributes(const QString& path) {
    // An empty path is answered without asking the file-system folder; any path whose find data
    // cannot be read also gives INVALID_FILE_ATTRIBUTES.
    if (path.isEmpty()) return INVALID_FILE_ATTRIBUTES;
    FindData data;
    if (!FileSystemShellFolder::FindDataOfPath(path, data)) return INVALID_FILE_ATTRIBUTES;
    return data.dwFileAttributes;
}

bool HasFileAttribute(const QString& path, DWORD attributeBits) {
    const DWORD attrs = GetFileAttributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without this check an unreadable path would
    // pass any mask. Example: bits 0x3 (read-only and hidden) against attributes 0x2 gives 0x2,
    // not 0x3, so the answer is false.
    if (attrs == INVALID_FILE_ATTRIBUTES) return false;
    return (attrs & attributeBits) == attributeBits;
}

int IndexOfPIDL(const QList<ItemIdList>& list, const ItemIdList& pidl) {
    const QByteArrayView wanted = pidl.firstIdPayload();
    // A null or empty list never matches. Only the first item ID is compared, so an entry that
    // differs further down still counts as a match.
    if (pidl.isNull() || pidl.isEmpty()) return -1;
    for (int i = 0; i < list.size(); ++i) {
        const ItemIdList& entry = list[i];
        if (entry.isNull() || entry.isEmpty()) continue;
        if (entry.firstIdPayload() == wanted) return i;
    }
    return -1;
}

void AddTrailingBackslash(QString& path) {
    // An empty path stays empty instead of turning into "/".
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
}

// stat follows links. The answer is true only for a regular file the calling process may execute,
// so a directory with its search bit set answers false.
bool IsExecutableFile(const QString& path) {
    const QByteArray encoded = kv::shell::PathToBytes(path);
    struct stat st {};
    return stat(encoded.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(encoded.constData(), X_OK) == 0;
}

void FileTypeName(const ItemIdList& absolutePidl, QString& name) {
    name.clear();
    if (absolutePidl.isNull()) return;
    // An empty ID list is the desktop root, which is named like the virtual folders. A null list
    // leaves the name empty.
    if (absolutePidl.isEmpty()) {
        name = QStringLiteral("System Folder");
        return;
    }
    const int last = absolutePidl.count() - 1;
    switch (absolutePidl.kindAt(last)) {
    case kKindVirtualFolder: name = QStringLiteral("System Folder"); return;
    // For a volume, the item's name is its mount point, which decides between the network and the
    // local name.
    case kKindVolume: name = IsNetworkMount(absolutePidl.nameAt(last)) ? QStringLiteral("Network Drive") : QStringLiteral("Local Disk"); return;
    case kKindFolder: name = TypeNameOf(absolutePidl.nameAt(last), true); return;
    case kKindFile: name = TypeNameOf(absolutePidl.nameAt(last), false); return;
    default: return;
    }
}

void GetDisplayName(const ShellFolderPtr& folder, const ItemIdList& child, QString& name) {
    name.clear();
    if (!folder || child.isNull()) return;
    STRRET str;
    // A folder that fails leaves the record empty.
    if (FAILED(folder->GetDisplayNameOf(child, SHGDN_NORMAL, str))) return;
    StrRetToString(child, str, true, name);
}

// The out string is set only for the three known kinds; any other uType leaves it unchanged.
void StrRetToString(const ItemIdList& pidl, STRRET& str, bool free, QString& out) {
    switch (str.uType) {
    case STRRET_WSTR:
        out = str.pOleStr ? QString::fromUtf16(str.pOleStr) : QString();
        if (free) FreeShellString(str.pOleStr);
        break;
    case STRRET_OFFSET: {
        const QByteArray& bytes = pidl.bytes();
        // For STRRET_OFFSET, the text lies inside the ID list's own bytes. It runs from uOffset to
        // the next NUL or to the end. Example: 10 bytes with uOffset 10 gives an empty string.
        if (str.uOffset >= UINT(bytes.size())) {
            out.clear();
            break;
        }
        const qsizetype end = bytes.indexOf('\0', str.uOffset);
        out = QString::fromUtf8(bytes.mid(str.uOffset, end < 0 ? -1 : end - str.uOffset));
        break;
    }
    case STRRET_CSTR:
        // The length is bounded by the 260-byte buffer, so a buffer with no NUL is read only up to
        // its end.
        out = QString::fromUtf8(str.cStr, qstrnlen(str.cStr, sizeof(str.cStr)));
        break;
    default: break;
    }
}

bool FreeShellString(char16_t*& text) {
    // Memory is freed only when the shell allocator reports owning it. Only then is the caller's
    // pointer set to null; otherwise the pointer is left as it was, and the result is false.
    if (!text) return false;
    IMalloc& allocator = SHGetMalloc();
    if (allocator.DidAlloc(text) >= 1) {
        allocator.Free(text);
        text = nullptr;
        return true;
    }
    return false;
}

}  // namespace kv::shell
