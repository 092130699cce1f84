#include "platform/graphics/progressive_dc_decoder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <jpeglib.h>

#include "platform/graphics/decode_budget.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/pictures/jpeg_fixture.h"

namespace kv {

void PrintTo(ProgressiveDcDecoder::Outcome outcome, std::ostream* out) {
    static const char* const names[] = {"Decoded", "NotHandled", "Refused"};
    *out << names[int(outcome)];
}

namespace {

using Outcome = ProgressiveDcDecoder::Outcome;

// Smooth colour with grain and a few hard edges: enough detail that every scan carries data.
QImage Photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int((state >> 24) & 0x1F) - 16;
            const int edge = (x / 37 + y / 29) % 2 ? 60 : 0;
            line[x] = qRgb(std::clamp(x * 255 / width + grain, 0, 255), std::clamp(y * 255 / height + edge, 0, 255),
                           std::clamp(128 + grain * 2 - edge, 0, 255));
        }
    }
    return image;
}

struct Encoding {
    const char* name;
    int components;      // 1 grey, 3 colour
    int lumaH, lumaV;    // luma sampling; chroma is 1 x 1
    int restartRows;     // restart interval in MCU rows, 0 for none
    bool progressive;
};

QByteArray Encode(const QImage& picture, const Encoding& e) {
    return test::EncodeJpegFixture(picture, 85, {[&e](jpeg_compress_struct& cinfo) {
        if (e.components == 1) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
        cinfo.comp_info[0].h_samp_factor = e.lumaH;
        cinfo.comp_info[0].v_samp_factor = e.lumaV;
        cinfo.restart_in_rows = e.restartRows;
        if (e.progressive) jpeg_simple_progression(&cinfo);
    }});
}

// libjpeg's own eighth-size decode of the whole stream: what the DC reader must agree with.
QImage LibjpegEighth(const QByteArray& bytes) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int delta : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                d.largest = std::max(d.largest, std::abs(delta));
                sum += std::abs(delta);
            }
        }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

TEST(ProgressiveDcDecoder, AgreesWithLibjpegsEighthSizeDecode) {
    // Odd sizes leave partial blocks and MCUs at the right and bottom edges.
    const QImage picture = Photo(517, 389);
    const Encoding encodings[] = {
        {"4:2:0", 3, 2, 2, 0, true},
        {"4:2:2", 3, 2, 1, 0, true},
        {"4:4:4", 3, 1, 1, 0, true},
        {"grey", 1, 1, 1, 0, true},
        {"4:2:0 with restart markers", 3, 2, 2, 1, true},
        {"4:2:2 with restart markers", 3, 2, 1, 1, true},
    };
    for (const Encoding& e : encodings) {
        SCOPED_TRACE(e.name);
        const QByteArray bytes = Encode(picture, e);
        const QImage expected = LibjpegEighth(bytes);
        QImage decoded;
        ASSERT_EQ(ProgressiveDcDecoder::Decode(bytes, &decoded).outcome, Outcome::Decoded);
        ASSERT_EQ(decoded.size(), expected.size());
        const Difference d = Compare(decoded, expected);
        if (e.lumaH == 2 && e.lumaV == 2) {
            // libjpeg gives 4:2:0 chroma two pixels a block (from its first AC coefficients);
            // here it has one, which is all a picture shrunk to half of that size shows.
            const QSize half = expected.size() / 2;
            const Difference shrunk = Compare(decoded.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                              expected.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            EXPECT_LT(shrunk.mean, 4.5);
            continue;
        }
        // Elsewhere the same pixels, but where chroma is spread to its neighbours without
        // libjpeg's smoothing filter.
        const bool subsampled = e.components == 3 && e.lumaH > 1;
        EXPECT_LE(d.largest, subsampled ? 24 : 2);
        EXPECT_LT(d.mean, subsampled ? 2.0 : 0.5);
    }
}

TEST(ProgressiveDcDecoder, LeavesOtherStreamsAndDamageToLibjpeg) {
    const QImage picture = Photo(64, 48);
    const QByteArray progressive = Encode(picture, {"4:2:0", 3, 2, 2, 0, true});
    QByteArray noHuffmanTables = progressive;
    for (qsizetype at = noHuffmanTables.indexOf(QByteArray("\xFF\xC4", 2)); at >= 0;
         at = noHuffmanTables.indexOf(QByteArray("\xFF\xC4", 2), at + 2))
        noHuffmanTables[at + 1] = char(0xEF);  // every table becomes an unknown segment
    QByteArray noFrame = progressive;
    noFrame[noFrame.indexOf(QByteArray("\xFF\xC2", 2)) + 1] = char(0xEF);
    // The first scan claims the AC coefficients beside the DC: its data is not DC alone.
    QByteArray mixedFirstScan = progressive;
    const qsizetype sos = mixedFirstScan.indexOf(QByteArray("\xFF\xDA", 2));
    mixedFirstScan[sos + 6 + 2 * mixedFirstScan[sos + 4]] = char(63);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"baseline", Encode(picture, {"4:2:0", 3, 2, 2, 0, false})},
        {"no Huffman tables", noHuffmanTables},
        {"no frame header", noFrame},
        {"first scan of DC and AC", mixedFirstScan},
        {"header only", progressive.left(progressive.indexOf(QByteArray("\xFF\xDA", 2)))},
        {"empty", QByteArray()},
        {"not a JPEG stream", QByteArray("GIF89a and more bytes")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage decoded(1, 1, QImage::Format_RGB32);
        decoded.fill(Qt::red);
        EXPECT_EQ(ProgressiveDcDecoder::Decode(c.bytes, &decoded).outcome, Outcome::NotHandled);
        EXPECT_EQ(decoded.size(), QSize(1, 1));  // untouched
    }
    // The eighth-size decode then has libjpeg's answer, which refuses such a scan.
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(mixedFirstScan));
    jpeg.SetScale(1);
    jpeg.SetShownSize(QSize(4, 3));
    QString error;
    EXPECT_TRUE(jpeg.ToImage(&error).isNull());
    EXPECT_TRUE(error.contains("Se=63")) << error.toStdString();
    // Cut off in its AC scans, the DC scans are still whole: the picture is there.
    QImage decoded;
    const qsizetype secondScan = progressive.indexOf(QByteArray("\xFF\xDA", 2), progressive.indexOf("\xFF\xDA") + 2);
    ASSERT_GT(secondScan, 0);
    EXPECT_EQ(ProgressiveDcDecoder::Decode(progressive.left(secondScan + 20), &decoded).outcome, Outcome::Decoded);
    EXPECT_EQ(decoded.size(), QSize(8, 6));
}

