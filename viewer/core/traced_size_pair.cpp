#include "viewer/core/traced_size_pair.h"

namespace kv::viewer {

TracedSizePair::TracedSizePair(SizeRange range, int first, int second)
    : m_range(range), m_position{range.clamp(first), range.clamp(second)} {}

void TracedSizePair::Move(int bar, int value) {
    const int moved = m_range.clamp(value);
    const int difference = moved - m_position[bar];
    m_position[bar] = moved;
    if (m_tracing && difference != 0) {
        int& other = m_position[1 - bar];
        other = m_range.clamp(other + difference);
    }
}

void TracedSizePair::Load(int bar, int value) { m_position[bar] = m_range.clamp(value); }

std::optional<int> ParseSizeText(const QString& text, const SizeRange& range) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < range.min || value > range.max) return std::nullopt;
    return value;
}

}  // namespace kv::viewer
