#pragma once
// Item ID lists: a run of item IDs, each a 16-bit little-endian byte count (counting itself)
// followed by its bytes, ended by a 16-bit zero. The empty list (the terminator alone) names the
// desktop. One item ID of this namespace holds a kind tag byte and the item's name as the file
// system stores it (UTF-8 as a rule, but any bytes a file name can have are kept as they are).
#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/win/wintypes.h"

namespace kv::shell {

// Kind tags of the item IDs made here.
enum ItemKind : BYTE {
    kKindVirtualFolder = 0x1F,  // a virtual folder below the desktop (My Computer, Recycle Bin)
    kKindVolume = 0x2F,         // a mount point below My Computer; the name is its full path
    kKindFolder = 0x31,         // a file-system folder; the name is the entry's name
    kKindFile = 0x32,           // any other file-system entry
    kKindVirtualItem = 0x71,    // an item without file-system path (fake folders of tests)
};

// A value type over the bytes; copies share them. A default-constructed list is nil (no list),
// which differs from the empty list (the desktop).
class ItemIdList {
public:
    ItemIdList() = default;
    static ItemIdList desktop();
    // One item ID of the given kind and name (a path name: raw bytes written as PathFromBytes does).
    static ItemIdList fromItem(BYTE kind, const QString& name);
    static ItemIdList fromItemUtf8(BYTE kind, QByteArrayView utf8Name);
    // Bytes taken as they are (terminator included); nil when they are not a well-formed list.
    static ItemIdList fromBytes(const QByteArray& bytes);
    // Every count at least 2 and inside the buffer, and a 16-bit zero right after the last ID.
    static bool isWellFormed(const QByteArray& bytes);

    bool isNull() const { return m_bytes.isNull(); }
    bool isEmpty() const;  // the desktop: its first count is 0
    // The whole run, terminator included (empty for nil).
    const QByteArray& bytes() const { return m_bytes; }
    int size() const { return int(m_bytes.size()); }
    int count() const;  // number of item IDs
    bool isSingle() const;  // exactly one item ID

    ItemIdList first() const;   // the first item ID alone; nil for nil or the desktop
    ItemIdList last() const;    // the last item ID alone
    ItemIdList parent() const;  // a copy less the last item ID (the desktop stays the desktop)
    ItemIdList at(int index) const;
    ItemIdList operator+(const ItemIdList& other) const;  // concatenation

    // Parts of the item ID at index.
    BYTE kindAt(int index) const;
    QByteArray nameUtf8At(int index) const;
    // The name to show: bytes that are not UTF-8 show as replacement characters.
    QString nameAt(int index) const { return QString::fromUtf8(nameUtf8At(index)); }
    // The name to reach the file with: every byte kept (see native_path.h).
    QString pathNameAt(int index) const;
    // Shortcuts for a single-level list.
    BYTE kind() const {
        return m_bytes.size() >= 3 && (uint8_t(m_bytes[0]) | (uint8_t(m_bytes[1]) << 8)) >= 3 ? BYTE(m_bytes[2]) : 0;
    }
    QString name() const { return nameAt(0); }
    // The raw bytes of the first item ID without its count (kind tag and name).
    QByteArrayView firstIdPayload() const {
        if (m_bytes.size() < 2) return {};
        const int c = uint8_t(m_bytes[0]) | (uint8_t(m_bytes[1]) << 8);
        if (c < 2 || c > m_bytes.size()) return {};
        return QByteArrayView(m_bytes.constData() + 2, c - 2);
    }

    bool operator==(const ItemIdList& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const ItemIdList& other) const { return !(*this == other); }

private:
    explicit ItemIdList(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    int offsetOf(int index) const;  // byte offset of item ID index, -1 beyond the last
    QByteArray m_bytes;
};

size_t qHash(const ItemIdList& list, size_t seed = 0);

}  // namespace kv::shell
