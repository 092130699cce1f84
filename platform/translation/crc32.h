#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace kv {

// CRC-32 (IEEE 802.3, as zip and PNG use it).
uint32_t Crc32(QByteArrayView bytes);

}  // namespace kv
