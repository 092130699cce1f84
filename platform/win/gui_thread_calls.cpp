#include "platform/win/gui_thread_calls.h"

#include "platform/win/message_router.h"
#include "platform/win/worker_thread.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace kv {
namespace {

struct PendingCall {
    enum class State { Queued, Running, Done, Cancelled };
    const std::function<void()>* call = nullptr;  // lives on the waiting worker's stack
    std::stop_token stop;
    State state = State::Queued;
    std::exception_ptr failure;
};

// Calls handed over and not yet taken, and the workers waiting for theirs.
struct CallQueue {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::deque<std::shared_ptr<PendingCall>> queued;
};

CallQueue& Queue() {
    static CallQueue queue;
    return queue;
}

// The GUI thread takes one queued call, or none. Calls of workers asked to stop are dropped on
// the way, even before the worker itself has noticed.
std::shared_ptr<PendingCall> TakeCall(CallQueue& queue) {
    std::lock_guard lock(queue.mutex);
    while (!queue.queued.empty()) {
        std::shared_ptr<PendingCall> pending = std::move(queue.queued.front());
        queue.queued.pop_front();
        if (pending->state != PendingCall::State::Queued)
            continue;
        if (pending->stop.stop_requested()) {
            pending->state = PendingCall::State::Cancelled;
            continue;
        }
        pending->state = PendingCall::State::Running;
        return pending;
    }
    return nullptr;
}

void Finish(CallQueue& queue, PendingCall& pending, std::exception_ptr failure) {
    {
        std::lock_guard lock(queue.mutex);
        pending.failure = std::move(failure);
        pending.state = PendingCall::State::Done;
    }
    queue.changed.notify_all();
}

}  // namespace

bool IsGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int Synchronize(const std::function<void()>& call) {
    return Synchronize(call, WorkerThread::currentStopToken());
}

int Synchronize(const std::function<void()>& call, std::stop_token stop) {
    if (IsGuiThread()) {
        call();
        return kSynchronized;
    }
    if (stop.stop_requested())
        return kSynchronizeCancelled;
    CallQueue& queue = Queue();
    auto pending = std::make_shared<PendingCall>();
    pending->call = &call;
    pending->stop = stop;
    {
        std::lock_guard lock(queue.mutex);
        queue.queued.push_back(pending);
    }
    if (!detail::WakeGuiThread()) {
        std::lock_guard lock(queue.mutex);
        pending->state = PendingCall::State::Cancelled;
        return kSynchronizeCancelled;
    }
    queue.changed.notify_all();  // a JoinServing in progress serves it too

    std::unique_lock lock(queue.mutex);
    queue.changed.wait(lock, stop, [&] {
        return pending->state == PendingCall::State::Done || pending->state == PendingCall::State::Cancelled;
    });
    if (pending->state == PendingCall::State::Queued || pending->state == PendingCall::State::Cancelled) {
        pending->state = PendingCall::State::Cancelled;  // the GUI thread skips it
        return kSynchronizeCancelled;
    }
    // Taken already: the call uses this thread's stack, so it has to finish first.
    queue.changed.wait(lock, [&] { return pending->state == PendingCall::State::Done; });
    if (pending->failure)
        std::rethrow_exception(pending->failure);
    return kSynchronized;
}

namespace detail {

void ServeSynchronizeCalls() {
    CallQueue& queue = Queue();
    while (std::shared_ptr<PendingCall> pending = TakeCall(queue)) {
        // The exception goes back to the worker, never through the event loop.
        std::exception_ptr failure;
        try {
            (*pending->call)();
        } catch (...) {
            failure = std::current_exception();
        }
        Finish(queue, *pending, std::move(failure));
    }
}

void ServeUntil(const std::function<bool()>& finished) {
    if (!IsGuiThread())
        return;
    CallQueue& queue = Queue();
    while (!finished()) {
        detail::ServeSynchronizeCalls();
        std::unique_lock lock(queue.mutex);
        // Woken by a new call; the thread's end is noticed within the timeout.
        queue.changed.wait_for(lock, std::chrono::milliseconds(5), [&] {
            for (const auto& pending : queue.queued)
                if (pending->state == PendingCall::State::Queued)
                    return true;
            return false;
        });
    }
}

}  // namespace detail

void JoinServing(QThread& thread) {
    detail::ServeUntil([&] { return !thread.isRunning(); });
    thread.wait();
}

}  // namespace kv
