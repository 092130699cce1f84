#include "platform/graphics/jpeg_stream_guard.h"

#include "platform/graphics/decode_budget.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kv {
namespace {

struct FrameComponent {
    int id = 0;
    int h = 1, v = 1;
    qint64 blocksWide = 0, blocksHigh = 0;
};

struct Frame {
    bool seen = false;
    int width = 0, height = 0;
    int maxH = 1, maxV = 1;
    std::vector<FrameComponent> components;
};

qint64 divRoundUp(qint64 a, qint64 b) { return b > 0 ? (a + b - 1) / b : 0; }

int be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// The frame headers libjpeg decodes: baseline, extended and progressive, Huffman or arithmetic.
// It stops at the others (lossless, hierarchical), as at any marker it does not know.
bool isFrameHeader(int marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA; }

// The markers libjpeg reads a length for and does not stop at: tables, restart interval, scan,
// number of lines, application data and comments. It stops at every other marker with a length.
bool isKnownSegment(int marker) {
    return isFrameHeader(marker) || marker == 0xC4 || marker == 0xCC || marker == 0xDA || marker == 0xDB ||
           marker == 0xDC || marker == 0xDD || (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// The segments libjpeg skips without parsing them. It takes a length below the two bytes of the
// length itself for "nothing to skip" and reads on right after it; every other segment with
// such a length is an error there.
bool isSkippedSegment(int marker) { return marker == 0xDC || (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }

// The component sizes in blocks, as libjpeg works them out from the sampling factors.
bool readFrame(const uint8_t* p, int length, Frame* frame) {
    if (length < 6) return false;
    frame->height = be16(p + 1);
    frame->width = be16(p + 3);
    const int count = p[5];
    if (count < 1 || length < 6 + 3 * count) return false;
    for (int i = 0; i < count; ++i) {
        FrameComponent c;
        c.id = p[6 + 3 * i];
        c.h = std::max(1, p[7 + 3 * i] >> 4);
        c.v = std::max(1, p[7 + 3 * i] & 0x0F);
        frame->maxH = std::max(frame->maxH, c.h);
        frame->maxV = std::max(frame->maxV, c.v);
        frame->components.push_back(c);
    }
    for (FrameComponent& c : frame->components) {
        c.blocksWide = divRoundUp(qint64(frame->width) * c.h, qint64(frame->maxH) * 8);
        c.blocksHigh = divRoundUp(qint64(frame->height) * c.v, qint64(frame->maxV) * 8);
    }
    frame->seen = true;
    return true;
}

// The blocks one scan reads: one component's own, or whole MCUs of several. Components the
// frame does not name count nothing (a decoder stops at them).
qint64 scanBlocks(const uint8_t* p, int length, const Frame& frame, int* inScan) {
    const int count = length >= 1 ? p[0] : 0;
    *inScan = 0;
    std::vector<const FrameComponent*> found;
    for (int i = 0; i < count && 1 + 2 * i < length; ++i) {
        for (const FrameComponent& c : frame.components)
            if (c.id == p[1 + 2 * i]) found.push_back(&c);
    }
    *inScan = int(found.size());
    if (found.empty()) return 0;
    if (found.size() == 1) return found[0]->blocksWide * found[0]->blocksHigh;
    qint64 blocksInMcu = 0;
    for (const FrameComponent* c : found) blocksInMcu += qint64(c->h) * c->v;
    return divRoundUp(frame.width, qint64(frame.maxH) * 8) * divRoundUp(frame.height, qint64(frame.maxV) * 8) *
           blocksInMcu;
}

// The offset of the next marker at or after `at` in coded data (0xFF followed by neither a
// stuffed zero, a fill byte nor a restart marker); `size` when there is none.
size_t nextMarker(const uint8_t* data, size_t size, size_t at) {
    for (; at + 1 < size; ++at) {
        const void* found = std::memchr(data + at, 0xFF, size - 1 - at);
        if (!found) break;
        at = size_t(static_cast<const uint8_t*>(found) - data);
        const uint8_t code = data[at + 1];
        if (code == 0x00 || code == 0xFF || (code >= 0xD0 && code <= 0xD7)) continue;
        return at;
    }
    return size;
}

}  // namespace

bool JpegStreamGuard::IsJpegStream(QByteArrayView head) {
    // All libjpeg asks of the start; it steps over anything before the next marker.
    return head.size() >= 2 && uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0xD8;
}

JpegStreamGuard::Verdict JpegStreamGuard::Check(QByteArrayView bytes) {
    Verdict verdict;
    if (!IsJpegStream(bytes)) return verdict;
    verdict.jpeg = true;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = size_t(bytes.size());
    DecodeWork work{qint64(size)};
    Frame frame;
    bool arithmetic = false;
    int restartInterval = 0;   // from the last DRI segment; libjpeg takes it at each scan's start
    bool inRestartScan = false;  // between a scan with restarts and the next marker that ends it
    size_t at = 2;
    while (at < size) {
        // libjpeg steps over anything between segments to the next 0xFF (stray bytes, a stuffed
        // zero), and over fill bytes.
        const void* found = std::memchr(data + at, 0xFF, size - at);
        if (!found) break;
        at = size_t(static_cast<const uint8_t*>(found) - data);
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) break;
        const int marker = data[at++];
        if (marker == 0xD9 || marker == 0xD8) break;  // end of image; a second start is an error
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (!isKnownSegment(marker)) {
            // libjpeg stops at a marker it does not know, except where a scan with restarts
            // expects a restart marker: there it steps over one below the frame markers. Which
            // of the two happens depends on the coded data; the walk takes the longer way.
            if (inRestartScan && marker < 0xC0) continue;
            break;
        }
        inRestartScan = false;
        if (at + 2 > size) break;
        const int length = be16(data + at) - 2;
        if (length < 0) {
            if (!isSkippedSegment(marker)) break;
            at += 2;
            continue;
        }
        if (at + 2 + size_t(length) > size) break;
        const uint8_t* segment = data + at + 2;
        at += 2 + size_t(length);
        if (marker == 0xDD) {
            if (length != 2) break;  // libjpeg's only length for it
            restartInterval = be16(segment);
            continue;
        }
        if (isFrameHeader(marker)) {
            if (frame.seen || !readFrame(segment, length, &frame)) break;  // decoders stop at either
            arithmetic = marker >= 0xC9;
            verdict.width = frame.width;
            verdict.height = frame.height;
            verdict.wholeCoefficients = marker == 0xC2 || marker == 0xCA;
            for (const FrameComponent& c : frame.components) verdict.blocks += c.blocksWide * c.blocksHigh;
            // Every block's DC coefficient takes at least a bit of Huffman code; arithmetic
            // coding can go below that, but then reading each block once is work the bytes
            // must pay for.
            if (arithmetic ? verdict.blocks > DecodeWork::Limit(qint64(size)) : qint64(size) < verdict.blocks / 8) {
                verdict.refused = true;
                verdict.reason = QStringLiteral("the stream is cut off (%1 bytes cannot hold a %2 x %3 picture)")
                                     .arg(size)
                                     .arg(frame.width)
                                     .arg(frame.height);
                return verdict;
            }
        } else if (marker == 0xDA) {
            if (!frame.seen) break;  // decoders refuse a scan before the frame
            int inScan = 0;
            const qint64 blocks = scanBlocks(segment, length, frame, &inScan);
            if (inScan < int(frame.components.size())) verdict.wholeCoefficients = true;
            verdict.scans = work.Scans() + 1;
            verdict.scanBlocks = work.Blocks() + blocks;
            if (!work.AddScan(blocks, &verdict.reason)) {
                verdict.refused = true;
                return verdict;
            }
            inRestartScan = restartInterval > 0;
            at = nextMarker(data, size, at);
        }
    }
    return verdict;
}

}  // namespace kv
