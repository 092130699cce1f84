// Window messages and calls from worker threads: resolved and run on the GUI thread only, and a
// GUI thread that joins a worker keeps serving the worker's calls, so neither side deadlocks.
#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/win/background_job.h"
#include "platform/win/gui_thread_calls.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"
#include "platform/win/worker_thread.h"
#include "tests/support/wait_until.h"

namespace {

// Answers msg + 1 and notes on which thread each message arrived.
class ThreadRecordingWindow : public QWidget {
public:
    std::atomic<int> received{0};
    std::atomic<int> offThread{0};

protected:
    bool event(QEvent* e) override {
        if (e->type() == kv::WindowMessageEvent::eventType()) {
            auto* m = static_cast<kv::WindowMessageEvent*>(e);
            ++received;
            if (QThread::currentThread() != thread()) ++offThread;
            m->result = LRESULT(m->msg) + 1;
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(WorkerMessages, PostsFromWorkersReachLiveWindowsAndDropForDeletedOnes) {
    for (int round = 0; round < 40; ++round) {
        auto window = std::make_unique<ThreadRecordingWindow>();
        const HWND handle = kv::HandleOf(window.get());
        std::atomic<bool> stop{false};
        std::atomic<int> attempts{0};
        std::thread poster([&] {
            while (!stop) {
                PostMessage(handle, WM_USER + 2, 0, 0);
                ++attempts;
            }
        });
        ASSERT_TRUE(kv::test::WaitUntil([&] { return window->received > 0; }));
        EXPECT_EQ(window->offThread, 0);
        window.reset();  // while the worker still posts to it
        const int attemptsAtDeletion = attempts;
        EXPECT_TRUE(kv::test::WaitUntil([&] { return attempts > attemptsAtDeletion + 1000; }));
        stop = true;
        poster.join();
        QCoreApplication::processEvents();  // what was queued for it goes nowhere
        EXPECT_FALSE(kv::IsWindow(handle));
        EXPECT_EQ(PostMessage(handle, WM_USER, 0, 0), FALSE);
    }
}

TEST(WorkerMessages, AWorkerSeesNoWidgets) {
    ThreadRecordingWindow window;
    const HWND handle = kv::HandleOf(&window);
    QWidget* seen = &window;
    bool live = false;
    std::thread([&] {
        seen = kv::WidgetFromHandle(handle);
        live = kv::IsWindow(handle);
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_TRUE(live);
    EXPECT_EQ(kv::WidgetFromHandle(handle), &window);
}

// A worker that sends to a window exactly while the GUI thread joins it: a plain wait() would
// deadlock here, each thread waiting for the other.
TEST(WorkerJoin, JoiningServesTheWorkersSendMessage) {
    ThreadRecordingWindow window;
    const HWND handle = kv::HandleOf(&window);
    std::atomic<bool> joining{false};
    LRESULT fromWorkerThread = 0;
    {
        kv::WorkerThread worker([&](std::stop_token) {
            while (!joining) std::this_thread::yield();
            fromWorkerThread = SendMessage(handle, WM_USER + 5, 0, 0);
        });
        joining = true;
        worker.join();
    }
    EXPECT_EQ(fromWorkerThread, LRESULT(WM_USER + 6));

    // The same for a QThread joined with JoinServing.
    joining = false;
    LRESULT fromQThread = 0;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        while (!joining) std::this_thread::yield();
        fromQThread = SendMessage(handle, WM_USER + 7, 0, 0);
    }));
    thread->start();
    joining = true;
    kv::JoinServing(*thread);
    EXPECT_EQ(fromQThread, LRESULT(WM_USER + 8));
    EXPECT_EQ(window.received, 2);
    EXPECT_EQ(window.offThread, 0);
}

TEST(WorkerJoin, SynchronizeRunsOnTheGuiThreadAndHandsBackItsException) {
    QThread* ranOn = nullptr;
    int result = -1;
    bool failureSeen = false;
    kv::WorkerThread worker([&](std::stop_token) {
        result = kv::Synchronize([&] { ranOn = QThread::currentThread(); });
        try {
            (void)kv::Synchronize([] { throw std::runtime_error("no such album"); });
        } catch (const std::runtime_error& error) {
            failureSeen = std::string(error.what()) == "no such album";
        }
    });
    ASSERT_TRUE(kv::test::WaitUntil([&] { return worker.isFinished(); }));
    worker.join();
    EXPECT_EQ(result, kv::kSynchronized);
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_TRUE(failureSeen);
}

TEST(WorkerJoin, SynchronizeIsCancelledOnceTheWorkerIsAskedToStop) {
    // The GUI thread does not serve the call (it serves no events until the stop request), so
    // the worker is either still waiting for it or has not handed it over yet: either way the
    // call is cancelled and never runs.
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::atomic<bool> handingOver{false};
    kv::WorkerThread worker([&](std::stop_token) {
        handingOver = true;
        result = kv::Synchronize([&] { ran = true; });
    });
    while (!handingOver) std::this_thread::yield();
    worker.requestStop();
    worker.join();
    EXPECT_EQ(result, kv::kSynchronizeCancelled);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);

    // Asked to stop before: SendMessage from the worker answers 0 without delivering.
    ThreadRecordingWindow window;
    const HWND handle = kv::HandleOf(&window);
    LRESULT sent = -1;
    kv::WorkerThread stopped([&](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::yield();
        sent = SendMessage(handle, WM_USER, 0, 0);
    });
    stopped.requestStop();
    stopped.join();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(window.received, 0);
}

TEST(WorkerJoin, ACancelledJobsCallsIntoTheGuiThreadGiveUp) {
    QObject context;
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    kv::BackgroundJob<int> job(
        &context,
        [&](std::stop_token stop, const kv::BackgroundJob<int>::Report&) {
            while (!stop.stop_requested()) std::this_thread::yield();
            result = kv::Synchronize([&] { ran = true; });
            return 0;
        },
        [](int) {});
    job.start();
    job.cancel();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return result != -1; }));
    EXPECT_EQ(result, kv::kSynchronizeCancelled);
    EXPECT_FALSE(ran);
}

