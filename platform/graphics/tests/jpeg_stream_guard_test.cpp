#include "platform/graphics/jpeg_stream_guard.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/graphics/decode_budget.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/pictures/jpeg_fixture.h"

namespace kv {
namespace {

// Noise, so that the coded data is full of stuffed 0xFF bytes.
QImage Noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

struct Counted {
    int scans = 0;
    qint64 blocks = 0;
};

struct CountingDecode {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    Counted counted;
};

// The scans libjpeg itself reads in a whole decode, and their blocks, counted as the JPEG class
// counts them (once a scan's header is read, before its data).
void countScans(j_common_ptr common) {
    auto* job = reinterpret_cast<CountingDecode*>(common);
    j_decompress_ptr cinfo = &job->cinfo;
    while (job->counted.scans < cinfo->input_scan_number) {
        ++job->counted.scans;
        job->counted.blocks += cinfo->comps_in_scan == 1
                                   ? qint64(cinfo->cur_comp_info[0]->width_in_blocks) *
                                         cinfo->cur_comp_info[0]->height_in_blocks
                                   : qint64(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan * cinfo->blocks_in_MCU;
    }
}

void jumpBack(j_common_ptr common) { std::longjmp(reinterpret_cast<CountingDecode*>(common)->jump, 1); }

Counted LibjpegCount(const QByteArray& bytes) {
    auto job = std::make_unique<CountingDecode>();
    j_decompress_ptr cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->err);
    job->err.error_exit = jumpBack;
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(cinfo);
        ADD_FAILURE() << "libjpeg could not decode the fixture";
        return {};
    }
    jpeg_create_decompress(cinfo);
    job->progress.progress_monitor = countScans;
    cinfo->progress = &job->progress;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);
    jpeg_start_decompress(cinfo);
    std::vector<unsigned char> row(size_t(cinfo->output_width) * cinfo->output_components);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows = row.data();
        jpeg_read_scanlines(cinfo, &rows, 1);
    }
    jpeg_finish_decompress(cinfo);
    countScans(reinterpret_cast<j_common_ptr>(cinfo));
    jpeg_destroy_decompress(cinfo);
    return job->counted;
}

void Sampled(jpeg_compress_struct& cinfo, int h, int v) {
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
}

TEST(JpegStreamGuard, CountsEveryScanLibjpegReadsBlockForBlock) {
    static const jpeg_scan_info kEachComponentAlone[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    const struct {
        const char* name;
        QImage picture;
        std::function<void(jpeg_compress_struct&)> configure;
        bool wholeCoefficients;
    } cases[] = {
        {"baseline 4:2:0 with a restart every MCU", Noise(203, 97), [](jpeg_compress_struct& c) { c.restart_interval = 1; }, false},
        {"progressive 4:2:0", Noise(203, 97), [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); }, true},
        {"progressive 4:1:1, odd sizes", Noise(37, 301),
         [](jpeg_compress_struct& c) { Sampled(c, 4, 1); jpeg_simple_progression(&c); }, true},
        {"progressive grey", Noise(120, 41),
         [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_GRAYSCALE); jpeg_simple_progression(&c); }, true},
        {"sequential, each component in a scan of its own", Noise(64, 64),
         [](jpeg_compress_struct& c) { c.scan_info = kEachComponentAlone; c.num_scans = 3; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = test::EncodeJpegFixture(c.picture, 90, {c.configure, {}});
        ASSERT_FALSE(bytes.isEmpty());
        const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(bytes);
        const Counted libjpeg = LibjpegCount(bytes);
        EXPECT_TRUE(verdict.jpeg);
        EXPECT_FALSE(verdict.refused) << verdict.reason.toStdString();
        EXPECT_EQ(verdict.width, c.picture.width());
        EXPECT_EQ(verdict.height, c.picture.height());
        EXPECT_EQ(verdict.scans, libjpeg.scans);
        EXPECT_EQ(verdict.scanBlocks, libjpeg.blocks);
        EXPECT_EQ(verdict.wholeCoefficients, c.wholeCoefficients);
    }
}

TEST(JpegStreamGuard, RefusesWhatNoReaderMayDecode) {
    const QByteArray bomb = test::RepeatedDcScans(6000, 6000, 2000);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
        int scans;  // counted when refused: the one past the limit is the last
    } cases[] = {
        {"20 KB of 2,000 empty scans claiming 6000 x 6000", bomb, "the stream is cut off (20108 bytes cannot hold a 6000 x 6000 picture)", 0},
        {"a few hundred bytes claiming 15000 x 15000", test::ProgressiveClaiming(15000, 15000), "the stream is cut off", 0},
        {"arithmetic-coded, 13500 x 13500", test::RepeatedDcScans(13500, 13500, 32, true), "the stream is cut off", 0},
        {"1,001 scans of one block", test::RepeatedDcScans(8, 8, 1001), "the stream has more than 1000 scans", 1001},
        {"2,000 scans of 2000 x 2000", test::RepeatedDcScans(2000, 2000, 2000), "scans would decode more than",
         int(DecodeWork::Limit(test::RepeatedDcScans(2000, 2000, 2000).size()) / (250 * 250) + 1)},
        {"arithmetic scans past the work their bytes pay for", test::RepeatedDcScans(2048, 2048, 100, true),
         "scans would decode more than", int(DecodeWork::Limit(test::RepeatedDcScans(2048, 2048, 100, true).size()) / (256 * 256) + 1)},
    };
    ASSERT_EQ(bomb.size(), 20108);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(c.bytes);
        EXPECT_TRUE(verdict.refused);
        EXPECT_TRUE(verdict.reason.contains(c.reason)) << verdict.reason.toStdString();
        if (c.scans) {
            EXPECT_EQ(verdict.scans, c.scans);
        }
        // The JPEG class gives the same reason, at every scale.
        TJPEGImage jpeg;
        ASSERT_TRUE(jpeg.LoadFromBytes(c.bytes));
        for (int scale : {1, 8}) {
            jpeg.SetScale(scale);
            QString error;
            EXPECT_TRUE(jpeg.ToImage(&error).isNull());
            EXPECT_TRUE(error.contains(verdict.reason)) << error.toStdString();
        }
    }
}

