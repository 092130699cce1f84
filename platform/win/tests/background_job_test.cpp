#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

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
        case End::Cancel: job->cancel(); break;
        case End::DestroyJob: job.reset(); break;
        case End::DestroyContext: context.reset(); break;
        }
        release.set_value();
        ASSERT_TRUE(kv::test::WaitUntil([&] { return finished->load(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(sawStop->load(), end != End::DestroyContext) << int(end);
        EXPECT_FALSE(delivered) << int(end);
    }
}

}  // namespace