// Records on which thread each message is shown.
class ThreadRecordingMessages : public kv::RecordingMessageDialogService {
public:
    int show(const kv::MessageRequest& request) override {
        threads.push_back(QThread::currentThread());
        return RecordingMessageDialogService::show(request);
    }
    std::vector<QThread*> threads;
};

TEST(WorkerJoin, AWorkersMessageIsShownByTheGuiThread) {
    ThreadRecordingMessages messages;
    messages.answers = {kv::mrNo};
    kv::ScopedMessageDialogService scope(messages);
    std::atomic<bool> joining{false};
    int answer = -1;
    kv::WorkerThread worker([&](std::stop_token) {
        while (!joining) std::this_thread::yield();
        answer = kv::MessageDlg(QStringLiteral("Replace the file?"), kv::MsgDlgType::Confirmation, kv::mbYes | kv::mbNo);
    });
    joining = true;
    worker.join();
    EXPECT_EQ(answer, kv::mrNo);
    ASSERT_EQ(messages.threads.size(), 1u);
    EXPECT_EQ(messages.threads[0], QThread::currentThread());
}

TEST(WindowHandles, NumbersThatWrapSkipThoseInUse) {
    QWidget kept;
    const HWND keptHandle = kv::HandleOf(&kept);
    kv::detail::SetNextWindowHandle(keptHandle);
    QWidget other;
    EXPECT_NE(kv::HandleOf(&other), keptHandle);
    EXPECT_EQ(kv::WidgetFromHandle(keptHandle), &kept);

    kv::detail::SetNextWindowHandle(0xFFFFFFFCu);
    QWidget last;
    QWidget wrapped;
    EXPECT_EQ(kv::HandleOf(&last), 0xFFFFFFFCu);
    const HWND afterWrap = kv::HandleOf(&wrapped);
    EXPECT_GE(afterWrap, 0x10000u);
    EXPECT_NE(afterWrap, keptHandle);
    EXPECT_NE(afterWrap, kv::HandleOf(&other));
    EXPECT_EQ(kv::WidgetFromHandle(afterWrap), &wrapped);
}

}  // namespace
