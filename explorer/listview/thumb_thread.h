#pragma once
// The thumbnail worker of one item model: takes the entries the model queued, one at a time,
// renders each cell through the model's thumbnail source and posts it to the model, which drops
// a cell whose entry has gone meanwhile. It decides to end under the model's queue lock when it
// finds the queue empty, so a request queued meanwhile either finds it still serving or starts a
// new worker. Owned and joined by the model; it never frees itself.
#include <QSize>
#include <QThread>
#include <atomic>
#include <memory>

namespace kv::explorer {

class TGXItemDataList;
class ThumbnailSource;

class TGXThumbThread : public QThread {
    Q_OBJECT
public:
    TGXThumbThread(TGXItemDataList& DataList, std::shared_ptr<ThumbnailSource> source, QSize cell);
    // Terminates and waits: a worker is never left running behind its owner.
    ~TGXThumbThread() override;

    // Asks the worker to stop after the item in hand; that item's cell is not posted. The worker
    // then leaves the model's state alone: whoever terminates it resets that.
    void Terminate();

protected:
    void run() override;

private:
    void Execute();

    TGXItemDataList& m_dataList;
    std::shared_ptr<ThumbnailSource> m_source;
    const QSize m_cell;
    std::atomic_bool m_terminated{false};
};

}  // namespace kv::explorer
