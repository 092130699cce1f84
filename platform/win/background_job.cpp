#include "platform/win/background_job.h"

#include "platform/win/worker_pools.h"
#include "platform/win/worker_thread.h"

#include <QThreadPool>

#include <list>

namespace kv::detail {
namespace {

// Jobs are few and long (a paste, a scan, a conversion), so they get a pool of their own rather
// than queueing behind short tasks in the global one. The pool is the pools' owner's, which asks
// every job to stop and waits for them before anything they use is destroyed.
class JobPool {
public:
    JobPool() : m_pool(WorkerPools::Add(32, [this] { requestStopAll(); })) { m_pool.setExpiryTimeout(10000); }

    void start(std::function<void()> task, std::stop_source stop) {
        std::list<std::stop_source>::iterator entry;
        {
            std::lock_guard lock(m_mutex);
            entry = m_running.insert(m_running.end(), std::move(stop));
        }
        const bool started = WorkerPools::Start(m_pool, [this, task = std::move(task), entry] {
            {
                // A job's Synchronize and SendMessage calls give up once the job is cancelled.
                ScopedCurrentStopToken current(entry->get_token());
                task();
            }
            std::lock_guard lock(m_mutex);
            m_running.erase(entry);
        });
        if (!started) {  // the process is ending: the job never runs and delivers nothing
            std::lock_guard lock(m_mutex);
            m_running.erase(entry);
        }
    }

private:
    void requestStopAll() {
        std::lock_guard lock(m_mutex);
        for (std::stop_source& stop : m_running) stop.request_stop();
    }

    std::mutex m_mutex;
    std::list<std::stop_source> m_running;
    QThreadPool& m_pool;
};

}  // namespace

void StartJobTask(std::function<void()> task, std::stop_source stop) {
    static JobPool* const pool = new JobPool;  // never destroyed: its pool's owner joins it
    pool->start(std::move(task), std::move(stop));
}

}  // namespace kv::detail
