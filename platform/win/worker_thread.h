#pragma once
// A worker thread (a QThread) that its owner asks to stop and joins, from the GUI thread too: the
// join serves the worker's Synchronize and SendMessage calls while it waits (gui_thread_calls.h).
#include <QThread>

#include <functional>
#include <memory>
#include <stop_token>

namespace kv {

class WorkerThread {
public:
    // Starts `work` on a new thread at once.
    explicit WorkerThread(std::function<void(std::stop_token)> work);
    // Asks the work to stop and joins it.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void requestStop();
    bool stopRequested() const;
    bool isFinished() const;
    // Waits for the work to end, serving its calls into the GUI thread meanwhile.
    void join();

    // The stop token of the WorkerThread (or background job) that runs the caller; a token that
    // never stops elsewhere.
    static std::stop_token currentStopToken();

private:
    std::stop_source m_stop;
    std::unique_ptr<QThread> m_thread;
};

namespace detail {
// Makes `stop` the calling thread's current stop token for its lifetime, for threads that are no
// WorkerThread (the background jobs' pool threads).
class ScopedCurrentStopToken {
public:
    explicit ScopedCurrentStopToken(std::stop_token stop);
    ~ScopedCurrentStopToken();
    ScopedCurrentStopToken(const ScopedCurrentStopToken&) = delete;
    ScopedCurrentStopToken& operator=(const ScopedCurrentStopToken&) = delete;

private:
    std::stop_token m_previous;
};
}  // namespace detail

}  // namespace kv
