/*
 * Reports volumes mounted or unmounted. The constructor records the current mount points and opens
 * the mount table file. Each exceptional condition on that file drains it and calls Check. Check
 * diffs the new list against the stored one, stores the new list, then emits removals before
 * additions.
 */
#include "explorer/pathcombo/mount_watcher.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include "platform/shell/shell_namespace.h"

namespace kv::explorer {

void MountChanges(const QStringList& before, const QStringList& now, QStringList& added, QStringList& removed) {
    added.clear();
    removed.clear();
    for (const QString& mount : now)
        if (!before.contains(mount)) added << mount;
    for (const QString& mount : before)
        if (!now.contains(mount)) removed << mount;
}

MountWatcher::MountWatcher(QObject* parent, QString mountTablePath, std::function<QStringList()> readMounts)
    : QObject(parent), m_readMounts(std::move(readMounts)) {
    if (!m_readMounts) m_readMounts = [] { return kv::shell::MountPoints(); };
    m_known = m_readMounts();
    // When the file cannot be opened no notifier exists, and changes are seen only when Check is
    // called directly.
    m_fd = ::open(QFile::encodeName(mountTablePath).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        // The kernel raises an exceptional condition on the table file after each change.
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &MountWatcher::OnTableChanged);
    }
}

MountWatcher::~MountWatcher() {
    // The notifier goes before its descriptor is closed, so it never watches a closed descriptor.
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
}

void MountWatcher::OnTableChanged() {
    // Reading the table to its end acknowledges the change, so the notifier stays quiet until the next.
    char buffer[4096];
    ::lseek(m_fd, 0, SEEK_SET);
    while (::read(m_fd, buffer, sizeof buffer) > 0) {
    }
    Check();
}

void MountWatcher::Check() {
    const QStringList now = m_readMounts();
    QStringList added, removed;
    MountChanges(m_known, now, added, removed);
    // Stored before emitting, so a slot that calls Check again diffs against the new list and
    // reports nothing twice.
    m_known = now;
    for (const QString& mount : removed) emit volumeRemoved(mount);
    for (const QString& mount : added) emit volumeAdded(mount);
}

}  // namespace kv::explorer
