/*
 * Maps event kinds to shell event flags and back, registers for the shell's change notification,
 * and buffers what arrives. Receive appends each event and queues one Deliver call. Each Deliver
 * first merges the buffer when concatenation is on, then hands out at most the oldest event.
 * Register drops any earlier registration before making a new one and holds the shared mount-table
 * watcher while registered; the destructor deregisters.
 */
#include "platform/shell/file_notifier.h"

#include <QMetaObject>
#include <array>

#include "platform/shell/mount_table_watcher.h"
#include "platform/shell/shell_change_notify.h"

namespace kv::shell {
namespace {

// Kind i's flag is kFlags[i], so this order must follow the 25 TGXFileEvent kinds; some entries
// have several bits set.
constexpr std::array<ULONG, 25> kFlags = {
    0x1,     0x2,     0x4,    0x8,    0x10,   0x20,      0x40,      0x80,       0x100,      0x200,       0x400,       0x800,      0x1000,
    0x2000,  0x4000,  0x8000, 0x10000, 0x20000, 0x40000, 0x4000000, 0x8000000, 0x2381F, 0xC0581E0, 0x7FFFFFFF, 0x80000000u,
};

// The folder an event is about: the folder itself for a folder update, else the item's folder.
ItemIdList FolderOfEvent(const TGXBufferedEvent& event) {
    return event.Events.contains(feUpdateDir) ? event.PIDL1 : event.PIDL1.parent();
}

}  // namespace

ULONG FlagOfFileEvent(TGXFileEvent kind) { return kFlags[kind]; }

TGXFileEvents EventsFromFlags(ULONG eventWord) {
    TGXFileEvents events;
    // A flag of several bits needs every one of them: the word 0x6 yields kinds 1 and 2, but no
    // kind whose flag has further bits.
    for (int kind = 0; kind < int(kFlags.size()); ++kind)
        if ((eventWord & kFlags[kind]) == kFlags[kind]) events.insert(TGXFileEvent(kind));
    return events;
}

bool IsConcatenable(TGXFileEvents events) {
    constexpr TGXFileEvents mergeable{feRenameItem, feCreate, feDelete, feMkDir, feRmDir, feUpdateDir, feUpdateItem,
                                      feRenameFolder};
    return !events.isEmpty() && (events.bits() & ~mergeable.bits()) == 0;
}

TGXFileNotifier::TGXFileNotifier(QObject* parent) : QObject(parent) { Register(); }

TGXFileNotifier::~TGXFileNotifier() { Deregister(); }

void TGXFileNotifier::Register() {
    Deregister();
    m_registration = SHChangeNotifyRegister(this, [this](ULONG word, const ItemIdList& p1, const ItemIdList& p2) {
        Receive(word, p1, p2);
    });
    m_mounts = SharedMountTableWatcher();
}

void TGXFileNotifier::Deregister() {
    if (m_registration) SHChangeNotifyDeregister(m_registration);
    m_registration = 0;
    m_mounts.reset();
}

void TGXFileNotifier::SetActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    if (active) Register();
    else Deregister();
}

void TGXFileNotifier::Receive(ULONG eventWord, const ItemIdList& pidl1, const ItemIdList& pidl2) {
    // Only this exact word skips the buffer: it reaches the owner at once, inside the reporter's
    // call, and is never merged.
    if (eventWord == ULONG(SHCNE_UPDATEIMAGE)) {
        if (OnFileChange) OnFileChange(EventsFromFlags(eventWord), pidl1, pidl2);
        return;
    }
    // ItemIdList copies share immutable bytes, so the buffer owns its lists whatever the caller
    // does with its own afterwards.
    m_buffer.push_back({pidl1, pidl2, EventsFromFlags(eventWord)});
    QMetaObject::invokeMethod(this, &TGXFileNotifier::Deliver, Qt::QueuedConnection);
}

void TGXFileNotifier::Deliver() {
    // Merging before taking the front lets the first Deliver after a burst see it whole: three
    // updates in one folder become one event, and the two other queued calls find the buffer
    // empty.
    if (m_concatenate) DoConcatenateEvents();
    if (m_buffer.empty()) return;
    // The event leaves the buffer before the owner sees it: a handler that processes events
    // meanwhile can neither merge it into another one nor have it delivered twice.
    TGXBufferedEvent event = std::move(m_buffer.front());
    m_buffer.pop_front();
    if (OnFileChange) OnFileChange(event.Events, event.PIDL1, event.PIDL2);
}

// Each mergeable event absorbs every other mergeable event about the same folder and keeps its own
// place. It becomes a plain update of that folder unless it already holds feUpdateDir; PIDL2 is
// left as it was.
void TGXFileNotifier::DoConcatenateEvents() {
    for (size_t i = 0; i < m_buffer.size(); ++i) {
        if (!IsConcatenable(m_buffer[i].Events)) continue;
        const ItemIdList folder = FolderOfEvent(m_buffer[i]);
        for (size_t j = 0; j < m_buffer.size();) {
            if (j == i || !IsConcatenable(m_buffer[j].Events) || FolderOfEvent(m_buffer[j]) != folder) {
                ++j;
                continue;
            }
            if (!m_buffer[i].Events.contains(feUpdateDir)) {
                m_buffer[i].Events = {feUpdateDir};
                m_buffer[i].PIDL1 = folder;
            }
            m_buffer.erase(m_buffer.begin() + std::ptrdiff_t(j));
            // Erasing a position before i shifts i's event one place down, so the index follows
            // it, and j stays because the next event now sits there.
            if (j < i) --i;
        }
    }
}

}  // namespace kv::shell
