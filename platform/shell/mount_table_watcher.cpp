/*
 * Keeps the last-seen list of mount points and compares it with a fresh one on each timer tick.
 * Each point that vanished gets a drive-removed event and each new one gets drive-added events,
 * all as ID lists below My Computer. The constructor takes the first snapshot, so points mounted
 * before it are never reported. SharedMountTableWatcher hands out one instance that lives only
 * while some caller holds it.
 */
#include "platform/shell/mount_table_watcher.h"

#include "platform/shell/shell_change_notify.h"
#include "platform/shell/shell_namespace.h"

namespace kv::shell {
namespace {

// My Computer's virtual folder item followed by a volume item holding the mount path, so the
// removal and addition of one path give equal lists.
ItemIdList VolumePidl(const QString& mount) {
    return ItemIdList::fromItemUtf8(kKindVirtualFolder, kMyComputerId) + ItemIdList::fromItem(kKindVolume, mount);
}

}  // namespace

MountTableWatcher::MountTableWatcher(int intervalMs, QObject* parent) : QObject(parent), m_mounts(MountPoints()) {
    connect(&m_timer, &QTimer::timeout, this, &MountTableWatcher::Poll);
    m_timer.start(intervalMs);
}

void MountTableWatcher::Poll() {
    const QStringList mounts = MountPoints();
    // QStringList equality is order-sensitive: a mere reordering gets past this test, yet both
    // loops below use contains and report nothing before the new list is stored.
    if (mounts == m_mounts) return;
    for (const QString& gone : m_mounts)
        if (!mounts.contains(gone)) SHChangeNotify(ULONG(SHCNE_DRIVEREMOVED), VolumePidl(gone));
    for (const QString& added : mounts) {
        if (m_mounts.contains(added)) continue;
        SHChangeNotify(ULONG(SHCNE_DRIVEADD), VolumePidl(added));
        SHChangeNotify(ULONG(SHCNE_DRIVEADDGUI), VolumePidl(added));
    }
    m_mounts = mounts;
}

std::shared_ptr<MountTableWatcher> SharedMountTableWatcher() {
    // Only a weak handle: when the last holder lets go, the watcher and its timer are destroyed,
    // and the next call builds a new one with a fresh snapshot.
    static std::weak_ptr<MountTableWatcher> shared;
    std::shared_ptr<MountTableWatcher> watcher = shared.lock();
    if (!watcher) {
        watcher = std::make_shared<MountTableWatcher>();
        shared = watcher;
    }
    return watcher;
}

}  // namespace kv::shell
