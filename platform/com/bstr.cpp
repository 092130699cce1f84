/*
 * Implements BSTR allocation on the C heap. Each string is one block that holds a 32-bit byte
 * count, then the bytes, then zero padding, and the BSTR points just past the count. Length
 * queries therefore read backwards from the pointer, and SysFreeString steps back to the start of
 * the block.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// Layout: [uint32 byte count][bytes][two zero bytes]. The pointer handed out points at the bytes.
BSTR AllocateBytes(const void* bytes, UINT byteLength) {
    // For example, three characters take 4 + 6 + 3 = 13 bytes.
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + size_t(byteLength) + sizeof(OLECHAR) + 1));
    if (!block)
        return nullptr;
    const uint32_t count = byteLength;
    std::memcpy(block, &count, sizeof count);
    char* text = block + sizeof(uint32_t);
    if (bytes)
        std::memcpy(text, bytes, byteLength);
    else
        std::memset(text, 0, byteLength);
    // A terminating zero character, even after an odd byte count.
    std::memset(text + byteLength, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(text);
}

uint32_t ByteCount(BSTR text) {
    uint32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const char*>(text) - sizeof(uint32_t), sizeof count);
    return count;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
    if (!text)
        return nullptr;
    UINT length = 0;
    // Counts characters up to the first zero one.
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return AllocateBytes(text, length * UINT(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
    return AllocateBytes(bytes, byteLength);
}

void SysFreeString(BSTR text) {
    // The block starts at the count, four bytes before the pointer that was handed out.
    if (text)
        std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text) {
    // An odd count from SysAllocStringByteLen rounds down, so 5 bytes give 2 characters.
    return text ? ByteCount(text) / UINT(sizeof(OLECHAR)) : 0;
}

UINT SysStringByteLen(BSTR text) {
    return text ? ByteCount(text) : 0;
}

namespace kv {

QString BstrToQString(BSTR text) {
    if (!text)
        return QString();
    return QString::fromUtf16(text, qsizetype(SysStringLen(text)));
}

BSTR BstrFromQString(const QString& text) {
    // The length is in UTF-16 code units, which is what QString::size counts.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

}  // namespace kv
