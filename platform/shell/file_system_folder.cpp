#include "platform/shell/file_system_folder.h"
#include "platform/shell/native_path.h"
#include "platform/shell/no_replace_rename.h"

#include <QCollator>
#include <QThread>
#include <QThreadPool>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/item_list_enum.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/system_image_list.h"
#include "platform/win/worker_pools.h"

namespace kv::shell {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { if (dir) closedir(dir); }
};

qint64 MillisOf(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Find data from an lstat result and, for a link, the stat of its target (when it resolves).
FindData FindDataOf(bool hidden, const struct stat& own, const struct stat* target) {
    const struct stat& st = target ? *target : own;
    FindData data;
    DWORD attrs = 0;
    if (S_ISDIR(st.st_mode)) attrs |= FILE_ATTRIBUTE_DIRECTORY;
    if (hidden) attrs |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISLNK(own.st_mode)) attrs |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attrs |= FILE_ATTRIBUTE_READONLY;
    if (!S_ISDIR(st.st_mode)) attrs |= FILE_ATTRIBUTE_ARCHIVE;
    data.dwFileAttributes = attrs == 0 ? FILE_ATTRIBUTE_NORMAL : attrs;
    data.nFileSize = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    data.ftLastWriteTime = MillisOf(st);
    return data;
}

