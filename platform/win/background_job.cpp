#include "platform/win/background_job.h"

#include "platform/win/worker_thread.h"

#include <QThreadPool>

#include <list>

namespace kv::detail {
namespace {

// Jobs are few and long (a paste, a scan, a conversion), so they get a pool of their own rather
// than queueing behind short tasks in the global one.
class JobPool {
public:
    JobPool() {
        m_pool.setMaxThreadCount(32);
        m_pool.setExpiryTimeout(10000);
    }
    ~JobPool() {
        {
            std::lock_guard lock(m_mutex);
            for (std::stop_source& stop : m_running) stop.request_stop();
        }
        m_pool.waitForDone();
    }

    void start(std::function<void()> task, std::stop_source stop) {
        std::list<std::stop_source>::iterator entry;
        {
            std::lock_guard lock(m_mutex);
            entry = m_running.insert(m_running.end(), std::move(stop));
        }
        m_pool.start([this, task = std::move(task), entry] {
            {
                // A job's Synchronize and SendMessage calls give up once the job is cancelled.
                ScopedCurrentStopToken current(entry->get_token());
                task();
            }
            std::lock_guard lock(m_mutex);
            m_running.erase(entry);
        });
    }

private:
    std::mutex m_mutex;
    std::list<std::stop_source> m_running;
    QThreadPool m_pool;
};

}  // namespace

void StartJobTask(std::function<void()> task, std::stop_source stop) {
    static JobPool pool;
    pool.start(std::move(task), std::move(stop));
}

}  // namespace kv::detail
