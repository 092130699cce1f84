#include "platform/graphics/progressive_dc_decoder.h"

#include "platform/graphics/decode_budget.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace kv {
namespace {

constexpr qint64 kMaxPixels = 250'000'000;

struct HuffmanTable {
    bool defined = false;
    std::array<int, 18> maxCode{};   // by code length; -1 when no code has that length
    std::array<int, 17> minCode{};
    std::array<int, 17> firstValue{};  // index into values of the first code of each length
    std::array<uint8_t, 256> values{};
    std::array<uint16_t, 256> lookup{};  // by the next 8 bits: code length << 8 | value; 0 if longer
};

struct Component {
    int id = 0;
    int h = 1, v = 1;
    int quantTable = 0;
    int dcQuant = 0;         // latched at the component's first scan, as decoders do
    bool quantLatched = false;
    int blocksWide = 0, blocksHigh = 0;  // the component's own blocks
    int stride = 0, rows = 0;            // blocks stored: padded to whole MCUs
    int dcLowBit = -1;                   // the lowest DC bit read so far (-1: no DC scan yet)
    int predictor = 0;
    std::vector<int32_t> dc;
};

// Reads the entropy-coded data of one scan: stuffed bytes undone, zeros past its end.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size, size_t at) : m_data(data), m_size(size), m_at(at) {}

    int Bit() { return Bits(1); }
    int Bits(int count) {
        const int value = Peek(count);
        m_bits -= count;
        return value;
    }
    // The next `count` (at most 16) bits without taking them.
    int Peek(int count) {
        if (m_bits < count) Fill();
        return int((m_acc >> (m_bits - count)) & ((1u << count) - 1));
    }
    void Skip(int count) { m_bits -= count; }
    // Drops the bits of the current byte and steps over the restart marker that must come next.
    bool Restart() {
        m_bits = 0;
        m_acc = 0;
        m_atMarker = false;
        const size_t marker = NextMarker(m_data, m_size, m_at);
        if (marker + 1 >= m_size || m_data[marker + 1] < 0xD0 || m_data[marker + 1] > 0xD7) return false;
        m_at = marker + 2;
        return true;
    }
    size_t Position() const { return m_at; }

    // The offset of the next marker at or after `at` (0xFF and a code that is neither a stuffed
    // zero, a fill byte nor a restart marker); `size` when there is none.
    static size_t NextMarker(const uint8_t* data, size_t size, size_t at, bool skipRestarts = false) {
        for (; at + 1 < size; ++at) {
            // Most of a stream is AC data stepped over here: memchr finds the next 0xFF fast.
            const void* found = std::memchr(data + at, 0xFF, size - 1 - at);
            if (!found) break;
            at = size_t(static_cast<const uint8_t*>(found) - data);
            const uint8_t code = data[at + 1];
            if (code == 0x00 || code == 0xFF) continue;
            if (skipRestarts && code >= 0xD0 && code <= 0xD7) continue;
            return at;
        }
        return size;
    }

private:
    // Tops the bit store up with whole bytes; past the scan's end come zeros.
    void Fill() {
        while (m_bits <= 56) {
            m_acc = (m_acc << 8) | NextByte();
            m_bits += 8;
        }
    }
    uint8_t NextByte() {
        if (m_atMarker || m_at >= m_size) return 0;
        const uint8_t b = m_data[m_at];
        if (b != 0xFF) {
            ++m_at;
            return b;
        }
        if (m_at + 1 < m_size && m_data[m_at + 1] == 0x00) {
            m_at += 2;
            return 0xFF;
        }
        m_atMarker = true;  // the scan's data ended early: zeros, as decoders do
        return 0;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at;
    uint64_t m_acc = 0;
    int m_bits = 0;  // bits in m_acc not yet taken
    bool m_atMarker = false;
};

std::optional<int> DecodeSymbol(BitReader& bits, const HuffmanTable& table) {
    // Codes of up to eight bits (nearly all DC codes) in one look-up.
    const int head = bits.Peek(8);
    if (const uint16_t entry = table.lookup[size_t(head)]) {
        bits.Skip(entry >> 8);
        return entry & 0xFF;
    }
    bits.Skip(8);
    int code = head;
    for (int length = 9; length <= 16; ++length) {
        code = (code << 1) | bits.Bit();
        if (code <= table.maxCode[length]) {
            const int index = table.firstValue[length] + code - table.minCode[length];
            if (index < 0 || index >= int(table.values.size())) return std::nullopt;
            return table.values[size_t(index)];
        }
    }
    return std::nullopt;  // no such code: the data is damaged
}

int Extend(int value, int size) { return value < (1 << (size - 1)) ? value - (1 << size) + 1 : value; }

class Decoder {
public:
    Decoder(const QByteArray& stream, std::stop_token stop)
        : m_data(reinterpret_cast<const uint8_t*>(stream.constData())), m_size(size_t(stream.size())),
          m_stop(std::move(stop)), m_work(stream.size()) {}

