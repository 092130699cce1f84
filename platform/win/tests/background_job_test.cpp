#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "platform/win/background_job.h"
#include "tests/support/wait_until.h"

namespace {

using Job = kv::BackgroundJob<int, int>;

TEST(BackgroundJob, DeliversProgressInOrderAndTheResultOnTheContextThread) {
    QObject context;
    std::vector<int> progress;
    int result = 0;
    QThread* workThread = nullptr;
    QThread* deliveryThread = nullptr;
    Job job(
        &context,
        [&workThread](std::stop_token, const Job::Report& report) {
            workThread = QThread::currentThread();
            for (int i = 1; i <= 5; ++i) report(i);
            return 42;
        },
        [&](int value) {
            result = value;
            deliveryThread = QThread::currentThread();
        },
        [&](const int& step) { progress.push_back(step); });
    job.start();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(deliveryThread, QThread::currentThread());
    EXPECT_FALSE(job.isRunning());
}

// Cancelling, destroying the job, or destroying its context never waits for the work, and
// nothing the work produces afterwards arrives.
TEST(BackgroundJob, StopsWithoutJoiningAndDropsLateResults) {
    enum class End { Cancel, DestroyJob, DestroyContext };
    for (End end : {End::Cancel, End::DestroyJob, End::DestroyContext}) {
        auto context = std::make_unique<QObject>();
        bool delivered = false;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        auto sawStop = std::make_shared<std::atomic<bool>>(false);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        auto job = std::make_unique<Job>(
            context.get(),
            [released, sawStop, finished](std::stop_token stop, const Job::Report& report) {
                released.wait();
                *sawStop = stop.stop_requested();
                report(1);
                *finished = true;
                return 7;
            },
            [&](int) { delivered = true; }, [&](const int&) { delivered = true; });
        job->start();
        switch (end) {
        case End::Cancel:
            EXPECT_TRUE(job->isRunning());
            job->cancel();
            // At once, while its work still runs: a cancelled job is over for its owner.
            EXPECT_FALSE(job->isRunning());
            EXPECT_TRUE(job->isCancelled());
            break;
        case End::DestroyJob: job.reset(); break;
        case End::DestroyContext: context.reset(); break;
        }
        release.set_value();
        ASSERT_TRUE(kv::test::WaitUntil([&] { return finished->load(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(sawStop->load(), end != End::DestroyContext) << int(end);
        EXPECT_FALSE(delivered) << int(end);
        if (end == End::Cancel) {
            EXPECT_FALSE(job->isRunning());
        }
    }
}

// Every user holds its job as a member of its context, so destroying the owner cancels the job
// and frees the context at once: nothing may be posted to the context once cancel() returned. A
// worker reports as fast as it can; whatever reaches the context after cancel() returned and the
// queue was emptied was posted late (and would have been posted to a freed object).
TEST(BackgroundJob, PostsNothingOnceCancelReturns) {
    struct Context : QObject {
        int calls = 0;
        bool event(QEvent* event) override {
            if (event->type() == QEvent::MetaCall) ++calls;
            return QObject::event(event);
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int rounds = 0;
    int latePosts = 0;
    for (; rounds < 300 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        Context context;
        auto reports = std::make_shared<std::atomic<int>>(0);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        Job job(
            &context,
            [reports, finished](std::stop_token stop, const Job::Report& report) {
                while (!stop.stop_requested()) {
                    report(1);
                    ++*reports;
                }
                *finished = true;
                return 0;
            },
            [](int) {}, [](const int&) {});
        job.start();
        const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (reports->load() < 3 && std::chrono::steady_clock::now() < started) QThread::yieldCurrentThread();
        ASSERT_GE(reports->load(), 3);
        job.cancel();
        QCoreApplication::removePostedEvents(&context);
        context.calls = 0;
        ASSERT_TRUE(kv::test::WaitUntil([&] { return finished->load(); }));
        QCoreApplication::sendPostedEvents(&context);
        latePosts += context.calls > 0 ? 1 : 0;
    }
    EXPECT_GE(rounds, 20);
    EXPECT_EQ(latePosts, 0) << "of " << rounds << " rounds";
}

}  // namespace
