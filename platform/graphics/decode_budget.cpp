#include "platform/graphics/decode_budget.h"

#include <QLocale>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace kv {
namespace {

struct BudgetState {
    std::mutex mutex;
    std::condition_variable_any released;
    qint64 limit = DecodeBudget::kDefaultLimit;
    qint64 inUse = 0;
};

BudgetState& state() {
    static BudgetState budget;
    return budget;
}

QString amount(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString tooLarge(qint64 bytes, qint64 limit) {
    return QStringLiteral("the picture would need %1 of memory to decode; at most %2 are allowed")
        .arg(amount(bytes), amount(limit));
}

}  // namespace

qint64 DecodeBudget::Limit() {
    std::lock_guard lock(state().mutex);
    return state().limit;
}

void DecodeBudget::SetLimit(qint64 bytes) {
    {
        std::lock_guard lock(state().mutex);
        state().limit = std::max<qint64>(bytes, 0);
    }
    state().released.notify_all();
}

qint64 DecodeBudget::InUse() {
    std::lock_guard lock(state().mutex);
    return state().inUse;
}

QString DecodeBudget::RefusalOf(qint64 bytes) {
    const qint64 limit = Limit();
    return bytes > limit ? tooLarge(bytes, limit) : QString();
}

QString DecodeBudget::StoppedReason() { return QStringLiteral("decoding was stopped"); }

bool DecodeBudget::Reserve(qint64 bytes, Reservation* reservation, QString* reason, std::stop_token stop) {
    reservation->Release();
    bytes = std::max<qint64>(bytes, 0);
    BudgetState& budget = state();
    std::unique_lock lock(budget.mutex);
    if (bytes > budget.limit) {
        if (reason) *reason = tooLarge(bytes, budget.limit);
        return false;
    }
    // Every holder is a decode that runs to its end without waiting here again, so the memory
    // comes back; the wait only ends early when the caller no longer wants the picture.
    const bool free = budget.released.wait(lock, stop, [&] {
        return bytes > budget.limit || budget.inUse + bytes <= budget.limit;
    });
    if (!free) {
        if (reason) *reason = StoppedReason();
        return false;
    }
    if (bytes > budget.limit) {  // the limit was lowered meanwhile
        if (reason) *reason = tooLarge(bytes, budget.limit);
        return false;
    }
    budget.inUse += bytes;
    reservation->m_bytes = bytes;
    return true;
}

qint64 DecodeWork::Limit(qint64 streamBytes) {
    return kFreeBlocks + kBlocksPerByte * std::max<qint64>(streamBytes, 0);
}

bool DecodeWork::AddScan(qint64 blocks, QString* reason) {
    ++m_scans;
    m_blocks += std::max<qint64>(blocks, 0);
    if (m_scans > kMaxScans) {
        if (reason) *reason = QStringLiteral("the stream has more than %1 scans").arg(kMaxScans);
        return false;
    }
    if (m_blocks > m_limit) {
        if (reason)
            *reason = QStringLiteral("the stream's scans would decode more than %1 blocks, too many for %2 bytes")
                          .arg(m_limit)
                          .arg(m_streamBytes);
        return false;
    }
    return true;
}

DecodeBudget::Reservation::Reservation(Reservation&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, 0)) {}

DecodeBudget::Reservation& DecodeBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        Release();
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void DecodeBudget::Reservation::Release() {
    if (m_bytes == 0) return;
    {
        std::lock_guard lock(state().mutex);
        state().inUse -= m_bytes;
    }
    m_bytes = 0;
    state().released.notify_all();
}

}  // namespace kv
