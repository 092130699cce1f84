#pragma once
// Two coupled track-bar positions (a width and a height) within one range. With tracing on, moving
// one moves the other by the same difference, each kept within the range, so the two keep their
// distance until one of them reaches an end.
#include <QString>
#include <optional>

namespace kv::viewer {

struct SizeRange {
    int min;
    int max;
    int clamp(int value) const { return value < min ? min : (value > max ? max : value); }
};

inline constexpr SizeRange kThumbSizeRange{40, 150};
inline constexpr SizeRange kThumbSpaceRange{15, 50};

class TracedSizePair {
public:
    TracedSizePair(SizeRange range, int first, int second);

    const SizeRange& Range() const { return m_range; }
    int Position(int bar) const { return m_position[bar]; }
    bool Tracing() const { return m_tracing; }
    void SetTracing(bool on) { m_tracing = on; }

    // The user moved a bar (index 0 or 1) to value.
    void Move(int bar, int value);
    // Sets a bar from a stored value, without moving the other.
    void Load(int bar, int value);

private:
    SizeRange m_range;
    int m_position[2];
    bool m_tracing = true;
};

// The decimal integer the text holds when it lies within the range; nothing otherwise.
std::optional<int> ParseSizeText(const QString& text, const SizeRange& range);

}  // namespace kv::viewer
