/*
 * Builds, checks and slices item ID lists kept as one byte array, where each ID opens with a
 * 16-bit little-endian count that includes itself and a zero count ends the list. Lists come from
 * fromItemUtf8 or from fromBytes, which accepts only bytes that isWellFormed approves. The readers
 * walk the counts from offset zero through offsetOf and stop at the terminator. Concatenation
 * drops the left list's terminator so the result keeps exactly one.
 */
#include "platform/shell/item_id_list.h"
#include "platform/shell/native_path.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>

namespace kv::shell {

namespace {

// Past the end this answers 0, so a short buffer reads as a terminator and every walk stops
// instead of reading beyond the array.
uint16_t ReadCount(const QByteArray& bytes, int offset) {
    if (offset + 2 > bytes.size()) return 0;
    return uint16_t(uint8_t(bytes[offset])) | uint16_t(uint8_t(bytes[offset + 1]) << 8);
}

void AppendCount(QByteArray& bytes, uint16_t count) {
    bytes.append(char(count & 0xFF));
    bytes.append(char(count >> 8));
}

}  // namespace

ItemIdList ItemIdList::desktop() { return ItemIdList(QByteArray(2, '\0')); }

ItemIdList ItemIdList::fromItem(BYTE kind, const QString& name) { return fromItemUtf8(kind, PathToBytes(name)); }

ItemIdList ItemIdList::fromItemUtf8(BYTE kind, QByteArrayView utf8Name) {
    // A name longer than one item ID can hold is cut at a character boundary.
    qsizetype length = std::min<qsizetype>(utf8Name.size(), 0xFFFF - 3);
    while (length < utf8Name.size() && length > 0 && (uint8_t(utf8Name[length]) & 0xC0) == 0x80) --length;
    // Two count bytes, the kind byte, the name and a two-byte terminator: the name "ab" gives
    // count 5 and 7 bytes.
    QByteArray bytes(length + 5, Qt::Uninitialized);
    char* out = bytes.data();
    const uint16_t count = uint16_t(length + 3);
    out[0] = char(count & 0xFF);
    out[1] = char(count >> 8);
    out[2] = char(kind);
    if (length > 0) std::memcpy(out + 3, utf8Name.data(), size_t(length));
    out[length + 3] = 0;
    out[length + 4] = 0;
    return ItemIdList(bytes);
}

bool ItemIdList::isWellFormed(const QByteArray& bytes) {
    int offset = 0;
    while (true) {
        if (offset + 2 > bytes.size()) return false;
        const uint16_t count = ReadCount(bytes, offset);
        // Bytes left after the zero count make the list malformed.
        if (count == 0) return offset + 2 == bytes.size();
        // A count of 1 would point inside its own count field, so anything under 2 is refused.
        if (count < 2 || offset + count > bytes.size()) return false;
        offset += count;
    }
}

ItemIdList ItemIdList::fromBytes(const QByteArray& bytes) {
    if (!isWellFormed(bytes)) return {};
    QByteArray copy = bytes;
    // detach gives the list its own bytes rather than sharing the caller's array.
    copy.detach();
    return ItemIdList(copy);
}

bool ItemIdList::isEmpty() const { return !isNull() && ReadCount(m_bytes, 0) == 0; }

bool ItemIdList::isSingle() const {
    const uint16_t c = ReadCount(m_bytes, 0);
    // One ID means its count is followed at once by the terminator and nothing more.
    return c >= 2 && c + 2 == m_bytes.size() && ReadCount(m_bytes, c) == 0;
}

int ItemIdList::count() const {
    int n = 0;
    for (int offset = 0; offset < m_bytes.size();) {
        const uint16_t c = ReadCount(m_bytes, offset);
        if (c == 0) break;
        ++n;
        offset += c;
    }
    return n;
}

int ItemIdList::offsetOf(int index) const {
    if (index < 0) return -1;
    int offset = 0;
    for (int i = 0; offset < m_bytes.size(); ++i) {
        const uint16_t c = ReadCount(m_bytes, offset);
        if (c == 0) return -1;
        if (i == index) return offset;
        offset += c;
    }
    return -1;
}

ItemIdList ItemIdList::at(int index) const {
    const int offset = offsetOf(index);
    if (offset < 0) return {};
    QByteArray bytes = m_bytes.mid(offset, ReadCount(m_bytes, offset));
    AppendCount(bytes, 0);
    return ItemIdList(bytes);
}

ItemIdList ItemIdList::first() const { return at(0); }

ItemIdList ItemIdList::last() const {
    const int n = count();
    return n == 0 ? ItemIdList() : at(n - 1);
}

ItemIdList ItemIdList::parent() const {
    if (isNull()) return {};
    const int n = count();
    // A single ID's parent, and the desktop's, is the desktop; nil stays nil through the check
    // above.
    if (n <= 1) return desktop();
    QByteArray bytes = m_bytes.left(offsetOf(n - 1));
    AppendCount(bytes, 0);
    return ItemIdList(bytes);
}

ItemIdList ItemIdList::operator+(const ItemIdList& other) const {
    if (isNull()) return other;
    if (other.isNull()) return *this;
    // One allocation: every listed row's absolute list is made here.
    const qsizetype head = std::max<qsizetype>(m_bytes.size() - 2, 0);
    QByteArray bytes(head + other.m_bytes.size(), Qt::Uninitialized);
    std::memcpy(bytes.data(), m_bytes.constData(), size_t(head));
    std::memcpy(bytes.data() + head, other.m_bytes.constData(), size_t(other.m_bytes.size()));
    return ItemIdList(std::move(bytes));
}

BYTE ItemIdList::kindAt(int index) const {
    const int offset = offsetOf(index);
    // A count under 3 has no kind byte, so the answer is 0.
    if (offset < 0 || ReadCount(m_bytes, offset) < 3) return 0;
    return BYTE(m_bytes[offset + 2]);
}

QString ItemIdList::pathNameAt(int index) const { return PathFromBytes(nameUtf8At(index)); }

QByteArray ItemIdList::nameUtf8At(int index) const {
    const int offset = offsetOf(index);
    if (offset < 0) return {};
    const int c = ReadCount(m_bytes, offset);
    if (c < 3) return {};
    return m_bytes.mid(offset + 3, c - 3);
}

size_t qHash(const ItemIdList& list, size_t seed) { return ::qHash(list.bytes(), seed); }

}  // namespace kv::shell
