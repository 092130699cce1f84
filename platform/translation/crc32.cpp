/*
 * Computes CRC-32 one byte at a time with a 256-entry table that makeTable builds at compile time;
 * each entry is one byte's remainder, shifted out bit by bit, low bit first.
 */
#include "platform/translation/crc32.h"

#include <array>

namespace kv {

namespace {

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto kTable = makeTable();

}  // namespace

uint32_t Crc32(QByteArrayView bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = kTable[(c ^ uint8_t(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace kv