TEST(ProgressiveDcDecoder, DamagedStreamsNeverReadOutsideTheirBytes) {
    // Every cut and many changed bytes, with restart markers in play: each either decodes or is
    // refused (the sanitizers watch every read).
    const QByteArray bytes = Encode(Photo(96, 80), {"4:2:0", 3, 2, 2, 1, true});
    const QSize size(12, 10);
    for (qsizetype cut = 0; cut < bytes.size(); cut += 7) {
        QImage decoded;
        if (ProgressiveDcDecoder::Decode(bytes.left(cut), &decoded).outcome == Outcome::Decoded) {
            EXPECT_EQ(decoded.size(), size) << cut;
        }
    }
    quint32 state = 99;
    for (int i = 0; i < 400; ++i) {
        QByteArray damaged = bytes;
        for (int k = 0; k < 3; ++k) {
            state = state * 1664525u + 1013904223u;
            damaged[qsizetype(state % quint32(damaged.size()))] = char(state >> 24);
        }
        QImage decoded;
        // A changed frame header may claim another size: any picture will do.
        if (ProgressiveDcDecoder::Decode(damaged, &decoded).outcome == Outcome::Decoded) {
            EXPECT_FALSE(decoded.isNull()) << i;
        }
    }
}

TEST(ProgressiveDcDecoder, ScansPastTheLimitsAreRefusedAsLibjpegRefusesThem) {
    // Scans without data, each decoding every block from nothing: 1,001 of one block stay within
    // the work their bytes pay for but not within the scan limit; 2,000 of 2000 x 2000 (20 KB)
    // pass the work limit long before the thousandth scan.
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 blocksPerScan;
        const char* reason;
    } cases[] = {
        {"1,001 scans of one block", test::RepeatedDcScans(8, 8, 1001), 1, "the stream has more than 1000 scans"},
        {"2,000 scans of 2000 x 2000", test::RepeatedDcScans(2000, 2000, 2000), 250 * 250,
         "scans would decode more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage decoded;
        const ProgressiveDcDecoder::Result result = ProgressiveDcDecoder::Decode(c.bytes, &decoded);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_TRUE(result.reason.contains(c.reason)) << result.reason.toStdString();
        // Counted before it is decoded, the scan past a limit is the last one read.
        const qint64 scansPaidFor = DecodeWork::Limit(c.bytes.size()) / c.blocksPerScan;
        EXPECT_EQ(result.scans, std::min<qint64>(scansPaidFor, DecodeWork::kMaxScans) + 1);
        EXPECT_TRUE(decoded.isNull());
        // An eighth through the DC reader, the whole picture through libjpeg: the same refusal.
        TJPEGImage jpeg;
        ASSERT_TRUE(jpeg.LoadFromBytes(c.bytes));
        QString eighthError, fullError;
        jpeg.SetScale(1);
        EXPECT_TRUE(jpeg.ToImage(&eighthError).isNull());
        jpeg.SetScale(8);
        EXPECT_TRUE(jpeg.ToImage(&fullError).isNull());
        EXPECT_TRUE(eighthError.contains(result.reason)) << eighthError.toStdString();
        EXPECT_EQ(eighthError, fullError);
    }
}

