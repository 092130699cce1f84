#pragma once
// The layout of a flyer program file: the player stub, the pictures' JPEG streams, the index
// (offset and size of every stream) and a 12-byte trailer. All integers are 32-bit little-endian
// and offsets count from the first byte of the file.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace kv::flyer {

constexpr int32_t kTrailerMarker = 111;
// The writer keeps the index in a fixed table of 4096 numbers, two per picture.
constexpr int kMaxPictures = 2048;

struct FlyerIndexEntry {
    int32_t offset = 0;
    int32_t size = 0;
    bool operator==(const FlyerIndexEntry&) const = default;
};

struct FlyerIndex {
    static constexpr int kEntrySize = 8;
    std::vector<FlyerIndexEntry> entries;

    QByteArray ToBytes() const;
    // Answers false when the byte count is not a whole number of entries.
    static bool FromBytes(const QByteArray& bytes, FlyerIndex* index);
};

struct FlyerTrailer {
    static constexpr int kSize = 12;
    int32_t backColor = 0;  // 0x00BBGGRR
    int32_t count = 0;
    int32_t marker = kTrailerMarker;

    QByteArray ToBytes() const;
    static FlyerTrailer FromBytes(const QByteArray& bytes);  // bytes must hold kSize bytes
};

// What a reader finds at the end of a flyer.
struct FlyerContents {
    FlyerTrailer trailer;
    FlyerIndex index;
    qint64 indexOffset = 0;  // where the index starts; the pictures lie before it
};

// Whether the device ends in a flyer trailer (its marker), whatever the numbers in it.
bool HasFlyerTrailer(QIODevice& device);

// Reads the trailer and the index from the end of an open, readable device and checks every
// number against the device's size. On failure answers false with a reason in *error.
bool ReadFlyerContents(QIODevice& device, FlyerContents* contents, QString* error);

}  // namespace kv::flyer
