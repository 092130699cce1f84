#pragma once
// Calls from worker threads into the GUI thread, and joins of workers that cannot deadlock.
//
// A worker that needs the GUI thread (a widget, a model row, a message box) hands the call over
// with Synchronize and waits for it. The GUI thread serves those calls from its event loop, and
// also while it waits for a worker in JoinServing, so a worker calling back while being joined
// does not deadlock its join. Once the worker has been asked to stop, Synchronize no longer waits:
// it answers kSynchronizeCancelled without running the call.
#include <QThread>

#include <functional>
#include <stop_token>

namespace kv {

enum SynchronizeResult : int {
    kSynchronized = 0,
    kSynchronizeCancelled = 1223,  // ERROR_CANCELLED
};

// Runs `call` on the GUI thread and waits until it has run; an exception it throws is thrown
// again here, on the worker. On the GUI thread itself the call runs at once. `stop` defaults to
// the stop token of the calling WorkerThread or background job (none on other threads). Answers
// kSynchronizeCancelled, without running the call, when stop is or gets requested before the
// GUI thread takes the call, or when there is no application to serve it; a call already
// running is waited for.
[[nodiscard]] int Synchronize(const std::function<void()>& call);
[[nodiscard]] int Synchronize(const std::function<void()>& call, std::stop_token stop);

// True on the thread of the application object (the GUI thread).
bool IsGuiThread();

// Waits for the thread to end while serving its Synchronize calls (and its SendMessage calls)
// when called on the GUI thread; a plain join elsewhere. Asks nothing to stop: do that first.
void JoinServing(QThread& thread);

namespace detail {
// The GUI thread runs every call handed over so far; the message router calls it.
void ServeSynchronizeCalls();
// On the GUI thread: serves Synchronize calls until `finished` answers true (checked at least
// every few milliseconds). Elsewhere: answers at once.
void ServeUntil(const std::function<bool()>& finished);
}  // namespace detail

}  // namespace kv