    ProgressiveDcDecoder::Result Run(QImage* picture) {
        using Outcome = ProgressiveDcDecoder::Outcome;
        ProgressiveDcDecoder::Result result;
        if (Read(picture)) {
            result.outcome = Outcome::Decoded;
        } else if (m_stop.stop_requested()) {
            result.outcome = Outcome::Refused;
            result.reason = DecodeBudget::StoppedReason();
        } else if (!m_refusal.isEmpty()) {
            result.outcome = Outcome::Refused;
            result.reason = m_refusal;
        }
        result.scans = m_work.Scans();
        result.blocks = m_work.Blocks();
        return result;
    }

private:
    bool Read(QImage* picture) {
        if (m_size < 4 || m_data[0] != 0xFF || m_data[1] != 0xD8) return false;
        size_t at = 2;
        while (true) {
            at = BitReader::NextMarker(m_data, m_size, at);
            if (at + 1 >= m_size) break;  // no end marker: what was read is the picture
            const uint8_t code = m_data[at + 1];
            at += 2;
            if (code == 0xD9) break;                                    // end of image
            if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no length
            if (at + 2 > m_size) return false;
            const size_t length = (size_t(m_data[at]) << 8) | m_data[at + 1];
            if (length < 2 || at + length > m_size) return false;
            const uint8_t* segment = m_data + at + 2;
            const size_t segmentSize = length - 2;
            at += length;
            if (code == 0xC2) {
                if (!m_components.empty() || !ReadFrame(segment, segmentSize)) return false;
            } else if ((code >= 0xC0 && code <= 0xCF) && code != 0xC4 && code != 0xC8 && code != 0xCC) {
                return false;  // another kind of frame: not ours to read
            } else if (code == 0xC4) {
                if (!ReadHuffmanTables(segment, segmentSize)) return false;
            } else if (code == 0xDB) {
                if (!ReadQuantTables(segment, segmentSize)) return false;
            } else if (code == 0xDD) {
                if (segmentSize < 2) return false;
                m_restartInterval = (segment[0] << 8) | segment[1];
            } else if (code == 0xEE) {
                // Adobe's marker: a transform of 0 means the three components are RGB, not YCbCr.
                if (segmentSize >= 12 && std::equal(segment, segment + 5, "Adobe") && segment[11] == 0)
                    m_adobeRgb = true;
            } else if (code == 0xDA) {
                if (m_components.empty() || !AcceptedColours()) return false;
                bool done = false;
                if (!ReadScan(segment, segmentSize, &at, &done)) return false;
                if (done) break;
            }
        }
        if (m_components.empty()) return false;
        for (const Component& c : m_components)
            if (c.dcLowBit < 0) return false;
        return Paint(picture);
    }

    bool ReadFrame(const uint8_t* s, size_t n) {
        if (n < 6 || s[0] != 8) return false;
        m_height = (s[1] << 8) | s[2];
        m_width = (s[3] << 8) | s[4];
        const int count = s[5];
        if (m_width <= 0 || m_height <= 0 || qint64(m_width) * m_height > kMaxPixels) return false;
        if ((count != 1 && count != 3) || n < size_t(6 + 3 * count)) return false;
        for (int i = 0; i < count; ++i) {
            Component c;
            c.id = s[6 + 3 * i];
            c.h = s[7 + 3 * i] >> 4;
            c.v = s[7 + 3 * i] & 0x0F;
            c.quantTable = s[8 + 3 * i];
            if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable > 3) return false;
            m_components.push_back(c);
        }
        for (const Component& c : m_components) {
            m_maxH = std::max(m_maxH, c.h);
            m_maxV = std::max(m_maxV, c.v);
        }
        // One output pixel per luma block, every other component a whole fraction of it.
        if (m_components[0].h != m_maxH || m_components[0].v != m_maxV) return false;
        m_mcusWide = (m_width + 8 * m_maxH - 1) / (8 * m_maxH);
        m_mcusHigh = (m_height + 8 * m_maxV - 1) / (8 * m_maxV);
        for (Component& c : m_components) {
            if (m_maxH % c.h || m_maxV % c.v) return false;
            c.blocksWide = int(((qint64(m_width) * c.h + m_maxH - 1) / m_maxH + 7) / 8);
            c.blocksHigh = int(((qint64(m_height) * c.v + m_maxV - 1) / m_maxV + 7) / 8);
            c.stride = m_mcusWide * c.h;
            c.rows = m_mcusHigh * c.v;
            c.dc.assign(size_t(c.stride) * size_t(c.rows), 0);
        }
        return true;
    }