// What libjpeg steps over without a word before a marker: stray bytes, fill, and marker segments
// whose length is less than its own two bytes (it skips nothing for them and reads on). The guard
// walks past them as libjpeg does: it counts the scans behind them, and refuses the bombs behind
// them for what they are.
TEST(JpegStreamGuard, WalksWhatLibjpegStepsOverAsLibjpegDoes) {
    const struct {
        const char* name;
        QByteArray inserted;
    } cases[] = {
        {"a comment of length 0", QByteArray("\xFF\xFE\x00\x00", 4)},
        {"a comment of length 1", QByteArray("\xFF\xFE\x00\x01", 4)},
        {"APP0 of length 1", QByteArray("\xFF\xE0\x00\x01", 4)},
        {"APP1 of length 0 (a segment the readers keep)", QByteArray("\xFF\xE1\x00\x00", 4)},
        {"a number-of-lines segment of length 0", QByteArray("\xFF\xDC\x00\x00", 4)},
        {"a stray zero byte", QByteArray(1, '\0')},
        {"stray bytes around a stuffed zero", QByteArray("\x12\xFF\x00\x34", 4)},
        {"fill bytes and a temporary marker", QByteArray("\xFF\xFF\xFF\x01", 4)},
    };
    const QByteArray photo = test::EncodeJpegFixture(Noise(203, 97), 90, {[](jpeg_compress_struct& c) { jpeg_simple_progression(&c); }, {}});
    const QByteArray bombs[] = {test::RepeatedDcScans(6000, 6000, 2000), test::NoiseClaiming(15500, 15500),
                                test::RepeatedDcScans(8, 8, 1001)};
    const Counted plain = LibjpegCount(photo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = test::WithBytesAfterStart(photo, c.inserted);
        const Counted libjpeg = LibjpegCount(bytes);
        ASSERT_EQ(libjpeg.scans, plain.scans);  // libjpeg reads them all
        const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(bytes);
        EXPECT_TRUE(verdict.jpeg);
        EXPECT_FALSE(verdict.refused) << verdict.reason.toStdString();
        EXPECT_EQ(verdict.scans, libjpeg.scans);
        EXPECT_EQ(verdict.scanBlocks, libjpeg.blocks);
        for (const QByteArray& bomb : bombs) {
            const JpegStreamGuard::Verdict alone = JpegStreamGuard::Check(bomb);
            const JpegStreamGuard::Verdict behind = JpegStreamGuard::Check(test::WithBytesAfterStart(bomb, c.inserted));
            ASSERT_TRUE(alone.refused);
            EXPECT_TRUE(behind.refused);
            // The same reason, but for the stream's size it may name.
            EXPECT_EQ(behind.reason.section(QLatin1Char('('), 0, 0).toStdString(),
                      alone.reason.section(QLatin1Char('('), 0, 0).toStdString());
        }
    }
}

// In a scan with restarts, libjpeg steps over a marker it does not know where a restart marker
// is due, and reads the scans after it.
TEST(JpegStreamGuard, CountsTheScansBehindAnUnknownMarkerWhereARestartIsDue) {
    QByteArray bytes = test::EncodeJpegFixture(Noise(203, 97), 90, {[](jpeg_compress_struct& c) {
        jpeg_simple_progression(&c);
        c.restart_interval = 1;
    }, {}});
    const qsizetype restart = bytes.indexOf(QByteArray("\xFF\xD0", 2), bytes.indexOf(QByteArray("\xFF\xDA", 2)));
    ASSERT_GT(restart, 0);
    bytes[restart + 1] = char(0x02);
    const Counted libjpeg = LibjpegCount(bytes);
    const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(bytes);
    EXPECT_FALSE(verdict.refused) << verdict.reason.toStdString();
    EXPECT_GE(verdict.scans, libjpeg.scans);
    EXPECT_GE(verdict.scanBlocks, libjpeg.blocks);
}

TEST(JpegStreamGuard, LeavesOtherBytesAndDamagedStreamsToTheirReader) {
    const QByteArray photo = test::EncodeJpegFixture(Noise(64, 48), 90, {[](jpeg_compress_struct& c) { jpeg_simple_progression(&c); }, {}});
    for (const QByteArray& other : {QByteArray(), QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("\xFF\xD8", 2),
                                    photo.left(40), QByteArray("\xFF\xD8\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x01", 12)}) {
        const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(other);
        EXPECT_FALSE(verdict.refused) << verdict.reason.toStdString();
        EXPECT_EQ(verdict.jpeg, JpegStreamGuard::IsJpegStream(other));
    }
    // Damaged anywhere, a stream is walked to its end without reading outside it (the
    // sanitizers watch), and whatever it is refused for is one of the guard's reasons.
    QRandomGenerator random(11);
    for (int i = 0; i < 2000; ++i) {
        QByteArray damaged = photo;
        for (int k = 0; k < 4; ++k) damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        damaged.truncate(random.bounded(int(damaged.size())) + 1);
        const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(damaged);
        if (verdict.refused) {
            EXPECT_TRUE(verdict.reason.contains("cut off") || verdict.reason.contains("scans")) << verdict.reason.toStdString();
        }
    }
}

}  // namespace
}  // namespace kv
