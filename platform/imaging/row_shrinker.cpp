/*
 * Implements RowShrinker. The constructor sizes the output picture and, for factors above 1, one
 * row of sums per output pixel. At factor 1, AddRow copies each row straight into the output. At
 * larger factors, AddRow adds each row into those sums block by block, and emitRow turns them into
 * one output row each time a band of `factor` input rows is complete, or when the last, shorter
 * band ends. Rows must come top to bottom, since m_row alone decides which band and output row
 * they belong to.
 */
#include "platform/imaging/row_shrinker.h"

#include <algorithm>
#include <cstring>

namespace kv {

// Rounds up, so a partial block at the right or bottom still yields a pixel: 10 x 7 at factor 4
// gives 3 x 2.
QSize RowShrinker::OutputSize(int width, int height, int factor) {
    return {(width + factor - 1) / factor, (height + factor - 1) / factor};
}

// The output at 4 bytes per pixel plus four 32-bit sums per output column: 10 x 7 at factor 4
// needs 3*2*4 + 3*4*4 = 24 + 48 = 72 bytes.
qint64 RowShrinker::BytesNeeded(int width, int height, int factor) {
    const QSize size = OutputSize(width, height, factor);
    return qint64(size.width()) * size.height() * 4 + qint64(size.width()) * 4 * sizeof(std::uint32_t);
}

// The factor is clamped into 1..kMaxFactor before the output size is worked out, so the output
// always matches the factor actually used.
RowShrinker::RowShrinker(int width, int height, int factor, bool alpha)
    : m_width(width), m_height(height), m_factor(std::clamp(factor, 1, kMaxFactor)), m_alpha(alpha),
      m_output(OutputSize(width, height, m_factor), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32) {
    if (m_factor > 1) m_sums.assign(size_t(m_output.width()) * 4, 0);
}

void RowShrinker::AddRow(const uchar* pixels) {
    // Rows past the height are dropped, and so is every row when the output could not be
    // allocated, so a null output is never written.
    if (m_row >= m_height || m_output.isNull()) return;
    if (m_factor == 1) {
        // The input already has the output's 4-byte layout, so a straight copy is the whole work
        // at factor 1.
        std::memcpy(m_output.scanLine(m_row), pixels, size_t(m_width) * 4);
        if (!m_alpha) {
            // Format_RGB32 wants its fourth byte 0xFF, whatever the decoder left there.
            auto* line = reinterpret_cast<quint32*>(m_output.scanLine(m_row));
            for (int x = 0; x < m_width; ++x) line[x] |= 0xFF000000u;
        }
        ++m_row;
        return;
    }
    // Each output column owns four sums covering up to `factor` input pixels; the last block is
    // shorter when the width is not a multiple of the factor.
    std::uint32_t* sums = m_sums.data();
    const uchar* p = pixels;
    const uchar* end = pixels + size_t(m_width) * 4;
    if (m_alpha) {
        while (p < end) {
            const uchar* blockEnd = std::min(end, p + size_t(m_factor) * 4);
            for (; p < blockEnd; p += 4) {
                // Colour is weighted by alpha, so a transparent pixel adds nothing to the colour
                // sums while sums[3] totals the alpha: B=200 at A=255 beside B=0 at A=0 sums to
                // 51000 and 255, which averages back to 200.
                const std::uint32_t a = p[3];
                sums[0] += p[0] * a;
                sums[1] += p[1] * a;
                sums[2] += p[2] * a;
                sums[3] += a;
            }
            sums += 4;
        }
    } else {
        // Without alpha the fourth sum stays zero and emitRow writes 0xFF there.
        while (p < end) {
            const uchar* blockEnd = std::min(end, p + size_t(m_factor) * 4);
            for (; p < blockEnd; p += 4) {
                sums[0] += p[0];
                sums[1] += p[1];
                sums[2] += p[2];
            }
            sums += 4;
        }
    }
    ++m_row;
    // A band ends every `factor` rows, or at the last row: height 7 at factor 4 emits after rows 4
    // and 7.
    if (m_row % m_factor == 0 || m_row == m_height) emitRow();
}

void RowShrinker::emitRow() {
    // m_row is already one past the last added row, so (m_row - 1) / factor is that row's band;
    // rows is 3 for the last band of a height-7, factor-4 picture.
    const int outY = (m_row - 1) / m_factor;
    const int rows = m_row - outY * m_factor;
    auto* out = m_output.scanLine(outY);
    std::uint32_t* sums = m_sums.data();
    for (int x = 0; x < m_output.width(); ++x, sums += 4, out += 4) {
        // The last block of a width-10, factor-4 row has 10 - 8 = 2 columns.
        const int columns = std::min(m_factor, m_width - x * m_factor);
        const std::uint32_t count = std::uint32_t(rows * columns);
        if (m_alpha) {
            // Colour is the alpha-weighted mean rounded to nearest, and 0 when the block has no
            // opacity; alpha is the plain mean over all rows x columns pixels.
            const std::uint32_t weight = sums[3];
            for (int c = 0; c < 3; ++c) out[c] = weight ? uchar((sums[c] + weight / 2) / weight) : 0;
            out[3] = uchar((weight + count / 2) / count);
        } else {
            for (int c = 0; c < 3; ++c) out[c] = uchar((sums[c] + count / 2) / count);
            out[3] = 0xFF;
        }
    }
    // Clears the sums so the next band starts from zero.
    std::fill(m_sums.begin(), m_sums.end(), 0);
}

}  // namespace kv