TEST(ProgressiveDcDecoder, CountsEveryBlockOfEveryScanUpToTheDcDecodedOrSteppedOver) {
    // libjpeg's progression of a 70 x 50 4:2:0 picture: luma 9 x 7 blocks, each chroma 5 x 4,
    // 5 x 4 MCUs of six blocks. The DC is complete after its refining scan, the seventh: the DC
    // scan (120 blocks, padding included), luma AC (63), Cr AC (20), Cb AC (20), luma AC (63),
    // luma AC refined (63), the DC refined (120).
    const QByteArray bytes = Encode(Photo(70, 50), {"4:2:0", 3, 2, 2, 0, true});
    QImage decoded;
    const ProgressiveDcDecoder::Result result = ProgressiveDcDecoder::Decode(bytes, &decoded);
    ASSERT_EQ(result.outcome, Outcome::Decoded);
    EXPECT_EQ(result.scans, 7);
    EXPECT_EQ(result.blocks, 469);
}

TEST(ProgressiveDcDecoder, ColourScansAreRefusedAtTheFirstScanTheirBytesCannotPayFor) {
    // 512 x 512 in 4:2:0: every interleaved DC scan reads 32 x 32 MCUs of six blocks, 6,144
    // blocks, and brings 14 bytes. 113 scans (1,696 bytes, 694,272 blocks) stay within the
    // 696,320 blocks those bytes pay for; 114 scans (1,710 bytes) pay for 699,904 and read
    // 700,416, so the 114th scan is refused, by the DC reader and by libjpeg, at any scale.
    const QByteArray paid = test::RepeatedColourDcScans(512, 512, 113);
    const QByteArray unpaid = test::RepeatedColourDcScans(512, 512, 114);
    ASSERT_EQ(paid.size(), 1696);
    ASSERT_EQ(unpaid.size(), 1710);
    const char* reason = "the stream's scans would decode more than 699904 blocks, too many for 1710 bytes";

    QImage decoded;
    const ProgressiveDcDecoder::Result fits = ProgressiveDcDecoder::Decode(paid, &decoded);
    EXPECT_EQ(fits.outcome, Outcome::Decoded);
    EXPECT_EQ(fits.scans, 113);
    EXPECT_EQ(fits.blocks, 694'272);
    const ProgressiveDcDecoder::Result refused = ProgressiveDcDecoder::Decode(unpaid, &decoded);
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_EQ(refused.scans, 114);
    EXPECT_EQ(refused.reason, QString::fromLatin1(reason));

    // Full size and an eighth through libjpeg; an eighth shown no larger than the chroma blocks
    // through the DC reader.
    const struct {
        const char* name;
        int eighths;
        QSize shown;
    } decodes[] = {{"full size", 8, {}}, {"eighth by libjpeg", 1, {}}, {"eighth by the DC reader", 1, {32, 32}}};
    for (const auto& d : decodes) {
        SCOPED_TRACE(d.name);
        QString error;
        TJPEGImage jpeg;
        ASSERT_TRUE(jpeg.LoadFromBytes(paid));
        jpeg.SetScale(d.eighths);
        jpeg.SetShownSize(d.shown);
        EXPECT_FALSE(jpeg.ToImage(&error).isNull()) << error.toStdString();
        ASSERT_TRUE(jpeg.LoadFromBytes(unpaid));
        jpeg.SetScale(d.eighths);
        jpeg.SetShownSize(d.shown);
        EXPECT_TRUE(jpeg.ToImage(&error).isNull());
        EXPECT_TRUE(error.contains(QLatin1String(reason))) << error.toStdString();
    }
}

TEST(ProgressiveDcDecoder, EighthSizeDecodeOfAProgressivePictureGoesThroughIt) {
    // TJPEGImage at scale 1/8 reads the DC scans alone where that loses nothing the caller
    // shows; a stop request ends it with the stop reason.
    const QByteArray bytes = Encode(Photo(400, 300), {"4:2:0", 3, 2, 2, 0, true});
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(bytes));
    jpeg.SetScale(1);
    jpeg.SetShownSize(QSize(25, 19));
    QString error;
    const QImage eighth = jpeg.ToImage(&error);
    ASSERT_EQ(eighth.size(), QSize(50, 38)) << error.toStdString();
    QImage dcOnly;
    ASSERT_EQ(ProgressiveDcDecoder::Decode(bytes, &dcOnly).outcome, Outcome::Decoded);
    EXPECT_EQ(eighth, dcOnly);
    // Shown larger than its chroma blocks, the picture is libjpeg's own.
    jpeg.SetShownSize(QSize(50, 38));
    EXPECT_EQ(jpeg.ToImage(&error), LibjpegEighth(bytes));

    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(jpeg.ToImage(&error, stop.get_token()).isNull());
    EXPECT_NE(error.indexOf(QStringLiteral("stopped")), -1) << error.toStdString();
}

}  // namespace
}  // namespace kv
