#include "platform/imaging/imaging_memory.h"

#include <QLocale>

#include <Magick++.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include "platform/graphics/decode_budget.h"
#include "platform/imaging/magick_setup.h"

namespace kv {
namespace {

struct BudgetState {
    std::mutex mutex;
    std::condition_variable_any released;
    qint64 inUse = 0;
    int alone = 0;                  // admissions that must run with no other
    int waiting = 0;
    std::multiset<qint64> largest;  // the largest cache of each admission held
};

BudgetState& state() {
    static BudgetState budget;
    return budget;
}

QString amount(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

qint64 limitOf(MagickCore::ResourceType type, qint64 open) {
    const MagickCore::MagickSizeType value = MagickCore::GetMagickResourceLimit(type);
    if (value > MagickCore::MagickSizeType(LLONG_MAX / 4)) return open;  // open: MagickResourceInfinity
    return qint64(value);
}

// Whether a cache of `bytes` may be held in memory at all: within the area limit and the memory.
bool memoryMayHold(qint64 bytes, const ImagingMemory::Limits& limits) {
    return bytes <= limits.memory && bytes / ImagingMemory::kBytesPerPixel <= limits.area;
}

// Places the caches, largest first, as ImageMagick would with nothing else held: in memory
// while it has room, else in a file. False when one finds room in neither.
bool placeAlone(QList<qint64> caches, const ImagingMemory::Limits& limits, qint64* failing) {
    std::sort(caches.begin(), caches.end(), std::greater<>());
    qint64 memory = limits.memory, disk = limits.disk;
    for (const qint64 bytes : caches) {
        if (memoryMayHold(bytes, limits) && bytes <= memory) {
            memory -= bytes;
        } else if (bytes <= disk) {
            disk -= bytes;
        } else {
            if (failing) *failing = bytes;
            return false;
        }
    }
    return true;
}

QString tooLarge(qint64 total, const ImagingMemory::Limits& limits) {
    return QStringLiteral("the picture would need %1 of ImageMagick's pixel memory; it allows %2 in memory "
                          "and %3 on disk")
        .arg(amount(total), amount(limits.memory), amount(limits.disk));
}

}  // namespace

ImagingMemory::Limits ImagingMemory::Current() {
    EnsureMagick();
    Limits limits;
    limits.memory = limitOf(MagickCore::MemoryResource, DecodeBudget::Limit());
    limits.disk = limitOf(MagickCore::DiskResource, 2 * limits.memory);
    limits.area = limitOf(MagickCore::AreaResource, limits.memory / kBytesPerPixel);
    limits.width = limitOf(MagickCore::WidthResource, INT_MAX);
    limits.height = limitOf(MagickCore::HeightResource, INT_MAX);
    return limits;
}

void ImagingMemory::SetLimits(const Limits& limits) {
    EnsureMagick();
    MagickCore::SetMagickResourceLimit(MagickCore::MemoryResource, MagickCore::MagickSizeType(limits.memory));
    MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, MagickCore::MagickSizeType(limits.disk));
    MagickCore::SetMagickResourceLimit(MagickCore::AreaResource, MagickCore::MagickSizeType(limits.area));
    MagickCore::SetMagickResourceLimit(MagickCore::WidthResource, MagickCore::MagickSizeType(limits.width));
    MagickCore::SetMagickResourceLimit(MagickCore::HeightResource, MagickCore::MagickSizeType(limits.height));
    state().released.notify_all();
}

bool ImagingMemory::Fits(qint64 width, qint64 height, QString* reason) {
    const Limits limits = Current();
    if (width > limits.width || height > limits.height) {
        if (reason)
            *reason = QStringLiteral("the picture of %1 x %2 pixels is too large: ImageMagick allows at most %3 x %4")
                          .arg(width).arg(height).arg(limits.width).arg(limits.height);
        return false;
    }
    const qint64 bytes = CacheBytes(width, height);
    if (placeAlone({bytes}, limits, nullptr)) return true;
    if (reason)
        *reason = QStringLiteral("the picture of %1 x %2 pixels is too large: %3")
                      .arg(width).arg(height).arg(tooLarge(bytes, limits));
    return false;
}

bool ImagingMemory::FitsAlone(const QList<qint64>& caches, QString* reason) {
    const Limits limits = Current();
    if (placeAlone(caches, limits, nullptr)) return true;
    qint64 total = 0;
    for (const qint64 bytes : caches) total += bytes;
    if (reason) *reason = tooLarge(total, limits);
    return false;
}

ImagingMemory::Admission::Admission(Admission&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, 0)),
      m_largest(std::exchange(other.m_largest, 0)),
      m_alone(std::exchange(other.m_alone, false)) {}

ImagingMemory::Admission& ImagingMemory::Admission::operator=(Admission&& other) noexcept {
    if (this != &other) {
        Release();
        m_bytes = std::exchange(other.m_bytes, 0);
        m_largest = std::exchange(other.m_largest, 0);
        m_alone = std::exchange(other.m_alone, false);
    }
    return *this;
}

void ImagingMemory::Admission::Release() {
    if (m_bytes == 0 && !m_alone) return;
    BudgetState& budget = state();
    {
        std::lock_guard lock(budget.mutex);
        budget.inUse -= m_bytes;
        budget.largest.erase(budget.largest.find(m_largest));
        if (m_alone) --budget.alone;
    }
    m_bytes = 0;
    m_largest = 0;
    m_alone = false;
    budget.released.notify_all();
}

bool ImagingMemory::Admit(const QList<qint64>& caches, Admission* admission, QString* reason, std::stop_token stop) {
    admission->Release();
    qint64 total = 0, largest = 0;
    for (const qint64 bytes : caches) {
        total += std::max<qint64>(bytes, 0);
        largest = std::max(largest, bytes);
    }
    if (total == 0) return true;
    Limits limits = Current();
    if (!FitsAlone(caches, reason)) return false;
    BudgetState& budget = state();
    std::unique_lock lock(budget.mutex);
    // A cache goes to a file when memory has no room for it, so the two pools hold any mix of
    // pictures as long as one more of the largest cache would still fit beside them. A picture
    // with a cache that memory may never hold (over the memory or area limit) needs the disk to
    // itself and runs alone. Every holder works to its end without waiting here again.
    bool alone = false;
    for (const qint64 bytes : caches) alone = alone || !memoryMayHold(bytes, limits);
    ++budget.waiting;
    const bool admitted = budget.released.wait(lock, stop, [&] {
        if (budget.inUse == 0 && budget.alone == 0) return true;
        if (alone || budget.alone > 0) return false;
        const qint64 margin = std::max(largest, budget.largest.empty() ? 0 : *budget.largest.rbegin());
        return budget.inUse + total + margin <= limits.memory + limits.disk;
    });
    --budget.waiting;
    if (!admitted) {
        if (reason) *reason = DecodeBudget::StoppedReason();
        return false;
    }
    budget.inUse += total;
    budget.largest.insert(largest);
    if (alone) ++budget.alone;
    admission->m_bytes = total;
    admission->m_largest = largest;
    admission->m_alone = alone;
    return true;
}

qint64 ImagingMemory::InUse() {
    std::lock_guard lock(state().mutex);
    return state().inUse;
}

int ImagingMemory::Waiting() {
    std::lock_guard lock(state().mutex);
    return state().waiting;
}

}  // namespace kv
