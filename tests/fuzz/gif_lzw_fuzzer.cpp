// The GIF LZW decoder alone, on any code stream: the first byte picks the minimum code size,
// the second the sub-block size, the third and fourth how many pixels a read asks for; the
// rest is the code stream. Every read stays inside its pixels (ASan), an error is final, and
// the decoder never hands back more than it was asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/gif_lzw_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int minCodeSize = data[0] % 10;
    const int blockSize = 1 + data[1] % 255;
    const int step = 1 + (data[2] | (data[3] << 8)) % 5000;
    const std::uint8_t* codes = data + 4;
    const std::size_t length = size - 4;
    std::size_t at = 0;
    const kv::GifLzwDecoder::Feed feed = [&](const std::uint8_t** block, int* blockLength) {
        if (at >= length) return false;
        *block = codes + at;
        *blockLength = int(std::min(length - at, std::size_t(blockSize)));
        at += std::size_t(*blockLength);
        return true;
    };
    kv::GifLzwDecoder decoder;
    if (!decoder.start(minCodeSize)) {
        if (minCodeSize >= 1 && minCodeSize <= 8) __builtin_trap();
        return 0;
    }
    // Exactly `step` bytes, so ASan sees a write past them.
    std::vector<std::uint8_t> pixels(std::size_t(step), 0);
    for (int read = 0; read < 100000; ++read) {
        const kv::GifLzwDecoder::Status status = decoder.read(pixels.data(), step, feed);
        if (status != kv::GifLzwDecoder::Status::Ok) {
            if (decoder.read(pixels.data(), step, feed) != status) __builtin_trap();  // errors are final
            break;
        }
        for (const std::uint8_t pixel : pixels)
            if (pixel >= (1 << minCodeSize)) __builtin_trap();  // a colour the code size cannot make
    }
    return 0;
}
