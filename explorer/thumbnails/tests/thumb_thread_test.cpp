/*
 * Tests the thumbnail worker thread against a fake queue that mimics the item model. The worker
 * reads the next ID list, renders a cell of the queue's size and hands it back; the fake records
 * each delivery and the thread it arrived on. The first test lets the queue run dry and checks the
 * deliveries, the end notice and the trace log. The second keeps the queue full and stops the
 * worker from outside.
 */
#include "explorer/thumbnails/thumb_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <deque>
#include <gtest/gtest.h>

#include "explorer/thumbnails/logger.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/shell/shell_common.h"
#include "tests/support/sandbox.h"

namespace kv::explorer {
namespace {

// A queue as the item model keeps it, touched by the worker only through the interface.
class FakeQueue : public TGXThumbQueue {
public:
    std::deque<shell::ItemIdList> queue;
    QList<QImage> delivered;
    QList<bool> deliveredOnMainThread;
    int ended = 0;
    bool endless = false;  // never runs dry

    // Returns the front without removing it. Removal happens only in DeliverThumb, so an item
    // stays queued until its cell is delivered.
    shell::ItemIdList GetNextPIDL() override {
        if (queue.empty()) return {};
        return queue.front();
    }
    QSize ThumbSize() const override { return QSize(60, 80); }
    // Records whether each delivery ran on the application's main thread; with endless set, the
    // same item is served forever.
    void DeliverThumb(const QImage& Thumb) override {
        delivered << Thumb;
        deliveredOnMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        if (!endless) queue.pop_front();
    }
    QMutex& QueueLock() override { return lock; }
    int QueueCount() const override { return int(queue.size()); }
    // Counts the worker's own end notices.
    void ThreadEnded(TGXThumbThread*) override { ++ended; }
    QMutex lock;
};

shell::ItemIdList PidlOf(const QString& path) {
    shell::ItemIdList pidl;
    EXPECT_TRUE(shell::GetPIDLFromPath(0, path, pidl));
    return pidl;
}

// Reads the trace log from the current directory, one entry per CRLF-separated line.
QStringList LogLines(const QString& folder) {
    QFile file(folder + "/Quillet.txt");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

TEST(ThumbThread, ServesTheQueueUntilItIsEmptyAndLogsEachStep) {
    const QString folder = test::Sandbox::instance().makeFolder("thread-queue");
    const QString previous = QDir::currentPath();
    // The log is written relative to the current directory, so it is pointed at the sandbox here
    // and restored at the end.
    QDir::setCurrent(folder);
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString jpeg = folder + "/p.jpg";
    {
        QFile file(jpeg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TJPEGImage::Encode(picture, 90));
    }
    {
        QFile text(folder + "/t.txt");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    }

    FakeQueue queue;
    queue.queue = {PidlOf(jpeg), PidlOf(folder + "/t.txt")};
    TGXThumbThread worker(&queue);
    worker.start();
    worker.WaitFor();

    EXPECT_TRUE(queue.queue.empty());
    EXPECT_EQ(queue.ended, 1);
    ASSERT_EQ(queue.delivered.size(), 2);
    EXPECT_EQ(queue.delivered[0].size(), QSize(60, 80));
    const QRgb centre = queue.delivered[0].pixel(30, 40);  // the picture, through a JPEG entry
    // Dark green is 0,128,0; the red, the blue and the green error together may stray by at most 6
    // after JPEG and scaling.
    EXPECT_LE(std::abs(qGreen(centre) - 128) + qRed(centre) + qBlue(centre), 6);
    EXPECT_EQ(queue.deliveredOnMainThread, QList<bool>({true, true}));

    const QStringList lines = LogLines(folder);
    // Six lines; the last four are the two items, the empty queue and the end.
    ASSERT_EQ(lines.size(), 6) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines[2].endsWith("Info  - GX_SHellNew - thumb.execute - renderThumb: " + jpeg));
    EXPECT_TRUE(lines[3].endsWith(" - renderThumb: " + folder + "/t.txt"));
    EXPECT_TRUE(lines[4].endsWith(" - thumb.execute - faPIDL = nil"));
    EXPECT_TRUE(lines[5].endsWith(" - thumb.execute - terminated"));
    QDir::setCurrent(previous);
}

TEST(ThumbThread, TerminateStopsAWorkerThatWouldRunOn) {
    const QString folder = test::Sandbox::instance().makeFolder("thread-terminate");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    FakeQueue queue;
    // The queue never empties, so only Terminate can end the worker.
    queue.endless = true;
    queue.queue = {PidlOf(folder)};
    TGXThumbThread worker(&queue);
    worker.start();
    while (queue.delivered.size() < 3) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.isFinished());
    EXPECT_EQ(queue.ended, 0);  // stopped from outside: the model already knows
    EXPECT_TRUE(LogLines(folder).last().endsWith(" - terminated"));
    QDir::setCurrent(previous);
}

}  // namespace
}  // namespace kv::explorer
