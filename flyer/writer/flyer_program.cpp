/*
 * Writes and parses the index and trailer that end a flyer program file, and reads them back from
 * a device with bounds checks. ToBytes and FromBytes turn the fields of FlyerIndex and
 * FlyerTrailer into back-to-back little-endian 32-bit words through two local helpers.
 * HasFlyerTrailer looks only at the marker in the last 12 bytes. ReadFlyerContents reads the
 * trailer first, uses its count to find the index just before it, and checks every entry against
 * the index's start before it fills the caller's FlyerContents.
 */
#include "flyer/writer/flyer_program.h"

#include <QIODevice>
#include <QtEndian>

namespace kv::flyer {
namespace {

// Writes the four bytes lowest first whatever the host's byte order, so the same value gives the
// same file bytes on every host.
void AppendInt32(QByteArray& bytes, int32_t value) {
    char raw[4];
    qToLittleEndian<int32_t>(value, raw);
    bytes.append(raw, 4);
}

// Reads four bytes from at onward with no bounds check; callers make sure at + 4 does not pass
// bytes.size().
int32_t Int32At(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<int32_t>(bytes.constData() + at);
}

}  // namespace

QByteArray FlyerIndex::ToBytes() const {
    QByteArray bytes;
    // Each entry takes kEntrySize bytes, offset then size, so three pictures give a 24-byte index.
    bytes.reserve(qsizetype(entries.size()) * kEntrySize);
    for (const FlyerIndexEntry& entry : entries) {
        AppendInt32(bytes, entry.offset);
        AppendInt32(bytes, entry.size);
    }
    return bytes;
}

// *index is touched only after the size check passes, so a false answer leaves it unchanged; an
// empty array gives zero entries and true.
bool FlyerIndex::FromBytes(const QByteArray& bytes, FlyerIndex* index) {
    if (bytes.size() % kEntrySize != 0) return false;
    index->entries.clear();
    index->entries.reserve(bytes.size() / kEntrySize);
    for (qsizetype at = 0; at < bytes.size(); at += kEntrySize)
        index->entries.push_back({Int32At(bytes, at), Int32At(bytes, at + 4)});
    return true;
}

// The order backColor, count, marker puts the marker in the file's last four bytes, where
// HasFlyerTrailer and ReadFlyerContents look for it.
QByteArray FlyerTrailer::ToBytes() const {
    QByteArray bytes;
    AppendInt32(bytes, backColor);
    AppendInt32(bytes, count);
    AppendInt32(bytes, marker);
    return bytes;
}

FlyerTrailer FlyerTrailer::FromBytes(const QByteArray& bytes) {
    FlyerTrailer trailer;
    trailer.backColor = Int32At(bytes, 0);
    trailer.count = Int32At(bytes, 4);
    trailer.marker = Int32At(bytes, 8);
    return trailer;
}

// Answers false, and does not read, for files shorter than a trailer, a failed seek or a short
// read; the device's position is left moved either way.
bool HasFlyerTrailer(QIODevice& device) {
    const qint64 fileSize = device.size();
    if (fileSize < FlyerTrailer::kSize || !device.seek(fileSize - FlyerTrailer::kSize)) return false;
    const QByteArray bytes = device.read(FlyerTrailer::kSize);
    return bytes.size() == FlyerTrailer::kSize && FlyerTrailer::FromBytes(bytes).marker == kTrailerMarker;
}

bool ReadFlyerContents(QIODevice& device, FlyerContents* contents, QString* error) {
    // Stores the reason only when error is non-null and always yields false, so each check can end
    // with return fail(...).
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    const qint64 fileSize = device.size();
    if (fileSize < FlyerTrailer::kSize) return fail(QStringLiteral("the file is too short to hold a trailer"));
    if (!device.seek(fileSize - FlyerTrailer::kSize))
        return fail(QStringLiteral("cannot seek to the trailer: %1").arg(device.errorString()));
    const QByteArray trailerBytes = device.read(FlyerTrailer::kSize);
    if (trailerBytes.size() != FlyerTrailer::kSize)
        return fail(QStringLiteral("cannot read the trailer: %1").arg(device.errorString()));
    const FlyerTrailer trailer = FlyerTrailer::FromBytes(trailerBytes);
    if (trailer.marker != kTrailerMarker)
        return fail(QStringLiteral("no flyer trailer (marker %1, expected %2)")
                        .arg(trailer.marker).arg(kTrailerMarker));
    // Zero, negative and oversized counts are all refused here, before the count sizes the index
    // read.
    if (trailer.count < 1 || trailer.count > kMaxPictures)
        return fail(QStringLiteral("the picture count %1 is outside 1..%2")
                        .arg(trailer.count).arg(kMaxPictures));

    // The product is taken in qint64; a count of 3 gives a 24-byte index starting 36 bytes before
    // the end of the file.
    const qint64 indexSize = qint64(trailer.count) * FlyerIndex::kEntrySize;
    const qint64 indexOffset = fileSize - FlyerTrailer::kSize - indexSize;
    // A count the file cannot hold gives a negative start, e.g. a 12-byte file with a count of 1
    // puts the index at -8.
    if (indexOffset < 0)
        return fail(QStringLiteral("the index of %1 pictures does not fit in the file").arg(trailer.count));
    if (!device.seek(indexOffset))
        return fail(QStringLiteral("cannot seek to the index: %1").arg(device.errorString()));
    const QByteArray indexBytes = device.read(indexSize);
    FlyerIndex index;
    if (indexBytes.size() != indexSize || !FlyerIndex::FromBytes(indexBytes, &index))
        return fail(QStringLiteral("cannot read the index: %1").arg(device.errorString()));

    for (size_t i = 0; i < index.entries.size(); ++i) {
        // offset + size is summed in qint64 so that two large int32 values cannot wrap, and the
        // end may touch the index but not pass into it.
        const FlyerIndexEntry& entry = index.entries[i];
        // Pictures lie between the start of the file and the index, never overlapping it.
        if (entry.offset < 0 || entry.size <= 0 || qint64(entry.offset) + entry.size > indexOffset)
            return fail(QStringLiteral("picture %1 (offset %2, size %3) lies outside the picture data")
                            .arg(i + 1).arg(entry.offset).arg(entry.size));
    }
    // The caller's contents are written only once every check has passed, so a failure leaves them
    // as they were.
    contents->trailer = trailer;
    contents->index = std::move(index);
    contents->indexOffset = indexOffset;
    return true;
}

}  // namespace kv::flyer
