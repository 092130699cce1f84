#include "tests/pictures/hostile_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>

#include "tests/pictures/jpeg_fixture.h"

namespace kv::test {

namespace {
QByteArray Le16(int value) { return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char(value >> 8)); }
QByteArray Le32(quint32 value) { return Le16(int(value & 0xFFFF)) + Le16(int(value >> 16)); }
QByteArray Be16(int value) { return QByteArray(1, char(value >> 8)) + QByteArray(1, char(value & 0xFF)); }
}  // namespace

QByteArray OnePixelFrames(int width, int height, int frames) {
    QByteArray bytes = "GIF89a" + Le16(width) + Le16(height) + QByteArray("\x80\x00\x00", 3);
    bytes += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int i = 0; i < frames; ++i) {
        bytes += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        bytes += QByteArray("\x02\x02\x44\x01\x00", 5);  // clear, pixel 0, end: three 3-bit codes
    }
    return bytes + ";";
}

QByteArray OneColourScreen(int width, int height) {
    QByteArray bytes = "GIF89a" + Le16(width) + Le16(height) + QByteArray("\x80\x00\x00", 3);
    bytes += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    bytes += "\x2C" + Le16(0) + Le16(0) + Le16(width) + Le16(height) + QByteArray(1, 0);
    bytes += QByteArray(1, 2);  // minimum code size 2: clear 4, end 5, first free code 6
    // Codes as a decoder reads them: the width grows once the next free code passes the widest.
    QByteArray data;
    quint32 pending = 0;
    int pendingBits = 0, bits = 3, nextCode = 6, widest = 8;
    auto put = [&](int code) {
        pending |= quint32(code) << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            data += char(pending & 0xFF);
            pending >>= 8;
            pendingBits -= 8;
        }
        if (nextCode < 4097 && ++nextCode > widest && bits < 12) {
            widest <<= 1;
            ++bits;
        }
    };
    auto clear = [&] {
        put(4);
        bits = 3;
        nextCode = 6;
        widest = 8;
    };
    clear();
    qint64 left = qint64(width) * height;
    int length = 0;  // of the longest run in the table since the clear
    while (left > 0) {
        if (length == 4091) {  // codes 6 to 4095 in use
            clear();
            length = 0;
        }
        // The next run is one pixel longer (a code the decoder makes as it reads it), or what is left.
        const int run = int(std::min<qint64>(left, length + 1));
        put(run == 1 ? 1 : run + 4);
        if (run == length + 1) ++length;
        left -= run;
    }
    put(5);
    if (pendingBits > 0) data += char(pending & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        bytes += char(block.size()) + block;
    }
    return bytes + QByteArray(1, 0) + ";";
}

QByteArray IconHoldingPng(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_Mono);
    picture.setColorTable({colour, qRgb(0, 0, 0)});
    picture.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG", 0)) return {};
    QByteArray icon = Le16(0) + Le16(1) + Le16(1);
    // 0 x 0 in the entry stands for 256 and more; the PNG says the size.
    icon += QByteArray("\x00\x00\x00\x00", 4) + Le16(1) + Le16(32) + Le32(quint32(png.size())) + Le32(22);
    return icon + png;
}

