#pragma once
// The "Shell IDList Array" clipboard format: a 32-bit count N, N + 1 32-bit offsets from the start
// of the block, then the parent folder's absolute item ID list followed by each item's ID list
// relative to that parent. Every ID list is a run of [16-bit byte count counting itself][bytes]
// ended by a 16-bit zero; all integers are little-endian.
#include <QByteArray>
#include <QList>
#include <optional>

namespace kv::shellverbs {

inline constexpr char kShellIdListArrayFormat[] = "Shell IDList Array";

struct IdListArray {
    QByteArray parent;         // absolute list of the folder, terminator included
    QList<QByteArray> children;  // lists relative to parent, terminators included
};

// Byte length of the well-formed ID list at the start of bytes (terminator included), or -1.
int IdListLength(QByteArrayView bytes);

// Empty when any list is not well formed.
QByteArray EncodeIdListArray(const IdListArray& array);
// nullopt when the block is truncated, an offset points outside it or a list is malformed.
std::optional<IdListArray> DecodeIdListArray(QByteArrayView bytes);

}  // namespace kv::shellverbs
