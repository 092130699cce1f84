#include "platform/win/worker_pools.h"

#include "platform/win/gui_thread_calls.h"

#include <QCoreApplication>

#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {
namespace {

struct Pool {
    QThreadPool threads;
    std::function<void()> requestStop;
};

struct Owner {
    std::mutex mutex;
    std::list<Pool> pools;  // a list: the pools never move
    bool stopped = false;
};

void StopAndJoinAtExit() { WorkerPools::StopAndJoin(); }

Owner& TheOwner() {
    // Never destroyed: the pools it holds may still be referred to by statics ending after it.
    static Owner* const owner = [] {
        auto* made = new Owner;
        qAddPostRoutine(StopAndJoinAtExit);
        std::atexit(StopAndJoinAtExit);  // for a process without an application object
        return made;
    }();
    return *owner;
}

}  // namespace

QThreadPool& WorkerPools::Add(int maxThreads, std::function<void()> requestStop) {
    Owner& owner = TheOwner();
    std::lock_guard lock(owner.mutex);
    Pool& pool = owner.pools.emplace_back();
    pool.threads.setMaxThreadCount(maxThreads);
    pool.requestStop = std::move(requestStop);
    return pool.threads;
}

bool WorkerPools::Start(QThreadPool& pool, std::function<void()> task) {
    Owner& owner = TheOwner();
    std::lock_guard lock(owner.mutex);
    if (owner.stopped) return false;
    pool.start(std::move(task));
    return true;
}

void WorkerPools::StopAndJoin() {
    Owner& owner = TheOwner();
    std::vector<Pool*> pools;
    {
        std::lock_guard lock(owner.mutex);
        if (owner.stopped) return;
        owner.stopped = true;
        for (Pool& pool : owner.pools) pools.push_back(&pool);
    }
    for (Pool* pool : pools)
        if (pool->requestStop) pool->requestStop();
    for (Pool* pool : pools) {
        // A task may be waiting for a call into the GUI thread that is ours to serve.
        detail::ServeUntil([pool] { return pool->threads.activeThreadCount() == 0; });
        pool->threads.waitForDone();
    }
}

bool WorkerPools::Stopped() {
    Owner& owner = TheOwner();
    std::lock_guard lock(owner.mutex);
    return owner.stopped;
}

}  // namespace kv
