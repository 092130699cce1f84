#pragma once
// Decodes a GIF frame's LZW code stream into colour indices, a run of pixels at a time. Each
// code's string is written forwards in one fill of known length (the table keeps every string's
// length), not through a per-pixel stack. The input is hostile: a code the table does not hold
// yet, or a code size GIF cannot have, is an error, and nothing is read or written out of bounds
// on any input. A full table (4096 codes) stops growing until the next clear code.
#include <array>
#include <cstdint>
#include <functional>

namespace kv {

class GifLzwDecoder {
public:
    enum class Status {
        Ok,           // the pixels asked for were written
        BadCodeSize,  // the frame's minimum code size is outside 1..8
        BadCode,      // a code the table does not hold
        EndedEarly,   // the end code came before the pixels asked for
        DataCut,      // the code stream's data ran out before the pixels asked for
    };
    // Hands over the code stream's next data sub-block (at least one byte); false when there is
    // no more data (the stream's terminator, or a read that failed).
    using Feed = std::function<bool(const std::uint8_t** data, int* size)>;

    // Starts a frame's code stream at its minimum code size. False for a size GIF cannot have.
    bool start(int minCodeSize);
    // Writes the next `count` colour indices to `out`. A string that runs past them is kept
    // for the next call. After an error every further call fails the same way.
    Status read(std::uint8_t* out, int count, const Feed& feed);

private:
    static constexpr int kMaxCodes = 4096;
    static constexpr int kMaxCodeSize = 12;

    // The next code, or -1 when the data ran out.
    int nextCode(const Feed& feed);
    void clearTable();

    std::array<std::uint16_t, kMaxCodes> m_prefix{};
    std::array<std::uint8_t, kMaxCodes> m_suffix{};
    std::array<std::uint8_t, kMaxCodes> m_first{};
    std::array<std::uint16_t, kMaxCodes> m_length{};
    // Where in the current read's pixels each code's string was last written (valid in the read
    // numbered m_atRead alone), so a long string is copied from there rather than walked.
    std::array<int, kMaxCodes> m_at{};
    std::array<std::uint32_t, kMaxCodes> m_atRead{};
    std::uint32_t m_read = 0;
    // A string that did not fit in the pixels asked for, kept for the next read.
    std::array<std::uint8_t, kMaxCodes> m_pending{};
    int m_pendingAt = 0, m_pendingEnd = 0;

    Status m_status = Status::BadCodeSize;
    int m_minCodeSize = 0;
    int m_clear = 0, m_end = 0;
    int m_codeSize = 0;
    int m_next = 0;
    int m_previous = -1;  // the last code's, -1 right after a clear code

    const std::uint8_t* m_block = nullptr;
    int m_blockAt = 0, m_blockSize = 0;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
};

}  // namespace kv
