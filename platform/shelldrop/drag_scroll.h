#pragma once
// Scrolling a view while a drag rests near its edge: within 26 px of the left or right edge, or
// 20 px of the top or bottom, the view scrolls one line that way at each drag event that comes
// more than 30 ms after the previous check. Every check restarts the interval, so the first one
// after a pause only arms it. The clock is replaceable, so tests give the times.
#include <QElapsedTimer>
#include <QPoint>
#include <QSize>

class QAbstractScrollArea;

namespace kv::shelldrop {

// Milliseconds on a monotonic clock; never 0, which marks "not armed".
class DragScrollClock {
public:
    virtual ~DragScrollClock() = default;
    virtual qint64 Now() const;
    // The process's clock (a QElapsedTimer started on first use).
    static const DragScrollClock& System();
};

struct DragScrollLines {
    int horizontal = 0;  // -1 left, 1 right
    int vertical = 0;    // -1 up, 1 down
    bool any() const { return horizontal || vertical; }
};

constexpr int kDragScrollSideMargin = 26;
constexpr int kDragScrollTopBottomMargin = 20;
constexpr qint64 kDragScrollIntervalMs = 30;

// The lines a drag at point (client coordinates) asks for now; lastTime becomes now.
DragScrollLines DragScrollStep(QPoint point, QSize client, qint64 now, qint64& lastTime);

// Scrolls the area's viewport by the lines the step asks for, each only when that scroll bar can
// move; true when a scroll was asked for.
bool DragScroll(QAbstractScrollArea& area, QPoint viewportPoint, qint64& lastTime,
                const DragScrollClock& clock = DragScrollClock::System());

}  // namespace kv::shelldrop
