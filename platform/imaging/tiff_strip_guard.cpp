/*
 * Decides whether a TIFF may be decoded by walking each page through libtiff, read from the byte
 * array in memory, and passing every JPEG-compressed strip or tile to JpegStreamGuard. The
 * callbacks give libtiff read-only access through a Memory cursor, its messages are dropped and
 * single allocations are capped. Pages are walked in directory order until a refusal, the
 * thousandth page or the last directory. A piece that opens with its own SOI marker is joined to
 * the page's JPEG tables, so the guard sees one whole stream.
 */
#include "platform/imaging/tiff_strip_guard.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/graphics/jpeg_stream_guard.h"

namespace kv {
namespace {

// The file's bytes as libtiff reads them: from memory, never written.
struct Memory {
    // Not owned: TiffJpegStripsRefusal's argument outlives the TIFF handle that reads through it.
    const QByteArray* bytes;
    // Byte offset of the next read; a seek may put it past the end.
    toff_t position = 0;
};

// Copies at most what lies between the position and the end, and returns that count: with 10 bytes
// left, a request for 16 copies 10 and returns 10, and any later read returns 0.
tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto* memory = static_cast<Memory*>(handle);
    const toff_t available = toff_t(memory->bytes->size()) > memory->position ? toff_t(memory->bytes->size()) - memory->position : 0;
    const tmsize_t count = tmsize_t(std::min<toff_t>(toff_t(size), available));
    std::memcpy(buffer, memory->bytes->constData() + memory->position, size_t(count));
    memory->position += toff_t(count);
    return count;
}

// The file is opened for reading only; any write reports no bytes written.
tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return 0; }

// The offset counts from the start, the current position or the end, as whence says; the new
// position is returned.
toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<Memory*>(handle);
    const toff_t base = whence == SEEK_CUR ? memory->position : whence == SEEK_END ? toff_t(memory->bytes->size()) : 0;
    memory->position = base + offset;
    return memory->position;
}

// The bytes belong to the caller, so closing frees nothing.
int closeNothing(thandle_t) { return 0; }
toff_t sizeOfMemory(thandle_t handle) { return toff_t(static_cast<Memory*>(handle)->bytes->size()); }

// Takes every error and warning message and drops it, so a damaged file prints nothing.
int quietly(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Past this many pages the walk stops: the general decoder reads one page of them.
constexpr int kMostPages = 1000;

}  // namespace

QString TiffJpegStripsRefusal(const QByteArray& bytes) {
    if (bytes.size() < 8 || !(bytes.startsWith("II*") || bytes.startsWith("MM\0*"))) return {};
    // Declared first so it is destroyed last: the TIFF handle below closes before its options and
    // its Memory cursor go.
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return {};
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietly, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietly, nullptr);
    // No single allocation inside libtiff may exceed 256 << 20 bytes, 256 MiB.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(256) << 20);
    Memory memory{&bytes};
    // The "m" flag keeps libtiff from memory-mapping, so with no map callbacks every byte comes
    // through readMemory.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("", "rm", &memory, readMemory, writeNothing, seekMemory,
                                                             closeNothing, sizeOfMemory, nullptr, nullptr, options.get()));
    if (!tiff) return {};
    int page = 0;
    // A continue inside this do-while still reaches the condition, so a skipped page does not end
    // the walk.
    do {
        ++page;
        uint16_t compression = 0;
        // A page whose compression is not JPEG, or cannot be read, is not checked.
        if (!TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression) || compression != COMPRESSION_JPEG)
            continue;
        uint32_t tablesLength = 0;
        const char* tablesData = nullptr;
        QByteArray tables;
        // The tables form a stream of their own ending in EOI (FF D9). Cutting it lets tables plus
        // a piece without its SOI read as one: FF D8 tables FF D9 and FF D8 frame become FF D8
        // tables frame.
        if (TIFFGetField(tiff.get(), TIFFTAG_JPEGTABLES, &tablesLength, &tablesData) && tablesData && tablesLength >= 4) {
            tables = QByteArray(tablesData, int(tablesLength));
            if (tables.endsWith(QByteArrayView("\xFF\xD9", 2))) tables.chop(2);
        }
        const bool tiled = TIFFIsTiled(tiff.get());
        const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff.get()) : TIFFNumberOfStrips(tiff.get());
        uint64_t* offsets = nullptr;
        uint64_t* counts = nullptr;
        if (!TIFFGetField(tiff.get(), tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
            !TIFFGetField(tiff.get(), tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets ||
            !counts)
            continue;  // the decoder finds nothing to decode either
        for (uint32_t i = 0; i < pieces; ++i) {
            // Where a piece runs past the end of the file the decoder reads what is there.
            if (offsets[i] >= uint64_t(bytes.size())) continue;
            // A piece is clipped to the file: in a 1000-byte file, offset 900 with count 300 gives
            // 100 bytes.
            const qsizetype length = qsizetype(std::min<uint64_t>(counts[i], uint64_t(bytes.size()) - offsets[i]));
            const QByteArrayView piece(bytes.constData() + offsets[i], length);
            // Without tables, or when the piece does not open with SOI, the piece is checked as it
            // stands.
            const QByteArray stream = tables.isEmpty() || !piece.startsWith(QByteArrayView("\xFF\xD8", 2))
                                          ? piece.toByteArray()
                                          : tables + piece.sliced(2).toByteArray();
            const JpegStreamGuard::Verdict verdict = JpegStreamGuard::Check(stream);
            // The first refused piece ends the walk; pieces and pages count from 1.
            if (verdict.refused)
                return QStringLiteral("%1 %2 of page %3: %4")
                    .arg(tiled ? QStringLiteral("tile") : QStringLiteral("strip"))
                    .arg(i + 1)
                    .arg(page)
                    .arg(verdict.reason);
        }
    } while (page < kMostPages && TIFFReadDirectory(tiff.get()));
    // Nothing was refused, including when no page holds a JPEG piece.
    return {};
}

}  // namespace kv
