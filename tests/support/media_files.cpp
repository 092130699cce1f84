#include "tests/support/media_files.h"

#include <QtEndian>

#include <cmath>

#include "tests/pictures/jpeg_fixture.h"

namespace kv::test {

namespace {

void Append32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void Append16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

QByteArray Chunk(const char* id, const QByteArray& data) {
    QByteArray out(id, 4);
    Append32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2) out += '\0';
    return out;
}

QByteArray List(const char* type, const QByteArray& data) { return Chunk("LIST", QByteArray(type, 4) + data); }

// Baseline JPEG with 2x1 chroma sampling, as motion-JPEG cameras write it.
QByteArray EncodeJpegFrame(const QImage& source) {
    return EncodeJpegFixture(source, 90, {[](jpeg_compress_struct& cinfo) {
                                              cinfo.comp_info[0].h_samp_factor = 2;
                                              cinfo.comp_info[0].v_samp_factor = 1;
                                          },
                                          {}});
}

}  // namespace

QByteArray WaveSound(int milliseconds) {
    constexpr int kRate = 8000;
    const int samples = kRate * milliseconds / 1000;
    QByteArray pcm;
    for (int i = 0; i < samples; ++i)
        Append16(pcm, quint16(qint16(8000 * std::sin(2 * M_PI * 440 * i / kRate))));
    QByteArray wave("WAVE");
    QByteArray format;
    Append16(format, 1);  // PCM
    Append16(format, 1);  // mono
    Append32(format, kRate);
    Append32(format, kRate * 2);  // bytes a second
    Append16(format, 2);          // bytes a sample
    Append16(format, 16);         // bits a sample
    wave += Chunk("fmt ", format) + Chunk("data", pcm);
    return Chunk("RIFF", wave);
}

QByteArray SilentMp3(int frames) {
    // Header FF FB 90 C0: MPEG-1, Layer III, no CRC, 128 kbit/s, 44.1 kHz, no padding, mono.
    // All-zero side information decodes as silence. 144 * 128000 / 44100 = 417 bytes a frame.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0xC0);
    return frame.repeated(frames);
}

QByteArray MotionJpegAvi(const QImage& picture, int frameCount, int framesPerSecond) {
    const QByteArray jpeg = EncodeJpegFrame(picture);
    const quint32 width = quint32(picture.width()), height = quint32(picture.height());

    QByteArray mainHeader;  // avih
    Append32(mainHeader, quint32(1000000 / framesPerSecond));  // microseconds a frame
    Append32(mainHeader, quint32(jpeg.size() * framesPerSecond));
    Append32(mainHeader, 0);
    Append32(mainHeader, 0x10);  // has an index
    Append32(mainHeader, quint32(frameCount));
    Append32(mainHeader, 0);
    Append32(mainHeader, 1);  // streams
    Append32(mainHeader, quint32(jpeg.size()));
    Append32(mainHeader, width);
    Append32(mainHeader, height);
    mainHeader += QByteArray(16, '\0');

    QByteArray streamHeader("vidsMJPG");  // strh
    Append32(streamHeader, 0);            // flags
    Append32(streamHeader, 0);            // priority, language
    Append32(streamHeader, 0);            // initial frames
    Append32(streamHeader, 1);            // scale
    Append32(streamHeader, quint32(framesPerSecond));  // rate
    Append32(streamHeader, 0);            // start
    Append32(streamHeader, quint32(frameCount));
    Append32(streamHeader, quint32(jpeg.size()));
    Append32(streamHeader, 0xFFFFFFFF);   // quality: default
    Append32(streamHeader, 0);            // sample size
    Append16(streamHeader, 0);
    Append16(streamHeader, 0);
    Append16(streamHeader, quint16(width));
    Append16(streamHeader, quint16(height));

    QByteArray streamFormat;  // strf: BITMAPINFOHEADER
    Append32(streamFormat, 40);
    Append32(streamFormat, width);
    Append32(streamFormat, height);
    Append16(streamFormat, 1);
    Append16(streamFormat, 24);
    streamFormat += "MJPG";
    Append32(streamFormat, width * height * 3);
    streamFormat += QByteArray(16, '\0');

    const QByteArray headers =
        List("hdrl", Chunk("avih", mainHeader) +
                         List("strl", Chunk("strh", streamHeader) + Chunk("strf", streamFormat)));
    const QByteArray frameChunk = Chunk("00dc", jpeg);
    QByteArray index;
    for (int i = 0; i < frameCount; ++i) {
        index += "00dc";
        Append32(index, 0x10);  // key frame
        Append32(index, quint32(4 + i * frameChunk.size()));
        Append32(index, quint32(jpeg.size()));
    }
    return Chunk("RIFF", QByteArray("AVI ") + headers + List("movi", frameChunk.repeated(frameCount)) +
                             Chunk("idx1", index));
}

}  // namespace kv::test
