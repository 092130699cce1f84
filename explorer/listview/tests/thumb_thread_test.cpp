#include "explorer/listview/thumb_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "explorer/listview/tests/list_view_fixture.h"

using namespace kv::explorer;
using namespace kv::explorer::test;
using namespace kv::shell;

namespace {

// Records each call the worker makes, and on which thread; can hold the worker inside renderCell
// until opened or cancelled.
class RecordingSource : public ThumbnailSource {
public:
    explicit RecordingSource(bool gated = false) : m_open(!gated) {}

    QImage renderCell(const ItemIdList& absolutePidl, const QString&, QSize cell, std::atomic_bool& cancel) override {
        const QString name = absolutePidl.nameAt(absolutePidl.count() - 1);
        record(QStringLiteral("render ") + name);
        {
            std::unique_lock lock(m_mutex);
            while (!m_open && !cancel) m_wait.wait_for(lock, std::chrono::milliseconds(5));
            if (cancel) m_sawCancel = true;
        }
        QImage image(cell, QImage::Format_RGB32);
        image.fill(ColourOf(name));
        return image;
    }
    void queueEmpty() override {
        record(QStringLiteral("queueEmpty"));
        if (onQueueEmpty) onQueueEmpty();
    }
    void workerEnded() override { record(QStringLiteral("ended")); }

    static QColor ColourOf(const QString& name) { return QColor::fromRgb(qHash(name) & 0xFFFFFF); }
    QStringList calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool allOnWorker() {
        std::lock_guard lock(m_mutex);
        return m_allOnWorker;
    }
    bool sawCancel() {
        std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }

    std::function<void()> onQueueEmpty;  // runs on the worker, under the queue lock

private:
    void record(const QString& call) {
        std::lock_guard lock(m_mutex);
        m_calls << call;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) m_allOnWorker = false;
    }

    std::mutex m_mutex;
    std::condition_variable m_wait;
    bool m_open;
    bool m_sawCancel = false;
    bool m_allOnWorker = true;
    QStringList m_calls;
};

struct ThumbFixture {
    TGXExplorerListView view;
    std::shared_ptr<FakeShellFolder> fake;

    ThumbFixture(const char* name, std::shared_ptr<ThumbnailSource> source, const QStringList& files) {
        view.SetThumbnailSource(std::move(source));
        view.SetViewStyleEx(gvsThumb);
        fake = BindFakeAtFolder(view, name);
        for (const QString& file : files) fake->add({.name = file, .fileSystem = true});
        view.SetFolderandPIDL(fake, fake->absolutePidl());
    }
    QColor cellColour(int row) {
        const TGXItemData* entry = view.ItemList().Items(row);
        return entry->ThumbIndex > 0 ? view.ThumbImage(entry->ThumbIndex).pixelColor(0, 0) : QColor();
    }
};

}  // namespace

TEST(ThumbThread, ServesTheQueueInOrderOffTheMainThreadAndEndsOnceItIsEmpty) {
    auto source = std::make_shared<RecordingSource>();
    ThumbFixture f("worker-order", source, {"a.jpg", "b.txt", "c.jpg"});
    QList<bool> deliveredOnMain;
    QObject::connect(&f.view.ItemList(), &TGXItemDataList::thumbnailDelivered, [&](int) {
        deliveredOnMain << (QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    f.view.FetchRange(0, 2);
    f.view.ItemList().StartThumbnailThread();
    f.view.ItemList().WaitForThumbnails();
    QCoreApplication::processEvents();

    EXPECT_EQ(source->calls(),
              (QStringList{"render a.jpg", "render b.txt", "render c.jpg", "queueEmpty", "ended"}));
    EXPECT_TRUE(source->allOnWorker());
    EXPECT_EQ(deliveredOnMain, (QList<bool>{true, true, true}));
    for (int row = 0; row < 3; ++row) {
        const QString name = f.view.ItemList().Items(row)->DisplayName;
        EXPECT_EQ(f.cellColour(row), RecordingSource::ColourOf(name)) << name.toStdString();
    }
    EXPECT_FALSE(f.view.ItemList().ThumbnailWorkerRunning());
    EXPECT_EQ(f.view.ItemList().QueueCount(), 0);
}

TEST(ThumbThread, ARowQueuedWhileTheWorkerFindsTheQueueEmptyIsStillServed) {
    auto source = std::make_shared<RecordingSource>();
    std::atomic_bool atEmptyQueue{false};
    source->onQueueEmpty = [&] {
        if (atEmptyQueue.exchange(true)) return;
        // Hold the lock a while, so the request below arrives while the worker decides to end.
        QThread::msleep(50);
    };
    ThumbFixture f("worker-end-race", source, {"a.jpg", "b.jpg"});
    f.view.FetchRange(0, 0);
    ASSERT_EQ(f.view.ItemList().QueueCount(), 1);
    f.view.ItemList().StartThumbnailThread();
    while (!atEmptyQueue) QThread::msleep(1);
    f.view.ItemList().QueueThumbnail(1);
    f.view.ItemList().StartThumbnailThread();  // the first worker has ended by now: a second one starts
    f.view.ItemList().WaitForThumbnails();
    QCoreApplication::processEvents();

    EXPECT_EQ(source->calls(),
              (QStringList{"render a.jpg", "queueEmpty", "ended", "render b.jpg", "queueEmpty", "ended"}));
    EXPECT_EQ(f.cellColour(1), RecordingSource::ColourOf(QStringLiteral("b.jpg")));
}

TEST(ThumbThread, DestroyingTheListStopsTheWorkerWithoutTheEmptyQueueStep) {
    auto source = std::make_shared<RecordingSource>(true);  // never opened: only a stop releases it
    {
        ThumbFixture f("worker-destroyed", source, {"one.jpg", "two.jpg"});
        f.view.FetchRange(0, 1);
        f.view.ItemList().StartThumbnailThread();
        while (source->calls().isEmpty()) QThread::msleep(1);
    }
    EXPECT_TRUE(source->sawCancel());
    // The cell in hand is dropped and the second row never started.
    EXPECT_EQ(source->calls(), (QStringList{"render one.jpg", "ended"}));
}
