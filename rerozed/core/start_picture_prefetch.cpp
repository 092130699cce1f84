#include "rerozed/core/start_picture_prefetch.h"

#include <QThread>

namespace kv::rerozed {

QString StartPicturePrefetch::StartPictureOf(const QStringList& arguments) {
    if (arguments.value(0) == QLatin1String("/RUN")) return arguments.value(2);
    return arguments.value(0);
}

StartPicturePrefetch::StartPicturePrefetch(const QString& path, std::function<QSize(QSize)> shownSize)
    : m_path(path), m_shownSize(std::move(shownSize)) {
    if (m_path.isEmpty() || TakesGifPath(m_path)) return;
    m_worker.reset(QThread::create([this] {
        QString error;  // the window reports it when it reads the file itself
        m_loaded = LoadDisplayPicture(
            m_path,
            [this](QSize full) {
                m_decodedFor = m_shownSize(full);
                return m_decodedFor;
            },
            &m_picture, &error);
    }));
    m_worker->start();
}

StartPicturePrefetch::~StartPicturePrefetch() { wait(); }

void StartPicturePrefetch::wait() {
    if (m_worker) m_worker->wait();
}

std::optional<DisplayPicture> StartPicturePrefetch::take(const std::function<QSize(QSize)>& shownSize) {
    wait();
    if (!m_loaded || shownSize(QSize(m_picture.width, m_picture.height)) != m_decodedFor) return std::nullopt;
    m_loaded = false;  // taken once
    return std::move(m_picture);
}

}  // namespace kv::rerozed
