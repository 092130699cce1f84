// Differential fuzzer of JpegStreamGuard against the libjpeg the readers decode with: a stream
// libjpeg reads further than the guard allowed is a failure. For every input the guard passes,
// libjpeg reads the stream's coefficients (all the entropy decoding a reader does, without the
// inverse DCT) and counts each scan and its blocks as the JPEG class counts them; the frame it
// reads must be the guard's, and its scans and blocks no more than the guard's. A stream the
// guard does not take for JPEG must be one libjpeg cannot read either. A refused stream is
// decoded by no reader, so libjpeg does not read it here.
#include <QByteArrayView>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

#include "platform/graphics/jpeg_stream_guard.h"

namespace {

struct Reading {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool header = false;  // libjpeg read a frame and the first scan's header
    int scans = 0;
    qint64 blocks = 0;
};

// Counts the scans libjpeg has read the header of, as the JPEG class does: before their data.
void countScans(j_common_ptr common) {
    auto* reading = reinterpret_cast<Reading*>(common);
    j_decompress_ptr cinfo = &reading->cinfo;
    while (reading->scans < cinfo->input_scan_number) {
        ++reading->scans;
        reading->blocks += cinfo->comps_in_scan == 1
                               ? qint64(cinfo->cur_comp_info[0]->width_in_blocks) * cinfo->cur_comp_info[0]->height_in_blocks
                               : qint64(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan * cinfo->blocks_in_MCU;
    }
}

void jumpBack(j_common_ptr common) { std::longjmp(reinterpret_cast<Reading*>(common)->jump, 1); }
void quiet(j_common_ptr, int) {}

[[noreturn]] void fail(const char* what, const Reading& reading, const kv::JpegStreamGuard::Verdict& verdict) {
    std::fprintf(stderr,
                 "%s\n  libjpeg: %u x %u, %d scans, %lld blocks\n  guard: %d x %d, %d scans, %lld blocks, refused %d\n",
                 what, reading.cinfo.image_width, reading.cinfo.image_height, reading.scans,
                 static_cast<long long>(reading.blocks), verdict.width, verdict.height, verdict.scans,
                 static_cast<long long>(verdict.scanBlocks), int(verdict.refused));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kv::JpegStreamGuard::Verdict verdict =
        kv::JpegStreamGuard::Check(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (verdict.refused) return 0;
    auto reading = std::make_unique<Reading>();
    j_decompress_ptr cinfo = &reading->cinfo;
    cinfo->err = jpeg_std_error(&reading->err);
    reading->err.error_exit = jumpBack;
    reading->err.emit_message = quiet;
    if (setjmp(reading->jump)) {
        // libjpeg gave up; the scans whose data it had begun to read (counted before their
        // first row) count all the same.
        if (reading->scans > verdict.scans || reading->blocks > verdict.scanBlocks)
            fail("libjpeg read more than the guard counted before it stopped", *reading, verdict);
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    jpeg_create_decompress(cinfo);
    reading->progress.progress_monitor = countScans;
    cinfo->progress = &reading->progress;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    // The readers keep APP1 (orientation) and comments; kept segments are read another way.
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    reading->header = true;
    if (!verdict.jpeg) fail("libjpeg read the header of a stream the guard does not take for JPEG", *reading, verdict);
    if (int(cinfo->image_width) != verdict.width || int(cinfo->image_height) != verdict.height)
        fail("libjpeg read another frame than the guard", *reading, verdict);
    jpeg_read_coefficients(cinfo);
    countScans(reinterpret_cast<j_common_ptr>(cinfo));
    if (reading->scans > verdict.scans || reading->blocks > verdict.scanBlocks)
        fail("libjpeg read more than the guard counted", *reading, verdict);
    jpeg_destroy_decompress(cinfo);
    return 0;
}
