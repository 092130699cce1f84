#include "viewer/core/directory_scanner.h"

#include <QSet>
#include <sys/stat.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/shell/native_path.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"

namespace kv::viewer {

using namespace kv::shell;

namespace {

using FolderKey = std::pair<quint64, quint64>;  // st_dev, st_ino

// One folder being walked: its path and the enumeration of its subfolders.
struct Level {
    ShellFolderPtr folder;
    QString path;  // ends in "/"
    std::unique_ptr<IEnumIDList> children;
};

QString WithSlash(const QString& path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }

}  // namespace

void TDirectoryScanner::Scan() {
    m_folders.clear();
    m_unreadable = 0;
    m_cancelled = false;
    if (RootFolder.isEmpty() || !IsDirectory(RootFolder)) return;
    ShellFolderPtr desktop, root;
    if (FAILED(SHGetDesktopFolder(desktop)) || !desktop) return;
    ItemIdList rootPidl;
    if (!GetItemIDFromPath(0, desktop, RootFolder, rootPidl)) return;
    if (rootPidl.isEmpty()) root = desktop;
    else if (FAILED(desktop->BindToObject(rootPidl, root)) || !root) return;

    QSet<FolderKey> visited;
    // Adds a folder, marks it visited and opens its subfolders; false when it was entered before.
    auto enter = [&](const ShellFolderPtr& folder, const QString& path, std::vector<Level>& levels) {
        struct stat st {};
        if (StatPath(path, st)) {
            const FolderKey key{quint64(st.st_dev), quint64(st.st_ino)};
            if (visited.contains(key)) return false;
            visited.insert(key);
        }
        m_folders.append(path);
        if (OnFolder) OnFolder(path);
        Level level{folder, path, nullptr};
        if (FAILED(folder->EnumObjects(0, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, level.children)) || !level.children) {
            ++m_unreadable;  // kept, without what lies below it
            level.children.reset();
        }
        levels.push_back(std::move(level));
        return true;
    };

    // Depth-first with an explicit stack: a deep tree cannot exhaust the thread's stack.
    std::vector<Level> levels;
    enter(root, WithSlash(RootFolder), levels);
    while (!levels.empty() && !m_cancelled) {
        Level& top = levels.back();
        ItemIdList child;
        if (!top.children || top.children->Next(child) != S_OK) {
            levels.pop_back();
            continue;
        }
        if (OnEntry) OnEntry();
        if (m_cancelled) break;
        const QString name = PathFromBytes(child.nameUtf8At(0));
        if (name.contains(QLatin1String("temporary"))) continue;
        ShellFolderPtr sub;
        if (FAILED(top.folder->BindToObject(child, sub)) || !sub) continue;
        const QString path = top.path + name + QLatin1Char('/');
        if (!IsDirectory(path)) continue;
        enter(sub, path, levels);  // may reallocate: top is not used after this
    }
    if (m_cancelled) m_folders.clear();
}

}  // namespace kv::viewer
