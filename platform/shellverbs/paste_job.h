#pragma once
// A paste as a background job: the files are counted and copied or moved on a pool thread, while
// progress and the questions about items in the way are delivered to this object's (the GUI)
// thread. The job never blocks that thread; destroying it asks the work to stop and drops
// whatever it still produces.
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

#include "platform/shellverbs/file_transfer.h"
#include "platform/win/background_job.h"

namespace kv::shellverbs {

class VerbPrompts;

class PasteJob : public QObject {
    Q_OBJECT
public:
    // What travels from the work to this thread: progress, or a question awaiting its answer.
    struct Event;

    PasteJob(QStringList sources, TransferMode mode, QString targetFolder, QObject* parent = nullptr);
    ~PasteJob() override;

    // Asked on this object's thread while the work waits; none: nothing in the way is replaced.
    void setPrompts(VerbPrompts* prompts) { m_prompts = prompts; }
    // Called on this object's thread with each step; answering false cancels the paste.
    void setProgressHandler(FileTransfer::ProgressHandler handler) { m_progress = std::move(handler); }

    void start();
    // Asks the work to stop after the item in hand; the report still arrives, marked cancelled.
    void cancel();
    bool isFinished() const { return m_finished; }
    const TransferReport& report() const { return m_report; }

signals:
    void finished();

private:
    void handle(const Event& event);

    QStringList m_sources;
    TransferMode m_mode;
    QString m_target;
    VerbPrompts* m_prompts = nullptr;
    FileTransfer::ProgressHandler m_progress;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<kv::BackgroundJob<TransferReport, Event>> m_job;
    TransferReport m_report;
    bool m_finished = false;
};

}  // namespace kv::shellverbs
