#include "platform/win/process_memory.h"

#include <malloc.h>

#include <mutex>

namespace kv {
namespace {

// The largest threshold the allocator accepts on 64-bit systems (half its thread heap size).
constexpr int kMmapThreshold = 32 * 1024 * 1024;
// Free memory kept at the top of a heap: several decodes of large photos at once.
constexpr int kTrimThreshold = 512 * 1024 * 1024;

}  // namespace

void PrepareProcessMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    });
}

}  // namespace kv