QByteArray TiffWithJpegStrips(int width, int height, int rowsPerStrip, QRgb colour, const QByteArray& strip) {
    QImage picture(width, rowsPerStrip, QImage::Format_RGB32);
    picture.fill(colour);
    const QByteArray whole = EncodeJpegFixture(picture, 75, {[](jpeg_compress_struct& cinfo) {
        cinfo.write_JFIF_header = FALSE;
        cinfo.write_Adobe_marker = FALSE;
    }, {}});
    // The tables go to the tag, the rest is the strip: SOI, the frame, the scan, EOI.
    QByteArray tables("\xFF\xD8", 2), rest("\xFF\xD8", 2);
    qsizetype at = 2;
    while (at + 4 <= whole.size()) {
        const uchar marker = uchar(whole[at + 1]);
        if (marker == 0xDA) {
            rest += whole.mid(at);
            break;
        }
        const int length = (uchar(whole[at + 2]) << 8) | uchar(whole[at + 3]);
        (marker == 0xDB || marker == 0xC4 ? tables : rest) += whole.mid(at, length + 2);
        at += length + 2;
    }
    tables += QByteArray("\xFF\xD9", 2);
    if (!strip.isEmpty()) rest = strip;
    const int strips = height / rowsPerStrip;
    struct Entry {
        int tag, type;
        quint32 count, value;
    };
    // Header, directory, then the values that do not fit an entry, the tables and the strip.
    const int entries = 12;
    const quint32 directory = 8, extra = directory + 2 + entries * 12 + 4;
    const quint32 bits = extra, offsets = bits + 6, counts = offsets + 4 * strips, tablesAt = counts + 4 * strips;
    const quint32 stripAt = tablesAt + quint32(tables.size());
    const Entry table[entries] = {
        {256, 4, 1, quint32(width)}, {257, 4, 1, quint32(height)}, {258, 3, 3, bits}, {259, 3, 1, 7},
        {262, 3, 1, 6}, {273, 4, quint32(strips), strips == 1 ? stripAt : offsets}, {277, 3, 1, 3},
        {278, 4, 1, quint32(rowsPerStrip)}, {279, 4, quint32(strips), strips == 1 ? quint32(rest.size()) : counts},
        {284, 3, 1, 1}, {347, 7, quint32(tables.size()), tablesAt}, {530, 3, 2, 2 | (2 << 16)},
    };
    QByteArray tiff("II*\0", 4);
    tiff += Le32(directory) + Le16(entries);
    for (int i = 0; i < entries; ++i) {
        const Entry& e = table[i];
        tiff += Le16(e.tag) + Le16(e.type) + Le32(e.count);
        tiff += e.type == 3 && e.count == 1 ? Le16(int(e.value)) + Le16(0) : Le32(e.value);
    }
    tiff += Le32(0);  // no next directory
    tiff += Le16(8) + Le16(8) + Le16(8);
    for (int i = 0; i < strips; ++i) tiff += Le32(stripAt);
    for (int i = 0; i < strips; ++i) tiff += Le32(quint32(rest.size()));
    return tiff + tables + rest;
}

QByteArray WithClaimedSize(QByteArray bytes, int width, int height) {
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0 || sof + 9 > bytes.size()) return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

QByteArray NoiseClaiming(int width, int height) {
    QImage noise(190, 190, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) line[x] = qRgb(0, 0, 0) | (0x010101u * random.bounded(256));
    }
    const auto grey = [](jpeg_compress_struct& cinfo) { jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE); };
    return WithClaimedSize(EncodeJpegFixture(noise, 75, {grey, {}}), width, height);
}

QByteArray WithBytesAfterStart(const QByteArray& stream, const QByteArray& inserted) {
    return stream.left(2) + inserted + stream.mid(2);
}

QByteArray ProgressiveClaiming(int width, int height) {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(200, 120, 40));
    QByteArray bytes = EncodeJpegFixture(picture, 75, {[](jpeg_compress_struct& cinfo) { jpeg_simple_progression(&cinfo); }, {}});
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof <= 0) return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

QByteArray RepeatedDcScans(int width, int height, int scans, bool arithmetic) {
    QByteArray bytes("\xFF\xD8", 2);
    bytes += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, 1);  // quantisation table 0: all ones
    // Progressive frame (Huffman or arithmetic), 8-bit, one component sampled 1 x 1 with table 0.
    bytes += QByteArray("\xFF", 1) + QByteArray(1, char(arithmetic ? 0xCA : 0xC2)) + Be16(11) +
             QByteArray(1, 8) + Be16(height) + Be16(width) + QByteArray("\x01\x01\x11\x00", 4);
    // DC table 0 with one code, "0", for a difference of nothing.
    if (!arithmetic) bytes += QByteArray("\xFF\xC4\x00\x14\x00\x01", 6) + QByteArray(15, 0) + QByteArray(1, 0);
    // Component 1 with table 0; spectral selection 0 to 0; Ah 0, Al 1.
    for (int i = 0; i < scans; ++i) bytes += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x01", 10);
    return bytes + QByteArray("\xFF\xD9", 2);
}

QByteArray RepeatedColourDcScans(int width, int height, int scans) {
    QByteArray bytes("\xFF\xD8", 2);
    bytes += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, 1);
    // Progressive Huffman frame, 8-bit, components 1 (2 x 2), 2 and 3 (1 x 1), all with table 0.
    bytes += QByteArray("\xFF\xC2", 2) + Be16(17) + QByteArray(1, 8) + Be16(height) + Be16(width) +
             QByteArray("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10);
    bytes += QByteArray("\xFF\xC4\x00\x14\x00\x01", 6) + QByteArray(15, 0) + QByteArray(1, 0);
    // All three components with DC table 0; spectral selection 0 to 0; Ah 0, Al 1.
    for (int i = 0; i < scans; ++i)
        bytes += QByteArray("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x00\x03\x00\x00\x00\x01", 14);
    return bytes + QByteArray("\xFF\xD9", 2);
}

}  // namespace kv::test
