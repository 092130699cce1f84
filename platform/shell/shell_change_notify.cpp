/*
 * Keeps a mutex-guarded map from registration id to receiver and handler. Each report posts one
 * queued call per live receiver, so handlers run later on that receiver's thread. The receiver is
 * held through QPointer, and the handler through a shared pointer that queued calls see only
 * weakly, so deregistering or destroying the receiver stops delivery. Path-based reports first
 * turn each path into an ID list, building one for items that no longer exist.
 */
#include "platform/shell/shell_change_notify.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <map>

#include "platform/shell/shell_common.h"

namespace kv::shell {
namespace {

struct Registration {
    QPointer<QObject> receiver;
    std::shared_ptr<ShellChangeHandler> handler;
};

struct Bus {
    QMutex mutex;
    ULONG nextId = 1;
    std::map<ULONG, Registration> registrations;
};

Bus& TheBus() {
    static Bus bus;
    return bus;
}

}  // namespace

ULONG SHChangeNotifyRegister(QObject* receiver, ShellChangeHandler handler) {
    if (!receiver || !handler) return 0;
    Bus& bus = TheBus();
    QMutexLocker lock(&bus.mutex);
    // Ids start at 1, which leaves 0 to signal a rejected null receiver or empty handler.
    const ULONG id = bus.nextId++;
    bus.registrations[id] = {receiver, std::make_shared<ShellChangeHandler>(std::move(handler))};
    return id;
}

bool SHChangeNotifyDeregister(ULONG registration) {
    Bus& bus = TheBus();
    QMutexLocker lock(&bus.mutex);
    return bus.registrations.erase(registration) > 0;
}

void SHChangeNotify(ULONG eventWord, const ItemIdList& pidl1, const ItemIdList& pidl2) {
    Bus& bus = TheBus();
    QMutexLocker lock(&bus.mutex);
    // The lock covers only the walk and the posting; handlers run after this call has returned.
    for (auto it = bus.registrations.begin(); it != bus.registrations.end();) {
        QObject* receiver = it->second.receiver.data();
        // Registrations whose receiver was destroyed are pruned here, during a report, rather than
        // when the receiver dies.
        if (!receiver) {
            it = bus.registrations.erase(it);
            continue;
        }
        const ULONG id = it->first;
        std::weak_ptr<ShellChangeHandler> handler = it->second.handler;
        // The weak handle drops a report whose registration ended while it was queued.
        QMetaObject::invokeMethod(
            receiver,
            [handler, id, eventWord, pidl1, pidl2] {
                Q_UNUSED(id);
                if (auto call = handler.lock()) (*call)(eventWord, pidl1, pidl2);
            },
            Qt::QueuedConnection);
        ++it;
    }
}

ItemIdList PidlOfPathForEvent(ULONG eventWord, const QString& path) {
    if (path.isEmpty()) return {};
    ItemIdList pidl;
    // A path that still parses is used directly; otherwise the list is built from its parent
    // folder.
    if (GetPIDLFromPath(0, path, pidl)) return pidl;
    const QFileInfo info(path);
    ItemIdList folder;
    if (!GetPIDLFromPath(0, info.absolutePath(), folder)) return {};
    // SHCNE_RMDIR for a deleted /a/b gives the list of /a plus a folder item "b", while
    // SHCNE_DELETE would give a file item.
    const bool isFolder = eventWord & (SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_RENAMEFOLDER);
    return folder + ItemIdList::fromItem(isFolder ? kKindFolder : kKindFile, info.fileName());
}

// An empty path2 yields a null second list.
void SHChangeNotifyPath(ULONG eventWord, const QString& path1, const QString& path2) {
    SHChangeNotify(eventWord, PidlOfPathForEvent(eventWord, path1), PidlOfPathForEvent(eventWord, path2));
}

}  // namespace kv::shell
