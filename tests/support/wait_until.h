#pragma once
// Waiting in tests: serve the event loop until a condition holds or a deadline passes.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace kv::test {

// True as soon as `condition` holds; false when `timeoutMs` passed first.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return true;
}

}  // namespace kv::test
