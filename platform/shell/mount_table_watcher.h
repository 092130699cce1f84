#pragma once
// Announces volumes that come and go: polls the mount table (read again only when the kernel says
// it changed) and reports each new mount point below My Computer as a drive added, each vanished
// one as a drive removed, through the shell's change notification.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace kv::shell {

class MountTableWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountTableWatcher(int intervalMs = 2000, QObject* parent = nullptr);
    // Compares the mount points with the last ones seen and reports the difference.
    void Poll();

private:
    QTimer m_timer;
    QStringList m_mounts;
};

// The process's watcher, alive while somebody holds it (the shell notifiers do). GUI thread only.
std::shared_ptr<MountTableWatcher> SharedMountTableWatcher();

}  // namespace kv::shell
