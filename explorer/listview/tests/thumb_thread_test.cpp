/*
 * Drives the thumbnail worker through a real list view on a fake folder and checks the order,
 * thread and destination of the cells. RecordingSource logs each source call under one mutex,
 * counts renders in progress and can hold renders until open() or a stop, so a test can freeze the
 * worker at a chosen step. Tests then wait on its condition variable for a named call or for a
 * number of held renders. DecodeThreads pins the process-wide decode pool to a size for one test,
 * and ThumbFixture builds a thumbnail view whose cells are checked by colour.
 */
#include "explorer/listview/thumb_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "explorer/listview/tests/list_view_fixture.h"
#include "tests/support/wait_until.h"

using namespace kv::explorer;
using namespace kv::explorer::test;
using namespace kv::shell;

namespace {

// Upper bound, in milliseconds, on every wait in these tests, so a hang fails a test instead of
// blocking it.
constexpr int kDeadlineMs = 20000;

// Records each call the worker makes, and on which thread; can hold renders until opened (or,
// unless told to ignore it, until stop is requested).
class RecordingSource : public ThumbnailSource {
public:
    // A gated source starts closed: every render waits in renderCell until open() is called.
    explicit RecordingSource(bool gated = false) : m_open(!gated) {}

    // Logs the render, then holds under the mutex while closed, polling every 5 ms so that a stop
    // request is seen; with ignoreStop set, only open() releases it. The generation counts
    // finished renders, so the first render is 1 and the second is 2, and the fill colour tells
    // which render made a cell.
    QImage renderCell(const ItemIdList& absolutePidl, const QString&, QSize cell, std::stop_token stop) override {
        const QString name = absolutePidl.nameAt(absolutePidl.count() - 1);
        record(QStringLiteral("render ") + name);
        int generation = 0;
        {
            std::unique_lock lock(m_mutex);
            ++m_inRender;
            // The peak lets a test check that no more renders were held at once than the decode
            // pool has threads.
            m_peakInRender = std::max(m_peakInRender, m_inRender);
            m_changed.notify_all();
            while (!m_open && !(stop.stop_requested() && !ignoreStop))
                m_changed.wait_for(lock, std::chrono::milliseconds(5));
            // Records that stop had been requested by the time the render left its wait, as when
            // destroying the list released it.
            if (stop.stop_requested()) m_sawStop = true;
            --m_inRender;
            generation = ++m_rendered;
        }
        QImage image(cell, QImage::Format_RGB32);
        image.fill(ColourOf(name, generation));
        return image;
    }
    // Names in `cached` are at hand: their cells never need a render.
    bool cachedCell(const ItemIdList& absolutePidl, const QString&, QSize cell, QImage* out) override {
        const QString name = absolutePidl.nameAt(absolutePidl.count() - 1);
        if (!cached.contains(name)) return false;
        record(QStringLiteral("cached ") + name);
        *out = QImage(cell, QImage::Format_RGB32);
        // Generation 0, so a cell from the cache is coloured apart from the rendered cells, whose
        // generations start at 1.
        out->fill(ColourOf(name));
        return true;
    }
    void queueEmpty() override {
        record(QStringLiteral("queueEmpty"));
        // The worker calls this after it has already set WorkerRunning to false under the queue's
        // lock, so a blocking hook holds it between deciding to end and reporting that it ended.
        if (onQueueEmpty) onQueueEmpty();
    }
    void workerEnded() override { record(QStringLiteral("ended")); }

    // Each render of a name gets its own colour, so a re-render shows.
    static QColor ColourOf(const QString& name, int generation = 0) {
        // Masked to 24 bits to give a plain RGB value; the generation term moves the colour for
        // each further render.
        return QColor::fromRgb((qHash(name) + quint32(generation) * 0x10101u) & 0xFFFFFF);
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits (with a deadline) until `count` renders are held at once.
    bool waitForInRender(int count) {
        std::unique_lock lock(m_mutex);
        // Returns false if the deadline passes before enough renders are held.
        return m_changed.wait_for(lock, std::chrono::milliseconds(kDeadlineMs), [&] { return m_inRender >= count; });
    }
    bool waitForCall(const QString& call) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kDeadlineMs), [&] { return m_calls.contains(call); });
    }
    QStringList calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool allOnWorker() {
        std::lock_guard lock(m_mutex);
        return m_allOnWorker;
    }
    bool sawStop() {
        std::lock_guard lock(m_mutex);
        return m_sawStop;
    }
    int peakInRender() {
        std::lock_guard lock(m_mutex);
        return m_peakInRender;
    }

    std::function<void()> onQueueEmpty;  // runs on the worker
    QStringList cached;                  // set before the worker starts
    std::atomic_bool ignoreStop{false};  // a decode that cannot be interrupted

