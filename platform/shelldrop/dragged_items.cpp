/*
 * Builds, once per drag, a summary of the dragged local files that the drop targets query instead
 * of the file system. Of() finds the summary among the data object's direct children, or makes it
 * there, so it is freed with the data. Build() records the paths, the refused URIs, each item's
 * real folder, real path and device, and the real paths of dragged folders. The queries read only
 * these records, and Forget() deletes the summary so that the next Of() builds it afresh.
 */
#include "platform/shelldrop/dragged_items.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <algorithm>
#include <sys/stat.h>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/file_clipboard.h"

namespace kv::shelldrop {
namespace {
// A path that cannot be resolved falls back to its cleaned form, so it can still be compared.
QString RealPath(const QString& path) {
    const QString real = shell::CanonicalPath(path);
    return real.isEmpty() ? QDir::cleanPath(path) : real;
}

}  // namespace

DraggedItems::DraggedItems(QMimeData* data) : QObject(data) {}

const DraggedItems* DraggedItems::Of(const QMimeData* data) {
    if (!data) return nullptr;
    auto* mutableData = const_cast<QMimeData*>(data);  // the summary only rides on it
    // Not even the payload is read again: a data object may make its uri-list anew at each
    // request (one URL at a time), which is the very cost a move must not pay.
    auto* items = mutableData->findChild<DraggedItems*>(QString(), Qt::FindDirectChildrenOnly);
    if (!items) {
        items = new DraggedItems(mutableData);  // owned by the data object
        items->Build();
    }
    return items;
}

void DraggedItems::Forget(const QMimeData* data) {
    if (!data) return;
    // Deleting the child also removes it from the data's children, so a later Of() finds none and
    // builds a new one.
    if (auto* items = data->findChild<DraggedItems*>(QString(), Qt::FindDirectChildrenOnly)) delete items;
}

void DraggedItems::Build() {
    const auto* data = qobject_cast<const QMimeData*>(parent());
    const shellverbs::ClipboardFiles files = shellverbs::ReadClipboardFiles(data);
    m_paths = files.paths;
    m_refused = files.refused;
    m_pathSet = QSet<QString>(m_paths.begin(), m_paths.end());
    m_realFolders.clear();
    m_realDraggedFolders.clear();
    m_realPaths.clear();
    m_devices.clear();
    m_allStat = true;
    QHash<QString, QString> realOfFolder;  // most items share their folder: it is resolved once
    for (const QString& path : std::as_const(m_paths)) {
        const QFileInfo info(QDir::cleanPath(path));
        const QString folder = info.absolutePath();
        auto known = realOfFolder.constFind(folder);
        if (known == realOfFolder.constEnd()) known = realOfFolder.insert(folder, RealPath(folder));
        m_realFolders.insert(*known);
        struct stat own{};
        // An item that cannot be stat'ed still gets a real path from its folder, but it makes
        // AllOnDevice() false for the whole drag.
        if (!shell::StatPath(path, own, false)) {
            m_allStat = false;
            m_realPaths.push_back(QDir::cleanPath(*known + QLatin1Char('/') + info.fileName()));
            continue;
        }
        m_devices.insert(own.st_dev);
        // A link or a folder is resolved in full, because its real path need not be its real
        // folder plus its name. A folder reached through a link is kept as a dragged folder too.
        if (S_ISLNK(own.st_mode) || S_ISDIR(own.st_mode)) {
            const QString real = RealPath(path);
            m_realPaths.push_back(real);
            if (shell::IsDirectoryPath(path)) m_realDraggedFolders.insert(real);
        } else {
            m_realPaths.push_back(QDir::cleanPath(*known + QLatin1Char('/') + info.fileName()));
        }
    }
    // Sorted for the binary searches in AnyAtOrInside().
    std::sort(m_realPaths.begin(), m_realPaths.end());
}

QString DraggedItems::RefusedMessage() const {
    shellverbs::ClipboardFiles files;
    files.refused = m_refused;
    return shellverbs::RefusedFilesMessage(files);
}

bool DraggedItems::AllIn(const QString& realFolder) const {
    return m_realFolders.size() == 1 && *m_realFolders.constBegin() == realFolder;
}

bool DraggedItems::IsDraggedFolderOrInside(const QString& realPath) const {
    if (m_realDraggedFolders.isEmpty()) return false;
    // The path and each folder above it, up to the root.
    QString ancestor = realPath;
    while (true) {
        if (m_realDraggedFolders.contains(ancestor)) return true;
        if (ancestor == QLatin1String("/") || ancestor.isEmpty()) return false;
        const qsizetype slash = ancestor.lastIndexOf(QLatin1Char('/'));
        // For example, /a/b/c is checked, then /a/b, then /a, then /. A path with no slash after
        // its first character goes straight to /.
        ancestor = slash <= 0 ? QStringLiteral("/") : ancestor.left(slash);
    }
}

bool DraggedItems::AnyAtOrInside(const QString& realFolder) const {
    if (realFolder.isEmpty()) return false;
    if (std::binary_search(m_realPaths.begin(), m_realPaths.end(), realFolder)) return true;
    // The trailing slash keeps /ab out of /a. For /a with the sorted paths {/a-b, /a/x}, the lower
    // bound of /a/ is /a/x, which starts with it, so the answer is true.
    const QString prefix = realFolder.endsWith(QLatin1Char('/')) ? realFolder : realFolder + QLatin1Char('/');
    const auto first = std::lower_bound(m_realPaths.begin(), m_realPaths.end(), prefix);
    return first != m_realPaths.end() && first->startsWith(prefix);
}

bool DraggedItems::AllOnDevice(dev_t device) const {
    // No devices, with every stat done, means there are no items, and that counts as all on the
    // device.
    return m_allStat && (m_devices.isEmpty() || (m_devices.size() == 1 && *m_devices.constBegin() == device));
}

}  // namespace kv::shelldrop
