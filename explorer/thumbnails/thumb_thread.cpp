#include "explorer/thumbnails/thumb_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>

#include "explorer/thumbnails/logger.h"
#include "platform/shell/shell_common.h"

namespace kv::explorer {
namespace {

void Log(const QString& message) {
    WriteLog(true, QString::fromLatin1(TGXThumbThread::kLogSource), QString::fromLatin1(TGXThumbThread::kLogRoutine),
             message);
}

}  // namespace

TGXThumbThread::TGXThumbThread(TGXThumbQueue* DataList, const TGXCellColors& colors, QObject* parent)
    : QThread(parent), m_dataList(DataList), m_renderer(colors) {}

TGXThumbThread::~TGXThumbThread() {
    Terminate();
    WaitFor();
}

void TGXThumbThread::Terminate() {
    m_terminated = true;
    requestInterruption();
}

void TGXThumbThread::WaitFor() {
    if (!isRunning()) {
        wait();
        return;
    }
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        wait();
        return;
    }
    // The worker may be waiting for the main thread in Synchronize: keep serving it.
    QEventLoop loop;
    connect(this, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (isRunning()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    wait();
}

void TGXThumbThread::Synchronize(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

void TGXThumbThread::run() {
    while (!m_terminated) {
        shell::ItemIdList pidl;
        QSize size;
        Synchronize([&] {
            pidl = m_dataList->GetNextPIDL();
            size = m_dataList->ThumbSize();
        });
        if (!pidl.isNull()) {
            const QString path = shell::PathFromPIDL(pidl);
            m_renderer.RenderThumb(path, pidl, &m_terminated);
            m_renderer.DrawThumb(size.width(), size.height());
            if (m_terminated) break;
            const QImage thumb = m_renderer.Thumb;
            Synchronize([&] { m_dataList->DeliverThumb(thumb); });
            Log(QStringLiteral("renderThumb: ") + path);
            continue;
        }
        QMutexLocker lock(&m_dataList->QueueLock());
        Log(QStringLiteral("faPIDL = nil"));
        if (m_dataList->QueueCount() == 0) {
            m_terminated = true;
            m_dataList->ThreadEnded(this);
        }
    }
    Log(QStringLiteral("terminated"));
}

}  // namespace kv::explorer