    bool AcceptedColours() const {
        if (m_components.size() == 1) return true;
        const bool rgbIds = m_components[0].id == 'R' && m_components[1].id == 'G' && m_components[2].id == 'B';
        return !m_adobeRgb && !rgbIds;
    }

    bool ReadHuffmanTables(const uint8_t* s, size_t n) {
        size_t at = 0;
        while (at < n) {
            if (at + 17 > n) return false;
            const int tableClass = s[at] >> 4;
            const int index = s[at] & 0x0F;
            if (tableClass > 1 || index > 3) return false;
            int total = 0;
            for (int i = 1; i <= 16; ++i) total += s[at + size_t(i)];
            if (total > 256 || at + 17 + size_t(total) > n) return false;
            if (tableClass == 0) {  // AC tables are never used here
                HuffmanTable table;
                int code = 0, k = 0;
                for (int length = 1; length <= 16; ++length) {
                    const int count = s[at + size_t(length)];
                    table.firstValue[length] = k;
                    table.minCode[length] = code;
                    code += count;
                    k += count;
                    table.maxCode[length] = count ? code - 1 : -1;
                    if (code > (1 << length)) return false;  // more codes than the length allows
                    code <<= 1;
                }
                table.maxCode[17] = INT32_MAX;
                std::copy(s + at + 17, s + at + 17 + total, table.values.begin());
                for (int length = 1; length <= 8; ++length) {
                    for (int c = table.minCode[length]; c <= table.maxCode[length]; ++c) {
                        const int value = table.values[size_t(table.firstValue[length] + c - table.minCode[length])];
                        const int spread = 1 << (8 - length);
                        for (int low = 0; low < spread; ++low)
                            table.lookup[size_t((c << (8 - length)) | low)] = uint16_t(length << 8 | value);
                    }
                }
                table.defined = true;
                m_dcTables[size_t(index)] = table;
            }
            at += 17 + size_t(total);
        }
        return true;
    }

    bool ReadQuantTables(const uint8_t* s, size_t n) {
        size_t at = 0;
        while (at < n) {
            const int precision = s[at] >> 4;
            const int index = s[at] & 0x0F;
            if (precision > 1 || index > 3) return false;
            const size_t size = precision ? 128 : 64;
            if (at + 1 + size > n) return false;
            m_dcQuant[size_t(index)] = precision ? (s[at + 1] << 8) | s[at + 2] : s[at + 1];
            at += 1 + size;
        }
        return true;
    }