private:
    void record(const QString& call) {
        std::lock_guard lock(m_mutex);
        m_calls << call;
        // A call on the main thread clears the flag for good; cached cells come from the worker
        // thread and renders from decode threads, and both count as off the main thread.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) m_allOnWorker = false;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open;
    bool m_sawStop = false;
    bool m_allOnWorker = true;
    int m_inRender = 0;
    int m_peakInRender = 0;
    int m_rendered = 0;
    QStringList m_calls;
};

// Renders on a decode pool of a given size for one test, so orders are predictable.
class DecodeThreads {
public:
    // Keeps the pool's size, so the destructor restores it and later tests see the default.
    explicit DecodeThreads(int count) : m_before(TGXThumbThread::DecodePool().maxThreadCount()) {
        TGXThumbThread::DecodePool().setMaxThreadCount(count);
    }
    ~DecodeThreads() { TGXThumbThread::DecodePool().setMaxThreadCount(m_before); }

private:
    int m_before;
};

struct ThumbFixture {
    TGXExplorerListView view;
    std::shared_ptr<FakeShellFolder> fake;

    // Sets the source and the thumbnail style first, then binds a fake folder holding the given
    // files and loads it into the view.
    ThumbFixture(const char* name, std::shared_ptr<ThumbnailSource> source, const QStringList& files) {
        view.SetThumbnailSource(std::move(source));
        view.SetViewStyleEx(gvsThumb);
        fake = BindFakeAtFolder(view, name);
        for (const QString& file : files) fake->add({.name = file, .fileSystem = true});
        view.SetFolderandPIDL(fake, fake->absolutePidl());
    }
    TGXItemDataList& list() { return view.ItemList(); }
    int rowOf(const QString& name) { return RowNames(view).indexOf(name); }
    QColor cellColour(int row) {
        const TGXItemData* entry = list().Items(row);
        // A ThumbIndex of 0 counts as no cell and gives an invalid QColor; otherwise the top-left
        // pixel shows which colour the source filled in.
        return entry->ThumbIndex > 0 ? view.ThumbImage(entry->ThumbIndex).pixelColor(0, 0) : QColor();
    }
    void finish() {
        // Waits for the worker and its renders to finish, then runs events so the posted delivery
        // call reaches the rows.
        ASSERT_TRUE(list().WaitForThumbnails(kDeadlineMs));
        QCoreApplication::processEvents();
    }
};

}  // namespace