// The order of the desktop's file managers: without regard to case, digit runs by their value
// (p1 p2 p10). ICU's collator for the C locale compares code points only, so that locale sorts as
// English does. A collator serves one thread at a time, hence one per thread.
const QCollator& NameCollator() {
    thread_local const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// Names the collator ranks alike ("a" and "A", "01" and "1") keep a fixed order by their bytes, so
// distinct entries never compare equal.
// The children of an open directory, in the directory's order, each with its find data. The
// names are read first; the stat of each, which is nearly all of the cost, is shared out in
// chunks between this thread and the listing pool when the folder is large. The calling thread
// takes chunks too and so finishes alone when no worker is free or the pools have stopped.
std::vector<ItemListEnum::Child> ReadChildren(DIR* dir, DWORD flags) {
    struct Entry {
        size_t offset;  // of the name in the names buffer, which ends each with a zero
        bool hidden;
    };
    std::string names;
    std::vector<Entry> entries;
    while (dirent* entry = readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        const bool hidden = raw[0] == '.';
        if (hidden && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
        // The entry's type from the directory itself, when the file system tells it, spares a
        // stat of every entry that is not asked for (a walk for folders through a folder of files).
        if ((entry->d_type == DT_REG && !(flags & SHCONTF_NONFOLDERS)) || (entry->d_type == DT_DIR && !(flags & SHCONTF_FOLDERS)))
            continue;
        entries.push_back({names.size(), hidden});
        names.append(raw, std::strlen(raw) + 1);
    }
    const int fd = dirfd(dir);
    struct Shared {
        std::vector<ItemListEnum::Child> found;
        std::vector<char> kept;
        std::atomic<size_t> nextChunk{0};
        size_t chunks = 0;
        std::mutex lock;
        std::condition_variable finished;
        size_t chunksDone = 0;
    };
    constexpr size_t kChunk = 256;
    auto shared = std::make_shared<Shared>();
    shared->found.resize(entries.size());
    shared->kept.assign(entries.size(), 0);
    shared->chunks = (entries.size() + kChunk - 1) / kChunk;
    auto statChunk = [&names, &entries, flags](Shared& state, size_t chunk, int fd) {
        const size_t end = std::min(entries.size(), (chunk + 1) * kChunk);
        for (size_t i = chunk * kChunk; i < end; ++i) {
            const char* raw = names.data() + entries[i].offset;
            struct stat own {};
            if (fstatat(fd, raw, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished meanwhile
            struct stat target {};
            const bool isLink = S_ISLNK(own.st_mode);
            const bool resolves = isLink && fstatat(fd, raw, &target, 0) == 0;
            const bool isFolder = S_ISDIR(resolves ? target.st_mode : own.st_mode);
            if (isFolder ? !(flags & SHCONTF_FOLDERS) : !(flags & SHCONTF_NONFOLDERS)) continue;
            // The name in the ID is the file name as the file system stores it.
            state.found[i] = {ItemIdList::fromItemUtf8(isFolder ? kKindFolder : kKindFile, QByteArrayView(raw)),
                              FindDataOf(entries[i].hidden, own, resolves ? &target : nullptr)};
            state.kept[i] = 1;
        }
    };
    // Runs chunks until none is left; answers how many it ran. A helper reads through its own
    // descriptor of the directory, opened once it holds a chunk (the directory is open until
    // every chunk taken is done): threads that share one open file all count its uses on one
    // cache line, which costs more than the stats they share out.
    auto takeChunks = [statChunk, fd](Shared& state, bool helper) {
        size_t ran = 0;
        int own = -1;
        for (size_t chunk; (chunk = state.nextChunk.fetch_add(1)) < state.chunks; ++ran) {
            if (helper && own < 0) own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            statChunk(state, chunk, own >= 0 ? own : fd);
        }
        if (own >= 0) close(own);
        return ran;
    };
    constexpr size_t kParallelFrom = 16;  // chunks: a small folder is read faster alone
    if (shared->chunks >= kParallelFrom) {
        static QThreadPool& pool = kv::WorkerPools::Add(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        const int helpers = int(std::min<size_t>(shared->chunks - 1, size_t(pool.maxThreadCount())));
        for (int i = 0; i < helpers; ++i) {
            // A helper that starts after the last chunk was taken finds nothing left and touches
            // the shared state only: this call's names and directory are gone by then.
            kv::WorkerPools::Start(pool, [shared, takeChunks] {
                const size_t ran = takeChunks(*shared, true);
                if (ran == 0) return;
                std::lock_guard<std::mutex> locked(shared->lock);
                shared->chunksDone += ran;
                shared->finished.notify_all();
            });
        }
    }
    const size_t ranHere = takeChunks(*shared, false);
    {
        // Chunks taken by helpers are being read now; they end without calling into this thread.
        std::unique_lock<std::mutex> locked(shared->lock);
        shared->chunksDone += ranHere;
        shared->finished.wait(locked, [&] { return shared->chunksDone >= shared->chunks; });
    }
    // The entries that vanished or were not asked for leave their places.
    std::vector<ItemListEnum::Child>& children = shared->found;
    size_t kept = 0;
    for (size_t i = 0; i < children.size(); ++i)
        if (shared->kept[i] && kept++ != i) children[kept - 1] = std::move(children[i]);
    children.resize(kept);
    return std::move(children);
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Names that are the same bytes up to a run of digits, and differ inside runs of the same length
// there ("IMG_0123.jpg", "IMG_0124.jpg": a camera's folder, sorted): the collator orders them by
// the runs' values, which for runs of one length is their byte order, whatever follows. Identical
// bytes before give identical weights (no locale contracts a digit with what precedes it), so the
// first difference decides. 0 when this does not apply and the collator must be asked.
int CompareByDigitRun(QByteArrayView a, QByteArrayView b) {
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] == b[i]) ++i;
    if (i == common || !IsAsciiDigit(a[i]) || !IsAsciiDigit(b[i])) return 0;
    qsizetype start = i;
    while (start > 0 && IsAsciiDigit(a[start - 1])) --start;
    qsizetype endA = i, endB = i;
    while (endA < a.size() && IsAsciiDigit(a[endA])) ++endA;
    while (endB < b.size() && IsAsciiDigit(b[endB])) ++endB;
    // Very long runs are split by the collator, and other scripts' digits join a run: both are
    // left to it.
    auto otherScript = [](QByteArrayView name, qsizetype at) { return at >= 0 && at < name.size() && uchar(name[at]) >= 0x80; };
    if (endA != endB || endA - start > 30 || otherScript(a, start - 1) || otherScript(a, endA) || otherScript(b, endB))
        return 0;
    return a[i] < b[i] ? -1 : 1;
}

int CompareNames(QByteArrayView a, QByteArrayView b) {
    if (a == b) return 0;
    if (const int byRun = CompareByDigitRun(a, b)) return byRun;
    const int order = NameCollator().compare(QString::fromUtf8(a), QString::fromUtf8(b));
    if (order != 0) return order < 0 ? -1 : 1;
    return a.compare(b) < 0 ? -1 : 1;
}

}  // namespace

bool IsPlainEntryName(QByteArrayView name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

HRESULT HResultFromErrno(int error) {
    switch (error) {
    case ENOENT: return E_FILE_NOT_FOUND;
    case ENOTDIR: return E_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return E_ACCESSDENIED;
    case ENOMEM: return E_OUTOFMEMORY;
    case EEXIST: return E_ALREADY_EXISTS;
    default: return E_FAIL;
    }
}

FileSystemShellFolder::FileSystemShellFolder(QString directory, ItemIdList absolutePidl)
    : m_directory(std::move(directory)), m_absolutePidl(std::move(absolutePidl)) {
    if (m_directory.size() > 1 && m_directory.endsWith(QLatin1Char('/'))) m_directory.chop(1);
}

QString FileSystemShellFolder::childPath(const ItemIdList& relative) const {
    if (relative.isNull()) return {};
    QString path = m_directory;
    const int n = relative.count();
    for (int i = 0; i < n; ++i) {
        const BYTE kind = relative.kindAt(i);
        const QByteArray name = relative.nameUtf8At(i);
        if ((kind != kKindFolder && kind != kKindFile) || !IsPlainEntryName(name)) return {};
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        path += PathFromBytes(name);
    }
    return path;
}

HRESULT FileSystemShellFolder::missingDirectoryResult() const { return E_PATH_NOT_FOUND; }

HRESULT FileSystemShellFolder::EnumObjects(HWND, DWORD flags, std::unique_ptr<IEnumIDList>& enumerator) {
    enumerator.reset();
    const QByteArray dirPath = kv::shell::PathToBytes(m_directory);
    std::unique_ptr<DIR, DirCloser> dir(opendir(dirPath.constData()));
    if (!dir) {
        const int error = errno;
        if (error == ENOENT) {
            const HRESULT hr = missingDirectoryResult();
            if (SUCCEEDED(hr)) enumerator = std::make_unique<ItemListEnum>(std::vector<ItemListEnum::Child>{});
            return hr;
        }
        return HResultFromErrno(error);
    }
    enumerator = std::make_unique<ItemListEnum>(ReadChildren(dir.get(), flags));
    return S_OK;
}

HRESULT FileSystemShellFolder::ParseDisplayName(HWND, const QString& displayName, ULONG* eaten, ItemIdList& pidl,
                                                ULONG* attributes) {
    pidl = {};
    const QStringList parts = displayName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return E_INVALIDARG;
    ItemIdList result;
    QString path = m_directory;
    for (const QString& part : parts) {
        if (!IsPlainEntryName(PathToBytes(part))) return E_INVALIDARG;
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        path += part;
        struct stat st {};
        if (stat(kv::shell::PathToBytes(path).constData(), &st) != 0) {
            struct stat own {};
            if (lstat(kv::shell::PathToBytes(path).constData(), &own) != 0) return HResultFromErrno(errno);
            st = own;
        }
        result = result + ItemIdList::fromItem(S_ISDIR(st.st_mode) ? kKindFolder : kKindFile, part);
    }
    pidl = result;
    if (eaten) *eaten = ULONG(displayName.size());
    if (attributes) {
        ULONG mask = *attributes;
        GetAttributesOf(std::span<const ItemIdList>(&pidl, 1), mask);
        *attributes = mask;
    }
    return S_OK;
}

HRESULT FileSystemShellFolder::BindToObject(const ItemIdList& pidl, ShellFolderPtr& folder) {
    folder.reset();
    if (pidl.isNull() || pidl.isEmpty()) return E_INVALIDARG;
    const QString path = childPath(pidl);
    if (path.isEmpty()) return E_INVALIDARG;
    struct stat st {};
    if (stat(kv::shell::PathToBytes(path).constData(), &st) != 0) return HResultFromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return E_INVALIDARG;
    folder = std::make_shared<FileSystemShellFolder>(path, m_absolutePidl + pidl);
    return S_OK;
}

int FileSystemShellFolder::CompareChildren(const ItemIdList& a, const ItemIdList& b) {
    const bool aFolder = a.kind() != kKindFile, bFolder = b.kind() != kKindFile;
    if (aFolder != bFolder) return aFolder ? -1 : 1;
    const QByteArrayView pa = a.firstIdPayload(), pb = b.firstIdPayload();
    const int order = CompareNames(pa.isEmpty() ? pa : pa.sliced(1), pb.isEmpty() ? pb : pb.sliced(1));
    if (order != 0) return order;
    if (a.isSingle() && b.isSingle()) return 0;
    // Deeper lists follow the same rule level by level.
    const int na = a.count(), nb = b.count();
    if (na > 1 || nb > 1) {
        if (na == 1 || nb == 1) return na < nb ? -1 : (na > nb ? 1 : 0);
        ItemIdList restA, restB;
        for (int i = 1; i < na; ++i) restA = restA + a.at(i);
        for (int i = 1; i < nb; ++i) restB = restB + b.at(i);
        return CompareChildren(restA, restB);
    }
    return 0;
}

NameSortKey FileSystemShellFolder::SortKeyOf(const ItemIdList& child) {
    const QByteArrayView payload = child.firstIdPayload();
    const QByteArray name = payload.isEmpty() ? QByteArray() : payload.sliced(1).toByteArray();
    return NameSortKey(child.kind() != kKindFile, NameCollator().sortKey(QString::fromUtf8(name)), name);
}

int NameSortKey::Compare(const NameSortKey& a, const NameSortKey& b) {
    if (a.m_isFolder != b.m_isFolder) return a.m_isFolder ? -1 : 1;
    if (a.m_bytes == b.m_bytes) return 0;
    const int order = a.m_key.compare(b.m_key);
    if (order != 0) return order < 0 ? -1 : 1;
    return a.m_bytes < b.m_bytes ? -1 : 1;
}

HRESULT FileSystemShellFolder::CompareIDs(LPARAM, const ItemIdList& a, const ItemIdList& b) {
    if (a.isNull() || b.isNull()) return E_INVALIDARG;
    return CompareResult(CompareChildren(a, b));
}

ULONG FileSystemShellFolder::AttributesOfPath(const QString& path, const QByteArray& name, ULONG wanted) {
    const QByteArray encoded = kv::shell::PathToBytes(path);
    struct stat own {};
    if (lstat(encoded.constData(), &own) != 0) return 0;
    struct stat st = own;
    const bool isLink = S_ISLNK(own.st_mode);
    if (isLink) stat(encoded.constData(), &st);
    ULONG attrs = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_HASPROPSHEET;
    // The access checks are asked only for the bits they answer: a row being shown asks for a
    // few display bits of many items.
    constexpr ULONG kByParent = SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE;
    if (wanted & kByParent) {
        const QString parent = path.section(QLatin1Char('/'), 0, -2);
        if (access(kv::shell::PathToBytes(parent.isEmpty() ? QStringLiteral("/") : parent).constData(), W_OK) == 0)
            attrs |= kByParent;
    }
    if (S_ISDIR(st.st_mode)) {
        attrs |= SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_BROWSABLE;
        if ((wanted & SFGAO_DROPTARGET) && access(encoded.constData(), W_OK) == 0) attrs |= SFGAO_DROPTARGET;
    }
    if (isLink) attrs |= SFGAO_LINK;
    if (name.startsWith('.')) attrs |= SFGAO_GHOSTED;
    if ((wanted & SFGAO_READONLY) && access(encoded.constData(), W_OK) != 0) attrs |= SFGAO_READONLY;
    return attrs;
}

HRESULT FileSystemShellFolder::GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) {
    if (children.empty()) {
        // No items: the folder itself is asked, which is how drive caches are flushed.
        return S_OK;
    }
    ULONG common = ~0u;
    for (const ItemIdList& child : children) {
        const QString path = childPath(child);
        if (path.isEmpty()) return E_INVALIDARG;
        const ULONG attrs = AttributesOfPath(path, child.nameUtf8At(child.count() - 1), inOut);
        if (attrs == 0) return E_FILE_NOT_FOUND;  // also answers SFGAO_VALIDATE for a vanished item
        common &= attrs;
    }
    inOut &= common | SFGAO_VALIDATE;
    inOut &= ~SFGAO_VALIDATE;
    return S_OK;
}

HRESULT FileSystemShellFolder::GetDisplayNameOf(const ItemIdList& child, DWORD flags, STRRET& name) {
    const QString path = childPath(child);
    if (path.isEmpty()) return E_INVALIDARG;
    const QString text = (flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)
                             ? path
                             : child.nameAt(child.count() - 1);
    name.uType = STRRET_WSTR;
    name.pOleStr = ShellStrDup(text);
    return name.pOleStr ? S_OK : E_OUTOFMEMORY;
}

HRESULT FileSystemShellFolder::SetNameOf(HWND, const ItemIdList& child, const QString& newName, DWORD,
                                         ItemIdList* newChild) {
    if (newChild) *newChild = {};
    if (child.count() != 1) return E_INVALIDARG;
    const QString from = childPath(child);
    if (from.isEmpty() || !IsPlainEntryName(PathToBytes(newName))) return E_INVALIDARG;
    const QString to = m_directory + (m_directory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + newName;
    if (from != to) {
        // Never replace an entry that appears between a check and the rename.
        if (const int error = RenameNoReplace(from, to); error != 0)
            return error == EEXIST ? E_ALREADY_EXISTS : HResultFromErrno(error);
    }
    if (newChild) *newChild = ItemIdList::fromItem(child.kind(), newName);
    return S_OK;
}

bool FileSystemShellFolder::FindDataOfPath(const QString& path, FindData& data) {
    const QByteArray encoded = kv::shell::PathToBytes(path);
    struct stat own {};
    if (lstat(encoded.constData(), &own) != 0) return false;
    struct stat target {};
    const bool resolves = S_ISLNK(own.st_mode) && stat(encoded.constData(), &target) == 0;
    data = FindDataOf(path.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.')), own, resolves ? &target : nullptr);
    return true;
}

HRESULT FileSystemShellFolder::GetFindData(const ItemIdList& child, FindData& data) {
    const QString path = childPath(child);
    if (path.isEmpty()) return E_INVALIDARG;
    return FindDataOfPath(path, data) ? S_OK : E_FILE_NOT_FOUND;
}

HRESULT FileSystemShellFolder::GetIconOf(const ItemIdList& child, UINT flags, int& iconIndex) {
    if (child.isNull() || child.isEmpty()) return E_INVALIDARG;
    const BYTE kind = child.kindAt(child.count() - 1);
    const QString name = child.nameAt(child.count() - 1);
    iconIndex = kind == kKindFolder ? SystemImageList::instance().folderIndex(flags & GIL_OPENICON)
                                    : SystemImageList::instance().indexForFileName(name);
    return S_OK;
}

}  // namespace kv::shell
