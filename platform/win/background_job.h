#pragma once
// Long work off the GUI thread: value-typed request and result, a stop token, progress and the
// result delivered by queued call to a context object on its own thread, and no blocking join.
// Destroying or cancelling a job asks it to stop and lets its thread finish on its own; whatever
// it still produces is dropped.
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace kv {

namespace detail {
// Starts `task` on the process's job pool; the pool asks every job to stop before it waits for
// them at exit.
void StartJobTask(std::function<void()> task, std::stop_source stop);
}  // namespace detail

template <typename Result, typename Progress = int>
class BackgroundJob {
public:
    using Report = std::function<void(const Progress&)>;
    using Work = std::function<Result(std::stop_token, const Report&)>;

    // `context` is where the callbacks run (its thread) and how long they may run: once it is
    // destroyed nothing more is delivered.
    BackgroundJob(QObject* context, Work work, std::function<void(Result)> onDone,
                  std::function<void(const Progress&)> onProgress = {})
        : m_state(std::make_shared<State>()), m_work(std::move(work)) {
        m_state->context = context;
        m_state->onDone = std::move(onDone);
        m_state->onProgress = std::move(onProgress);
        m_guard = QObject::connect(context, &QObject::destroyed, [state = m_state] {
            std::lock_guard lock(state->mutex);
            state->context = nullptr;
        });
    }
    ~BackgroundJob() {
        cancel();
        QObject::disconnect(m_guard);
    }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs the work once; a job is started at most once.
    void start() {
        if (m_started) return;
        m_started = true;
        m_state->running = true;
        auto state = m_state;
        Work work = std::move(m_work);
        detail::StartJobTask(
            [state, work = std::move(work)] {
                const Report report = [state](const Progress& progress) {
                    state->post([state, progress] {
                        if (state->onProgress) state->onProgress(progress);
                    });
                };
                Result result = work(state->stop.get_token(), report);
                state->post([state, result = std::move(result)]() mutable {
                    state->running = false;
                    if (state->onDone) state->onDone(std::move(result));
                });
            },
            m_state->stop);
    }

    // Asks the work to stop; nothing it produces afterwards is delivered, and once this returns
    // nothing more is posted to the context, so the context may be destroyed right away. Never
    // waits for the work, only for a post already under way.
    void cancel() {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->cancelled = true;
            m_state->context = nullptr;
        }
        m_state->stop.request_stop();
        m_state->running = false;
    }

    bool isRunning() const { return m_state->running; }
    bool isCancelled() const { return m_state->cancelled; }

private:
    struct State {
        std::mutex mutex;
        QObject* context = nullptr;
        std::stop_source stop;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> running{false};
        std::function<void(Result)> onDone;
        std::function<void(const Progress&)> onProgress;

        // Queues `call` to the context's thread unless the job was cancelled or the context is
        // gone. Both are decided under the mutex that cancel() and the context's end take, so the
        // context cannot go away while the call is being queued.
        template <typename Call>
        void post(Call&& call) {
            std::lock_guard lock(mutex);
            if (cancelled || !context) return;
            QMetaObject::invokeMethod(
                context,
                [this_state = this, call = std::forward<Call>(call)]() mutable {
                    if (!this_state->cancelled) call();
                },
                Qt::QueuedConnection);
        }
    };

    std::shared_ptr<State> m_state;
    Work m_work;
    QMetaObject::Connection m_guard;
    bool m_started = false;
};

}  // namespace kv
