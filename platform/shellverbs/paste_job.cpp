#include "platform/shellverbs/paste_job.h"

#include <QElapsedTimer>
#include <chrono>
#include <exception>
#include <future>

#include "platform/shellverbs/verb_prompts.h"

namespace kv::shellverbs {
namespace {
constexpr qint64 kReportIntervalMs = 40;
}  // namespace

struct PasteJob::Event {
    TransferProgress progress;
    // Set for a question: the answer goes back through it. Dropped unanswered (the job gone),
    // it breaks the promise and the work takes that as Cancel.
    std::shared_ptr<std::promise<ConflictAnswer>> answer;
    QString source;
    QString existing;
};

PasteJob::PasteJob(QStringList sources, TransferMode mode, QString targetFolder, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_mode(mode), m_target(std::move(targetFolder)) {}

PasteJob::~PasteJob() { m_cancel->store(true); }

void PasteJob::start() {
    if (m_job) return;
    auto work = [sources = m_sources, mode = m_mode, target = m_target, cancel = m_cancel, ask = m_prompts != nullptr](
                    std::stop_token stop, const auto& report) {
        auto stopped = [&] { return stop.stop_requested() || cancel->load(); };
        FileTransfer transfer(mode, target);
        // Thousands of small files would flood the window with steps it cannot show anyway.
        QElapsedTimer sinceReport;
        transfer.setProgressHandler([&](const TransferProgress& progress) {
            if (!sinceReport.isValid() || sinceReport.elapsed() >= kReportIntervalMs) {
                report(Event{progress, {}, {}, {}});
                sinceReport.start();
            }
            return !stopped();
        });
        // Without anyone to ask, the transfer itself refuses what is in the way and says so.
        if (ask) transfer.setConflictHandler([&](const QString& source, const QString& existing) {
            auto promise = std::make_shared<std::promise<ConflictAnswer>>();
            std::future<ConflictAnswer> answer = promise->get_future();
            report(Event{{}, std::move(promise), source, existing});
            // Waits for the user, but not past a cancel.
            while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (stopped()) return ConflictAnswer::Cancel;
            try {
                return answer.get();
            } catch (const std::future_error&) {
                return ConflictAnswer::Cancel;
            }
        });
        // Nothing may leave a pool thread: a failure becomes the report's error.
        try {
            return transfer.run(sources);
        } catch (const std::exception& e) {
            TransferReport failed;
            failed.errors.append(QStringLiteral("The paste into \"%1\" stopped: %2.").arg(target, QString::fromLocal8Bit(e.what())));
            return failed;
        }
    };
    m_job = std::make_unique<kv::BackgroundJob<TransferReport, Event>>(
        this, std::move(work),
        [this](TransferReport report) {
            m_report = std::move(report);
            m_finished = true;
            emit finished();
        },
        [this](const Event& event) { handle(event); });
    m_job->start();
}

void PasteJob::cancel() { m_cancel->store(true); }

void PasteJob::handle(const Event& event) {
    if (event.answer) {
        ConflictAnswer answer = ConflictAnswer::Skip;
        if (m_cancel->load()) answer = ConflictAnswer::Cancel;
        else if (m_prompts) answer = m_prompts->askReplace(event.source, event.existing);
        event.answer->set_value(answer);
        return;
    }
    if (m_progress && !m_cancel->load() && !m_progress(event.progress)) cancel();
}

}  // namespace kv::shellverbs
