#pragma once
// Receives the shell's change notification for the whole namespace, buffers each event, can merge
// the events of one folder, and hands them to its owner one at a time, each on its own queued
// call, so the owner never reacts inside the reporter's call.
#include <QObject>
#include <deque>
#include <functional>
#include <memory>

#include "platform/shell/item_id_list.h"
#include "platform/win/wintypes.h"

namespace kv::shell {

enum TGXFileEvent {
    feRenameItem, feCreate, feDelete, feMkDir, feRmDir, feMediaInserted, feMediaRemoved, feDriveRemoved,
    feDriveAdd, feNetShare, feNetUnshare, feAttributes, feUpdateDir, feUpdateItem, feServerDisconnect,
    feUpdateImage, feDriveAddGUI, feRenameFolder, feFreeSpace, feExtendedEvent, feAssocChanged, feDiskEvents,
    feGlobalEvents, feAllEvents, feInterrupt,
};

// A set of TGXFileEvent: kind i is bit i.
class TGXFileEvents {
public:
    constexpr TGXFileEvents() = default;
    constexpr TGXFileEvents(std::initializer_list<TGXFileEvent> kinds) {
        for (TGXFileEvent kind : kinds) m_bits |= 1u << kind;
    }
    constexpr bool contains(TGXFileEvent kind) const { return m_bits & (1u << kind); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr quint32 bits() const { return m_bits; }
    constexpr bool operator==(const TGXFileEvents&) const = default;
    void insert(TGXFileEvent kind) { m_bits |= 1u << kind; }

private:
    quint32 m_bits = 0;
};

// The shell event flag of each kind.
ULONG FlagOfFileEvent(TGXFileEvent kind);
// A kind is in the set when every bit of its flag is set in the word.
TGXFileEvents EventsFromFlags(ULONG eventWord);
// True for a non-empty set made only of item and folder-update kinds.
bool IsConcatenable(TGXFileEvents events);

class MountTableWatcher;

struct TGXBufferedEvent {
    ItemIdList PIDL1;
    ItemIdList PIDL2;
    TGXFileEvents Events;
};

class TGXFileNotifier : public QObject {
    Q_OBJECT
public:
    explicit TGXFileNotifier(QObject* parent = nullptr);
    ~TGXFileNotifier() override;

    std::function<void(TGXFileEvents events, const ItemIdList& pidl1, const ItemIdList& pidl2)> OnFileChange;

    bool ConcatenateEvents() const { return m_concatenate; }
    void SetConcatenateEvents(bool on) { m_concatenate = on; }
    bool Active() const { return m_active; }
    void SetActive(bool active);
    virtual void Register();

    // Events received and not yet delivered.
    int BufferedCount() const { return int(m_buffer.size()); }
    // Takes one event of the shell (what the registration calls); public for tests.
    void Receive(ULONG eventWord, const ItemIdList& pidl1, const ItemIdList& pidl2);
    void DoConcatenateEvents();

private:
    void Deliver();
    void Deregister();

    std::deque<TGXBufferedEvent> m_buffer;
    std::shared_ptr<MountTableWatcher> m_mounts;  // held while registered
    ULONG m_registration = 0;
    bool m_concatenate = false;
    bool m_active = true;
};

}  // namespace kv::shell
