#pragma once
// Tells which volumes were mounted or unmounted: the kernel flags the mount table file when it
// changes, and the mount points are compared with the ones seen before.
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <functional>
#include <memory>

namespace kv::explorer {

// The mount points in now and not in before, and the other way round, each in its list's order.
void MountChanges(const QStringList& before, const QStringList& now, QStringList& added, QStringList& removed);

class MountWatcher : public QObject {
    Q_OBJECT
public:
    // readMounts gives the current mount points (the shell's My Computer list by default).
    explicit MountWatcher(QObject* parent = nullptr, QString mountTablePath = QStringLiteral("/proc/self/mountinfo"),
                          std::function<QStringList()> readMounts = {});
    ~MountWatcher() override;

    // Compares the mount points with those seen last and reports the changes.
    void Check();

signals:
    void volumeAdded(const QString& mountPoint);
    void volumeRemoved(const QString& mountPoint);

private:
    void OnTableChanged();

    std::function<QStringList()> m_readMounts;
    QStringList m_known;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace kv::explorer
