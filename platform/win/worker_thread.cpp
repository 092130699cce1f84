/*
 * Runs a function on its own QThread with a stop_source the owner can trigger. It also publishes
 * the stop token in a thread-local, so code deep in the work can reach it through currentStopToken
 * without a parameter.
 */
#include "platform/win/worker_thread.h"

#include "platform/win/gui_thread_calls.h"

#include <utility>

namespace kv {
namespace {
// Default-constructed, so on a thread that has set nothing the token never reports a stop.
thread_local std::stop_token t_stopToken;
}  // namespace

WorkerThread::WorkerThread(std::function<void(std::stop_token)> work) {
    m_thread.reset(QThread::create([stop = m_stop.get_token(), work = std::move(work)] {
        // Set before the work runs, so every call on this thread sees this token.
        t_stopToken = stop;
        work(stop);
    }));
    m_thread->start();
}

// Stop is requested before the join; otherwise work that waits for a stop would keep the join
// waiting forever.
WorkerThread::~WorkerThread() {
    requestStop();
    join();
}

void WorkerThread::requestStop() {
    m_stop.request_stop();
}

bool WorkerThread::stopRequested() const {
    return m_stop.stop_requested();
}

bool WorkerThread::isFinished() const {
    return m_thread->isFinished();
}

void WorkerThread::join() {
    JoinServing(*m_thread);
}

std::stop_token WorkerThread::currentStopToken() {
    return t_stopToken;
}

namespace detail {
// The token it replaces is kept, so nested scopes restore the outer one on exit.
ScopedCurrentStopToken::ScopedCurrentStopToken(std::stop_token stop)
    : m_previous(std::exchange(t_stopToken, std::move(stop))) {}

ScopedCurrentStopToken::~ScopedCurrentStopToken() {
    t_stopToken = std::move(m_previous);
}
}  // namespace detail

}  // namespace kv
