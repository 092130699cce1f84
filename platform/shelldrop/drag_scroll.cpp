/*
 * Scrolls an area by single lines while something is dragged over it. Each call compares the time
 * with the caller's lastTime. After a long enough gap, a point near an edge of the viewport gives
 * one step on that axis. The clock is passed in so the timing can be replaced.
 */
#include "platform/shelldrop/drag_scroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace kv::shelldrop {
namespace {
void ScrollLine(QScrollBar* bar, int direction) {
    // Nothing happens when there is no direction, no bar, or a bar with an empty range.
    if (!direction || !bar || bar->maximum() <= bar->minimum()) return;
    bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}
}  // namespace

qint64 DragScrollClock::Now() const {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // Adding 1 keeps Now from ever returning 0, which DragScrollStep reads as "no earlier call".
    return started.elapsed() + 1;
}

const DragScrollClock& DragScrollClock::System() {
    static const DragScrollClock clock;
    return clock;
}

DragScrollLines DragScrollStep(QPoint point, QSize client, qint64 now, qint64& lastTime) {
    DragScrollLines lines;
    // The first call (lastTime 0) only records the time. lastTime is updated on every call, so the
    // gap is measured from the previous call, not from the previous scroll.
    if (lastTime != 0 && now - lastTime > kDragScrollIntervalMs) {
        if (point.x() < kDragScrollSideMargin) lines.horizontal = -1;
        else if (point.x() > client.width() - kDragScrollSideMargin) lines.horizontal = 1;
        if (point.y() < kDragScrollTopBottomMargin) lines.vertical = -1;
        else if (point.y() > client.height() - kDragScrollTopBottomMargin) lines.vertical = 1;
    }
    lastTime = now;
    return lines;
}

bool DragScroll(QAbstractScrollArea& area, QPoint viewportPoint, qint64& lastTime, const DragScrollClock& clock) {
    const DragScrollLines lines = DragScrollStep(viewportPoint, area.viewport()->size(), clock.Now(), lastTime);
    ScrollLine(area.horizontalScrollBar(), lines.horizontal);
    ScrollLine(area.verticalScrollBar(), lines.vertical);
    // Returns true when either axis had a direction, even if its bar could not move.
    return lines.any();
}

}  // namespace kv::shelldrop
