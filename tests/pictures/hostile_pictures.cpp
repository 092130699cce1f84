#include "tests/pictures/hostile_pictures.h"

#include <QImage>

#include "tests/pictures/jpeg_fixture.h"

namespace kv::test {

namespace {
QByteArray Le16(int value) { return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char(value >> 8)); }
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

}  // namespace kv::test
