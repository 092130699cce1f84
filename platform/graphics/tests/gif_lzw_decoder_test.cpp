#include "platform/graphics/gif_lzw_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using Status = GifLzwDecoder::Status;
using Codes = std::vector<std::pair<int, int>>;  // each code and its width in bits

// Codes packed least significant bit first, as a GIF stream holds them.
std::vector<std::uint8_t> Packed(const Codes& codes) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const auto& [code, width] : codes) {
        bits |= std::uint32_t(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8) bytes.push_back(std::uint8_t(bits));
    }
    if (count > 0) bytes.push_back(std::uint8_t(bits));
    return bytes;
}

// The bytes in sub-blocks of `blockSize`, so codes straddle the blocks' ends.
GifLzwDecoder::Feed FeedOf(const std::vector<std::uint8_t>& bytes, int blockSize, size_t* at) {
    return [&bytes, blockSize, at](const std::uint8_t** data, int* size) {
        if (*at >= bytes.size()) return false;
        *data = bytes.data() + *at;
        *size = int(std::min(bytes.size() - *at, size_t(blockSize)));
        *at += size_t(*size);
        return true;
    };
}

struct Decoded {
    Status status;
    std::vector<std::uint8_t> pixels;  // those written before the status
};

// Decodes `count` pixels in reads of `step` pixels.
Decoded Decode(int minCodeSize, const std::vector<std::uint8_t>& bytes, int count, int step) {
    GifLzwDecoder decoder;
    if (!decoder.start(minCodeSize)) return {Status::BadCodeSize, {}};
    size_t at = 0;
    const GifLzwDecoder::Feed feed = FeedOf(bytes, 3, &at);
    Decoded decoded{Status::Ok, {}};
    std::vector<std::uint8_t> part;
    for (int done = 0; done < count; done += step) {
        part.assign(size_t(std::min(step, count - done)), 0xEE);
        decoded.status = decoder.read(part.data(), int(part.size()), feed);
        if (decoded.status != Status::Ok) break;
        decoded.pixels.insert(decoded.pixels.end(), part.begin(), part.end());
    }
    return decoded;
}

TEST(GifLzwDecoder, DecodesHandMadeCodeStreams) {
    // Minimum code size 2: colours 0-3, clear 4, end 5, the table from 6, codes 3 bits wide
    // until the next free code is 8.
    struct Case {
        const char* name;
        Codes codes;
        int count;  // pixels asked for
        Status status;
        std::vector<std::uint8_t> pixels;
    };
    const Case cases[] = {
        {"clear, colours, end; the width grows when the table reaches 8",
         {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}}, 4, Status::Ok, {0, 1, 2, 3}},
        {"a stream without a clear code first", {{2, 3}, {1, 3}, {6, 3}, {5, 4}}, 4, Status::Ok, {2, 1, 2, 1}},
        {"a table entry", {{4, 3}, {3, 3}, {1, 3}, {6, 3}, {5, 4}}, 4, Status::Ok, {3, 1, 3, 1}},
        {"KwKwK: the code about to be made", {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}}, 6, Status::Ok, {1, 1, 1, 1, 1, 1}},
        {"the end code before the pixels", {{4, 3}, {2, 3}, {5, 3}}, 2, Status::EndedEarly, {}},
        {"data cut before the pixels", {{4, 3}, {2, 3}, {2, 3}}, 10, Status::DataCut, {}},
        {"a code past the next free one", {{4, 3}, {1, 3}, {7, 3}}, 3, Status::BadCode, {}},
        {"a table code right after a clear", {{4, 3}, {1, 3}, {1, 3}, {4, 3}, {6, 3}}, 4, Status::BadCode, {}},
        {"the end code right after a clear", {{4, 3}, {5, 3}}, 1, Status::EndedEarly, {}},
        {"extra data after the end code", {{4, 3}, {3, 3}, {5, 3}, {7, 3}, {7, 3}}, 1, Status::Ok, {3}},
    };
    for (const Case& c : cases) {
        for (const int step : {c.count, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(step));
            const Decoded decoded = Decode(2, Packed(c.codes), c.count, step);
            EXPECT_EQ(decoded.status, c.status);
            if (c.status == Status::Ok) EXPECT_EQ(decoded.pixels, c.pixels);
        }
    }
}

TEST(GifLzwDecoder, AFullTableStopsGrowingAndKeepsDecoding) {
    // Each code the one about to be made, so the strings grow to thousands of pixels and the
    // table fills; past 4096 entries codes stay 12 bits and the table as it is.
    Codes codes = {{4, 3}, {1, 3}};
    size_t pixels = 1;
    int width = 3;
    for (int code = 6; code < 4096; ++code) {
        codes.push_back({code, width});
        pixels += size_t(code - 4);
        if (code + 1 == (1 << width) && width < 12) ++width;
    }
    ASSERT_EQ(width, 12);
    codes.insert(codes.end(), {{4095, 12}, {2, 12}, {5, 12}});
    std::vector<std::uint8_t> expected(pixels + 4091, 1);
    expected.push_back(2);

    const std::vector<std::uint8_t> bytes = Packed(codes);
    for (const int step : {int(expected.size()), 1000}) {
        SCOPED_TRACE(step);
        const Decoded decoded = Decode(2, bytes, int(expected.size()), step);
        ASSERT_EQ(decoded.status, Status::Ok);
        EXPECT_EQ(decoded.pixels, expected);
    }
    // The end code follows: one pixel more is one too many.
    EXPECT_EQ(Decode(2, bytes, int(expected.size()) + 1, int(expected.size()) + 1).status, Status::EndedEarly);
}

TEST(GifLzwDecoder, RefusesCodeSizesNoByteHolds) {
    GifLzwDecoder decoder;
    EXPECT_FALSE(decoder.start(0));
    EXPECT_FALSE(decoder.start(9));
    std::uint8_t pixel = 0;
    EXPECT_EQ(decoder.read(&pixel, 1, [](const std::uint8_t**, int*) { return false; }), Status::BadCodeSize);
    EXPECT_TRUE(decoder.start(8));
}

}  // namespace
}  // namespace kv
