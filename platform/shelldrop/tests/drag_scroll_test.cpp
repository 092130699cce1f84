/*
 * Tests the drag auto-scroll in two layers: the pure step that turns a point, the client size and
 * two times into line counts, and the widget-level scroll that applies those counts through an
 * injected clock.
 */
#include "platform/shelldrop/drag_scroll.h"

#include <QListWidget>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace kv::shelldrop {
namespace {

// With a 200×100 client the table places its edges at x < 26, x > 174, y < 20 and y > 80; a step
// scrolls only when more than 30 ms have passed since the last check, and a last time of 0 only
// arms.
TEST(DragScrollStep, NearAnEdgeScrollsOneLineOncePerIntervalAndTheFirstCheckOnlyArms) {
    const QSize client(200, 100);
    struct Case {
        QPoint point;
        qint64 last, now;
        int horizontal, vertical;
    } cases[] = {
        {{10, 50}, 0, 1000, 0, 0},      // not armed yet
        {{10, 50}, 1000, 1030, 0, 0},   // 30 ms is not more than 30 ms
        {{10, 50}, 1000, 1031, -1, 0},  // x < 26: left
        {{25, 50}, 1000, 1031, -1, 0},
        {{26, 50}, 1000, 1031, 0, 0},
        {{174, 50}, 1000, 1031, 0, 0},  // x > width - 26: right
        {{175, 50}, 1000, 1031, 1, 0},
        {{100, 19}, 1000, 1031, 0, -1},  // y < 20: up
        {{100, 20}, 1000, 1031, 0, 0},
        {{100, 80}, 1000, 1031, 0, 0},   // y > height - 20: down
        {{100, 81}, 1000, 1031, 0, 1},
        {{5, 95}, 1000, 1100, -1, 1},    // a corner scrolls both ways
        {{100, 50}, 1000, 1100, 0, 0},
    };
    for (const Case& c : cases) {
        qint64 last = c.last;
        const DragScrollLines lines = DragScrollStep(c.point, client, c.now, last);
        EXPECT_EQ(lines.horizontal, c.horizontal) << c.point.x() << "," << c.point.y() << " at " << c.now;
        EXPECT_EQ(lines.vertical, c.vertical) << c.point.x() << "," << c.point.y() << " at " << c.now;
        EXPECT_EQ(last, c.now);  // every check restarts the interval
    }
}

// Lets the test move time forward by hand, so each interval check gives the same answer on every
// run.
class FakeClock : public DragScrollClock {
public:
    qint64 Now() const override { return now; }
    qint64 now = 5000;
};

TEST(DragScroll, ScrollsTheViewOnlyWhereItsScrollBarCanMove) {
    QListWidget list;
    for (int i = 0; i < 200; ++i) list.addItem(QStringLiteral("row %1").arg(i));
    // At 200×150 the 200 rows overflow vertically but the short row texts do not overflow
    // horizontally, so only the vertical bar has range.
    list.resize(200, 150);
    list.show();
    FakeClock clock;
    qint64 last = 0;
    const QPoint top(100, 5);

    EXPECT_FALSE(DragScroll(list, QPoint(100, 140), last, clock));  // arms
    // The value is set after arming, so one line up takes it from 10 to 9.
    list.verticalScrollBar()->setValue(10);
    // 31 ms is just past the interval, so this check scrolls.
    clock.now += 31;
    EXPECT_TRUE(DragScroll(list, top, last, clock));
    EXPECT_EQ(list.verticalScrollBar()->value(), 9);
    clock.now += 10;
    EXPECT_FALSE(DragScroll(list, top, last, clock));  // too soon after the last one
    EXPECT_EQ(list.verticalScrollBar()->value(), 9);
    clock.now += 31;
    EXPECT_TRUE(DragScroll(list, QPoint(5, 5), last, clock));  // no horizontal range: only up
    EXPECT_EQ(list.verticalScrollBar()->value(), 8);
    EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace kv::shelldrop
