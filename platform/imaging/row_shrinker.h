#pragma once
// Shrinks a picture by a whole factor while its rows are decoded, so the full-size picture is
// never held: each output pixel is the average of a factor x factor block of input pixels (the
// blocks at the right and bottom edges may be smaller). Transparent pixels weigh nothing in the
// average colour, so edges against transparency keep their colour.
#include <QImage>

#include <cstdint>
#include <vector>

namespace kv {

class RowShrinker {
public:
    // The largest factor: the sums of a block must fit 32 bits (64 x 64 x 255 x 255 does).
    static constexpr int kMaxFactor = 64;

    // Input rows are `width` pixels of 4 bytes in QImage's 32-bit order (B, G, R, A on this
    // platform); `alpha` says whether the A byte counts (Format_ARGB32) or not (Format_RGB32).
    RowShrinker(int width, int height, int factor, bool alpha);

    // The output picture is null when its memory could not be had.
    bool IsValid() const { return !m_output.isNull(); }
    static QSize OutputSize(int width, int height, int factor);
    // The memory a shrink holds besides its input rows.
    static qint64 BytesNeeded(int width, int height, int factor);

    // The next input row, top to bottom; rows past the height are ignored.
    void AddRow(const uchar* pixels);
    // The shrunk picture, once every row was added.
    QImage Take() { return std::move(m_output); }

private:
    void emitRow();

    int m_width;
    int m_height;
    int m_factor;
    bool m_alpha;
    int m_row = 0;
    QImage m_output;
    std::vector<std::uint32_t> m_sums;  // B, G, R, A for each output pixel of the row being built
};

}  // namespace kv
