#include "platform/shellverbs/id_list_array.h"

#include <QtEndian>

namespace kv::shellverbs {
namespace {
void appendUint32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}
}  // namespace

int IdListLength(QByteArrayView bytes) {
    qsizetype pos = 0;
    for (;;) {
        if (pos + 2 > bytes.size()) return -1;
        const quint16 count = qFromLittleEndian<quint16>(bytes.data() + pos);
        if (count == 0) return int(pos + 2);
        if (count < 2 || pos + count > bytes.size()) return -1;
        pos += count;
    }
}

QByteArray EncodeIdListArray(const IdListArray& array) {
    QList<QByteArrayView> lists{array.parent};
    for (const QByteArray& child : array.children) lists.append(child);
    for (QByteArrayView list : lists)
        if (IdListLength(list) != list.size()) return {};

    const quint32 count = quint32(array.children.size());
    QByteArray out;
    appendUint32(out, count);
    quint32 offset = 4 + 4 * (count + 1);
    for (QByteArrayView list : lists) {
        appendUint32(out, offset);
        offset += quint32(list.size());
    }
    for (QByteArrayView list : lists) out.append(list.data(), list.size());
    return out;
}

std::optional<IdListArray> DecodeIdListArray(QByteArrayView bytes) {
    if (bytes.size() < 4) return std::nullopt;
    const quint32 count = qFromLittleEndian<quint32>(bytes.data());
    const qsizetype header = 4 + 4 * (qsizetype(count) + 1);
    if (count > 0xFFFFFF || header > bytes.size()) return std::nullopt;

    // The lists lie one after another behind the offsets, so together they fit in the block;
    // offsets that share one long list would let a small block claim gigabytes of copies.
    qsizetype unclaimed = bytes.size() - header;
    auto listAt = [&](quint32 index) -> std::optional<QByteArray> {
        const quint32 offset = qFromLittleEndian<quint32>(bytes.data() + 4 + 4 * index);
        if (offset < header || offset >= bytes.size()) return std::nullopt;
        const QByteArrayView rest = bytes.sliced(offset);
        const int length = IdListLength(rest);
        if (length < 0 || length > unclaimed) return std::nullopt;
        unclaimed -= length;
        return rest.first(length).toByteArray();
    };
    IdListArray array;
    auto parent = listAt(0);
    if (!parent) return std::nullopt;
    array.parent = *parent;
    for (quint32 i = 1; i <= count; ++i) {
        auto child = listAt(i);
        if (!child) return std::nullopt;
        array.children.append(*child);
    }
    return array;
}

}  // namespace kv::shellverbs
