#include "explorer/listview/thumb_thread.h"

#include <QMetaObject>
#include <QMutexLocker>

#include "explorer/listview/item_data_list.h"
#include "explorer/listview/thumbnail_source.h"
#include "platform/shell/shell_common.h"

namespace kv::explorer {

TGXThumbThread::TGXThumbThread(TGXItemDataList& DataList, std::shared_ptr<ThumbnailSource> source, QSize cell)
    : m_dataList(DataList), m_source(std::move(source)), m_cell(cell) {}

TGXThumbThread::~TGXThumbThread() {
    Terminate();
    wait();
}

void TGXThumbThread::Terminate() { m_terminated = true; }

void TGXThumbThread::run() { Execute(); }

void TGXThumbThread::Execute() {
    while (true) {
        shell::ItemIdList pidl;
        quint64 serial = 0;
        {
            QMutexLocker lock(&m_dataList.m_queueLock);
            if (m_terminated) break;
            const TGXItemData* head = m_dataList.TakeQueueHead();
            if (!head) {
                m_source->queueEmpty();
                // Ends inside the lock: a request queued from now on starts a new worker.
                m_dataList.ThumbThreadEnded();
                break;
            }
            pidl = head->AbsolutePIDL;
            serial = head->Serial;
        }
        const QString path = shell::PathFromPIDL(pidl);
        QImage cell = m_source->renderCell(pidl, path, m_cell, m_terminated);
        if (m_terminated) break;
        TGXItemDataList* dataList = &m_dataList;
        QMetaObject::invokeMethod(
            dataList, [dataList, serial, cell = std::move(cell)] { dataList->DeliverThumbnail(serial, cell); },
            Qt::QueuedConnection);
    }
    m_source->workerEnded();
}

}  // namespace kv::explorer