// With one decode thread the order is fixed: the worker hands c to the pool, finds the only slot
// taken and puts d back at the head until c ends. Because c and d are marked as on screen,
// TakeNext picks them before a and b.
TEST(ThumbThread, ServesRowsOnScreenFirstThenTheQueueInOrderOffTheMainThread) {
    DecodeThreads one(1);
    auto source = std::make_shared<RecordingSource>();
    ThumbFixture f("worker-order", source, {"a.jpg", "b.txt", "c.jpg", "d.jpg"});
    QList<bool> deliveredOnMain;
    QObject::connect(&f.list(), &TGXItemDataList::thumbnailDelivered, [&](int) {
        deliveredOnMain << (QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    // Queues rows 0 to 3 in row order.
    f.view.FetchRange(0, 3);
    f.list().SetVisibleThumbnailRows(2, 3);  // scrolled down since: c and d are on screen
    f.list().StartThumbnailThread();
    f.finish();

    EXPECT_EQ(source->calls(), (QStringList{"render c.jpg", "render d.jpg", "render a.jpg", "render b.txt",
                                            "queueEmpty", "ended"}));
    EXPECT_TRUE(source->allOnWorker());
    // Four deliveries, each run on the main thread by the posted call.
    EXPECT_EQ(deliveredOnMain, (QList<bool>{true, true, true, true}));
    for (int row = 0; row < 4; ++row) {
        const QString name = f.list().Items(row)->DisplayName;
        EXPECT_NE(f.cellColour(row), QColor()) << name.toStdString();
        EXPECT_FALSE(f.list().Items(row)->Pending & TGXItemData::kPendingThumbnail) << name.toStdString();
    }
    EXPECT_FALSE(f.list().ThumbnailWorkerRunning());
    EXPECT_EQ(f.list().QueueCount(), 0);
}

// a, c and d are in the cache and b is not. The gated source holds b's render, so this shows the
// worker keeps making cached cells instead of waiting on the decode pool.
TEST(ThumbThread, CellsAtHandAreMadeByTheWorkerWithoutWaitingForRenders) {
    DecodeThreads one(1);
    auto source = std::make_shared<RecordingSource>(true);
    source->cached = QStringList{"a.jpg", "c.jpg", "d.jpg"};
    ThumbFixture f("worker-cached", source, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    QList<int> delivered;
    QObject::connect(&f.list(), &TGXItemDataList::thumbnailDelivered, [&](int row) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        delivered << row;
    });
    f.view.FetchRange(0, 3);
    f.list().StartThumbnailThread();
    // b's render holds the only decode thread; the cells at hand behind it come all the same.
    ASSERT_TRUE(source->waitForInRender(1));
    ASSERT_TRUE(source->waitForCall("cached d.jpg"));
    // Cells reach the rows only through the posted call, so events must run before the three
    // cached cells arrive.
    ASSERT_TRUE(kv::test::WaitUntil([&] {
        QCoreApplication::processEvents();
        return delivered.size() == 3;
    }));
    EXPECT_EQ(f.cellColour(f.rowOf("b.jpg")), QColor());  // still the blank cell
    source->open();
    f.finish();

    QStringList calls = source->calls();
    // With the queue drained, the worker waits for b's render before it reports the empty queue
    // and ends.
    EXPECT_EQ(calls.mid(4), (QStringList{"queueEmpty", "ended"}));
    calls = calls.mid(0, 4);
    calls.sort();  // b's render starts on its own thread, in no fixed order with c and d
    EXPECT_EQ(calls, (QStringList{"cached a.jpg", "cached c.jpg", "cached d.jpg", "render b.jpg"}));
    EXPECT_TRUE(source->allOnWorker());
    // a, c and d arrive in queue order ahead of b, whose render was released last.
    EXPECT_EQ(delivered, (QList<int>{f.rowOf("a.jpg"), f.rowOf("c.jpg"), f.rowOf("d.jpg"), f.rowOf("b.jpg")}));
    for (const QString name : {"a.jpg", "c.jpg", "d.jpg"})
        EXPECT_EQ(f.cellColour(f.rowOf(name)), RecordingSource::ColourOf(name)) << name.toStdString();
    // b is the only render, so its cell carries generation 1.
    EXPECT_EQ(f.cellColour(f.rowOf("b.jpg")), RecordingSource::ColourOf(QStringLiteral("b.jpg"), 1));
}

// All three cells are cached, so the worker delivers them without rendering. The main thread runs
// no events meanwhile, so they gather behind one posted call. The handler destroys the whole
// fixture on the first cell, and the other two never reach the destroyed list.
TEST(ThumbThread, ClosingTheViewOnADeliveryDropsTheRestOfTheBatch) {
    auto source = std::make_shared<RecordingSource>();
    source->cached = QStringList{"a.jpg", "b.jpg", "c.jpg"};
    auto f = std::make_unique<ThumbFixture>("worker-closed-on-delivery", source,
                                            QStringList{"a.jpg", "b.jpg", "c.jpg"});
    int delivered = 0;
    QObject::connect(&f->list(), &TGXItemDataList::thumbnailDelivered, [&](int) {
        ++delivered;
        f.reset();
    });
    f->view.FetchRange(0, 2);
    f->list().StartThumbnailThread();
    ASSERT_TRUE(source->waitForCall("ended"));  // all three cells wait in one batch
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(f, nullptr);
}

// Three decode threads and five gated rows: the worker fills all three slots, and the test waits
// until three renders are held before opening.
TEST(ThumbThread, RendersSeveralRowsAtOnceAndEachCellReachesItsOwnRow) {
    DecodeThreads three(3);
    auto source = std::make_shared<RecordingSource>(true);
    ThumbFixture f("worker-parallel", source, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    f.view.FetchRange(0, 4);
    f.list().StartThumbnailThread();
    ASSERT_TRUE(source->waitForInRender(3));
    source->open();
    f.finish();

    EXPECT_EQ(source->peakInRender(), 3);  // never more than the pool's threads
    // Five renders, plus queueEmpty and ended.
    EXPECT_EQ(source->calls().count(), 5 + 2);
    // Cells are coloured by name and render: each row shows one of its own name's colours.
    for (int row = 0; row < 5; ++row) {
        const QString name = f.list().Items(row)->DisplayName;
        bool own = false;
        // The renders finish in no fixed order, so a row's generation can be any of 1 to 5.
        for (int generation = 1; generation <= 5; ++generation)
            own = own || f.cellColour(row) == RecordingSource::ColourOf(name, generation);
        EXPECT_TRUE(own) << name.toStdString();
    }
}

// The hook holds the first worker just after it has marked itself not running, which is the window
// where a new request could find no worker. Any later call returns at once, so the second worker
// passes through.
TEST(ThumbThread, ARowQueuedJustAfterTheWorkerFoundTheQueueEmptyStartsANewWorker) {
    DecodeThreads one(1);
    auto source = std::make_shared<RecordingSource>();
    std::mutex gate;
    std::condition_variable released;
    bool atEmptyQueue = false, release = false;
    source->onQueueEmpty = [&] {
        std::unique_lock lock(gate);
        if (atEmptyQueue) return;
        atEmptyQueue = true;
        released.notify_all();
        released.wait_for(lock, std::chrono::milliseconds(kDeadlineMs), [&] { return release; });
    };
    ThumbFixture f("worker-end-race", source, {"a.jpg", "b.jpg"});
    // Only row 0 is queued, so the first worker renders a and then finds the queue empty.
    f.view.FetchRange(0, 0);
    ASSERT_EQ(f.list().QueueCount(), 1);
    f.list().StartThumbnailThread();
    {
        std::unique_lock lock(gate);
        ASSERT_TRUE(released.wait_for(lock, std::chrono::milliseconds(kDeadlineMs), [&] { return atEmptyQueue; }));
    }
    // The first worker has decided to end but not finished: the request must not be lost.
    EXPECT_FALSE(f.list().ThumbnailWorkerRunning());
    // Queuing b while the first worker is stuck must start a second worker, which renders b while
    // the first still waits in the hook.
    f.list().QueueThumbnail(1);
    f.list().StartThumbnailThread();
    EXPECT_TRUE(source->waitForCall("render b.jpg"));
    {
        std::lock_guard lock(gate);
        release = true;
    }
    released.notify_all();
    f.finish();

    // Each worker ended once. b was rendered once, as the second render overall, so its cell
    // carries generation 2.
    EXPECT_EQ(source->calls().count("ended"), 2);
    EXPECT_EQ(source->calls().count("render b.jpg"), 1);
    EXPECT_EQ(f.cellColour(1), RecordingSource::ColourOf(QStringLiteral("b.jpg"), 2));
}

// The old render ignores stop and stays held, so the folder change returning while it is still in
// renderCell shows that the model did not wait for it.
TEST(ThumbThread, AFolderChangeNeverWaitsForARenderThatCannotBeStopped) {
    DecodeThreads one(1);
    auto source = std::make_shared<RecordingSource>(true);
    source->ignoreStop = true;
    ThumbFixture f("worker-folder-change", source, {"old.jpg"});
    f.view.FetchRange(0, 0);
    f.list().StartThumbnailThread();
    ASSERT_TRUE(source->waitForInRender(1));

    // Leaving the folder returns while the old render still holds its thread.
    auto next = BindFakeAtFolder(f.view, "worker-folder-change-next");
    next->add({.name = QStringLiteral("new.jpg"), .fileSystem = true});
    f.view.SetFolderandPIDL(next, next->absolutePidl());
    EXPECT_TRUE(source->waitForInRender(1));
    EXPECT_FALSE(source->calls().contains("render new.jpg"));
    // No worker serves the new folder yet; its row is queued only by the FetchRange below.
    EXPECT_FALSE(f.list().ThumbnailWorkerRunning());

    // The old render finishes later; its cell is dropped and the new folder is served anew.
    source->open();
    // The released old render posts nothing, because its stop was requested.
    EXPECT_TRUE(source->waitForCall("ended"));
    f.view.FetchRange(0, 0);
    f.list().StartThumbnailThread();
    f.finish();
    ASSERT_EQ(f.list().Count(), 1);
    // The old render held the only decode thread, so new.jpg was rendered after it as the second
    // render, with generation 2.
    EXPECT_EQ(f.cellColour(0), RecordingSource::ColourOf(QStringLiteral("new.jpg"), 2));
    // One row gives two slots, just as two rows give three in the re-render test, so the dropped
    // old cell took no slot.
    EXPECT_EQ(f.view.ThumbImageCount(), 2);
}

// The source is never opened and does not ignore stop, so only the stop from destroying the list
// can release the render.
TEST(ThumbThread, DestroyingTheListStopsTheWorkerInTheBackground) {
    DecodeThreads one(1);
    auto source = std::make_shared<RecordingSource>(true);  // never opened: only a stop releases it
    {
        ThumbFixture f("worker-destroyed", source, {"one.jpg", "two.jpg"});
        f.view.FetchRange(0, 1);
        f.list().StartThumbnailThread();
        ASSERT_TRUE(source->waitForInRender(1));
    }
    ASSERT_TRUE(source->waitForCall("ended"));
    // Waits for the decode pool to drain, so the render task holding the source has finished
    // before the checks.
    ASSERT_TRUE(TGXThumbThread::DecodePool().waitForDone(kDeadlineMs));
    EXPECT_TRUE(source->sawStop());
    // The cell in hand is dropped, the second row never started, no empty-queue step.
    EXPECT_EQ(source->calls(), (QStringList{"render one.jpg", "ended"}));
}

TEST(ThumbThread, ARowRenderedAgainKeepsItsImageSlot) {
    auto source = std::make_shared<RecordingSource>();
    ThumbFixture f("worker-rerender", source, {"a.jpg", "b.jpg"});
    f.view.FetchRange(0, 1);
    f.list().StartThumbnailThread();
    f.finish();
    const int images = f.view.ThumbImageCount();
    // Two rows give three image slots; cellColour treats slot 0 as no cell.
    ASSERT_EQ(images, 3);
    TGXItemData* a = f.list().Items(f.rowOf("a.jpg"));
    const int slot = a->ThumbIndex;
    const QColor first = f.cellColour(f.rowOf("a.jpg"));

    for (int again = 0; again < 3; ++again) {
        // Marks the row as waiting for a thumbnail again and queues it, so each pass renders a
        // once more.
        a->Pending |= TGXItemData::kPendingThumbnail;
        f.list().QueueThumbnail(f.rowOf("a.jpg"));
        f.list().StartThumbnailThread();
        f.finish();
    }
    EXPECT_EQ(f.view.ThumbImageCount(), images);
    EXPECT_EQ(a->ThumbIndex, slot);
    // Each new render has a higher generation, so the slot's colour differs from the first cell.
    EXPECT_NE(f.cellColour(f.rowOf("a.jpg")), first);  // the slot holds the newest cell
}

// Sixty rows are more than one 400 by 300 screen shows. With one decode thread and a gated source,
// the worker sticks on its first render while the test scrolls.
TEST(ThumbThread, RowsScrolledIntoViewAreRenderedBeforeRowsScrolledAway) {
    DecodeThreads one(1);
    auto source = std::make_shared<RecordingSource>(true);
    QStringList files;
    for (int i = 0; i < 60; ++i) files << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    ThumbFixture f("worker-scrolled", source, files);
    f.view.resize(400, 300);
    f.view.grab();  // the first screen is queued and the worker starts on its first row
    // One call means the worker has taken p00 and is held inside its render.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return source->calls().size() == 1; }));
    // The queue count plus the row in hand gives the rows on the first screen. The asserts check
    // that this is more than two and fewer than sixty, so scrolling to the end shows rows that
    // were not queued yet.
    const int firstScreen = f.list().QueueCount() + 1;
    ASSERT_GT(firstScreen, 2);
    ASSERT_LT(firstScreen, 60);

    auto* bar = f.view.IconView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    f.view.grab();  // the last screen is queued behind the first and marked as on screen
    QCoreApplication::processEvents();
    source->open();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return source->calls().contains("ended"); }, kDeadlineMs));

    // After the row in hand, every row now on screen comes before any row scrolled away.
    const QStringList calls = source->calls();
    int first, last;
    // The rows on screen after scrolling; last is the final one of them.
    f.view.VisibleRange(first, last);
    const QString lastOnScreen = QStringLiteral("render p%1.jpg").arg(last, 2, 10, QLatin1Char('0'));
    // p01 is the first-screen row still waiting behind p00 when the view scrolled away.
    const QString secondOfFirstScreen = QStringLiteral("render p01.jpg");
    ASSERT_TRUE(calls.contains(lastOnScreen));
    ASSERT_TRUE(calls.contains(secondOfFirstScreen));
    EXPECT_LT(calls.indexOf(lastOnScreen), calls.indexOf(secondOfFirstScreen)) << calls.join(", ").toStdString();
}