    // Reads one scan's header and data; DC scans are decoded, AC scans stepped over. `done` once
    // every component's DC is complete.
    bool ReadScan(const uint8_t* s, size_t n, size_t* at, bool* done) {
        if (n < 1) return false;
        const int count = s[0];
        if (count < 1 || count > 4 || n < size_t(4 + 2 * count)) return false;
        std::vector<Component*> scan;
        std::vector<int> tables;
        for (int i = 0; i < count; ++i) {
            const auto it = std::find_if(m_components.begin(), m_components.end(),
                                         [&](const Component& c) { return c.id == s[1 + 2 * i]; });
            if (it == m_components.end()) return false;
            scan.push_back(&*it);
            tables.push_back(s[2 + 2 * i] >> 4);
        }
        const int ss = s[1 + 2 * count];
        const int se = s[2 + 2 * count];
        const int ah = s[3 + 2 * count] >> 4;
        const int al = s[3 + 2 * count] & 0x0F;
        const bool interleaved = scan.size() > 1;
        const int mcusWide = interleaved ? m_mcusWide : scan[0]->blocksWide;
        const int mcusHigh = interleaved ? m_mcusHigh : scan[0]->blocksHigh;
        int blocksPerMcu = 0;
        for (const Component* c : scan) blocksPerMcu += interleaved ? c->h * c->v : 1;
        if (!m_work.AddScan(qint64(mcusWide) * mcusHigh * blocksPerMcu, &m_refusal)) return false;
        if (ss != 0) {  // AC coefficients: not needed for one pixel a block
            *at = BitReader::NextMarker(m_data, m_size, *at, true);
            return true;
        }
        if (se != 0 || al > 13) return false;  // a DC scan holds the DC alone
        for (size_t i = 0; i < scan.size(); ++i) {
            Component& c = *scan[i];
            if (ah == 0 && (tables[i] > 3 || !m_dcTables[size_t(tables[i])].defined)) return false;
            if (!c.quantLatched) {
                c.dcQuant = m_dcQuant[size_t(c.quantTable)];
                c.quantLatched = true;
            }
            c.predictor = 0;
        }
        BitReader bits(m_data, m_size, *at);
        int untilRestart = m_restartInterval;
        for (int my = 0; my < mcusHigh; ++my) {
            if (m_stop.stop_requested()) return false;
            for (int mx = 0; mx < mcusWide; ++mx) {
                if (m_restartInterval && untilRestart == 0) {
                    if (!bits.Restart()) return false;
                    for (Component* c : scan) c->predictor = 0;
                    untilRestart = m_restartInterval;
                }
                for (size_t i = 0; i < scan.size(); ++i) {
                    Component& c = *scan[i];
                    const int h = interleaved ? c.h : 1, v = interleaved ? c.v : 1;
                    for (int by = 0; by < v; ++by) {
                        for (int bx = 0; bx < h; ++bx) {
                            int32_t& dc = c.dc[size_t(my * v + by) * size_t(c.stride) + size_t(mx * h + bx)];
                            if (ah == 0) {
                                const std::optional<int> size = DecodeSymbol(bits, m_dcTables[size_t(tables[i])]);
                                if (!size || *size > 15) return false;
                                const int diff = *size ? Extend(bits.Bits(*size), *size) : 0;
                                c.predictor += diff;
                                if (c.predictor > 65535 || c.predictor < -65535) return false;
                                dc = c.predictor * (1 << al);
                            } else if (bits.Bit()) {
                                dc |= 1 << al;
                            }
                        }
                    }
                }
                --untilRestart;
            }
        }
        for (Component* c : scan) c->dcLowBit = ah == 0 || c->dcLowBit < 0 ? al : std::min(c->dcLowBit, al);
        *at = BitReader::NextMarker(m_data, m_size, bits.Position(), true);
        *done = std::all_of(m_components.begin(), m_components.end(), [](const Component& c) { return c.dcLowBit == 0; });
        return true;
    }

    // One pixel a luma block: the block's mean, as the one-point inverse DCT gives it.
    static int Sample(const Component& c, int x, int y) {
        const qint64 value = qint64(c.dc[size_t(y) * size_t(c.stride) + size_t(x)]) * c.dcQuant;
        return int(std::clamp<qint64>(((value + 4) >> 3) + 128, 0, 255));
    }

    bool Paint(QImage* picture) const {
        const int width = (m_width + 7) / 8, height = (m_height + 7) / 8;
        QImage image(width, height, QImage::Format_RGB32);
        if (image.isNull()) return false;
        const Component& luma = m_components[0];
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int yy = Sample(luma, x, y);
                if (m_components.size() == 1) {
                    line[x] = qRgb(yy, yy, yy);
                    continue;
                }
                const Component& cb = m_components[1];
                const Component& cr = m_components[2];
                const int b = Sample(cb, x * cb.h / m_maxH, y * cb.v / m_maxV) - 128;
                const int r = Sample(cr, x * cr.h / m_maxH, y * cr.v / m_maxV) - 128;
                // The JFIF conversion in 16-bit fixed point, rounded as libjpeg rounds it.
                const int red = yy + ((91881 * r + 32768) >> 16);
                const int green = yy + ((-22554 * b - 46802 * r + 32768) >> 16);
                const int blue = yy + ((116130 * b + 32768) >> 16);
                line[x] = qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
            }
        }
        *picture = image;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    std::stop_token m_stop;
    DecodeWork m_work;
    QString m_refusal;  // set when the scans are more than m_work allows
    std::vector<Component> m_components;
    std::array<HuffmanTable, 4> m_dcTables{};
    std::array<int, 4> m_dcQuant{1, 1, 1, 1};
    int m_restartInterval = 0;
    bool m_adobeRgb = false;
    int m_width = 0, m_height = 0;
    int m_maxH = 1, m_maxV = 1;
    int m_mcusWide = 0, m_mcusHigh = 0;
};

}  // namespace

qint64 ProgressiveDcDecoder::MemoryNeeded(int width, int height) {
    // Up to three components at four bytes a block, padded to whole MCUs, and the picture.
    const qint64 blocks = (qint64(width) / 8 + 5) * (qint64(height) / 8 + 5);
    return blocks * 3 * 4 + blocks * 4;
}

ProgressiveDcDecoder::Result ProgressiveDcDecoder::Decode(const QByteArray& stream, QImage* picture,
                                                          std::stop_token stop) {
    Decoder decoder(stream, std::move(stop));
    return decoder.Run(picture);
}

}  // namespace kv
