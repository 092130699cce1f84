#include "platform/graphics/gif_lzw_decoder.h"

#include <algorithm>
#include <cstring>

namespace kv {

bool GifLzwDecoder::start(int minCodeSize) {
    m_pendingAt = m_pendingEnd = 0;
    m_block = nullptr;
    m_blockAt = m_blockSize = 0;
    m_bits = 0;
    m_bitCount = 0;
    m_atRead.fill(0);
    m_read = 0;
    // Indices are bytes: a larger code size would make colours no byte holds.
    if (minCodeSize < 1 || minCodeSize > 8) {
        m_status = Status::BadCodeSize;
        return false;
    }
    m_status = Status::Ok;
    m_minCodeSize = minCodeSize;
    m_clear = 1 << minCodeSize;
    m_end = m_clear + 1;
    for (int code = 0; code < m_clear; ++code) {
        m_suffix[size_t(code)] = m_first[size_t(code)] = std::uint8_t(code);
        m_length[size_t(code)] = 1;
        m_prefix[size_t(code)] = 0;
    }
    clearTable();
    return true;
}

void GifLzwDecoder::clearTable() {
    m_codeSize = m_minCodeSize + 1;
    m_next = m_clear + 2;
    m_previous = -1;
}

int GifLzwDecoder::nextCode(const Feed& feed) {
    while (m_bitCount < m_codeSize) {
        if (m_blockAt >= m_blockSize) {
            const std::uint8_t* data = nullptr;
            int size = 0;
            if (!feed(&data, &size) || !data || size <= 0) return -1;
            m_block = data;
            m_blockSize = size;
            m_blockAt = 0;
        }
        m_bits |= std::uint32_t(m_block[m_blockAt++]) << m_bitCount;
        m_bitCount += 8;
    }
    const int code = int(m_bits & ((1u << m_codeSize) - 1));
    m_bits >>= m_codeSize;
    m_bitCount -= m_codeSize;
    return code;
}

GifLzwDecoder::Status GifLzwDecoder::read(std::uint8_t* out, int count, const Feed& feed) {
    if (m_status != Status::Ok) return m_status;
    if (++m_read == 0) {
        m_atRead.fill(0);
        m_read = 1;
    }
    int previousAt = -1;  // where the last code's string lies whole in `out`, if it does
    int done = std::min(count, m_pendingEnd - m_pendingAt);
    if (done > 0) {
        std::memcpy(out, m_pending.data() + m_pendingAt, size_t(done));
        m_pendingAt += done;
    }
    while (done < count) {
        const int code = nextCode(feed);
        if (code < 0) return m_status = Status::DataCut;
        if (code == m_clear) {
            clearTable();
            continue;
        }
        if (code == m_end) return m_status = Status::EndedEarly;
        if (m_previous < 0) {
            // Right after a clear code the table holds only the single colours.
            if (code >= m_clear) return m_status = Status::BadCode;
        } else if (code < m_next || (code == m_next && m_next < kMaxCodes)) {
            // The new entry: the last string and the first colour of this one; for the code
            // about to be made (KwKwK) that colour is the last string's first.
            if (m_next < kMaxCodes) {
                const auto slot = size_t(m_next);
                const auto previous = size_t(m_previous);
                m_prefix[slot] = std::uint16_t(m_previous);
                m_suffix[slot] = code == m_next ? m_first[previous] : m_first[size_t(code)];
                m_first[slot] = m_first[previous];
                m_length[slot] = std::uint16_t(m_length[previous] + 1);
                // The last string followed by this one's first pixel, which lands right after it.
                m_at[slot] = previousAt;
                m_atRead[slot] = previousAt >= 0 ? m_read : 0;
                ++m_next;
                if (m_next == (1 << m_codeSize) && m_codeSize < kMaxCodeSize) ++m_codeSize;
            }
        } else {
            return m_status = Status::BadCode;
        }
        m_previous = code;

        const int length = m_length[size_t(code)];
        const bool fits = length <= count - done;
        std::uint8_t* to = fits ? out + done : m_pending.data();
        const int from = m_atRead[size_t(code)] == m_read ? m_at[size_t(code)] : -1;
        if (fits && from >= 0 && from < done && from + length <= done + 1) {
            // Written earlier in this read. Only the code made from the last one (KwKwK) ends on
            // its own first pixel, which the copy has just written.
            std::memcpy(to, out + from, size_t(length - 1));
            to[length - 1] = out[from + length - 1];
        } else {
            // From its end back to its start; lengths stay within the table's size, as each
            // entry is one longer than an earlier one.
            int walk = code;
            for (int i = length - 1; i > 0; --i) {
                to[i] = m_suffix[size_t(walk)];
                walk = m_prefix[size_t(walk)];
            }
            to[0] = std::uint8_t(walk);
        }
        previousAt = fits ? done : -1;
        if (fits) {
            m_at[size_t(code)] = done;
            m_atRead[size_t(code)] = m_read;
        }
        if (fits) {
            done += length;
        } else {
            const int taken = count - done;
            std::memcpy(out + done, m_pending.data(), size_t(taken));
            m_pendingAt = taken;
            m_pendingEnd = length;
            done = count;
        }
    }
    return Status::Ok;
}

}  // namespace kv
